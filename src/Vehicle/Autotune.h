#pragma once

#include "Vehicle.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

// The autopilot's in-flight automatic tuning: MAV_CMD_DO_AUTOTUNE_ENABLE sent every second while a tune
// runs, and the progress of its acknowledgements turned into a status text and a progress value.
class Autotune : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool autotuneInProgress READ autotuneInProgress NOTIFY autotuneChanged)
    Q_PROPERTY(float autotuneProgress READ autotuneProgress NOTIFY autotuneChanged)
    Q_PROPERTY(QString autotuneStatus READ autotuneStatus NOTIFY autotuneChanged)

public:
    explicit Autotune(Vehicle *vehicle);

    static constexpr int requestIntervalMsecs = 1000;

    bool autotuneInProgress() const { return _autotuneInProgress; }
    float autotuneProgress() const { return _autotuneProgress; }
    QString autotuneStatus() const { return _autotuneStatus; }

    Q_INVOKABLE void autotuneRequest();

public slots:
    /// Queues the command once; nothing while the previous one still waits for its answer.
    void sendMavlinkRequest();

signals:
    void autotuneChanged();

private:
    static void _ackHandler(void *resultContext, int compId, const mavlink_command_ack_t &ack,
                            Vehicle::MavCmdResultFailureCode_t failureCode);
    static void _progressHandler(void *progressContext, int compId, const mavlink_command_ack_t &ack);
    void _handleAck(const mavlink_command_ack_t &ack, Vehicle::MavCmdResultFailureCode_t failureCode);
    void _handleProgress(uint8_t progress);
    void _stop();
    void _fail();

    Vehicle *_vehicle = nullptr;
    bool _autotuneInProgress = false;
    float _autotuneProgress = 0;
    QString _autotuneStatus;
    bool _disarmMessageDisplayed = false;
    QTimer _requestTimer;
};
