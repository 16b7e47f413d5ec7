// The pattern kinds the mission controller makes, loads and recognises.
#include "MissionController.h"

#include "ComplexMissionItem.h"
#include "ComplexMissionItemNames.h"
#include "QmlObjectListModel.h"
#include "VTOLLandingComplexItem.h"

void MissionController::registerComplexItemType(const QString &complexItemType, const ComplexItemFactory &factory)
{
    _complexItemFactories().insert(complexItemType, factory);
}

void MissionController::unregisterComplexItemType(const QString &complexItemType)
{
    _complexItemFactories().remove(complexItemType);
}

QHash<QString, MissionController::ComplexItemFactory> &MissionController::_complexItemFactories()
{
    // One entry per "complexItemType" of the mission section.
    static QHash<QString, ComplexItemFactory> factories{
        {VTOLLandingComplexItem::jsonComplexItemTypeValue,
         [](PlanMasterController *masterController, bool flyView) -> ComplexMissionItem * {
             return new VTOLLandingComplexItem(masterController, flyView);
         }},
    };
    return factories;
}

ComplexMissionItem *MissionController::_createPatternItem(const QString &itemName, const QString &kmlOrShpFile)
{
    // One branch per pattern, by exact display name; a shape file applies to the shape patterns only.
    if (itemName == ComplexMissionItemNames::vtolLanding) {
        return new VTOLLandingComplexItem(_masterController, _flyView);
    }
    (void)kmlOrShpFile;
    return nullptr;
}

bool MissionController::_recognizeLandingPatterns(QmlObjectListModel *visualItems)
{
    // The fixed-wing recogniser first; the VTOL one only when it found nothing.
    bool found = false;
    if (!found) {
        found = VTOLLandingComplexItem::scanForItem(visualItems, _flyView, _masterController);
    }
    return found;
}
