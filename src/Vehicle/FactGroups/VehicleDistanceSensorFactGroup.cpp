#include "VehicleDistanceSensorFactGroup.h"

#include "Fact.h"
#include "MAVLinkLib.h"

namespace {

constexpr int kDistanceSensorUpdateRateMsecs = 1000;

} // namespace

VehicleDistanceSensorFactGroup::VehicleDistanceSensorFactGroup(QObject *parent)
    : FactGroup(kDistanceSensorUpdateRateMsecs, QStringLiteral(":/json/Vehicle/DistanceSensorFact.json"), parent, false)
{
    _rotationNoneFact = _addFactFromMetaData(QStringLiteral("rotationNone"));
    _rotationYaw45Fact = _addFactFromMetaData(QStringLiteral("rotationYaw45"));
    _rotationYaw90Fact = _addFactFromMetaData(QStringLiteral("rotationYaw90"));
    _rotationYaw135Fact = _addFactFromMetaData(QStringLiteral("rotationYaw135"));
    _rotationYaw180Fact = _addFactFromMetaData(QStringLiteral("rotationYaw180"));
    _rotationYaw225Fact = _addFactFromMetaData(QStringLiteral("rotationYaw225"));
    _rotationYaw270Fact = _addFactFromMetaData(QStringLiteral("rotationYaw270"));
    _rotationYaw315Fact = _addFactFromMetaData(QStringLiteral("rotationYaw315"));
    _rotationPitch90Fact = _addFactFromMetaData(QStringLiteral("rotationPitch90"));
    _rotationPitch270Fact = _addFactFromMetaData(QStringLiteral("rotationPitch270"));
    _minDistanceFact = _addFactFromMetaData(QStringLiteral("minDistance"));
    _maxDistanceFact = _addFactFromMetaData(QStringLiteral("maxDistance"));
}

Fact *VehicleDistanceSensorFactGroup::_factForOrientation(int orientation) const
{
    switch (orientation) {
    case MAV_SENSOR_ROTATION_NONE:
        return _rotationNoneFact;
    case MAV_SENSOR_ROTATION_YAW_45:
        return _rotationYaw45Fact;
    case MAV_SENSOR_ROTATION_YAW_90:
        return _rotationYaw90Fact;
    case MAV_SENSOR_ROTATION_YAW_135:
        return _rotationYaw135Fact;
    case MAV_SENSOR_ROTATION_YAW_180:
        return _rotationYaw180Fact;
    case MAV_SENSOR_ROTATION_YAW_225:
        return _rotationYaw225Fact;
    case MAV_SENSOR_ROTATION_YAW_270:
        return _rotationYaw270Fact;
    case MAV_SENSOR_ROTATION_YAW_315:
        return _rotationYaw315Fact;
    case MAV_SENSOR_ROTATION_PITCH_90:
        return _rotationPitch90Fact;
    case MAV_SENSOR_ROTATION_PITCH_270:
        return _rotationPitch270Fact;
    default:
        return nullptr;
    }
}

// Several sensors share the range facts: they show the last report's.
void VehicleDistanceSensorFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    if (message.msgid != MAVLINK_MSG_ID_DISTANCE_SENSOR) {
        return;
    }
    mavlink_distance_sensor_t sensor;
    mavlink_msg_distance_sensor_decode(&message, &sensor);
    if (Fact *fact = _factForOrientation(sensor.orientation)) {
        fact->setRawValue(sensor.current_distance / 100.0);
    }
    _minDistanceFact->setRawValue(sensor.min_distance / 100.0);
    _maxDistanceFact->setRawValue(sensor.max_distance / 100.0);
    setTelemetryAvailable(true);
}
