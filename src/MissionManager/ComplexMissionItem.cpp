#include "ComplexMissionItem.h"

ComplexMissionItem::ComplexMissionItem(PlanMasterController *masterController, bool flyView)
    : VisualMissionItem(masterController, flyView)
{
}
