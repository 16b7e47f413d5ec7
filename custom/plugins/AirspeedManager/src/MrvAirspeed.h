#pragma once

#include "MrvBasicPeripheral.h"

// An airspeed sensor model the vehicle can be set up for.
class MrvAirspeed : public MrvBasicPeripheral
{
    Q_OBJECT

public:
    using MrvBasicPeripheral::MrvBasicPeripheral;
};
