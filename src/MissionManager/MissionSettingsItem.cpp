/*
 * Holds the planned home and the camera and speed settings at the start of a mission, and turns
 * them into mission items. The home altitude lives both in the coordinate and in a Fact; each side
 * updates the other, and comparisons before each write stop the loop. A coordinate change sets off
 * a chain of signals that announces the entry altitude and then the values derived from it. The
 * sections supply the items after the home entry, and their counts decide the last sequence
 * number.
 */
#include "MissionSettingsItem.h"

#include "CameraSection.h"
#include "MissionItem.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SpeedSection.h"
#include "Vehicle.h"
#include "Zvt.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>

ZVT_LOGGING_CATEGORY(MissionSettingsItemLog, "MissionSettingsItemLog")

namespace {
const QString kPlannedHomePositionAltitudeName = QStringLiteral("PlannedHomePositionAltitude");
} // namespace

// Shared by all instances and filled by the first one constructed. The application object is
// passed as parent, so the metadata does not depend on the life of a single item.
QMap<QString, FactMetaData *> MissionSettingsItem::_metaDataMap;

MissionSettingsItem::MissionSettingsItem(PlanMasterController *masterController, bool flyView)
    : ComplexMissionItem(masterController, flyView)
    , _managerVehicle(masterController ? masterController->managerVehicle() : nullptr)
    , _plannedHomePositionAltitudeFact(0, kPlannedHomePositionAltitudeName, FactMetaData::valueTypeDouble)
{
    if (_metaDataMap.isEmpty()) {
        _metaDataMap = FactMetaData::createMapFromJsonFile(
            QStringLiteral(":/json/MissionSettings.FactMetaData.json"), QCoreApplication::instance());
    }
    if (FactMetaData *metaData = _metaDataMap.value(kPlannedHomePositionAltitudeName)) {
        _plannedHomePositionAltitudeFact.setMetaData(metaData);
        // Runs before the signals are connected, so the default altitude stays in the Fact and is
        // not written into the coordinate.
        _plannedHomePositionAltitudeFact.setRawValue(_plannedHomePositionAltitudeFact.rawDefaultValue());
    }
    _cameraSection = new CameraSection(masterController, this);
    _speedSection = new SpeedSection(masterController, this);
    _isIncomplete = false;
    _editorQml = QStringLiteral("qrc:/qml/Zavolta/Controls/MissionSettingsEditor.qml");
    setHomePositionSpecialCase(true);
    _cameraSection->setAvailable(true);
    _speedSection->setAvailable(true);

    (void)connect(this, &MissionSettingsItem::specifyMissionFlightSpeedChanged, this,
                  &MissionSettingsItem::_setDirtyAndUpdateLastSequenceNumber);
    (void)connect(_cameraSection, &Section::itemCountChanged, this,
                  &MissionSettingsItem::_setDirtyAndUpdateLastSequenceNumber);
    (void)connect(_speedSection, &Section::itemCountChanged, this,
                  &MissionSettingsItem::_setDirtyAndUpdateLastSequenceNumber);
    (void)connect(_cameraSection, &Section::dirtyChanged, this, &MissionSettingsItem::_sectionDirtyChanged);
    (void)connect(_speedSection, &Section::dirtyChanged, this, &MissionSettingsItem::_sectionDirtyChanged);
    (void)connect(_cameraSection, &CameraSection::specifiedGimbalYawChanged, this,
                  &VisualMissionItem::specifiedGimbalYawChanged);
    (void)connect(_cameraSection, &CameraSection::specifiedGimbalPitchChanged, this,
                  &VisualMissionItem::specifiedGimbalPitchChanged);
    (void)connect(_speedSection, &SpeedSection::specifiedFlightSpeedChanged, this,
                  &VisualMissionItem::specifiedFlightSpeedChanged);
    (void)connect(this, &VisualMissionItem::coordinateChanged, this, &MissionSettingsItem::_sendAmslEntryAltChanged);
    (void)connect(this, &VisualMissionItem::amslEntryAltChanged, this, &MissionSettingsItem::_sendAmslRangeChanged);
    (void)connect(&_plannedHomePositionAltitudeFact, &Fact::rawValueChanged, this,
                  &MissionSettingsItem::_updateAltitudeInCoordinate);
    (void)connect(this, &VisualMissionItem::terrainAltitudeChanged, this, &MissionSettingsItem::_setHomeAltFromTerrain);
    if (_managerVehicle) {
        (void)connect(_managerVehicle, &Vehicle::homePositionChanged, this, &MissionSettingsItem::_updateHomePosition);
        // The signal reports only later changes, so a home the vehicle already has is offered here
        // once.
        _updateHomePosition(_managerVehicle->homePosition());
    }
}

MissionSettingsItem::~MissionSettingsItem() = default;

