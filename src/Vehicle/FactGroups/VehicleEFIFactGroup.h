/*
 * Exposes engine readings from fuel injection as Fact pointers that QML can bind to. A message
 * enters through handleMessage, and a view reads the result through a property, whose getter
 * returns the matching private pointer. The properties are CONSTANT: the pointer a view reads must
 * stay the same for the life of the group, and changes show up inside the Fact it points to.
 */
#pragma once

#include "FactGroup.h"

// Pointers are all this header needs of Fact. Q_MOC_INCLUDE gives the full type to the code that
// moc generates for the Fact * properties.
class Fact;

// The electronic fuel injection's status (EFI_STATUS).
class VehicleEFIFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *health READ health CONSTANT)
    Q_PROPERTY(Fact *ecuIndex READ ecuIndex CONSTANT)
    Q_PROPERTY(Fact *rpm READ rpm CONSTANT)
    Q_PROPERTY(Fact *fuelConsumed READ fuelConsumed CONSTANT)
    Q_PROPERTY(Fact *fuelFlow READ fuelFlow CONSTANT)
    Q_PROPERTY(Fact *engineLoad READ engineLoad CONSTANT)
    Q_PROPERTY(Fact *sparkTime READ sparkTime CONSTANT)
    Q_PROPERTY(Fact *throttlePos READ throttlePos CONSTANT)
    Q_PROPERTY(Fact *baroPress READ baroPress CONSTANT)
    Q_PROPERTY(Fact *intakePress READ intakePress CONSTANT)
    Q_PROPERTY(Fact *intakeTemp READ intakeTemp CONSTANT)
    Q_PROPERTY(Fact *cylinderTemp READ cylinderTemp CONSTANT)
    Q_PROPERTY(Fact *ignTime READ ignTime CONSTANT)
    Q_PROPERTY(Fact *exGasTemp READ exGasTemp CONSTANT)
    Q_PROPERTY(Fact *injTime READ injTime CONSTANT)
    Q_PROPERTY(Fact *throttleOut READ throttleOut CONSTANT)
    Q_PROPERTY(Fact *ptComp READ ptComp CONSTANT)

public:
    explicit VehicleEFIFactGroup(QObject *parent = nullptr);

    // Each getter hands out the group's own pointer, not a copy, so a caller sees later updates
    // and must not delete it.
    Fact *health() { return _healthFact; }
    Fact *ecuIndex() { return _ecuIndexFact; }
    Fact *rpm() { return _rpmFact; }
    Fact *fuelConsumed() { return _fuelConsumedFact; }
    Fact *fuelFlow() { return _fuelFlowFact; }
    Fact *engineLoad() { return _engineLoadFact; }
    Fact *sparkTime() { return _sparkTimeFact; }
    Fact *throttlePos() { return _throttlePosFact; }
    Fact *baroPress() { return _baroPressFact; }
    Fact *intakePress() { return _intakePressFact; }
    Fact *intakeTemp() { return _intakeTempFact; }
    Fact *cylinderTemp() { return _cylinderTempFact; }
    Fact *ignTime() { return _ignTimeFact; }
    Fact *exGasTemp() { return _exGasTempFact; }
    Fact *injTime() { return _injTimeFact; }
    Fact *throttleOut() { return _throttleOutFact; }
    Fact *ptComp() { return _ptCompFact; }

    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

private:
    // Null until assigned. As a CONSTANT property has no change signal, a pointer assigned after
    // QML has read it would go unnoticed there.
    Fact *_healthFact = nullptr;
    Fact *_ecuIndexFact = nullptr;
    Fact *_rpmFact = nullptr;
    Fact *_fuelConsumedFact = nullptr;
    Fact *_fuelFlowFact = nullptr;
    Fact *_engineLoadFact = nullptr;
    Fact *_sparkTimeFact = nullptr;
    Fact *_throttlePosFact = nullptr;
    Fact *_baroPressFact = nullptr;
    Fact *_intakePressFact = nullptr;
    Fact *_intakeTempFact = nullptr;
    Fact *_cylinderTempFact = nullptr;
    Fact *_ignTimeFact = nullptr;
    Fact *_exGasTempFact = nullptr;
    Fact *_injTimeFact = nullptr;
    Fact *_throttleOutFact = nullptr;
    Fact *_ptCompFact = nullptr;
};
