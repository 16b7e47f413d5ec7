#pragma once

#include "FactGroup.h"

class Fact;

// The distance sensors by mounting direction (DISTANCE_SENSOR), with the range of the last report.
class VehicleDistanceSensorFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *rotationNone READ rotationNone CONSTANT)
    Q_PROPERTY(Fact *rotationYaw45 READ rotationYaw45 CONSTANT)
    Q_PROPERTY(Fact *rotationYaw90 READ rotationYaw90 CONSTANT)
    Q_PROPERTY(Fact *rotationYaw135 READ rotationYaw135 CONSTANT)
    Q_PROPERTY(Fact *rotationYaw180 READ rotationYaw180 CONSTANT)
    Q_PROPERTY(Fact *rotationYaw225 READ rotationYaw225 CONSTANT)
    Q_PROPERTY(Fact *rotationYaw270 READ rotationYaw270 CONSTANT)
    Q_PROPERTY(Fact *rotationYaw315 READ rotationYaw315 CONSTANT)
    Q_PROPERTY(Fact *rotationPitch90 READ rotationPitch90 CONSTANT)
    Q_PROPERTY(Fact *rotationPitch270 READ rotationPitch270 CONSTANT)
    Q_PROPERTY(Fact *minDistance READ minDistance CONSTANT)
    Q_PROPERTY(Fact *maxDistance READ maxDistance CONSTANT)

public:
    explicit VehicleDistanceSensorFactGroup(QObject *parent = nullptr);

    Fact *rotationNone() { return _rotationNoneFact; }
    Fact *rotationYaw45() { return _rotationYaw45Fact; }
    Fact *rotationYaw90() { return _rotationYaw90Fact; }
    Fact *rotationYaw135() { return _rotationYaw135Fact; }
    Fact *rotationYaw180() { return _rotationYaw180Fact; }
    Fact *rotationYaw225() { return _rotationYaw225Fact; }
    Fact *rotationYaw270() { return _rotationYaw270Fact; }
    Fact *rotationYaw315() { return _rotationYaw315Fact; }
    Fact *rotationPitch90() { return _rotationPitch90Fact; }
    Fact *rotationPitch270() { return _rotationPitch270Fact; }
    Fact *minDistance() { return _minDistanceFact; }
    Fact *maxDistance() { return _maxDistanceFact; }

    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

private:
    /// The fact of a sensor facing that MAV_SENSOR_ORIENTATION; nullptr for the directions not shown.
    Fact *_factForOrientation(int orientation) const;

    Fact *_rotationNoneFact = nullptr;
    Fact *_rotationYaw45Fact = nullptr;
    Fact *_rotationYaw90Fact = nullptr;
    Fact *_rotationYaw135Fact = nullptr;
    Fact *_rotationYaw180Fact = nullptr;
    Fact *_rotationYaw225Fact = nullptr;
    Fact *_rotationYaw270Fact = nullptr;
    Fact *_rotationYaw315Fact = nullptr;
    Fact *_rotationPitch90Fact = nullptr;
    Fact *_rotationPitch270Fact = nullptr;
    Fact *_minDistanceFact = nullptr;
    Fact *_maxDistanceFact = nullptr;
};
