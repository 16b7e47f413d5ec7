/*
 * Declares the generator's facts and a flag list derived from one of them. The Fact pointers are
 * fixed after construction, so their properties are CONSTANT, whereas the list is replaced as a
 * whole and has its own change signal. handleMessage writes the facts, and the status fact in turn
 * drives the list.
 */
#pragma once

#include "FactGroup.h"

class Fact;

// The generator's status (GENERATOR_STATUS), with its status flags as a list of bits.
class VehicleGeneratorFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *status READ status CONSTANT)
    Q_PROPERTY(Fact *genSpeed READ genSpeed CONSTANT)
    Q_PROPERTY(Fact *batteryCurrent READ batteryCurrent CONSTANT)
    Q_PROPERTY(Fact *loadCurrent READ loadCurrent CONSTANT)
    Q_PROPERTY(Fact *powerGenerated READ powerGenerated CONSTANT)
    Q_PROPERTY(Fact *busVoltage READ busVoltage CONSTANT)
    Q_PROPERTY(Fact *batCurrentSetpoint READ batCurrentSetpoint CONSTANT)
    Q_PROPERTY(Fact *rectifierTemp READ rectifierTemp CONSTANT)
    Q_PROPERTY(Fact *genTemp READ genTemp CONSTANT)
    Q_PROPERTY(Fact *runtime READ runtime CONSTANT)
    Q_PROPERTY(Fact *timeMaintenance READ timeMaintenance CONSTANT)
    Q_PROPERTY(QVariantList flagsListGenerator READ flagsListGenerator NOTIFY flagsListGeneratorChanged)

public:
    explicit VehicleGeneratorFactGroup(QObject *parent = nullptr);

    // Holds the status as one number; flagsListGenerator offers the same information bit by bit.
    Fact *status() { return _statusFact; }
    Fact *genSpeed() { return _genSpeedFact; }
    Fact *batteryCurrent() { return _batteryCurrentFact; }
    Fact *loadCurrent() { return _loadCurrentFact; }
    Fact *powerGenerated() { return _powerGeneratedFact; }
    Fact *busVoltage() { return _busVoltageFact; }
    Fact *batCurrentSetpoint() { return _batCurrentSetpointFact; }
    Fact *rectifierTemp() { return _rectifierTempFact; }
    Fact *genTemp() { return _genTempFact; }
    Fact *runtime() { return _runtimeFact; }
    Fact *timeMaintenance() { return _timeMaintenanceFact; }

    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;
    // Returns the list by value, so a caller's copy does not follow later changes. Read it again
    // after flagsListGeneratorChanged.
    QVariantList flagsListGenerator() const { return _flagsListGenerator; }

signals:
    // Sent after the list is complete, so a reader may fetch it straight from the handler.
    void flagsListGeneratorChanged();

public slots:
    // Runs through the status fact's rawValueChanged signal, which supplies the new value as the
    // argument.
    void _updateGeneratorFlags(const QVariant &value);

private:
    // Entry n is 0 or 1 for bit n of the status.
    QVariantList _flagsListGenerator;
    // The status that the list was last built from, kept to detect repeats.
    int _lastStatus = 0;

    Fact *_statusFact = nullptr;
    Fact *_genSpeedFact = nullptr;
    Fact *_batteryCurrentFact = nullptr;
    Fact *_loadCurrentFact = nullptr;
    Fact *_powerGeneratedFact = nullptr;
    Fact *_busVoltageFact = nullptr;
    Fact *_batCurrentSetpointFact = nullptr;
    Fact *_rectifierTempFact = nullptr;
    Fact *_genTempFact = nullptr;
    Fact *_runtimeFact = nullptr;
    Fact *_timeMaintenanceFact = nullptr;
};
