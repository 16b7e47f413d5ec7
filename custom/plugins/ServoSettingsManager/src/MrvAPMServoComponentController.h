#pragma once

#include "FactPanelController.h"
#include "ZvtMAVLink.h"

#include <QtCore/QMetaObject>

class QmlObjectListModel;

// The Servo page's controller: one row per servo output (1 to 16) with its parameters, kept up to date with the
// pulse widths of the vehicle's SERVO_OUTPUT_RAW messages.
class MrvAPMServoComponentController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(QmlObjectListModel *servoModel READ servoModel CONSTANT)

public:
    static constexpr int servoCount = 16;

    explicit MrvAPMServoComponentController(QObject *parent = nullptr);
    ~MrvAPMServoComponentController() override;

    QmlObjectListModel *servoModel() const { return _servoModel; }

private slots:
    void _onMavlinkMessageReceived(const mavlink_message_t &message);

private:
    QmlObjectListModel *_servoModel = nullptr;
    QMetaObject::Connection _messages;
};
