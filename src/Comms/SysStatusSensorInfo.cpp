/*
 * Turns the bit masks of SYS_STATUS into a map of the sensors present and, when a property is
 * read, into two parallel string lists. update() returns early when the masks match the last
 * message; otherwise it brings the map in line bit by bit and emits sensorInfoChanged at most once
 * per message. Both getters rebuild their list from the map through _buildLists(), so index i
 * means the same sensor in both as long as no update() comes between the two reads.
 */
#include "SysStatusSensorInfo.h"

#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"

ZVT_LOGGING_CATEGORY(SysStatusSensorInfoLog, "zvt.comms.sysstatussensorinfo")

SysStatusSensorInfo::SysStatusSensorInfo(QObject *parent)
    : QObject(parent)
{
}

void SysStatusSensorInfo::update(const mavlink_sys_status_t &sysStatus)
{
    // The sensors as the last message left them: a vehicle sends the same bits most of the time.
    const uint32_t present = sysStatus.onboard_control_sensors_present;
    // Masking keeps bits of absent sensors from counting as a change: with present 0x1, health 0x3
    // and health 0x1 both become 0x1.
    const uint32_t enabledBits = sysStatus.onboard_control_sensors_enabled & present;
    const uint32_t healthBits = sysStatus.onboard_control_sensors_health & present;
    if (_updated && present == _present && enabledBits == _enabled && healthBits == _health) {
        return;
    }
    _updated = true;
    _present = present;
    _enabled = enabledBits;
    _health = healthBits;

    bool changed = false;
    for (int bitIndex = 0; bitIndex < 32; bitIndex++) {
        const uint32_t bit = 1u << bitIndex;
        const int32_t key = static_cast<int32_t>(bit);
        if (sysStatus.onboard_control_sensors_present & bit) {
            const bool enabled = sysStatus.onboard_control_sensors_enabled & bit;
            const bool healthy = sysStatus.onboard_control_sensors_health & bit;
            auto it = _sensorStatus.find(key);
            if (it == _sensorStatus.end()) {
                _sensorStatus.insert(key, SensorStatusEntry{enabled, healthy});
                changed = true;
            } else {
                if (it->enabled != enabled) {
                    it->enabled = enabled;
                    changed = true;
                }
                if (it->healthy != healthy) {
                    it->healthy = healthy;
                    changed = true;
                }
            }
        } else if (_sensorStatus.remove(key) > 0) {
            // remove() returns 0 for a sensor that was not in the map, so a bit that stays absent
            // raises no signal.
            changed = true;
        }
    }
    if (changed) {
        qCDebug(SysStatusSensorInfoLog) << "Sensor list changed, sensors:" << _sensorStatus.count();
        emit sensorInfoChanged();
    }
}

void SysStatusSensorInfo::_buildLists(QStringList *names, QStringList *status) const
{
    // The order of the groups is the order of the lists, by one pass over the map for each; within
    // a group the key order holds. With 1 normal, 2 disabled and 4 failing, the lists run 4, 1, 2.
    enum Group { Failing, Normal, Disabled };
    for (const Group group : {Failing, Normal, Disabled}) {
        for (auto it = _sensorStatus.constBegin(); it != _sensorStatus.constEnd(); ++it) {
            const SensorStatusEntry &entry = it.value();
            // Disabled wins over health: a sensor that is switched off and reports unhealthy is
            // not listed as an error.
            const Group entryGroup = !entry.enabled ? Disabled : (entry.healthy ? Normal : Failing);
            if (entryGroup != group) {
                continue;
            }
            if (names) {
                names->append(ZvtMAVLink::mavSysStatusSensorToString(
                    static_cast<MAV_SYS_STATUS_SENSOR>(static_cast<uint32_t>(it.key()))));
            }
            if (status) {
                status->append(group == Failing ? tr("Error") : (group == Normal ? tr("Normal") : tr("Disabled")));
            }
        }
    }
}

QStringList SysStatusSensorInfo::sensorNames() const
{
    QStringList names;
    _buildLists(&names, nullptr);
    return names;
}

QStringList SysStatusSensorInfo::sensorStatus() const
{
    QStringList status;
    _buildLists(nullptr, &status);
    return status;
}
