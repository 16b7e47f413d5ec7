#pragma once

#include "MrvBasicAirspeed.h"

// The base of the ArduPilot airspeed kinds.
class MrvAPMAirspeed : public MrvBasicAirspeed
{
    Q_OBJECT

public:
    MrvAPMAirspeed(int instance, Vehicle *vehicle, QObject *parent = nullptr)
        : MrvBasicAirspeed(instance, vehicle, parent)
    {
    }
};
