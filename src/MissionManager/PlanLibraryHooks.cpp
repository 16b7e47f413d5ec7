/*
 * Supplies the default plan list entry, a plain QObject holding the entry's values as dynamic
 * properties.
 */
#include "PlanLibraryHooks.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>

// The parent owns the new object; with a null parent the caller has to delete it.
QObject *PlanLibraryHooks::createListItem(const ListEntry &entry, QObject *parent)
{
    // Without the edition: a plain object carrying the entry's values as dynamic properties.
    auto *item = new QObject(parent);
    item->setProperty("filePath", entry.filePath);
    item->setProperty("fileName", entry.fileName);
    item->setProperty("displayName", entry.displayName);
    item->setProperty("vehicleTypeName", entry.vehicleTypeName);
    item->setProperty("vehicleMavType", entry.vehicleMavType);
    item->setProperty("firmwareType", entry.firmwareType);
    item->setProperty("isVehicleTemp", entry.isVehicleTemp);
    item->setProperty("boundVehicleId", entry.boundVehicleId);
    item->setProperty("isEditing", entry.isEditing);
    item->setProperty("canDelete", entry.canDelete);
    // Stays empty, matching the default previewUrl(), but is set so that the property exists on
    // the object.
    item->setProperty("previewUrl", QString());
    return item;
}
