/*
 * Offers one ESC_STATUS report to QML as an index and three sets of four facts: speed, current and
 * voltage. The names First to Fourth are positions within the report, not fixed motor numbers. A
 * reader adds the position to the index: with index 4, rpmSecond belongs to the sixth controller.
 */
#pragma once

#include "FactGroup.h"

// Sufficient for the pointers below; the moc output gets the full type through Q_MOC_INCLUDE.
class Fact;

// Four electronic speed controllers of the last ESC_STATUS, starting at its index.
class VehicleEscStatusFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *index READ index CONSTANT)
    Q_PROPERTY(Fact *rpmFirst READ rpmFirst CONSTANT)
    Q_PROPERTY(Fact *rpmSecond READ rpmSecond CONSTANT)
    Q_PROPERTY(Fact *rpmThird READ rpmThird CONSTANT)
    Q_PROPERTY(Fact *rpmFourth READ rpmFourth CONSTANT)
    Q_PROPERTY(Fact *currentFirst READ currentFirst CONSTANT)
    Q_PROPERTY(Fact *currentSecond READ currentSecond CONSTANT)
    Q_PROPERTY(Fact *currentThird READ currentThird CONSTANT)
    Q_PROPERTY(Fact *currentFourth READ currentFourth CONSTANT)
    Q_PROPERTY(Fact *voltageFirst READ voltageFirst CONSTANT)
    Q_PROPERTY(Fact *voltageSecond READ voltageSecond CONSTANT)
    Q_PROPERTY(Fact *voltageThird READ voltageThird CONSTANT)
    Q_PROPERTY(Fact *voltageFourth READ voltageFourth CONSTANT)

public:
    explicit VehicleEscStatusFactGroup(QObject *parent = nullptr);

    // Read this together with the other values, since it changes which controllers they refer to.
    Fact *index() { return _indexFact; }
    Fact *rpmFirst() { return _rpm1Fact; }
    Fact *rpmSecond() { return _rpm2Fact; }
    Fact *rpmThird() { return _rpm3Fact; }
    Fact *rpmFourth() { return _rpm4Fact; }
    Fact *currentFirst() { return _current1Fact; }
    Fact *currentSecond() { return _current2Fact; }
    Fact *currentThird() { return _current3Fact; }
    Fact *currentFourth() { return _current4Fact; }
    Fact *voltageFirst() { return _voltage1Fact; }
    Fact *voltageSecond() { return _voltage2Fact; }
    Fact *voltageThird() { return _voltage3Fact; }
    Fact *voltageFourth() { return _voltage4Fact; }

    // Overwrites all thirteen facts on each ESC_STATUS and ignores other messages.
    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

private:
    // The constructor fills these pointers once, and handleMessage dereferences them without a
    // null check, so a new field also needs its line in the constructor.
    Fact *_indexFact = nullptr;
    Fact *_rpm1Fact = nullptr;
    Fact *_rpm2Fact = nullptr;
    Fact *_rpm3Fact = nullptr;
    Fact *_rpm4Fact = nullptr;
    Fact *_current1Fact = nullptr;
    Fact *_current2Fact = nullptr;
    Fact *_current3Fact = nullptr;
    Fact *_current4Fact = nullptr;
    Fact *_voltage1Fact = nullptr;
    Fact *_voltage2Fact = nullptr;
    Fact *_voltage3Fact = nullptr;
    Fact *_voltage4Fact = nullptr;
};
