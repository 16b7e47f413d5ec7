// Vehicle: the telemetry radio's link quality, the RC input and the battery and geofence alarms.
#include "Vehicle.h"

#include "QmlObjectListModel.h"

#include <QtCore/QDateTime>

#include <cmath>

namespace {

// Decodes radio, RC, battery and fence messages, keeps the values in the vehicle and turns them
// into signals or warnings. Radio figures and RC signal strength are signalled only when they
// change, while RC channel values are emitted for every message. Repeated alarms are held down by
// memory in the vehicle: a charge state per battery id, and the time of the last fence
// announcement or clear report. Both alarm handlers pass their finished text to _sayOrShow.
constexpr uint8_t kRawRssiRadioSystemId = '3';
// Both ids must match, as the character codes 51 and 68, before the raw conversion is used.
constexpr uint8_t kRawRssiRadioComponentId = 'D';
constexpr qint64 kFenceAnnounceIntervalMsecs = 3000;

// A radio that reports raw RSSI units: dBm, at least -120, never above 0.
int rawRssiToDbm(uint8_t rssi)
{
    // Raw 100 gives 52.6 - 127 = -74.4, rounded to -74. Raw 0 gives -127 and is raised to -120,
    // and raw 255 gives 7 and is cut to 0 on return.
    const int dbm = qMax(int(std::round(rssi / 1.9 - 127.0)), -120);
    return dbm >= 0 ? 0 : dbm;
}

// Stores before it emits, so a slot that reads the member sees the new value. T is deduced from
// both the member and the value, so their types must be identical, which is why the callers cast.
template <typename T, typename Signal>
void setAndNotify(Vehicle *vehicle, T &member, T value, Signal signal)
{
    if (member != value) {
        member = value;
        emit(vehicle->*signal)(value);
    }
}

} // namespace

void Vehicle::_handleRadioStatus(const mavlink_message_t &message)
{
    mavlink_radio_status_t radio;
    mavlink_msg_radio_status_decode(&message, &radio);

    int localRssi = 0;
    int remoteRssi = 0;
    if (message.sysid == kRawRssiRadioSystemId && message.compid == kRawRssiRadioComponentId) {
        localRssi = rawRssiToDbm(radio.rssi);
        remoteRssi = rawRssiToDbm(radio.remrssi);
    } else {
        // The wire field is unsigned but holds a signed figure: byte 200 becomes -56.
        localRssi = static_cast<int8_t>(radio.rssi);
        remoteRssi = static_cast<int8_t>(radio.remrssi);
    }
    setAndNotify(this, _telemetryLRSSI, localRssi, &Vehicle::telemetryLRSSIChanged);
    setAndNotify(this, _telemetryRRSSI, remoteRssi, &Vehicle::telemetryRRSSIChanged);
    setAndNotify(this, _telemetryRXErrors, static_cast<unsigned int>(radio.rxerrors), &Vehicle::telemetryRXErrorsChanged);
    setAndNotify(this, _telemetryFixed, static_cast<unsigned int>(radio.fixed), &Vehicle::telemetryFixedChanged);
    setAndNotify(this, _telemetryTXBuffer, static_cast<unsigned int>(radio.txbuf), &Vehicle::telemetryTXBufferChanged);
    setAndNotify(this, _telemetryLNoise, int(static_cast<int8_t>(radio.noise)), &Vehicle::telemetryLNoiseChanged);
    setAndNotify(this, _telemetryRNoise, int(static_cast<int8_t>(radio.remnoise)), &Vehicle::telemetryRNoiseChanged);
}

void Vehicle::_handleRCChannels(const mavlink_message_t &message)
{
    mavlink_rc_channels_t channels;
    mavlink_msg_rc_channels_decode(&message, &channels);

    const uint16_t raw[maxRcChannels] = {
        channels.chan1_raw,  channels.chan2_raw,  channels.chan3_raw,  channels.chan4_raw,  channels.chan5_raw,
        channels.chan6_raw,  channels.chan7_raw,  channels.chan8_raw,  channels.chan9_raw,  channels.chan10_raw,
        channels.chan11_raw, channels.chan12_raw, channels.chan13_raw, channels.chan14_raw, channels.chan15_raw,
        channels.chan16_raw, channels.chan17_raw, channels.chan18_raw,
    };
    int channelCount = channels.chancount;
    // A sender that gives no count has its channels counted by use, with UINT16_MAX marking an
    // unused one.
    if (channelCount == 0) {
        for (const uint16_t value : raw) {
            if (value != UINT16_MAX) {
                ++channelCount;
            }
        }
    }
    // The count comes off the wire, so it is capped at the size of the arrays.
    channelCount = qMin(channelCount, int(maxRcChannels));
    int pwmValues[maxRcChannels];
    for (int i = 0; i < maxRcChannels; ++i) {
        // Receivers see -1 for a channel that is unused or beyond the count.
        pwmValues[i] = (i < channelCount && raw[i] != UINT16_MAX) ? int(raw[i]) : -1;
    }
    emit remoteControlRSSIChanged(channels.rssi);
    // The array lives in this stack frame, so a receiver must read or copy it during the emit.
    emit rcChannelsChanged(channelCount, pwmValues);
}

