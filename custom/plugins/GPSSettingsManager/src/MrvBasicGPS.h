#pragma once

#include "MrvGPS.h"

// A GPS kind that may always be set up.
class MrvBasicGPS : public MrvGPS
{
    Q_OBJECT

public:
    using MrvGPS::MrvGPS;

    bool isSetupAllowed(MrvGPS *current) override
    {
        Q_UNUSED(current);
        return true;
    }
};
