/*
 * Copies each GENERATOR_STATUS message into facts and splits its status word into a list of flags.
 * The facts start as NaN, and integer fields that hold their "no value" marker go back to NaN. The
 * flag list is not filled by handleMessage directly: writing the status fact raises
 * rawValueChanged, which runs _updateGeneratorFlags. That slot rebuilds the list only when the
 * status differs from the last one it decoded.
 */
#include "VehicleGeneratorFactGroup.h"

#include "Fact.h"
#include "MAVLinkLib.h"

#include <QtCore/QtNumeric>

namespace {

constexpr int kGeneratorUpdateRateMsecs = 1000;
// The bits of MAV_GENERATOR_STATUS_FLAG, lowest first.
constexpr int kGeneratorFlagCount = 23;

// A field's value, or not-a-number when it holds the message's "no value" marker.
template <typename T>
QVariant orNaN(T value, T noValue)
{
    // The variant holds either a double NaN or the value in its own integer type. A rectifier
    // temperature of 32767 gives NaN, while 85 stays 85.
    return value == noValue ? QVariant(qQNaN()) : QVariant::fromValue(value);
}

} // namespace

VehicleGeneratorFactGroup::VehicleGeneratorFactGroup(QObject *parent)
    : FactGroup(kGeneratorUpdateRateMsecs, QStringLiteral(":/json/Vehicle/GeneratorFact.json"), parent, false)
{
    _statusFact = _addFactFromMetaData(QStringLiteral("status"));
    _genSpeedFact = _addFactFromMetaData(QStringLiteral("genSpeed"));
    _batteryCurrentFact = _addFactFromMetaData(QStringLiteral("batteryCurrent"));
    _loadCurrentFact = _addFactFromMetaData(QStringLiteral("loadCurrent"));
    _powerGeneratedFact = _addFactFromMetaData(QStringLiteral("powerGenerated"));
    _busVoltageFact = _addFactFromMetaData(QStringLiteral("busVoltage"));
    _batCurrentSetpointFact = _addFactFromMetaData(QStringLiteral("batCurrentSetpoint"));
    _rectifierTempFact = _addFactFromMetaData(QStringLiteral("rectifierTemp"));
    _genTempFact = _addFactFromMetaData(QStringLiteral("genTemp"));
    _runtimeFact = _addFactFromMetaData(QStringLiteral("runtime"));
    _timeMaintenanceFact = _addFactFromMetaData(QStringLiteral("timeMaintenance"));

    for (const QString &name : std::as_const(_factNames)) {
        // Runs before the status signal is connected below, so this NaN is not decoded as flags.
        getFact(name)->setRawValue(qQNaN());
    }

    (void)connect(_statusFact, &Fact::rawValueChanged, this, &VehicleGeneratorFactGroup::_updateGeneratorFlags);
}

void VehicleGeneratorFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    if (message.msgid != MAVLINK_MSG_ID_GENERATOR_STATUS) {
        return;
    }
    mavlink_generator_status_t generator;
    mavlink_msg_generator_status_decode(&message, &generator);

    _statusFact->setRawValue(orNaN<quint64>(generator.status, UINT16_MAX));
    _genSpeedFact->setRawValue(orNaN<quint16>(generator.generator_speed, UINT16_MAX));
    // The float fields are stored as received: they can carry NaN themselves and need no marker
    // test.
    _batteryCurrentFact->setRawValue(generator.battery_current);
    _loadCurrentFact->setRawValue(generator.load_current);
    _powerGeneratedFact->setRawValue(generator.power_generated);
    _busVoltageFact->setRawValue(generator.bus_voltage);
    _rectifierTempFact->setRawValue(orNaN<qint16>(generator.rectifier_temperature, INT16_MAX));
    _batCurrentSetpointFact->setRawValue(generator.bat_current_setpoint);
    _genTempFact->setRawValue(orNaN<qint16>(generator.generator_temperature, INT16_MAX));
    _runtimeFact->setRawValue(orNaN<quint32>(generator.runtime, UINT32_MAX));
    // The marker is the largest value of the field's own type, here a signed 32-bit one, so
    // negative times pass through unchanged.
    _timeMaintenanceFact->setRawValue(orNaN<qint32>(generator.time_until_maintenance, INT32_MAX));
    setTelemetryAvailable(true);
}

void VehicleGeneratorFactGroup::_updateGeneratorFlags(const QVariant &value)
{
    const int status = value.toInt();
    // An unchanged status keeps the list and sends no signal, which spares its readers a rebuild.
    if (status == _lastStatus) {
        return;
    }
    _lastStatus = status;
    _flagsListGenerator.clear();
    for (int bit = 0; bit < kGeneratorFlagCount; ++bit) {
        // The list index equals the bit number: status 5 (binary 101) gives 1, 0, 1 and then
        // twenty zeros.
        _flagsListGenerator.append((status >> bit) & 1);
    }
    emit flagsListGeneratorChanged();
}
