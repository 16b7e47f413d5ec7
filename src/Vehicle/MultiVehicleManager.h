#pragma once

#include <QtCore/QObject>

class Vehicle;

// The process-wide owner of the vehicles. So far only what the settings call: no vehicle connects yet.
class MultiVehicleManager : public QObject
{
    Q_OBJECT

public:
    static MultiVehicleManager *instance();

    /// The vehicle the user works with; nullptr when none is connected.
    Vehicle *activeVehicle() const { return _activeVehicle; }

private:
    MultiVehicleManager();

    Vehicle *_activeVehicle = nullptr;
};
