/*
 * Declares four rotation speed facts, of which a RAW_RPM message updates the one its index
 * selects.
 */
#pragma once

#include "FactGroup.h"

class Fact;

// Up to four rotation speed sensors (RAW_RPM).
class VehicleRPMFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *rpm1 READ rpm1 CONSTANT)
    Q_PROPERTY(Fact *rpm2 READ rpm2 CONSTANT)
    Q_PROPERTY(Fact *rpm3 READ rpm3 CONSTANT)
    Q_PROPERTY(Fact *rpm4 READ rpm4 CONSTANT)

public:
    explicit VehicleRPMFactGroup(QObject *parent = nullptr);

    // The names count from 1 but the message index from 0: rpm1 belongs to index 0 and rpm4 to
    // index 3.
    Fact *rpm1() { return _rpm1Fact; }
    Fact *rpm2() { return _rpm2Fact; }
    Fact *rpm3() { return _rpm3Fact; }
    Fact *rpm4() { return _rpm4Fact; }

    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

private:
    Fact *_rpm1Fact = nullptr;
    Fact *_rpm2Fact = nullptr;
    Fact *_rpm3Fact = nullptr;
    Fact *_rpm4Fact = nullptr;
};