QString MissionSettingsItem::abbreviation() const
{
    return flyView() ? tr("L") : tr("Launch");
}

// NaN stands for no speed specified, which keeps it apart from a real value of 0.
double MissionSettingsItem::specifiedFlightSpeed() const
{
    return _speedSection->specifyFlightSpeed() ? _speedSection->flightSpeed()->rawValue().toDouble() : qQNaN();
}

// Yaw and pitch depend on the same specifyGimbal() switch, so both are numbers or both are NaN.
double MissionSettingsItem::specifiedGimbalYaw() const
{
    return _cameraSection->specifyGimbal() ? _cameraSection->gimbalYaw()->rawValue().toDouble() : qQNaN();
}

double MissionSettingsItem::specifiedGimbalPitch() const
{
    return _cameraSection->specifyGimbal() ? _cameraSection->gimbalPitch()->rawValue().toDouble() : qQNaN();
}

// Setting the position it already has does not fix the home. The comparison includes the altitude,
// so the same place at a new height counts as a move.
void MissionSettingsItem::setCoordinate(const QGeoCoordinate &coordinate)
{
    if (coordinate != _plannedHomePositionCoordinate) {
        _plannedHomePositionFixed = true;
        _setCoordinateWorker(coordinate);
    }
}

void MissionSettingsItem::setInitialHomePosition(const QGeoCoordinate &coordinate)
{
    // Lets _updateHomePosition() take the vehicle's home again, which matters only in the fly
    // view.
    _plannedHomePositionFixed = false;
    _setCoordinateWorker(coordinate);
}

void MissionSettingsItem::setInitialHomePositionFromUser(const QGeoCoordinate &coordinate)
{
    // Set even when the coordinate equals the present one, unlike in setCoordinate().
    _plannedHomePositionFixed = true;
    _setCoordinateWorker(coordinate);
}

// Leaves the fixed flag to its callers. A coordinate without altitude is stored as it is and the
// Fact keeps its value, which amslEntryAlt() then falls back on.
void MissionSettingsItem::_setCoordinateWorker(const QGeoCoordinate &coordinate)
{
    if (coordinate != _plannedHomePositionCoordinate) {
        _plannedHomePositionCoordinate = coordinate;
        emit coordinateChanged(coordinate);
        emit exitCoordinateChanged(coordinate);
    }
    // A home with an altitude (the vehicle's, a file's) sets the planned altitude that is sent.
    if (coordinate.isValid() && !qIsNaN(coordinate.altitude())
        && !Zvt::fuzzyCompare(_plannedHomePositionAltitudeFact.rawValue().toDouble(), coordinate.altitude())) {
        // Must follow the store above. For a home at 120 the coordinate already holds 120 when
        // this write calls _updateAltitudeInCoordinate(), which finds no difference and emits
        // nothing more.
        _plannedHomePositionAltitudeFact.setRawValue(coordinate.altitude());
    }
}

void MissionSettingsItem::_updateHomePosition(const QGeoCoordinate &homePosition)
{
    // Only the fly view follows the vehicle, and only until the planned home is fixed.
    if (flyView() && !_plannedHomePositionFixed && homePosition != _plannedHomePositionCoordinate) {
        // The first differing home is taken and later ones are ignored until
        // setInitialHomePosition() clears the flag. An unset home equals the still unset planned
        // one, so it does not use up this chance.
        _plannedHomePositionFixed = true;
        _setCoordinateWorker(homePosition);
    }
}

// Reached when the altitude Fact changes, whether by an edit, by terrain data or by a new
// coordinate. Latitude, longitude and the fixed flag stay as they are.
void MissionSettingsItem::_updateAltitudeInCoordinate(const QVariant &value)
{
    const double altitude = value.toDouble();
    if (!Zvt::fuzzyCompare(_plannedHomePositionCoordinate.altitude(), altitude)) {
        qCDebug(MissionSettingsItemLog) << "MissionSettingsItem::_updateAltitudeInCoordinate" << altitude;
        _plannedHomePositionCoordinate.setAltitude(altitude);
        emit coordinateChanged(_plannedHomePositionCoordinate);
        emit exitCoordinateChanged(_plannedHomePositionCoordinate);
    }
}

void MissionSettingsItem::_setHomeAltFromTerrain(double terrainAltitude)
{
    // NaN means no terrain height is known, so the present altitude is kept. A real height goes
    // into the Fact, and from there into the coordinate and the altitude signals.
    if (!qIsNaN(terrainAltitude)) {
        qCDebug(MissionSettingsItemLog) << "MissionSettingsItem::_setHomeAltFromTerrain" << terrainAltitude;
        _plannedHomePositionAltitudeFact.setRawValue(terrainAltitude);
    }
}

void MissionSettingsItem::_sendAmslEntryAltChanged()
{
    emit amslEntryAltChanged(amslEntryAlt());
}

