/*
 * Declares a fact group with three vibration levels and three clipping counters, exposed to QML as
 * constant properties. The facts are created once in the constructor and then updated in place by
 * handleMessage, so a binding can hold on to the pointers it reads.
 */
#pragma once

#include "FactGroup.h"

class Fact;

// Vibration levels and accelerometer clipping counts from VIBRATION.
class VehicleVibrationFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *xAxis READ xAxis CONSTANT)
    Q_PROPERTY(Fact *yAxis READ yAxis CONSTANT)
    Q_PROPERTY(Fact *zAxis READ zAxis CONSTANT)
    Q_PROPERTY(Fact *clipCount1 READ clipCount1 CONSTANT)
    Q_PROPERTY(Fact *clipCount2 READ clipCount2 CONSTANT)
    Q_PROPERTY(Fact *clipCount3 READ clipCount3 CONSTANT)

public:
    explicit VehicleVibrationFactGroup(QObject *parent = nullptr);

    Fact *xAxis() { return _xAxisFact; }
    Fact *yAxis() { return _yAxisFact; }
    Fact *zAxis() { return _zAxisFact; }
    Fact *clipCount1() { return _clipCount1Fact; }
    Fact *clipCount2() { return _clipCount2Fact; }
    Fact *clipCount3() { return _clipCount3Fact; }

    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

private:
    // The names count from 1 while the message fields count from 0: clipCount1 is fed from
    // clipping_0, clipCount3 from clipping_2.
    Fact *_xAxisFact = nullptr;
    Fact *_yAxisFact = nullptr;
    Fact *_zAxisFact = nullptr;
    Fact *_clipCount1Fact = nullptr;
    Fact *_clipCount2Fact = nullptr;
    Fact *_clipCount3Fact = nullptr;
};
