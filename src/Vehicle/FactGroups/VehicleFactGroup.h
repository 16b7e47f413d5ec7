/*
 * Gathers the vehicle's flight data in facts that QML reads through CONSTANT properties. Incoming
 * messages pass through handleMessage to one private handler per message type. Besides the facts
 * there are three pieces of state that outlast a message: the zero point of the tuning altitude
 * and two flags that record which messages have been seen. The flags only ever go from false to
 * true.
 */
#pragma once

#include "FactGroup.h"

class Fact;

// The vehicle's own telemetry: attitude, speeds, altitudes, distances and times. The base of Vehicle, so every
// vehicle is this group; its other telemetry groups are its child groups. Change signals go out every 100 ms.
class VehicleFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *roll READ roll CONSTANT)
    Q_PROPERTY(Fact *pitch READ pitch CONSTANT)
    Q_PROPERTY(Fact *heading READ heading CONSTANT)
    Q_PROPERTY(Fact *rollRate READ rollRate CONSTANT)
    Q_PROPERTY(Fact *pitchRate READ pitchRate CONSTANT)
    Q_PROPERTY(Fact *yawRate READ yawRate CONSTANT)
    Q_PROPERTY(Fact *groundSpeed READ groundSpeed CONSTANT)
    Q_PROPERTY(Fact *airSpeed READ airSpeed CONSTANT)
    Q_PROPERTY(Fact *airSpeedSetpoint READ airSpeedSetpoint CONSTANT)
    Q_PROPERTY(Fact *climbRate READ climbRate CONSTANT)
    Q_PROPERTY(Fact *altitudeRelative READ altitudeRelative CONSTANT)
    Q_PROPERTY(Fact *altitudeAMSL READ altitudeAMSL CONSTANT)
    Q_PROPERTY(Fact *altitudeAboveTerr READ altitudeAboveTerr CONSTANT)
    Q_PROPERTY(Fact *altitudeTuning READ altitudeTuning CONSTANT)
    Q_PROPERTY(Fact *altitudeTuningSetpoint READ altitudeTuningSetpoint CONSTANT)
    Q_PROPERTY(Fact *xTrackError READ xTrackError CONSTANT)
    Q_PROPERTY(Fact *rangeFinderDist READ rangeFinderDist CONSTANT)
    Q_PROPERTY(Fact *flightDistance READ flightDistance CONSTANT)
    Q_PROPERTY(Fact *distanceToHome READ distanceToHome CONSTANT)
    Q_PROPERTY(Fact *timeToHome READ timeToHome CONSTANT)
    Q_PROPERTY(Fact *missionItemIndex READ missionItemIndex CONSTANT)
    Q_PROPERTY(Fact *headingToNextWP READ headingToNextWP CONSTANT)
    Q_PROPERTY(Fact *distanceToNextWP READ distanceToNextWP CONSTANT)
    Q_PROPERTY(Fact *headingToHome READ headingToHome CONSTANT)
    Q_PROPERTY(Fact *distanceToGCS READ distanceToGCS CONSTANT)
    Q_PROPERTY(Fact *hobbs READ hobbs CONSTANT)
    Q_PROPERTY(Fact *throttlePct READ throttlePct CONSTANT)
    Q_PROPERTY(Fact *imuTemp READ imuTemp CONSTANT)

