#pragma once

#include <QtCore/QObject>

// Static MAVLink helpers. So far only the firmware and vehicle classes the settings need.
class ZvtMAVLink : public QObject
{
    Q_OBJECT

public:
    explicit ZvtMAVLink(QObject *parent = nullptr);

    /// The station's firmware class of a MAV_AUTOPILOT value: PX4 (12) and ArduPilot (3) as they are, else 0.
    static int firmwareClass(int autopilotType);
    /// The station's vehicle class of a MAV_TYPE value (0 for a type without a class of its own).
    static int vehicleClass(int vehicleType);
};
