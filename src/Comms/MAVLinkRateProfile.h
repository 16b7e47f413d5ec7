#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>

#include <cstdint>
#include <functional>

// Per-vehicle message-rate profiles for tuning: asks for a few messages at 100 Hz with
// MAV_CMD_SET_MESSAGE_INTERVAL, one command at a time, and returns them to their default rates.
class MAVLinkRateProfile
{
public:
    /// Sends the interval command for (message id, interval in µs); interval 0 asks for the default rate.
    using SetIntervalCallback = std::function<void(int32_t messageId, int32_t intervalUs)>;

    enum State { StateIdle = 0, StateRestoring = 1, StateRequesting = 2 };
    enum Pending { PendingNone = 0, PendingRestore = 1, PendingProfile = 2 };

    explicit MAVLinkRateProfile(SetIntervalCallback setInterval);

    void setRateAndAttitude();
    void setVelocityAndPosition();
    void setAltitudeAndAirspeed();
    void restoreAll();

    /// Called after every COMMAND_ACK of MAV_CMD_SET_MESSAGE_INTERVAL, whatever its result.
    void handleCommandAck();

    State state() const { return _state; }
    QList<int32_t> changedIds() const { return _changedIds; }

private:
    using Profile = QList<QPair<int32_t, int32_t>>;

    void _setProfile(const Profile &profile);
    void _restoreNext();
    void _requestNext();

    SetIntervalCallback _setInterval;
    State _state = StateIdle;
    Pending _pending = PendingNone;
    Profile _requestList;
    QList<int32_t> _changedIds;
    Profile _nextProfile;
};
