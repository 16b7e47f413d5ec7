#pragma once

#include "PlanManager.h"

// The transfer engine of a vehicle's mission. So far without items: no current item.
class MissionManager : public PlanManager
{
    Q_OBJECT

public:
    explicit MissionManager(Vehicle *vehicle);
    ~MissionManager() override;

    /// The mission item the vehicle flies; -1 for none.
    int currentIndex() const { return -1; }
};
