// The pattern kinds the mission controller makes, loads and recognises.
#include "MissionController.h"

#include "ComplexMissionItem.h"
#include "ComplexMissionItemNames.h"
#include "CorridorScanComplexItem.h"
#include "FixedWingLandingComplexItem.h"
#include "QmlObjectListModel.h"
#include "StructureScanComplexItem.h"
#include "SurveyComplexItem.h"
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
        {QString::fromLatin1(SurveyComplexItem::jsonComplexItemTypeValue),
         [](PlanMasterController *master, bool flyView) -> ComplexMissionItem * {
             return new SurveyComplexItem(master, flyView, QString());
         }},
        {QString::fromLatin1(CorridorScanComplexItem::jsonComplexItemTypeValue),
         [](PlanMasterController *master, bool flyView) -> ComplexMissionItem * {
             return new CorridorScanComplexItem(master, flyView, QString());
         }},
        {QString::fromLatin1(StructureScanComplexItem::jsonComplexItemTypeValue),
         [](PlanMasterController *master, bool flyView) -> ComplexMissionItem * {
             return new StructureScanComplexItem(master, flyView, QString());
         }},
        {FixedWingLandingComplexItem::jsonComplexItemTypeValue,
         [](PlanMasterController *master, bool flyView) -> ComplexMissionItem * {
             return new FixedWingLandingComplexItem(master, flyView);
         }},
        {VTOLLandingComplexItem::jsonComplexItemTypeValue,
         [](PlanMasterController *master, bool flyView) -> ComplexMissionItem * {
             return new VTOLLandingComplexItem(master, flyView);
         }},
    };
    return factories;
}

ComplexMissionItem *MissionController::_createPatternItem(const QString &itemName, const QString &kmlOrShpFile)
{
    // One branch per pattern, by exact display name; a shape file applies to the shape patterns only.
    if (itemName == ComplexMissionItemNames::survey) {
        return new SurveyComplexItem(_masterController, _flyView, kmlOrShpFile);
    }
    if (itemName == ComplexMissionItemNames::corridorScan) {
        return new CorridorScanComplexItem(_masterController, _flyView, kmlOrShpFile);
    }
    if (itemName == ComplexMissionItemNames::structureScan) {
        return new StructureScanComplexItem(_masterController, _flyView, kmlOrShpFile);
    }
    if (itemName == ComplexMissionItemNames::fixedWingLanding) {
        return new FixedWingLandingComplexItem(_masterController, _flyView);
    }
    if (itemName == ComplexMissionItemNames::vtolLanding) {
        return new VTOLLandingComplexItem(_masterController, _flyView);
    }
    return nullptr;
}

bool MissionController::_recognizeLandingPatterns(QmlObjectListModel *visualItems)
{
    // The fixed-wing recogniser first; the VTOL one only when it found nothing.
    bool found = FixedWingLandingComplexItem::scanForItem(visualItems, _flyView, _masterController);
    if (!found) {
        found = VTOLLandingComplexItem::scanForItem(visualItems, _flyView, _masterController);
    }
    return found;
}
