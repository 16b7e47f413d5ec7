#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class Vehicle;

// The GPS configuration of one ArduPilot vehicle. So far the table of which GPS instance uses which of the flight
// controller's two GPS serial ports (port 0: SERIAL3_PROTOCOL, port 1: SERIAL4_PROTOCOL).
class MrvGPSSettings : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(Vehicle *vehicle READ vehicle CONSTANT)

public:
    static constexpr int portCount = 2;

    MrvGPSSettings(Vehicle *vehicle, QObject *parent = nullptr);

    Vehicle *vehicle() const { return _vehicle; }
    /// Records that the GPS instance (-1: none) uses the port; a port outside the table is ignored.
    void setPortOwner(int instance, int port);
    /// The GPS instance that uses the port; -1 when it is free or outside the table.
    int portOwner(int port) const;

private:
    QPointer<Vehicle> _vehicle;
    QList<int> _portOwners{-1, -1};
};
