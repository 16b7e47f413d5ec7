#pragma once

#include "MrvBattery.h"

// The base of the edition's ArduPilot battery kinds.
class MrvBasicBattery : public MrvBattery
{
    Q_OBJECT

public:
    using MrvBattery::MrvBattery;
};
