#include "VehicleBatteryFactGroup.h"

#include "Fact.h"
#include "FactMetaData.h"
#include "MAVLinkLib.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QtNumeric>

#include <cmath>
#include <optional>

ZVT_LOGGING_CATEGORY(VehicleBatteryFactGroupLog, "zvt.vehicle.factgroups.vehiclebatteryfactgroup")

namespace {

constexpr int kBatteryUpdateRateMsecs = 1000;

// The sum of the cells up to the first end marker; none when the first cell is already one.
std::optional<double> totalVoltage(const mavlink_battery_status_t &status)
{
    std::optional<double> total;
    // The message is packed: its cells are read by value, never bound by reference.
    for (size_t i = 0; i < sizeof(status.voltages) / sizeof(status.voltages[0]); ++i) {
        const uint16_t cell = status.voltages[i];
        if (cell == UINT16_MAX) {
            break;
        }
        total = total.value_or(0.0) + cell / 1000.0;
    }
    for (size_t i = 0; i < sizeof(status.voltages_ext) / sizeof(status.voltages_ext[0]); ++i) {
        const uint16_t cell = status.voltages_ext[i];
        if (cell == 0) {
            break;
        }
        if (total) {
            *total += cell / 1000.0;
        }
    }
    return total;
}

} // namespace

VehicleBatteryFactGroup::VehicleBatteryFactGroup(uint8_t batteryId, QObject *parent)
    : FactGroup(kBatteryUpdateRateMsecs, QStringLiteral(":/json/Vehicle/BatteryFact.json"), parent)
{
    _idFact = _makeFact("id");
    _batteryFunctionFact = _makeFact("batteryFunction");
    _batteryTypeFact = _makeFact("batteryType");
    _voltageFact = _makeFact("voltage");
    _currentFact = _makeFact("current");
    _mahConsumedFact = _makeFact("mahConsumed");
    _temperatureFact = _makeFact("temperature");
    _percentRemainingFact = _makeFact("percentRemaining");
    _timeRemainingFact = _makeFact("timeRemaining");
    _timeRemainingStrFact = _makeFact("timeRemainingStr");
    _chargeStateFact = _makeFact("chargeState");
    _instantPowerFact = _makeFact("instantPower");

    _idFact->setRawValue(batteryId);
    _batteryFunctionFact->setRawValue(MAV_BATTERY_FUNCTION_UNKNOWN);
    _batteryTypeFact->setRawValue(MAV_BATTERY_TYPE_UNKNOWN);
    _chargeStateFact->setRawValue(MAV_BATTERY_CHARGE_STATE_UNDEFINED);
    for (Fact *fact : {_voltageFact, _currentFact, _mahConsumedFact, _temperatureFact, _percentRemainingFact,
                       _timeRemainingFact, _instantPowerFact}) {
        fact->setRawValue(qQNaN());
    }

    (void)connect(_timeRemainingFact, &Fact::rawValueChanged, this, &VehicleBatteryFactGroup::_timeRemainingChanged);
}

Fact *VehicleBatteryFactGroup::_makeFact(const char *name)
{
    const QString factName = QString::fromLatin1(name);
    const FactMetaData *metaData = _nameToFactMetaDataMap.value(factName, nullptr);
    if (!metaData) {
        qCWarning(VehicleBatteryFactGroupLog) << "No metadata for" << factName;
    }
    auto *fact = new Fact(0, factName, metaData ? metaData->type() : FactMetaData::valueTypeDouble, this);
    _addFact(fact, factName);
    return fact;
}

void VehicleBatteryFactGroup::ensureBatteryGroupForMessage(Vehicle *vehicle, const mavlink_message_t &message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_BATTERY_STATUS:
        (void)batteryGroupForId(vehicle, mavlink_msg_battery_status_get_id(&message));
        break;
    case MAVLINK_MSG_ID_HIGH_LATENCY:
    case MAVLINK_MSG_ID_HIGH_LATENCY2:
        (void)batteryGroupForId(vehicle, 0);
        break;
    default:
        break;
    }
}

