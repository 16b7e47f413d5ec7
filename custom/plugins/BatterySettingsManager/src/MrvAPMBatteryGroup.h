#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

class MrvAPMBatteryManager;
class Rebooter;
class Vehicle;

// The two battery managers of one ArduPilot vehicle; while either of them runs, the vehicle's rebooter holds one
// disable request, so that no reboot comes in the middle of a configuration.
class MrvAPMBatteryGroup : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("MrvAPMBatteryManager.h")
    Q_PROPERTY(MrvAPMBatteryManager *battery1 READ battery1 CONSTANT)
    Q_PROPERTY(MrvAPMBatteryManager *battery2 READ battery2 CONSTANT)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    MrvAPMBatteryGroup(Vehicle *vehicle, QObject *parent = nullptr);
    ~MrvAPMBatteryGroup() override;

    MrvAPMBatteryManager *battery1() const { return _battery1; }
    MrvAPMBatteryManager *battery2() const { return _battery2; }
    bool running() const { return _running; }
    void setRunning(bool running);
    Vehicle *vehicle() const { return _vehicle; }

signals:
    void runningChanged();

public slots:
    void onPowerRunningChanged();
    void onRunningChanged();

private:
    void _updateRunning();

    MrvAPMBatteryManager *_battery1;
    MrvAPMBatteryManager *_battery2;
    bool _running = false;
    QPointer<Vehicle> _vehicle;
    /// The rebooter that holds this group's disable request, while it holds one.
    QPointer<Rebooter> _heldRebooter;
};
