/*
 * Copies the values of one list row into members and derives the preview URL from the plan path,
 * which looks at the disk during construction and creates the thumbnail folder if it is absent.
 */
#include "PlanListItem.h"

#include "PlanThumbnail.h"

PlanListItem::PlanListItem(const QString &filePath, const QString &fileName, const QString &displayName,
                           const QString &vehicleTypeName, int vehicleMavType, int firmwareType, bool isVehicleTemp,
                           int boundVehicleId, bool isEditing, bool canDelete, QObject *parent)
    : QObject(parent)
    , _filePath(filePath)
    , _fileName(fileName)
    , _displayName(displayName)
    , _vehicleTypeName(vehicleTypeName)
    , _vehicleMavType(vehicleMavType)
    , _firmwareType(firmwareType)
    , _isVehicleTemp(isVehicleTemp)
    , _boundVehicleId(boundVehicleId)
    , _isEditing(isEditing)
    , _canDelete(canDelete)
    , _previewUrl(PlanThumbnail::previewUrl(filePath))
{
}
