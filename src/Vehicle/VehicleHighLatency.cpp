// Vehicle: the state that HIGH_LATENCY and HIGH_LATENCY2 carry in place of the normal telemetry stream.
#include "Vehicle.h"

#include "Fact.h"
#include "FirmwarePlugin.h"
#include "ZvtMAVLink.h"

#include <QtCore/QtNumeric>

void Vehicle::_handleHighLatency(const mavlink_message_t &message)
{
    mavlink_high_latency_t highLatency;
    mavlink_msg_high_latency_decode(&message, &highLatency);

    _updateFlightMode(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, highLatency.custom_mode);
    _setArmedDirectly(true);

    // The message gives degrees times 1e7 as integers: 475000000 is 47.5 degrees. Dividing by a
    // double keeps the decimals.
    _coordinate.setLatitude(highLatency.latitude / 1e7);
    _coordinate.setLongitude(highLatency.longitude / 1e7);
    _coordinate.setAltitude(highLatency.altitude_amsl);
    emit coordinateChanged(_coordinate);

    airSpeed()->setRawValue(double(highLatency.airspeed));
    groundSpeed()->setRawValue(double(highLatency.groundspeed));
    climbRate()->setRawValue(double(highLatency.climb_rate));
    // Sent in hundredths of a degree: 9050 becomes 90.5.
    heading()->setRawValue(highLatency.heading / 100.0);
    // The message has an altitude above sea level but none above home. NaN replaces an earlier
    // value that would otherwise look current.
    altitudeRelative()->setRawValue(qQNaN());
    altitudeAMSL()->setRawValue(double(highLatency.altitude_amsl));
}

void Vehicle::_handleHighLatency2(const mavlink_message_t &message)
{
    mavlink_high_latency2_t highLatency2;
    mavlink_msg_high_latency2_decode(&message, &highLatency2);

    // ArduPilot carries its base mode, with the armed bit, in custom0.
    const bool arduPilot = highLatency2.autopilot == MAV_AUTOPILOT_ARDUPILOTMEGA;
    // Other autopilots get a base mode with just the custom mode flag. It has no armed bit, which
    // is why the armed state below is not read from it but taken as true.
    const uint8_t baseMode = arduPilot ? uint8_t(highLatency2.custom0) : uint8_t(MAV_MODE_FLAG_CUSTOM_MODE_ENABLED);
    // HIGH_LATENCY2 has only 16 bits for the custom mode; the plug-in knows how its firmware packs
    // the full mode into them.
    _updateFlightMode(baseMode, _firmwarePlugin->highLatencyCustomModeTo32Bits(highLatency2.custom_mode));
    _setArmedDirectly(arduPilot ? (baseMode & MAV_MODE_FLAG_SAFETY_ARMED) != 0 : true);

    _coordinate.setLatitude(highLatency2.latitude / 1e7);
    _coordinate.setLongitude(highLatency2.longitude / 1e7);
    _coordinate.setAltitude(highLatency2.altitude);
    emit coordinateChanged(_coordinate);

    // The fields are small integers with a scale: an airspeed of 61 is 12.2 m/s, a climb rate of
    // -15 is -1.5 m/s and a heading of 45 is 90 degrees.
    airSpeed()->setRawValue(highLatency2.airspeed / 5.0);
    groundSpeed()->setRawValue(highLatency2.groundspeed / 5.0);
    climbRate()->setRawValue(highLatency2.climb_rate / 10.0);
    heading()->setRawValue(highLatency2.heading * 2.0);
    altitudeRelative()->setRawValue(qQNaN());
    altitudeAMSL()->setRawValue(double(highLatency2.altitude));

    _setHighLatencySensorFailures(int(ZvtMAVLink::highLatencyFailureToMavSysStatus(highLatency2)));
}

// Called for each high-latency message, so it signals only a real change.
void Vehicle::_setArmedDirectly(bool armed)
{
    if (armed != _armed) {
        _armed = armed;
        emit armedChanged(armed);
    }
}

// The message names only the sensors that failed: those count as present, enabled and unhealthy, and the
// others as unknown, so that the failures show as they do from SYS_STATUS.
void Vehicle::_setHighLatencySensorFailures(int failedSensors)
{
    // Each field is stored before its signal goes out, and signalled only when it differs. With
    // failure bits 0x5, present, enabled and unhealthy all become 0x5.
    if (failedSensors != _onboardControlSensorsPresent) {
        _onboardControlSensorsPresent = failedSensors;
        emit sensorsPresentBitsChanged(failedSensors);
        emit requiresGpsFixChanged();
    }
    if (failedSensors != _onboardControlSensorsEnabled) {
        _onboardControlSensorsEnabled = failedSensors;
        emit sensorsEnabledBitsChanged(failedSensors);
    }
    // No sensor is ever reported as healthy here, so these bits are cleared whatever failed.
    if (_onboardControlSensorsHealth != 0) {
        _onboardControlSensorsHealth = 0;
        emit sensorsHealthBitsChanged(0);
    }
    if (failedSensors != _onboardControlSensorsUnhealthy) {
        _onboardControlSensorsUnhealthy = failedSensors;
        emit sensorsUnhealthyBitsChanged(failedSensors);
    }
    // Without failures all four bit fields are 0, and that counts as all healthy.
    const bool allHealthy = failedSensors == 0;
    if (allHealthy != _allSensorsHealthy) {
        _allSensorsHealthy = allHealthy;
        emit allSensorsHealthyChanged(allHealthy);
    }
}
