#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class LinkInterface;
class Vehicle;

/// Hands every message of the MAVLink endpoint to the vehicles, in the order they were made, where the vehicle
/// does anything with it: its own system id, system id 0, a radio's status, or a MAVLink 2 link while the
/// vehicle's protocol version is not yet 2 (the one thing a vehicle takes from another system's message). One
/// connection to the endpoint instead of one per vehicle, so that a message costs about the same however many
/// vehicles there are.
class VehicleMessageRouter : public QObject
{
    Q_OBJECT

public:
    static VehicleMessageRouter *instance();

    void addVehicle(Vehicle *vehicle);
    /// Also once the router is gone (at the end of the program).
    static void removeVehicle(Vehicle *vehicle);
    /// A vehicle's protocol version changed.
    static void protocolVersionChanged();

private:
    struct Entry
    {
        Vehicle *vehicle;
        int id; ///< the vehicle's system id, read without reaching the vehicle
        bool operator==(const Entry &other) const { return vehicle == other.vehicle; }
    };

    explicit VehicleMessageRouter(QObject *parent);
    void _messageReceived(LinkInterface *link, const mavlink_message_t &message);
    /// Whether a vehicle's protocol version is not yet 2, known until a vehicle or a version changes.
    bool _anyBelowVersion2() { return _belowVersion2Known ? _belowVersion2 : _findBelowVersion2(); }
    bool _findBelowVersion2();

    QList<Entry> _vehicles;
    quint64 _removals = 0;
    bool _belowVersion2Known = false;
    bool _belowVersion2 = false;
};
