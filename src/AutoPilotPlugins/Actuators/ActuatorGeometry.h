#pragma once

#include "ActuatorKind.h"

// One drawable actuator of the geometry image.
struct ActuatorGeometry
{
    ActuatorKind kind = ActuatorKind::Other;
    int index = 0;
    int labelIndexOffset = 0;
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;
    /// 0 not given, 1 direction 1, 2 direction 2.
    int spinDirection = 0;
    bool highlight = false;
};