// Exit, minimum and maximum altitude all return the entry altitude, so they are announced whenever
// it is.
void MissionSettingsItem::_sendAmslRangeChanged()
{
    emit amslExitAltChanged(amslExitAlt());
    emit minAMSLAltitudeChanged(minAMSLAltitude());
    emit maxAMSLAltitudeChanged(maxAMSLAltitude());
}

// The home entry takes this item's own sequence number and the section items follow it. Camera
// comes before speed, the same order in which scanForMissionSettings() reads them back. The
// altitude is taken from the Fact because the coordinate's may be NaN.
void MissionSettingsItem::appendMissionItems(QList<MissionItem *> &items, QObject *missionItemParent)
{
    int seqNum = _sequenceNumber;
    items.append(new MissionItem(seqNum++, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL, 0, 0, 0, 0,
                                 _plannedHomePositionCoordinate.latitude(), _plannedHomePositionCoordinate.longitude(),
                                 _plannedHomePositionAltitudeFact.rawValue().toDouble(), true /* autoContinue */,
                                 false /* isCurrentItem */, missionItemParent));
    _cameraSection->appendSectionItems(items, missionItemParent, seqNum);
    _speedSection->appendSectionItems(items, missionItemParent, seqNum);
}

void MissionSettingsItem::save(QJsonArray &missionItems)
{
    QList<MissionItem *> items;
    // The items are temporary: they are built only to be written as JSON and are deleted at the
    // end.
    appendMissionItems(items, this);
    // The home entry is the plan file's own "plannedHomePosition".
    for (int i = 1; i < items.count(); i++) {
        QJsonObject json;
        items[i]->save(json);
        missionItems.append(json);
    }
    qDeleteAll(items);
}

double MissionSettingsItem::amslEntryAlt() const
{
    // A home placed without an altitude (a launch point, a map click) stands at the planned home altitude.
    const double altitude = _plannedHomePositionCoordinate.altitude();
    // With a planned altitude of 50, a map click without altitude gives 50, and a home at 120
    // gives 120.
    return qIsNaN(altitude) ? _plannedHomePositionAltitudeFact.rawValue().toDouble() : altitude;
}

QGeoCoordinate MissionSettingsItem::homeWithAltitude() const
{
    QGeoCoordinate home = _plannedHomePositionCoordinate;
    // An invalid home is returned unchanged, so callers can still test it. Only the copy gets the
    // altitude.
    if (home.isValid()) {
        home.setAltitude(amslEntryAlt());
    }
    return home;
}

// The home entry uses the sequence number itself: from 0, with two camera items and one speed
// item, the last is 3. This must match what appendMissionItems() produces.
int MissionSettingsItem::lastSequenceNumber() const
{
    return _sequenceNumber + _cameraSection->itemCount() + _speedSection->itemCount();
}

void MissionSettingsItem::setSequenceNumber(int sequenceNumber)
{
    if (_sequenceNumber != sequenceNumber) {
        _sequenceNumber = sequenceNumber;
        emit sequenceNumberChanged(sequenceNumber);
        emit lastSequenceNumberChanged(lastSequenceNumber());
    }
}

void MissionSettingsItem::setDirty(bool dirty)
{
    if (_dirty == dirty) {
        return;
    }
    // Stored before the sections are cleaned, so signals they emit meanwhile meet the new state.
    // Only cleaning is passed down; a dirty item does not make its sections dirty.
    _dirty = dirty;
    if (!dirty) {
        _cameraSection->setDirty(false);
        _speedSection->setDirty(false);
    }
    emit dirtyChanged(dirty);
}

void MissionSettingsItem::_setDirty()
{
    if (!_dirty) {
        _dirty = true;
        emit dirtyChanged(true);
    }
}

void MissionSettingsItem::_setDirtyAndUpdateLastSequenceNumber()
{
    // Sent even when the item is dirty already, since another section item shifts the numbers of
    // whatever follows.
    emit lastSequenceNumberChanged(lastSequenceNumber());
    _setDirty();
}

void MissionSettingsItem::_sectionDirtyChanged(bool dirty)
{
    // A section that turns clean does not clean the item, because the home or the other section
    // may still hold edits.
    if (dirty) {
        _setDirty();
    }
}

bool MissionSettingsItem::scanForMissionSettings(QmlObjectListModel *visualItems, int scanIndex)
{
    qCDebug(MissionSettingsItemLog) << "MissionSettingsItem::scanForMissionSettings count:scanIndex"
                                    << (visualItems ? visualItems->count() : 0) << scanIndex;
    // Both scans run before the results are combined; joined directly with ||, a camera match
    // would skip the speed scan and leave its items unread.
    const bool foundCamera = _cameraSection->scanForSection(visualItems, scanIndex);
    const bool foundSpeed = _speedSection->scanForSection(visualItems, scanIndex);
    return foundCamera || foundSpeed;
}
