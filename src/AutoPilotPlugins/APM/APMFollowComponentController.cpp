/*
 * Provides the follow page with three persistent offsets, angle, distance and height, and tells it
 * whether the firmware is for rovers. The constructor loads the metadata map first, then builds
 * the settings facts from it; the getters afterwards hand out those same objects.
 */
#include "APMFollowComponentController.h"

#include "FactMetaData.h"
#include "FirmwarePlugin.h"
#include "SettingsFact.h"
#include "Vehicle.h"

APMFollowComponentController::APMFollowComponentController(QObject *parent)
    : FactPanelController(parent)
    , _metaDataMap(FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/APMFollowComponent.FactMetaData.json"), this))
{
    const QString group = QLatin1String(settingsGroup);
    _angleFact = SettingsFact::fromMetaDataMap(group, _metaDataMap, "angle").release();
    _distanceFact = SettingsFact::fromMetaDataMap(group, _metaDataMap, "distance").release();
    _heightFact = SettingsFact::fromMetaDataMap(group, _metaDataMap, "height").release();
    for (SettingsFact *fact : {_angleFact, _distanceFact, _heightFact}) {
        // release() gave up the smart pointers' ownership, so parenting the facts here is what
        // gets them deleted with the controller.
        fact->setParent(this);
    }
}

APMFollowComponentController::~APMFollowComponentController() = default;

Fact *APMFollowComponentController::angleFact() const
{
    return _angleFact;
}

Fact *APMFollowComponentController::distanceFact() const
{
    return _distanceFact;
}

Fact *APMFollowComponentController::heightFact() const
{
    return _heightFact;
}

bool APMFollowComponentController::roverFirmware() const
{
    auto *vehicle = qobject_cast<Vehicle *>(this->vehicle());
    // The plugin is recognised by its class name, including subclasses; without a vehicle or
    // plugin the answer is false.
    return vehicle && vehicle->firmwarePlugin() && vehicle->firmwarePlugin()->inherits("ArduRoverFirmwarePlugin");
}