void Vehicle::_remoteControlRSSIChanged(uint8_t rssi)
{
    int shown = 255;
    // Anything above 100 is shown as 255, and the filter keeps its old value, from which the next
    // usable reading carries on.
    if (rssi <= 100) {
        // Nine parts old value to one part new. The start value 255 is replaced by the first
        // reading, so the filter need not creep down from it. A stored 80 followed by a reading of
        // 65 gives 72 + 6.5 = 78.5, shown as 79.
        _rcRSSIstore = (_rcRSSIstore == 255.0 ? double(rssi) : _rcRSSIstore) * 0.9 + rssi * 0.1;
        // Rounding up alone would keep showing 1 while the average decays towards zero, so
        // anything below 0.1 counts as 0.
        shown = _rcRSSIstore < 0.1 ? 0 : int(std::ceil(_rcRSSIstore));
    }
    if (shown != _rcRSSI) {
        _rcRSSI = shown;
        emit rcRSSIChanged(_rcRSSI);
    }
}

void Vehicle::_handleBatteryStatus(const mavlink_message_t &message)
{
    mavlink_battery_status_t status;
    mavlink_msg_battery_status_decode(&message, &status);

    if (!_batteryStateAnnounced.contains(status.id)) {
        // The first state seen is only the baseline: a battery already low in its first report is
        // not announced until it gets worse.
        _batteryStateAnnounced[status.id] = status.charge_state;
    }
    QString text;
    switch (status.charge_state) {
    case MAV_BATTERY_CHARGE_STATE_OK:
        // Back to OK re-arms the warnings for this battery.
        _batteryStateAnnounced[status.id] = MAV_BATTERY_CHARGE_STATE_OK;
        break;
    case MAV_BATTERY_CHARGE_STATE_LOW:
    case MAV_BATTERY_CHARGE_STATE_CRITICAL:
    case MAV_BATTERY_CHARGE_STATE_EMERGENCY:
    case MAV_BATTERY_CHARGE_STATE_FAILED:
    case MAV_BATTERY_CHARGE_STATE_UNHEALTHY:
        // Relies on the enum rising with severity. From low to critical is announced and a return
        // to low is not; only after an OK does low speak again.
        if (status.charge_state > _batteryStateAnnounced.value(status.id)) {
            _batteryStateAnnounced[status.id] = status.charge_state;
            switch (status.charge_state) {
            case MAV_BATTERY_CHARGE_STATE_LOW:
                text = tr("battery %1 level low");
                break;
            case MAV_BATTERY_CHARGE_STATE_CRITICAL:
                text = tr("battery %1 level is critical");
                break;
            case MAV_BATTERY_CHARGE_STATE_EMERGENCY:
                text = tr("battery %1 level emergency");
                break;
            case MAV_BATTERY_CHARGE_STATE_FAILED:
                text = tr("battery %1 failed");
                break;
            default:
                text = tr("battery %1 unhealthy");
                break;
            }
        }
        break;
    default:
        break;
    }
    if (text.isEmpty()) {
        return;
    }
    // The id is spoken only when there is more than one battery to tell apart.
    const QString label = _batteries->count() > 1 ? QString::number(status.id) : QString();
    _sayOrShow(tr("warning"));
    // The two-argument form of arg fills both places at once, so a percent sign in the prefix is
    // not taken for a placeholder.
    _sayOrShow(QStringLiteral("%1 %2 ").arg(_vehicleSpeechPrefix(), text.arg(label)));
}

void Vehicle::_handleFenceStatus(const mavlink_message_t &message)
{
    mavlink_fence_status_t fence;
    mavlink_msg_fence_status_decode(&message, &fence);
    qCDebug(VehicleLog) << "_handleFenceStatus breach_status" << fence.breach_status;

    // Kept per vehicle: one vehicle's breach does not silence another's.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (fence.breach_status != 1) {
        // A clear report also restarts the interval, so a breach is announced only once more than
        // three seconds have passed since the last clear report.
        _lastFenceAnnounceMsecs = now;
        return;
    }
    // With a clear report at 0 ms, breach reports at 1000 and 3000 stay silent, one at 3001 is
    // announced, and the next can follow after 6001.
    if (now - _lastFenceAnnounceMsecs <= kFenceAnnounceIntervalMsecs) {
        return;
    }
    // Set before the type is looked at, so a breach of type none uses up the interval without a
    // word.
    _lastFenceAnnounceMsecs = now;
    if (fence.breach_type == FENCE_BREACH_NONE) {
        return;
    }
    QString breach;
    switch (fence.breach_type) {
    case FENCE_BREACH_MINALT:
        breach = tr("minimum altitude");
        break;
    case FENCE_BREACH_MAXALT:
        breach = tr("maximum altitude");
        break;
    case FENCE_BREACH_BOUNDARY:
        breach = tr("boundary");
        break;
    // A type not named above is still announced, without saying which limit was crossed.
    default:
        break;
    }
    _sayOrShow(_vehicleSpeechPrefix() + breach + QLatin1Char(' ') + tr("fence breached"));
}
