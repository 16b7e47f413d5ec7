#pragma once

#include "FactPanelController.h"

#include <QtCore/QStringList>

class Vehicle;

// The PX4 power page's controller: starts the ESC calibration or the bus assignment of motors and turns the
// autopilot's calibration texts into signals for the page.
class PowerComponentController : public FactPanelController
{
    Q_OBJECT

public:
    explicit PowerComponentController(QObject *parent = nullptr);

    Q_INVOKABLE void calibrateEsc();
    Q_INVOKABLE void startBusConfigureActuators();
    Q_INVOKABLE void stopBusConfigureActuators();

signals:
    void incorrectFirmwareRevReporting();
    void connectBattery();
    void disconnectBattery();
    void batteryConnected();
    void calibrationFailed(const QString &errorMessage);
    void calibrationSuccess(const QStringList &warningMessages);

public slots:
    void _handleVehicleTextMessage(int vehicleId, int compId, int severity, const QString &text);

private:
    void _listen();
    void _stopListening();

    Vehicle *_vehicle = nullptr;
    QStringList _warningMessages;
};
