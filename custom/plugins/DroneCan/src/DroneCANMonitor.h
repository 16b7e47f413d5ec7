#pragma once

#include "DroneCANManager.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

class Vehicle;

// Looks for the remote-ID module among a vehicle's DroneCAN nodes: scans the CAN buses that have a driver one after
// the other (10 s each), recognises the module by its node name, selects it, reads its parameters and then ends
// the CAN forwarding. The parameters stay readable and writable through the manager.
class DroneCANMonitor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isFindedTargetDevice READ isFindedTargetDevice NOTIFY isFindedTargetDeviceChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)

public:
    static constexpr int scanIntervalMs = 10000;

    DroneCANMonitor(Vehicle *vehicle, const QStringList &targetNames, QObject *parent = nullptr);

    void setRequiredParameters(const QStringList &names) { _requiredParameters = names; }
    void startScan();
    void refreshParameters();

    bool isParameterReady() const;
    bool isFindedTargetDevice() const { return _found; }
    bool scanning() const { return _scanning; }
    DroneCANManager *droneCANManager() const { return _manager; }
    QStringList findedTargetNames() const { return _foundNames; }
    /// The CAN buses a scan covers, from the vehicle's parameters.
    QList<int> busesToScan() const;

signals:
    void parametersReadyChanged();
    void isFindedTargetDeviceChanged();
    void scanningChanged();

private slots:
    void _onVehicleParametersReadyChanged(bool parametersReady);
    void _onNodeInfoAdded(int nodeId, QString name);
    void _onTimerout();
    void _onDroneCANParameterReadyChanged();
    void _onRIDCommunicateChanged();

private:
    void _setFound(bool found);
    void _setScanning(bool scanning);

    QPointer<Vehicle> _vehicle;
    QPointer<DroneCANManager> _manager;
    const QStringList _targetNames;
    QTimer _scanTimer;
    QList<int> _buses;
    int _scanIndex = 0;
    QStringList _requiredParameters;
    bool _found = false;
    QStringList _foundNames;
    bool _scanning = false;
};
