#pragma once

#include "PrecheckVehicleBaseAction.h"

// The motor check: the page tests motors one by one, or all in sequence through motorTestAll; closing it passes.
class PrecheckMotorAction : public PrecheckVehicleBaseAction
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit PrecheckMotorAction(QObject *parent = nullptr);

    QString actionURL() const override { return pageUrl(QStringLiteral("MrvMotorTest.qml")); }
    QString name() const override { return tr("Motor Test"); }
    QString manualText() const override { return tr("Click to test the propellers and motors."); }

    /// Tests every motor in turn from the first: the number of motors the command covers (negative numOfMotors:
    /// the vehicle's motor count), 0 when nothing was sent.
    Q_INVOKABLE int motorTestAll(Vehicle *vehicle, int percent, int timeoutSecs, int numOfMotors);
};
