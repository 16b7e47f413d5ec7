#include "VehicleEFIFactGroup.h"

#include "Fact.h"
#include "MAVLinkLib.h"

#include <QtCore/QtNumeric>

namespace {

constexpr int kEFIUpdateRateMsecs = 1000;
constexpr int kHealthUnknown = 127;

} // namespace

VehicleEFIFactGroup::VehicleEFIFactGroup(QObject *parent)
    : FactGroup(kEFIUpdateRateMsecs, QStringLiteral(":/json/Vehicle/EFIFact.json"), parent, false)
{
    _healthFact = _addFactFromMetaData(QStringLiteral("health"));
    _ecuIndexFact = _addFactFromMetaData(QStringLiteral("ecuIndex"));
    _rpmFact = _addFactFromMetaData(QStringLiteral("rpm"));
    _fuelConsumedFact = _addFactFromMetaData(QStringLiteral("fuelConsumed"));
    _fuelFlowFact = _addFactFromMetaData(QStringLiteral("fuelFlow"));
    _engineLoadFact = _addFactFromMetaData(QStringLiteral("engineLoad"));
    _sparkTimeFact = _addFactFromMetaData(QStringLiteral("sparkTime"));
    _throttlePosFact = _addFactFromMetaData(QStringLiteral("throttlePos"));
    _baroPressFact = _addFactFromMetaData(QStringLiteral("baroPress"));
    _intakePressFact = _addFactFromMetaData(QStringLiteral("intakePress"));
    _intakeTempFact = _addFactFromMetaData(QStringLiteral("intakeTemp"));
    _cylinderTempFact = _addFactFromMetaData(QStringLiteral("cylinderTemp"));
    _ignTimeFact = _addFactFromMetaData(QStringLiteral("ignTime"));
    _exGasTempFact = _addFactFromMetaData(QStringLiteral("exGasTemp"));
    _injTimeFact = _addFactFromMetaData(QStringLiteral("injTime"));
    _throttleOutFact = _addFactFromMetaData(QStringLiteral("throttleOut"));
    _ptCompFact = _addFactFromMetaData(QStringLiteral("ptComp"));

    for (const QString &name : std::as_const(_factNames)) {
        getFact(name)->setRawValue(qQNaN());
    }
}

// The ignition voltage and the fuel pressure are not shown.
void VehicleEFIFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    if (message.msgid != MAVLINK_MSG_ID_EFI_STATUS) {
        return;
    }
    mavlink_efi_status_t efi;
    mavlink_msg_efi_status_decode(&message, &efi);

    _healthFact->setRawValue(efi.health == kHealthUnknown ? QVariant(qQNaN()) : QVariant(efi.health));
    _ecuIndexFact->setRawValue(efi.ecu_index);
    _rpmFact->setRawValue(efi.rpm);
    _fuelConsumedFact->setRawValue(efi.fuel_consumed);
    _fuelFlowFact->setRawValue(efi.fuel_flow);
    _engineLoadFact->setRawValue(efi.engine_load);
    _throttlePosFact->setRawValue(efi.throttle_position);
    _sparkTimeFact->setRawValue(efi.spark_dwell_time);
    _baroPressFact->setRawValue(efi.barometric_pressure);
    _intakePressFact->setRawValue(efi.intake_manifold_pressure);
    _intakeTempFact->setRawValue(efi.intake_manifold_temperature);
    _cylinderTempFact->setRawValue(efi.cylinder_head_temperature);
    _ignTimeFact->setRawValue(efi.ignition_timing);
    _injTimeFact->setRawValue(efi.injection_time);
    _exGasTempFact->setRawValue(efi.exhaust_gas_temperature);
    _throttleOutFact->setRawValue(efi.throttle_out);
    _ptCompFact->setRawValue(efi.pt_compensation);
    setTelemetryAvailable(true);
}
