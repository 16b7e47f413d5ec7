// The pattern kinds the mission controller makes, loads and recognises.
#include "MissionController.h"

#include "ComplexMissionItem.h"
#include "ComplexMissionItemNames.h"
#include "QmlObjectListModel.h"
#include "SurveyComplexItem.h"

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
         [](PlanMasterController *master, bool flyView) { return new SurveyComplexItem(master, flyView, QString()); }},
    };
    return factories;
}

ComplexMissionItem *MissionController::_createPatternItem(const QString &itemName, const QString &kmlOrShpFile)
{
    // One branch per pattern, by exact display name; a shape file applies to the shape patterns only.
    if (itemName == ComplexMissionItemNames::survey) {
        return new SurveyComplexItem(_masterController, _flyView, kmlOrShpFile);
    }
    (void)itemName;
    (void)kmlOrShpFile;
    return nullptr;
}

bool MissionController::_recognizeLandingPatterns(QmlObjectListModel *visualItems)
{
    // The fixed-wing recogniser first; the VTOL one only when it found nothing.
    (void)visualItems;
    return false;
}