public:
    // Creates all the facts, so the getters return usable pointers as soon as construction is
    // done.
    explicit VehicleFactGroup(QObject *parent = nullptr);
    // Defaulted in the source file: the facts are created with this group as their parent, so
    // there is nothing to delete by hand.
    ~VehicleFactGroup() override;

    Fact *roll() { return _rollFact; }
    Fact *pitch() { return _pitchFact; }
    // Whole degrees in compass form, whereas roll and pitch keep sign and fraction.
    Fact *heading() { return _headingFact; }
    // The three rates are in degrees per second and are refreshed by ATTITUDE_QUATERNION alone
    // among the messages handled here.
    Fact *rollRate() { return _rollRateFact; }
    Fact *pitchRate() { return _pitchRateFact; }
    Fact *yawRate() { return _yawRateFact; }
    Fact *groundSpeed() { return _groundSpeedFact; }
    Fact *airSpeed() { return _airSpeedFact; }
    Fact *airSpeedSetpoint() { return _airSpeedSetpointFact; }
    Fact *climbRate() { return _climbRateFact; }
    Fact *altitudeRelative() { return _altitudeRelativeFact; }
    Fact *altitudeAMSL() { return _altitudeAMSLFact; }
    Fact *altitudeAboveTerr() { return _altitudeAboveTerrFact; }
    // Height relative to the first usable VFR_HUD altitude, not to home or sea level;
    // altitudeTuningSetpoint uses the same zero point, so the two can be compared directly.
    Fact *altitudeTuning() { return _altitudeTuningFact; }
    Fact *altitudeTuningSetpoint() { return _altitudeTuningSetpointFact; }
    Fact *xTrackError() { return _xTrackErrorFact; }
    Fact *rangeFinderDist() { return _rangeFinderDistFact; }
    // Created by this group, but not written by any of its message handlers. The same goes for
    // flightTime, distanceToHome, missionItemIndex, both headings to a target, distanceToGCS and
    // altitudeAboveTerr.
    Fact *flightDistance() { return _flightDistanceFact; }
    Fact *flightTime() { return _flightTimeFact; }
    Fact *distanceToHome() { return _distanceToHomeFact; }
    // Recomputed on VFR_HUD from distanceToHome, so it does not move when only the distance
    // changes.
    Fact *timeToHome() { return _timeToHomeFact; }
    Fact *missionItemIndex() { return _missionItemIndexFact; }
    Fact *headingToNextWP() { return _headingToNextWPFact; }
    Fact *distanceToNextWP() { return _distanceToNextWPFact; }
    Fact *headingToHome() { return _headingToHomeFact; }
    Fact *distanceToGCS() { return _distanceToGCSFact; }
    Fact *hobbs() { return _hobbsFact; }
    Fact *throttlePct() { return _throttlePctFact; }
    Fact *imuTemp() { return _imuTempFact; }

    /// An ALTITUDE message has arrived: the position handlers leave the altitudes alone from then on.
    bool altitudeMessageAvailable() const { return _altitudeMessageAvailable; }

    // Messages without a handler are ignored and do not mark telemetry as available.
    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

private:
    // Meant for the constructor: each call creates and registers another fact.
    Fact *_makeFact(const char *name);

    void _handleRawImu(const mavlink_message_t &message);
    // The attitude handlers take the vehicle to check the system and component id of the sender.
    void _handleAttitude(Vehicle *vehicle, const mavlink_message_t &message);
    void _handleAttitudeQuaternion(Vehicle *vehicle, const mavlink_message_t &message);
    void _handleNavControllerOutput(const mavlink_message_t &message);
    void _handleVfrHud(const mavlink_message_t &message);
    void _handleAltitude(const mavlink_message_t &message);
    void _handleRangefinder(const mavlink_message_t &message);
    // The common last step of both attitude handlers. Angles are in radians, in the order roll,
    // pitch, yaw.
    void _handleAttitudeWorker(double rollRadians, double pitchRadians, double yawRadians);

    // Assigned once in the constructor and not replaced afterwards, as the CONSTANT properties
    // require.
    Fact *_rollFact = nullptr;
    Fact *_pitchFact = nullptr;
    Fact *_headingFact = nullptr;
    Fact *_rollRateFact = nullptr;
    Fact *_pitchRateFact = nullptr;
    Fact *_yawRateFact = nullptr;
    Fact *_groundSpeedFact = nullptr;
    Fact *_airSpeedFact = nullptr;
    Fact *_airSpeedSetpointFact = nullptr;
    Fact *_climbRateFact = nullptr;
    Fact *_altitudeRelativeFact = nullptr;
    Fact *_altitudeAMSLFact = nullptr;
    Fact *_altitudeAboveTerrFact = nullptr;
    Fact *_altitudeTuningFact = nullptr;
    Fact *_altitudeTuningSetpointFact = nullptr;
    Fact *_xTrackErrorFact = nullptr;
    Fact *_rangeFinderDistFact = nullptr;
    Fact *_flightDistanceFact = nullptr;
    Fact *_flightTimeFact = nullptr;
    Fact *_distanceToHomeFact = nullptr;
    Fact *_timeToHomeFact = nullptr;
    Fact *_missionItemIndexFact = nullptr;
    Fact *_headingToNextWPFact = nullptr;
    Fact *_distanceToNextWPFact = nullptr;
    Fact *_headingToHomeFact = nullptr;
    Fact *_distanceToGCSFact = nullptr;
    Fact *_hobbsFact = nullptr;
    Fact *_throttlePctFact = nullptr;
    Fact *_imuTempFact = nullptr;

    // In metres. The constructor sets it to NaN, which stands for no altitude seen yet; zero could
    // not serve, being a valid altitude.
    float _altitudeTuningOffset;
    bool _altitudeMessageAvailable = false;
    // While false, ATTITUDE is the source of roll, pitch and heading. It is never reset, so if the
    // quaternions stop, those facts keep their last values.
    bool _receivingAttitudeQuaternion = false;
};
