/*
 * Keeps an optional flight speed for a mission item, writes it as one speed command and takes such
 * a command back out of a list of items. The switch _specifyFlightSpeed decides whether a command
 * is sent, whether the section counts as an item and whether a new speed makes it dirty.
 * scanForSection looks for the parameters that appendSectionItems writes, so the two have to
 * change together, and it finds nothing until setAvailable has let the section in.
 */
#include "SpeedSection.h"

#include "MissionItem.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"
#include "Vehicle.h"

#include <QtCore/QCoreApplication>

namespace {
const QString kFlightSpeedName = QStringLiteral("FlightSpeed");
} // namespace

QMap<QString, FactMetaData *> SpeedSection::_metaDataMap;

SpeedSection::SpeedSection(PlanMasterController *masterController, QObject *parent)
    : Section(masterController, parent)
    , _flightSpeedFact(0, kFlightSpeedName, FactMetaData::valueTypeDouble)
{
    // Loaded by the first section and shared by the later ones; the application owns the entries.
    if (_metaDataMap.isEmpty()) {
        _metaDataMap = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/SpeedSection.FactMetaData.json"),
                                                           QCoreApplication::instance());
    }
    Vehicle *vehicle = _controllerVehicle();
    double flightSpeed = 0;
    // Without a vehicle the speed starts at 0.
    if (vehicle) {
        flightSpeed = vehicle->multiRotor() ? vehicle->defaultHoverSpeed() : vehicle->defaultCruiseSpeed();
    }
    // The latest section sets the default every speed section shows.
    if (FactMetaData *metaData = _metaDataMap.value(kFlightSpeedName)) {
        metaData->setRawDefaultValue(flightSpeed);
        _flightSpeedFact.setMetaData(metaData);
    }
    // Set before the connections are made, so no slot runs for the starting value.
    _flightSpeedFact.setRawValue(flightSpeed);

    (void)connect(this, &SpeedSection::specifyFlightSpeedChanged, this, &SpeedSection::settingsSpecifiedChanged);
    (void)connect(this, &SpeedSection::specifyFlightSpeedChanged, this, &SpeedSection::_updateSpecifiedFlightSpeed);
    (void)connect(&_flightSpeedFact, &Fact::valueChanged, this, &SpeedSection::_updateSpecifiedFlightSpeed);
    (void)connect(&_flightSpeedFact, &Fact::valueChanged, this, &SpeedSection::_flightSpeedChanged);
}

void SpeedSection::setSpecifyFlightSpeed(bool specifyFlightSpeed)
{
    if (_specifyFlightSpeed != specifyFlightSpeed) {
        // Stored before the signals go out, because the slots and itemCount read it: switching on
        // reports a count of 1.
        _specifyFlightSpeed = specifyFlightSpeed;
        emit specifyFlightSpeedChanged(specifyFlightSpeed);
        setDirty(true);
        emit itemCountChanged(itemCount());
    }
}

void SpeedSection::setAvailable(bool available)
{
    Vehicle *vehicle = _controllerVehicle();
    if (available && !_available && vehicle && (vehicle->multiRotor() || vehicle->fixedWing())) {
        _available = true;
        emit availableChanged(true);
    }
}

double SpeedSection::_speedType() const
{
    Vehicle *vehicle = _controllerVehicle();
    return vehicle && vehicle->multiRotor() ? 1 : 0;
}

void SpeedSection::_updateSpecifiedFlightSpeed()
{
    if (_specifyFlightSpeed) {
        emit specifiedFlightSpeedChanged(_flightSpeedFact.rawValue().toDouble());
    }
}

void SpeedSection::_flightSpeedChanged()
{
    // A speed entered while the switch is off is not part of the mission, so it changes nothing
    // worth saving.
    if (_specifyFlightSpeed) {
        setDirty(true);
    }
}

void SpeedSection::appendSectionItems(QList<MissionItem *> &items, QObject *missionItemParent, int &seqNum)
{
    if (!_specifyFlightSpeed) {
        return;
    }
    items.append(new MissionItem(seqNum++, MAV_CMD_DO_CHANGE_SPEED, MAV_FRAME_MISSION, _speedType(),
                                 _flightSpeedFact.rawValue().toDouble(), -1 /* throttle unchanged */, 0, 0, 0, 0,
                                 true /* autoContinue */, false /* isCurrentItem */, missionItemParent));
}

bool SpeedSection::scanForSection(QmlObjectListModel *visualItems, int scanIndex)
{
    if (!_available || !visualItems || scanIndex >= visualItems->count()) {
        return false;
    }
    SimpleMissionItem *item = simpleItemAt(visualItems, scanIndex);
    if (!item) {
        return false;
    }
    const MissionItem &missionItem = item->missionItem();
    // Any other throttle or a nonzero spare parameter would be lost in the section, so such a
    // command stays an item of its own.
    if (missionItem.command() != MAV_CMD_DO_CHANGE_SPEED || !paramEquals(missionItem.param3(), -1)) {
        return false;
    }
    for (int i = 4; i <= 7; i++) {
        if (!paramEquals(missionItem.param(i), 0)) {
            return false;
        }
    }
    Vehicle *vehicle = _controllerVehicle();
    const bool multiRotor = vehicle && vehicle->multiRotor();
    const bool fixedWing = vehicle && vehicle->fixedWing();
    // The speed type must be the one _speedType gives for this vehicle. A multi-rotor command with
    // type 0 is left alone, as sending it again would turn it into 1.
    if ((multiRotor && !paramEquals(missionItem.param1(), 1)) || (fixedWing && !paramEquals(missionItem.param1(), 0))) {
        return false;
    }
    // Copied before the item is taken from the list, since missionItem refers into that item.
    const double speed = missionItem.param2();
    takeItemAt(visualItems, scanIndex);
    // The value goes first: with the switch still off its slots stay silent, and switching on then
    // reports the new speed.
    _flightSpeedFact.setRawValue(speed);
    setSpecifyFlightSpeed(true);
    return true;
}
