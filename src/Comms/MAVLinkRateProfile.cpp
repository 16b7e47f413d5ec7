/*
 * Sends message-interval commands one at a time, each acknowledgement triggering the next. A
 * public call records what is wanted in _pending and, when idle, starts the restore phase, which
 * returns the ids in _changedIds to default and then goes idle or on to the new profile. A call
 * made while busy only leaves its wish in _pending, and the next handleCommandAck picks it up.
 */
#include "MAVLinkRateProfile.h"

#include "MAVLinkLib.h"
#include "ZvtLoggingCategory.h"

#include <utility>

ZVT_LOGGING_CATEGORY(MAVLinkRateProfileLog, "zvt.comms.mavlinkrateprofile")

namespace {

constexpr int32_t kTuningIntervalUs = 10000; // 100 Hz

} // namespace

MAVLinkRateProfile::MAVLinkRateProfile(SetIntervalCallback setInterval)
    : _setInterval(std::move(setInterval))
{
}

void MAVLinkRateProfile::setRateAndAttitude()
{
    _setProfile({{MAVLINK_MSG_ID_ATTITUDE_QUATERNION, kTuningIntervalUs}, {MAVLINK_MSG_ID_ATTITUDE_TARGET, kTuningIntervalUs}});
}

void MAVLinkRateProfile::setVelocityAndPosition()
{
    _setProfile({{MAVLINK_MSG_ID_LOCAL_POSITION_NED, kTuningIntervalUs},
                 {MAVLINK_MSG_ID_POSITION_TARGET_LOCAL_NED, kTuningIntervalUs}});
}

void MAVLinkRateProfile::setAltitudeAndAirspeed()
{
    _setProfile({{MAVLINK_MSG_ID_NAV_CONTROLLER_OUTPUT, kTuningIntervalUs}, {MAVLINK_MSG_ID_VFR_HUD, kTuningIntervalUs}});
}

void MAVLinkRateProfile::_setProfile(const Profile &profile)
{
    // Replaces a profile still waiting, so only the newest is ever requested.
    _nextProfile = profile;
    _pending = PendingProfile;
    if (_state == StateIdle) {
        _state = StateRestoring;
        _restoreNext();
    }
}

void MAVLinkRateProfile::restoreAll()
{
    _pending = PendingRestore;
    if (_state == StateIdle) {
        _state = StateRestoring;
        _restoreNext();
    }
}

void MAVLinkRateProfile::handleCommandAck()
{
    switch (_state) {
    case StateRestoring:
        _restoreNext();
        break;
    case StateRequesting:
        _requestNext();
        break;
    case StateIdle:
        break;
    }
}

// Sends one restore or, with none left, moves on. After a finished two-message profile, a new one
// first sends two restores; the second's acknowledgement triggers its first request.
void MAVLinkRateProfile::_restoreNext()
{
    if (!_changedIds.isEmpty()) {
        const int32_t id = _changedIds.takeLast();
        qCDebug(MAVLinkRateProfileLog) << "Default rate for message" << id;
        if (_setInterval) {
            _setInterval(id, 0);
        }
        return;
    }
    if (_pending == PendingNone || _pending == PendingRestore) {
        _pending = PendingNone;
        _state = StateIdle;
        return;
    }
    _state = StateRequesting;
    _requestList = std::exchange(_nextProfile, {});
    _pending = PendingNone;
    _requestNext();
}

void MAVLinkRateProfile::_requestNext()
{
    // A newer wish drops the unsent rest of this profile; ids already requested are in _changedIds
    // and get restored first.
    if (_pending != PendingNone) {
        _requestList.clear();
        _state = StateRestoring;
        _restoreNext();
        return;
    }
    if (_requestList.isEmpty()) {
        _state = StateIdle;
        return;
    }
    const auto [id, interval] = _requestList.takeLast();
    // Recorded before sending, so that a request the vehicle rejects is restored too.
    _changedIds.append(id);
    qCDebug(MAVLinkRateProfileLog) << "Interval" << interval << "us for message" << id;
    if (_setInterval) {
        _setInterval(id, interval);
    }
}
