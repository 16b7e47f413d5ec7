#pragma once

#include "PlanManager.h"

// The transfer engine of a vehicle's rally points.
class RallyPointManager : public PlanManager
{
    Q_OBJECT

public:
    explicit RallyPointManager(Vehicle *vehicle);
    ~RallyPointManager() override;

    /// The vehicle reports the plan type among its capabilities and speaks MAVLink 2.
    Q_INVOKABLE bool supported() const;

signals:
    /// A download has finished.
    void loadComplete();
};
