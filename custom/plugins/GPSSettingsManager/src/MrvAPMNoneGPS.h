#pragma once

#include "MrvAPMGPS.h"

// No receiver in the slot: GPS type 0 and moving baseline off.
class MrvAPMNoneGPS : public MrvAPMGPS
{
    Q_OBJECT

public:
    MrvAPMNoneGPS(int instance, Vehicle *vehicle, QObject *parent = nullptr);
};