VehicleBatteryFactGroup *VehicleBatteryFactGroup::batteryGroupForId(Vehicle *vehicle, uint8_t batteryId)
{
    QmlObjectListModel *list = vehicle->batteries();
    int insertAt = list->count();
    for (int i = 0; i < list->count(); ++i) {
        auto *group = list->value<VehicleBatteryFactGroup *>(i);
        const int groupId = group->id()->rawValue().toInt();
        if (groupId == batteryId) {
            return group;
        }
        if (batteryId < groupId) {
            insertAt = i;
            break;
        }
    }
    auto *group = new VehicleBatteryFactGroup(batteryId, list);
    list->insert(insertAt, group);
    vehicle->_addBatteryFactGroup(group, QStringLiteral("battery%1").arg(batteryId));
    return group;
}

void VehicleBatteryFactGroup::handleMessage(Vehicle *vehicle, const mavlink_message_t &message)
{
    // Every battery group sees every message; the one the message names takes it.
    const int ownId = _idFact->rawValue().toInt();
    switch (message.msgid) {
    case MAVLINK_MSG_ID_BATTERY_STATUS:
        if (mavlink_msg_battery_status_get_id(&message) == ownId) {
            _handleBatteryStatus(vehicle, message);
        }
        break;
    case MAVLINK_MSG_ID_HIGH_LATENCY:
        if (ownId == 0) {
            _handleHighLatency(vehicle, message);
        }
        break;
    case MAVLINK_MSG_ID_HIGH_LATENCY2:
        if (ownId == 0) {
            _handleHighLatency2(vehicle, message);
        }
        break;
    default:
        break;
    }
}

void VehicleBatteryFactGroup::_handleBatteryStatus(Vehicle *vehicle, const mavlink_message_t &message)
{
    mavlink_battery_status_t status;
    mavlink_msg_battery_status_decode(&message, &status);
    VehicleBatteryFactGroup *group = batteryGroupForId(vehicle, status.id);

    const std::optional<double> total = totalVoltage(status);
    const double voltage = total ? *total : qQNaN();
    group->_batteryFunctionFact->setRawValue(status.battery_function);
    group->_batteryTypeFact->setRawValue(status.type);
    group->_temperatureFact->setRawValue(status.temperature == INT16_MAX ? qQNaN() : status.temperature / 100.0);
    group->_voltageFact->setRawValue(voltage);
    group->_currentFact->setRawValue(status.current_battery == -1 ? qQNaN() : status.current_battery / 100.0);
    group->_mahConsumedFact->setRawValue(status.current_consumed == -1 ? qQNaN() : double(status.current_consumed));
    group->_percentRemainingFact->setRawValue(status.battery_remaining == -1 ? qQNaN()
                                                                              : double(status.battery_remaining));
    group->_timeRemainingFact->setRawValue(status.time_remaining == 0 ? qQNaN() : double(status.time_remaining));
    group->_chargeStateFact->setRawValue(status.charge_state);
    group->_instantPowerFact->setRawValue(group->_currentFact->rawValue().toDouble() * voltage);
    group->setTelemetryAvailable(true);
}

void VehicleBatteryFactGroup::_handleHighLatency(Vehicle *vehicle, const mavlink_message_t &message)
{
    mavlink_high_latency_t highLatency;
    mavlink_msg_high_latency_decode(&message, &highLatency);
    VehicleBatteryFactGroup *group = batteryGroupForId(vehicle, 0);
    group->_percentRemainingFact->setRawValue(highLatency.battery_remaining == UINT8_MAX
                                                  ? qQNaN()
                                                  : double(highLatency.battery_remaining));
    group->setTelemetryAvailable(true);
}

void VehicleBatteryFactGroup::_handleHighLatency2(Vehicle *vehicle, const mavlink_message_t &message)
{
    mavlink_high_latency2_t highLatency2;
    mavlink_msg_high_latency2_decode(&message, &highLatency2);
    VehicleBatteryFactGroup *group = batteryGroupForId(vehicle, 0);
    group->_percentRemainingFact->setRawValue(highLatency2.battery == -1 ? qQNaN() : double(highLatency2.battery));
    group->setTelemetryAvailable(true);
}

void VehicleBatteryFactGroup::_timeRemainingChanged(const QVariant &value)
{
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    if (!ok || qIsNaN(seconds)) {
        _timeRemainingStrFact->setRawValue(QStringLiteral("--:--:--"));
        return;
    }
    const qint64 s = qint64(seconds);
    _timeRemainingStrFact->setRawValue(QString::asprintf("%02lldH:%02lldM:%02lldS", s / 3600, (s % 3600) / 60, s % 60));
}
