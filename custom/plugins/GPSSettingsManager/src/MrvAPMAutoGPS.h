#pragma once

#include "MrvAPMGPS.h"

#include <QtCore/QStringList>

// A receiver on one of the flight controller's two GPS serial ports that the autopilot detects by itself (GPS
// type 1): writes the port's GPS protocol, takes GPS off the other port, and on teardown off the port it used. Port
// 0 is SERIAL3_PROTOCOL, port 1 SERIAL4_PROTOCOL. The vehicle's GPS settings record which instance owns a port.
class MrvAPMAutoGPS : public MrvAPMGPS
{
    Q_OBJECT
    Q_PROPERTY(int serialIndex READ serialIndex WRITE setSerialIndex NOTIFY serialIndexChanged)
    Q_PROPERTY(int setupSerialIndex READ setupSerialIndex WRITE setSetupSerialIndex NOTIFY setupSerialIndexChanged)
    Q_PROPERTY(bool autoSerial READ autoSerial WRITE setAutoSerial NOTIFY autoSerialChanged)
    Q_PROPERTY(QStringList supportedSerialNames READ supportedSerialNames CONSTANT)

public:
    /// The GPS protocol and "no protocol" of a serial port.
    static constexpr int gpsProtocol = 5;
    static constexpr int noProtocol = -1;

    MrvAPMAutoGPS(int instance, Vehicle *vehicle, QObject *parent = nullptr);
    MrvAPMAutoGPS(const QString &name, const QString &image, int instance, Vehicle *vehicle, QObject *parent = nullptr);

    int setup(int timeoutMs) override;
    bool teardown(int timeoutMs) override;
    MrvParameterGroup *teardownGroup() override { return _teardownGroup; }
    bool isSetupAllowed(MrvGPS *current) override;
    QString settingsURL() const override;

    int serialIndex() const { return _serialIndex; }
    /// Only port 0 or 1; another value is refused.
    void setSerialIndex(int serialIndex);
    int setupSerialIndex() const { return _setupSerialIndex; }
    void setSetupSerialIndex(int setupSerialIndex);
    bool autoSerial() const { return _autoSerial; }
    void setAutoSerial(bool autoSerial);
    QStringList supportedSerialNames() const;
    bool firstPortShared() const { return _firstPortShared; }
    /// Set for the slot-2 receiver when both slots hold serial-port kinds: port 0 is then left alone.
    void setFirstPortShared(bool shared) { _firstPortShared = shared; }

public slots:
    void onSetupCompleted();
    void onSetupFailed(bool timeout);
    void onTeardownCompleted();
    void onTeardownFailed(bool timeout);

signals:
    void serialIndexChanged();
    void setupSerialIndexChanged();
    void autoSerialChanged();

protected:
    /// The ports' protocol entries and the clearing of a CAN node override.
    virtual void addSerialParameters(MrvParameterGroup *group);

private:
    void _build();

    MrvParameter *_setupPorts[2] = {nullptr, nullptr};
    MrvParameterGroup *_teardownGroup;
    MrvParameter *_teardownPorts[2] = {nullptr, nullptr};
    int _serialIndex = -1;
    int _setupSerialIndex = -1;
    bool _autoSerial = false;
    bool _firstPortShared = false;
};
