/*
 * Gives every setter of the node record one rule: store the value and send its notify signal only
 * when it differs from the one held. Each setter hands its member, the new value and its signal to
 * the shared helper, so listeners hear of real changes and not of repeats.
 */
#include "DroneCanNodeInfo.h"

namespace {

// Stores before it emits, so a slot that reads the getter during the signal gets the new value.
// With _mode at "OFFLINE", setMode("OFFLINE") changes and emits nothing.
template<typename T, typename Signal>
void assign(DroneCanNodeInfo *self, T &member, const T &value, Signal signal)
{
    if (member != value) {
        member = value;
        emit (self->*signal)();
    }
}

} // namespace

DroneCanNodeInfo::DroneCanNodeInfo(int nodeId, QObject *parent)
    : QObject(parent)
    , _nodeId(nodeId)
{
}

void DroneCanNodeInfo::setNodeId(int nodeId) { assign(this, _nodeId, nodeId, &DroneCanNodeInfo::nodeIdChanged); }
void DroneCanNodeInfo::setName(const QString &name) { assign(this, _name, name, &DroneCanNodeInfo::nameChanged); }
void DroneCanNodeInfo::setMode(const QString &mode) { assign(this, _mode, mode, &DroneCanNodeInfo::modeChanged); }
void DroneCanNodeInfo::setHealth(const QString &health)
{
    assign(this, _health, health, &DroneCanNodeInfo::healthChanged);
}
void DroneCanNodeInfo::setUpTimeSec(const QString &upTimeSec)
{
    assign(this, _upTimeSec, upTimeSec, &DroneCanNodeInfo::uptimeSecChanged);
}
void DroneCanNodeInfo::setSoftwareVersion(const QString &softwareVersion)
{
    assign(this, _softwareVersion, softwareVersion, &DroneCanNodeInfo::softwareVersionChanged);
}
void DroneCanNodeInfo::setSoftwareImageCRC(const QString &softwareImageCRC)
{
    assign(this, _softwareImageCRC, softwareImageCRC, &DroneCanNodeInfo::softwareImageCRCChanged);
}
void DroneCanNodeInfo::setHardwareVersion(const QString &hardwareVersion)
{
    assign(this, _hardwareVersion, hardwareVersion, &DroneCanNodeInfo::hardwareVersionChanged);
}
