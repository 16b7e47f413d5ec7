#pragma once

#include "VehicleLocalPositionFactGroup.h"

// The local position and velocity the autopilot aims for (POSITION_TARGET_LOCAL_NED), with the facts and
// metadata of the local position.
class VehicleLocalPositionSetpointFactGroup : public VehicleLocalPositionFactGroup
{
    Q_OBJECT

public:
    explicit VehicleLocalPositionSetpointFactGroup(QObject *parent = nullptr);

    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;
};
