/*
 * Keeps the editable list of mission items and what follows from it: sequence numbers, parent and
 * child links, the planned home, the selection and the flags for what may be inserted. Index 0
 * belongs to the settings item, and insertion and removal keep it there. Both change the list,
 * then seed a home if none is set, renumber, rebuild the child links and queue the flight path
 * work, before an item is selected by its number. _attachVisualItems connects a list to the
 * controller, and _detachVisualItems cuts it off before it is replaced or emptied.
 */
#include "MissionController.h"

#include "AppSettings.h"
#include "CameraSection.h"
#include "ComplexMissionItem.h"
#include "ComplexMissionItemNames.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "FlightPathSegment.h"
#include "MissionCommandTree.h"
#include "MissionManager.h"
#include "MissionItem.h"
#include "MissionSettingsItem.h"
#include "PlanMasterController.h"
#include "PlanViewSettings.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "SurveyComplexItem.h"
#include "TakeoffMissionItem.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtGeoBoundingCube.h"
#include "ZvtMAVLink.h"

#include <QtCore/QMetaMethod>

#include <cmath>

ZVT_LOGGING_CATEGORY(MissionControllerLog, "MissionControllerLog")

namespace {

// Milliseconds from the last start of _updateTimer to _updateTimeout.
constexpr int kUpdateTimerMs = 5000;
// A seeded home lies this far from the coordinate it is derived from, so the two do not coincide.
constexpr double kHomeOffsetMeters = 30;

bool isSimple(const VisualMissionItem *item)
{
    return qobject_cast<const SimpleMissionItem *>(item) != nullptr;
}

// Items with a standalone coordinate are left out, so they do not supply an inherited altitude,
// the previous coordinate or the start of a split segment.
bool isFlyThrough(const VisualMissionItem *item)
{
    return item->specifiesCoordinate() && !item->isStandaloneCoordinate();
}

// Return to launch and the land start marker count as well as the land commands, so each of them
// sets landFound in setCurrentPlanViewSeqNum.
bool isLandingCommand(int command)
{
    return command == MAV_CMD_NAV_RETURN_TO_LAUNCH || command == MAV_CMD_NAV_LAND || command == MAV_CMD_NAV_VTOL_LAND
        || command == MAV_CMD_DO_LAND_START;
}

bool isLandingPattern(const VisualMissionItem *item)
{
    const auto *pattern = qobject_cast<const ComplexMissionItem *>(item);
    return pattern && (pattern->patternName() == ComplexMissionItemNames::fixedWingLanding
                       || pattern->patternName() == ComplexMissionItemNames::vtolLanding);
}

} // namespace

// Leaves the item list empty; start() adds the settings item and connects the list. Without a
// master controller both vehicles stay null, so code that uses them has to test first.
MissionController::MissionController(PlanMasterController *masterController, QObject *parent)
    : PlanElementController(masterController, parent)
    , _controllerVehicle(masterController ? masterController->controllerVehicle() : nullptr)
    , _managerVehicle(masterController ? masterController->managerVehicle() : nullptr)
    , _visualItems(new QmlObjectListModel(this))
    , _simpleFlightPathSegments(new QmlObjectListModel(this))
    , _directionArrows(new QmlObjectListModel(this))
    , _incompleteComplexItemLines(new QmlObjectListModel(this))
    , _travelBoundingCube(new ZvtGeoBoundingCube(this))
{
    _missionManager = _managerVehicle ? qobject_cast<MissionManager *>(_managerVehicle->missionManager()) : nullptr;

    _clearFlightStatus();
    // Single shot, and each start() begins the wait anew, so a burst of edits leads to one
    // _updateTimeout five seconds after the last of them.
    _updateTimer.setSingleShot(true);
    _updateTimer.setInterval(kUpdateTimerMs);
    (void)connect(&_updateTimer, &QTimer::timeout, this, &MissionController::_updateTimeout);

    // Both settings feed the insert flags, so a change has to recompute them although the
    // selection stays the same.
    PlanViewSettings *planView = SettingsManager::instance()->planViewSettings();
    (void)connect(planView->takeoffItemNotRequired(), &Fact::rawValueChanged, this,
                  &MissionController::_forceRecalcOfAllowedBits);
    (void)connect(planView->allowMultipleLandingPatterns(), &Fact::rawValueChanged, this,
                  &MissionController::multipleLandPatternsAllowedChanged);
    // The manager vehicle's firmware takes part in multipleLandPatternsAllowed(), so a new vehicle
    // can change the answer.
    if (masterController) {
        (void)connect(masterController, &PlanMasterController::managerVehicleChanged, this,
                      &MissionController::multipleLandPatternsAllowedChanged);
    }
    (void)connect(this, &MissionController::multipleLandPatternsAllowedChanged, this,
                  &MissionController::_forceRecalcOfAllowedBits);
    (void)connect(this, &MissionController::missionPlannedDistanceChanged, this,
                  &MissionController::recalcTerrainProfile);

    (void)connect(this, &MissionController::_recalcMissionFlightStatusSignal, this,
                  &MissionController::_recalcMissionFlightStatus, Qt::QueuedConnection);
    (void)connect(this, &MissionController::_recalcFlightPathSegmentsSignal, this,
                  &MissionController::_recalcFlightPathSegments, Qt::QueuedConnection);
    // The two recalculations are connected as queued, so they run from the event loop once the
    // edit that asked for them has finished, not in the middle of an insertion while numbers and
    // links are still old.
    ZvtAppServices *app = ZvtAppServices::instance();
    app->addCompressedSignal(QMetaMethod::fromSignal(&MissionController::_recalcMissionFlightStatusSignal));
    app->addCompressedSignal(QMetaMethod::fromSignal(&MissionController::_recalcFlightPathSegmentsSignal));
    app->addCompressedSignal(QMetaMethod::fromSignal(&MissionController::recalcTerrainProfile));
}

MissionController::~MissionController()
{
    // The items go with the list; none may call back while they do.
    if (_visualItems) {
        _detachVisualItems();
    }
}

void MissionController::start(bool flyView)
{
    qCDebug(MissionControllerLog) << "start flyView" << flyView;
    // The signal connected below reports only later changes, so the present vehicle, which may be
    // null, is handed over directly. The unique connection keeps a second start() from doubling
    // the slot.
    _managerVehicleChanged(_masterController ? _masterController->managerVehicle() : nullptr);
    if (_masterController) {
        (void)connect(_masterController, &PlanMasterController::managerVehicleChanged, this,
                      &MissionController::_managerVehicleChanged, Qt::UniqueConnection);
    }
    PlanElementController::start(flyView);
    // _attachVisualItems expects the settings item at index 0, so an empty list gets one first.
    if (_visualItems->count() == 0) {
        _addSettingsItem(_visualItems);
    }
    _attachVisualItems();
}

// The item becomes a child of the list and is destroyed with it. _settingsItem is not set here;
// _attachVisualItems takes it from index 0 when the member is null.
MissionSettingsItem *MissionController::_addSettingsItem(QmlObjectListModel *list)
{
    auto *settings = new MissionSettingsItem(_masterController, _flyView);
    settings->setParent(list);
    list->insert(0, settings);
    return settings;
}

// ---- Item list

bool MissionController::_startsRoi(const SimpleMissionItem *item)
{
    const int command = item->command();
    // MAV_CMD_DO_SET_ROI is the general form, where param1 says what it does, so it counts only
    // with MAV_ROI_LOCATION. The constant is a small integer and exact as a double, which makes ==
    // reliable.
    return command == MAV_CMD_DO_SET_ROI_LOCATION || command == MAV_CMD_DO_SET_ROI_WPNEXT_OFFSET
        || (command == MAV_CMD_DO_SET_ROI && item->missionItem().param1() == double(MAV_ROI_LOCATION));
}

bool MissionController::_cancelsRoi(const SimpleMissionItem *item)
{
    const int command = item->command();
    // The second form is what insertCancelROIMissionItem writes when the vehicle lacks the
    // dedicated command, so both must end a region of interest.
    return command == MAV_CMD_DO_SET_ROI_NONE
        || (command == MAV_CMD_DO_SET_ROI && item->missionItem().param1() == double(MAV_ROI_NONE));
}

// Until a settings item is attached the answer comes from the fallback member, which
// setPlannedHomePosition fills in that state.
QGeoCoordinate MissionController::plannedHomePosition() const
{
    return _settingsItem ? _settingsItem->homeWithAltitude() : _plannedHomeFallback;
}

// With a settings item no signal is sent from here; plannedHomePositionChanged then follows from
// the item's coordinateChanged, connected in _attachVisualItems. The fallback has no such item, so
// it emits for itself, and only on a real change.
void MissionController::setPlannedHomePosition(const QGeoCoordinate &coordinate)
{
    if (_settingsItem) {
        _settingsItem->setInitialHomePositionFromUser(coordinate);
    } else if (_plannedHomeFallback != coordinate) {
        _plannedHomeFallback = coordinate;
        emit plannedHomePositionChanged(coordinate);
    }
}

void MissionController::setVisualItems(QmlObjectListModel *visualItems)
{
    // Passing the present list again must do nothing, as the lines below would delete the list
    // just kept.
    if (!visualItems || visualItems == _visualItems) {
        return;
    }
    QmlObjectListModel *old = _visualItems;
    visualItems->setParent(this);
    _visualItems = visualItems;
    emit visualItemsChanged();
    old->deleteLater();
}

// Uses the last item's lastSequenceNumber because one item can cover several numbers: after a
// final survey covering 2 to 9 the result is 10. For an item going into the middle the number is
// provisional, and _renumberItems settles it.
int MissionController::_nextSequenceNumber() const
{
    if (!_visualItems || _visualItems->count() == 0) {
        qWarning() << "Internal error: Empty visual item list";
        return 0;
    }
    return _visualItems->value<VisualMissionItem *>(_visualItems->count() - 1)->lastSequenceNumber() + 1;
}

void MissionController::_renumberItems()
{
    // Setting a number can make an item send lastSequenceNumberChanged, which is connected to this
    // method. The flag stops it from starting again inside its own loop.
    if (_renumbering || !_visualItems) {
        return;
    }
    _renumbering = true;
    int sequenceNumber = 0;
    for (int i = 0; i < _visualItems->count(); i++) {
        auto *item = _visualItems->value<VisualMissionItem *>(i);
        item->setSequenceNumber(sequenceNumber);
        // Settings item 0, a survey of eight mission items 1 to 8, so the next waypoint gets 9.
        sequenceNumber = item->lastSequenceNumber() + 1;
    }
    _renumbering = false;
}

// Counts mission items, not list entries. Settings 0, a waypoint 1 and a survey 2 to 9 make 1 + 1
// + 8 = 10, or 9 when the firmware does not keep home in the mission. A list with nothing but the
// settings item gives 0.
qint64 MissionController::vehicleItemCount() const
{
    qint64 count = 0;
    for (int i = 0; _visualItems && _visualItems->count() > 1 && i < _visualItems->count(); i++) {
        const auto *item = _visualItems->value<VisualMissionItem *>(i);
        count += qint64(item->lastSequenceNumber()) - item->sequenceNumber() + 1;
    }
    const bool includesHome =
        _managerVehicle && _managerVehicle->firmwarePlugin() && _managerVehicle->firmwarePlugin()->missionIncludesHome();
    return includesHome || count == 0 ? count : count - 1;
}

// Links simple items without a coordinate to the last item before them that has one. In the order
// waypoint A, speed change, waypoint B, the speed change becomes a child of A. Complex items
// without a coordinate are neither parent nor child.
void MissionController::_rebuildChildItems()
{
    if (!_visualItems || _visualItems->count() == 0) {
        return;
    }
    // The settings item is the first parent, so commands ahead of the first coordinate hang under
    // it.
    auto *parent = _visualItems->value<VisualMissionItem *>(0);
    parent->childItems()->clear();
    for (int i = 1; i < _visualItems->count(); i++) {
        auto *item = _visualItems->value<VisualMissionItem *>(i);
        item->setParentItem(nullptr);
        item->setHasCurrentChildItem(false);
        if (item->specifiesCoordinate()) {
            item->childItems()->clear();
            parent = item;
        } else if (isSimple(item)) {
            item->setParentItem(parent);
            parent->childItems()->append(item);
            // The highlight flags are cleared during the walk, so the parent of the selected child
            // has to be marked again.
            if (item->isCurrentItem()) {
                parent->setHasCurrentChildItem(true);
            }
        }
    }
}

void MissionController::_attachVisualItems()
{
    // Null after removeAll or _replaceList, and then taken from the new list. If the first entry
    // is of another type, the method stops before connecting anything.
    if (!_settingsItem) {
        _settingsItem = _visualItems->value<MissionSettingsItem *>(0);
        if (!_settingsItem) {
            qWarning() << "First item not MissionSettingsItem";
            return;
        }
    }
    (void)connect(_settingsItem, &VisualMissionItem::coordinateChanged, this, &MissionController::_recalcAll);
    (void)connect(_settingsItem, &VisualMissionItem::coordinateChanged, this,
                  &MissionController::plannedHomePositionChanged);
    for (int i = 0; i < _visualItems->count(); i++) {
        auto *item = _visualItems->value<VisualMissionItem *>(i);
        _connectItemSignals(item);
        if (auto *takeoff = qobject_cast<TakeoffMissionItem *>(item)) {
            _takeoffMissionItem = takeoff;
        }
    }
    // Only the plan view makes up a home. This runs before the renumbering and the signals below,
    // so they already see it.
    if (!_flyView) {
        _seedPlannedHome(QGeoCoordinate());
    }
    _renumberItems();
    _rebuildChildItems();
    emit _recalcFlightPathSegmentsSignal();
    _updateTimer.start();

    (void)connect(_visualItems, &QmlObjectListModel::dirtyChanged, this, &PlanElementController::dirtyChanged);
    (void)connect(_visualItems, &QmlObjectListModel::countChanged, this, &MissionController::_updateContainsItems);
    (void)connect(_visualItems, &QmlObjectListModel::countChanged, this, &MissionController::_updateReadyForSaveState,
                  Qt::UniqueConnection);
    // _detachVisualItems sets the cache to -1 so that this call can report the state of a newly
    // attached list.
    _updateReadyForSaveState();
    emit visualItemsChanged();
    emit containsItemsChanged(containsItems());
    emit plannedHomePositionChanged(plannedHomePosition());
    if (!_flyView) {
        // Selects the settings item. Force is needed because the stored number may already be 0
        // from the previous list.
        setCurrentPlanViewSeqNum(0, true);
    }
    // Comes last because seeding a home and renumbering belong to attaching and must not mark the
    // plan as edited.
    _visualItems->setDirty(false);
}

// Cuts what the settings item, the list and the listed items send to this controller. It has to
// run while they still exist, before the list is emptied or replaced. The member pointers keep
// their values, so the caller must reset them.
void MissionController::_detachVisualItems()
{
    if (_settingsItem) {
        _settingsItem->disconnect(this);
    }
    _visualItems->disconnect(this);
    for (int i = 0; i < _visualItems->count(); i++) {
        _visualItems->get(i)->disconnect(this);
    }
    _readyForSaveCache = -1;
}

// Takes ownership of the list, whose first entry must be a settings item for _attachVisualItems to
// work. The three item pointers refer into the old list and are cleared before it goes. Nothing in
// the new list is connected yet.
void MissionController::_replaceList(QmlObjectListModel *list)
{
    if (_visualItems) {
        _detachVisualItems();
        _visualItems->deleteLater();
    }
    _settingsItem = nullptr;
    _takeoffMissionItem = nullptr;
    _currentPlanViewItem = nullptr;
    _visualItems = list;
    _visualItems->setParent(this);
}

void MissionController::_connectItemSignals(VisualMissionItem *item)
{
    _visualItems->setDirty(false);
    (void)connect(item, &VisualMissionItem::specifiesCoordinateChanged, this,
                  &MissionController::_recalcFlightPathSegmentsSignal);
    // A braced list in a for loop needs one type for all its entries, so only signals with the
    // same signature can be added here.
    for (auto signal : {&VisualMissionItem::specifiedFlightSpeedChanged, &VisualMissionItem::specifiedGimbalYawChanged,
                        &VisualMissionItem::specifiedGimbalPitchChanged, &VisualMissionItem::specifiedVehicleYawChanged,
                        &VisualMissionItem::additionalTimeDelayChanged, &VisualMissionItem::currentVTOLModeChanged}) {
        (void)connect(item, signal, this, &MissionController::_recalcMissionFlightStatusSignal);
    }
    (void)connect(item, &VisualMissionItem::terrainAltitudeChanged, this,
                  &MissionController::_recalcMissionFlightStatusSignal);
    (void)connect(item, &VisualMissionItem::lastSequenceNumberChanged, this, &MissionController::_renumberItems);
    (void)connect(item, &VisualMissionItem::readyForSaveStateChanged, this,
                  &MissionController::_updateReadyForSaveState, Qt::UniqueConnection);
    // Simple items report a changed command through a Fact, while complex ones report distance,
    // altitude range and completeness by signals of their own. Distances and altitudes affect only
    // the flight status; completeness affects the path segments.
    if (item->isSimpleItem()) {
        if (auto *simple = qobject_cast<SimpleMissionItem *>(item)) {
            (void)connect(simple->commandFact(), &Fact::valueChanged, this, &MissionController::_itemCommandChanged);
        } else {
            qWarning() << "isSimpleItem == true, yet not SimpleMissionItem";
        }
    } else if (auto *pattern = qobject_cast<ComplexMissionItem *>(item)) {
        (void)connect(pattern, &ComplexMissionItem::complexDistanceChanged, this,
                      &MissionController::_recalcMissionFlightStatusSignal);
        (void)connect(pattern, &ComplexMissionItem::greatestDistanceToChanged, this,
                      &MissionController::_recalcMissionFlightStatusSignal);
        (void)connect(pattern, &ComplexMissionItem::minAMSLAltitudeChanged, this,
                      &MissionController::_recalcMissionFlightStatusSignal);
        (void)connect(pattern, &ComplexMissionItem::maxAMSLAltitudeChanged, this,
                      &MissionController::_recalcMissionFlightStatusSignal);
        (void)connect(pattern, &ComplexMissionItem::isIncompleteChanged, this,
                      &MissionController::_recalcFlightPathSegmentsSignal);
    } else {
        qWarning() << "ComplexMissionItem not found";
    }
}

// A new command can gain or lose its coordinate, which moves it between parent and child and
// changes the path. Numbers are left to lastSequenceNumberChanged.
void MissionController::_itemCommandChanged()
{
    _rebuildChildItems();
    emit _recalcFlightPathSegmentsSignal();
}

// Runs whenever the home coordinate changes and after a removal. Numbers come before the child
// links and the queued path work, so those see the final ones.
void MissionController::_recalcAll()
{
    if (!_flyView) {
        _seedPlannedHome(QGeoCoordinate());
    }
    _renumberItems();
    _rebuildChildItems();
    emit _recalcFlightPathSegmentsSignal();
    _updateTimer.start();
}

// Gives a plan without a home one near its first valid coordinate, and does nothing once home is
// valid. That test also ends the round trip in which setting home sends coordinateChanged, which
// calls _recalcAll and so this method again.
void MissionController::_seedPlannedHome(const QGeoCoordinate &clickCoordinate)
{
    if (_flyView || !_settingsItem || _settingsItem->coordinate().isValid()) {
        return;
    }
    QGeoCoordinate coordinate;
    for (int i = 1; i < _visualItems->count(); i++) {
        auto *item = _visualItems->value<VisualMissionItem *>(i);
        if (item->specifiesCoordinate() && item->coordinate().isValid()) {
            coordinate = item->coordinate();
            break;
        }
    }
    // The clicked position counts only when no listed item has a valid coordinate. If that is
    // invalid too, home stays unset.
    if (!coordinate.isValid()) {
        coordinate = clickCoordinate;
    }
    if (coordinate.isValid()) {
        // Azimuth 0 is north, so home lands 30 m north of the coordinate found. Its altitude is
        // set separately, from the vehicle or 0.
        QGeoCoordinate home = coordinate.atDistanceAndAzimuth(kHomeOffsetMeters, 0);
        home.setAltitude(_knownVehicleAltitude());
        _settingsItem->setInitialHomePositionFromUser(home);
    }
}

double MissionController::_knownVehicleAltitude() const
{
    // The vehicle's home altitude, else its own; 0 without a vehicle.
    Vehicle *vehicle = _masterController && !_masterController->offline() ? _masterController->managerVehicle() : nullptr;
    if (vehicle) {
        // The order sets the preference: home first, then the present position. A QGeoCoordinate
        // with only latitude and longitude is valid but has NaN as altitude, so both tests are
        // needed.
        for (const QGeoCoordinate &known : {vehicle->homePosition(), vehicle->coordinate()}) {
            if (known.isValid() && !qIsNaN(known.altitude())) {
                return known.altitude();
            }
        }
    }
    return 0;
}

void MissionController::_updateContainsItems()
{
    emit containsItemsChanged(containsItems());
}

// The settings item is always counted, so a plan has content only from two entries on.
bool MissionController::containsItems() const
{
    return _visualItems && _visualItems->count() > 1;
}

bool MissionController::dirty() const
{
    return _visualItems && _visualItems->dirty();
}

void MissionController::setDirty(bool dirty)
{
    if (_visualItems) {
        _visualItems->setDirty(dirty);
    }
}

// Gives the first state in list order that is not ready; later items are not asked.
int MissionController::readyForSaveState() const
{
    if (!_visualItems) {
        return VisualMissionItem::ReadyForSave;
    }
    for (int i = 0; i < _visualItems->count(); i++) {
        const int state = _visualItems->value<VisualMissionItem *>(i)->readyForSaveState();
        if (state != VisualMissionItem::ReadyForSave) {
            return state;
        }
    }
    return VisualMissionItem::ReadyForSave;
}

// Compares with the cached state, so listeners hear only of changes although many signals lead
// here.
void MissionController::_updateReadyForSaveState()
{
    const int state = readyForSaveState();
    if (state != _readyForSaveCache) {
        _readyForSaveCache = state;
        emit readyForSaveStateChanged();
    }
}

// ---- Insertion and removal

void MissionController::_insertOrAppend(VisualMissionItem *item, int visualItemIndex)
{
    item->setParent(_visualItems);
    // -1 or an index past the end appends. Anything else goes in at that index but not below 1:
    // index 0 becomes 1, which keeps the settings item first.
    if (visualItemIndex == -1 || visualItemIndex > _visualItems->count()) {
        _visualItems->append(item);
    } else {
        _visualItems->insert(std::max(1, visualItemIndex), item);
    }
}

// Shared end of the insertions. The item must be in the list before home is seeded, since
// _seedPlannedHome looks through the list, and numbers must be final before the selection, which
// looks the item up by number.
VisualMissionItem *MissionController::_completeInsertion(VisualMissionItem *item, int visualItemIndex,
                                                         const QGeoCoordinate &seedCoordinate, bool makeCurrentItem)
{
    _insertOrAppend(item, visualItemIndex);
    _seedPlannedHome(seedCoordinate);
    _renumberItems();
    _rebuildChildItems();
    emit _recalcFlightPathSegmentsSignal();
    _updateTimer.start();
    if (makeCurrentItem) {
        setCurrentPlanViewSeqNum(item->sequenceNumber(), true);
    }
    // Once the plan has an item, the offline vehicle stops following the settings. Removing the
    // last item or the whole plan switches this on again.
    _followOfflineSettings(false);
    return item;
}

// Walks back from the place of insertion to index 1. With insertIndex 4 it looks at 3, 2 and 1,
// and takes the first simple item on the flight path that specifies an altitude. Complex items are
// passed over. On false both outputs keep the caller's values.
bool MissionController::_findPreviousAltitude(int insertIndex, double &altitude, int &altitudeMode) const
{
    if (insertIndex > _visualItems->count()) {
        return false;
    }
    for (int i = std::min(insertIndex, int(_visualItems->count())) - 1; i > 0; i--) {
        auto *item = _visualItems->value<VisualMissionItem *>(i);
        auto *simple = qobject_cast<SimpleMissionItem *>(item);
        if (simple && isFlyThrough(item) && simple->specifiesAltitude()) {
            altitude = simple->altitude()->rawValue().toDouble();
            altitudeMode = simple->altitudeMode();
            return true;
        }
    }
    return false;
}

void MissionController::_followOfflineSettings(bool follow)
{
    if (!_controllerVehicle) {
        return;
    }
    if (follow) {
        _controllerVehicle->trackOfflineSettingChanges();
    } else {
        _controllerVehicle->stopTrackingOfflineSettingChanges();
    }
}

// visualItemIndex -1 means append. The sequence number set first is only a start value;
// _completeInsertion renumbers the whole list.
VisualMissionItem *MissionController::_insertSimpleItem(const QGeoCoordinate &coordinate, int command,
                                                        int visualItemIndex, bool makeCurrentItem)
{
    auto *item = new SimpleMissionItem(_masterController, _flyView, false /* forLoad */);
    item->setSequenceNumber(_nextSequenceNumber());
    item->setCoordinate(coordinate);
    item->setCommand(command);
    // Connected after coordinate and command are set, so these first assignments do not set off
    // recalculations for an item not yet in the list.
    _connectItemSignals(item);

    const int insertIndex = visualItemIndex == -1 ? int(_visualItems->count()) : visualItemIndex;
    double altitude = 0;
    int altitudeMode = 0;
    // A land command does not take over the altitude of the item before it.
    if (item->specifiesAltitude() && !MissionCommandTree::instance()->isLandCommand(MAV_CMD(command))
        && _findPreviousAltitude(insertIndex, altitude, altitudeMode)) {
        item->altitude()->setRawValue(altitude);
        // In a plan with one altitude mode the item keeps the mode it was created with; only a
        // mixed plan copies the neighbour's.
        if (_globalAltitudeMode == AltitudeMode::AltitudeModeMixed) {
            item->setAltitudeMode(altitudeMode);
        }
    }
    return _completeInsertion(item, visualItemIndex, coordinate, makeCurrentItem);
}

VisualMissionItem *MissionController::insertSimpleMissionItem(const QGeoCoordinate &coordinate, int visualItemIndex,
                                                              bool makeCurrentItem)
{
    return _insertSimpleItem(coordinate, MAV_CMD_NAV_WAYPOINT, visualItemIndex, makeCurrentItem);
}

// Without a vehicle or firmware plug-in the answer is false, so the callers fall back to
// MAV_CMD_DO_SET_ROI.
bool MissionController::_commandSupported(int command) const
{
    if (!_controllerVehicle || !_controllerVehicle->firmwarePlugin()) {
        return false;
    }
    const auto vehicleClass = ZvtMAVLink::vehicleClass(MAV_TYPE(_controllerVehicle->vehicleType()));
    return _controllerVehicle->firmwarePlugin()->supportedMissionCommands(vehicleClass).contains(MAV_CMD(command));
}

VisualMissionItem *MissionController::insertROIMissionItem(const QGeoCoordinate &coordinate, int visualItemIndex,
                                                           bool makeCurrentItem)
{
    auto *item = qobject_cast<SimpleMissionItem *>(
        _insertSimpleItem(coordinate, MAV_CMD_DO_SET_ROI_LOCATION, visualItemIndex, makeCurrentItem));
    // The fallback says the same with the general command, and _startsRoi accepts both forms, so
    // the flags computed during insertion still hold. The cast above succeeds because
    // _insertSimpleItem creates a SimpleMissionItem.
    if (!_commandSupported(MAV_CMD_DO_SET_ROI_LOCATION)) {
        item->setCommand(MAV_CMD_DO_SET_ROI);
        item->missionItem().setParam1(MAV_ROI_LOCATION);
    }
    return item;
}

// Takes no coordinate, as ending a region of interest has no place. The invalid coordinate also
// means this insertion offers no position for seeding home.
VisualMissionItem *MissionController::insertCancelROIMissionItem(int visualItemIndex, bool makeCurrentItem)
{
    auto *item = qobject_cast<SimpleMissionItem *>(
        _insertSimpleItem(QGeoCoordinate(), MAV_CMD_DO_SET_ROI_NONE, visualItemIndex, makeCurrentItem));
    if (!_commandSupported(MAV_CMD_DO_SET_ROI_NONE)) {
        item->setCommand(MAV_CMD_DO_SET_ROI);
        item->missionItem().setParam1(MAV_ROI_NONE);
    }
    return item;
}

// The coordinate argument is not used, so an invalid one is passed on for seeding home. Without a
// vehicle the plain takeoff command is chosen.
VisualMissionItem *MissionController::insertTakeoffItem(const QGeoCoordinate & /*coordinate*/, int visualItemIndex,
                                                        bool makeCurrentItem)
{
    const MAV_CMD command = _controllerVehicle && _controllerVehicle->vtol() ? MAV_CMD_NAV_VTOL_TAKEOFF
                                                                             : MAV_CMD_NAV_TAKEOFF;
    auto *item = new TakeoffMissionItem(command, _masterController, _flyView, _settingsItem, false /* forLoad */);
    _takeoffMissionItem = item;
    item->setSequenceNumber(_nextSequenceNumber());
    _connectItemSignals(item);
    const int insertIndex = visualItemIndex == -1 ? int(_visualItems->count()) : visualItemIndex;
    double altitude = 0;
    int altitudeMode = 0;
    if (item->specifiesAltitude() && _findPreviousAltitude(insertIndex, altitude, altitudeMode)) {
        item->altitude()->setRawValue(altitude);
        item->setAltitudeMode(altitudeMode);
    }
    return _completeInsertion(item, visualItemIndex, QGeoCoordinate(), makeCurrentItem);
}

// Fixed wing and VTOL vehicles get their landing pattern; others, or no vehicle, get a return to
// launch item. The result can be null if the pattern cannot be created.
VisualMissionItem *MissionController::insertLandItem(const QGeoCoordinate &coordinate, int visualItemIndex,
                                                     bool makeCurrentItem)
{
    if (_controllerVehicle && _controllerVehicle->fixedWing()) {
        return insertComplexMissionItem(ComplexMissionItemNames::fixedWingLanding, coordinate, visualItemIndex,
                                        makeCurrentItem);
    }
    if (_controllerVehicle && _controllerVehicle->vtol()) {
        return insertComplexMissionItem(ComplexMissionItemNames::vtolLanding, coordinate, visualItemIndex,
                                        makeCurrentItem);
    }
    return _insertSimpleItem(coordinate, MAV_CMD_NAV_RETURN_TO_LAUNCH, visualItemIndex, makeCurrentItem);
}

VisualMissionItem *MissionController::insertComplexMissionItem(const QString &itemName,
                                                               const QGeoCoordinate &mapCenterCoordinate,
                                                               int visualItemIndex, bool makeCurrentItem)
{
    // An unknown name returns null before the list is touched.
    ComplexMissionItem *item = _createPatternItem(itemName, QString());
    if (!item) {
        qWarning() << "Internal error: Unknown complex item:" << itemName;
        return nullptr;
    }
    if (auto *survey = qobject_cast<SurveyComplexItem *>(item)) {
        survey->setCoordinate(mapCenterCoordinate);
        // In a plan of mixed altitude modes the survey flies in the mode of the item before it.
        const int insertIndex = visualItemIndex == -1 ? int(_visualItems->count()) : visualItemIndex;
        double altitude = 0;
        int altitudeMode = 0;
        if (_globalAltitudeMode == AltitudeMode::AltitudeModeMixed
            && _findPreviousAltitude(insertIndex, altitude, altitudeMode)) {
            survey->cameraCalc()->setDistanceMode(altitudeMode);
        }
    }
    return insertComplexItem(item, mapCenterCoordinate, visualItemIndex, makeCurrentItem);
}

VisualMissionItem *MissionController::insertComplexMissionItemFromKMLOrSHP(const QString &itemName,
                                                                           const QString &file, int visualItemIndex,
                                                                           bool makeCurrentItem)
{
    // An empty file name is treated like an unknown pattern. No map centre is passed on, so a home
    // can be seeded only from coordinates already held by items.
    ComplexMissionItem *item = file.isEmpty() ? nullptr : _createPatternItem(itemName, file);
    if (!item) {
        qWarning() << "Internal error: Unknown complex item:" << itemName;
        return nullptr;
    }
    return insertComplexItem(item, QGeoCoordinate(), visualItemIndex, makeCurrentItem);
}

// Takes over the item, which becomes a child of the list. All patterns created by name come
// through here.
VisualMissionItem *MissionController::insertComplexItem(ComplexMissionItem *item,
                                                        const QGeoCoordinate &mapCenterCoordinate,
                                                        int visualItemIndex, bool makeCurrentItem)
{
    const QString name = item->patternName();
    if (_settingsItem && (name == ComplexMissionItemNames::survey || name == ComplexMissionItemNames::corridorScan
                          || name == ComplexMissionItemNames::structureScan)) {
        CameraSection *camera = _settingsItem->cameraSection();
        // The survey camera mode is set only when the camera supports modes and the plan specifies
        // none, so a mode already chosen stays.
        if (camera->cameraModeSupported() && !camera->specifyCameraMode()) {
            camera->setSpecifyCameraMode(true);
            camera->cameraMode()->setRawValue(CAMERA_MODE_IMAGE_SURVEY);
        }
    }
    item->setSequenceNumber(_nextSequenceNumber());
    if (name != ComplexMissionItemNames::vtolLanding) {
        item->setWizardMode(true);
    }
    _connectItemSignals(item);
    (void)connect(item, &VisualMissionItem::boundingCubeChanged, &_updateTimer, qOverload<>(&QTimer::start));
    return _completeInsertion(item, visualItemIndex, mapCenterCoordinate, makeCurrentItem);
}

// Index 0 is refused, because the rest of the controller relies on the settings item being there.
void MissionController::removeVisualItem(int viIndex)
{
    if (viIndex <= 0 || viIndex >= _visualItems->count()) {
        qWarning() << "MissionController::removeVisualItem called with bad index - count:index"
                   << _visualItems->count() << viIndex;
        return;
    }
    auto *item = qobject_cast<VisualMissionItem *>(_visualItems->removeAt(viIndex));
    // Both members would otherwise point to an item about to be deleted.
    if (item == _takeoffMissionItem) {
        _takeoffMissionItem = nullptr;
    }
    if (item == _currentPlanViewItem) {
        _currentPlanViewItem = nullptr;
    }
    item->disconnect(this);
    item->deleteLater();

    // Renumbers first, as the selection below goes by sequence number.
    _recalcAll();
    // Selects the item that moved into the gap, or the new last one. Removing index 5 of six
    // entries leaves 0 to 4, so 4 is selected; removing the only item selects the settings item.
    viIndex = std::min(viIndex, int(_visualItems->count()) - 1);
    setCurrentPlanViewSeqNum(_visualItems->value<VisualMissionItem *>(viIndex)->sequenceNumber(), true);
    _visualItems->setDirty(true);
    if (_visualItems->count() == 1) {
        _followOfflineSettings(true);
    }
}

void MissionController::removeAll()
{
    if (!_visualItems) {
        return;
    }
    // Comes first so that emptying the list sends nothing back to a controller whose pointers are
    // going stale.
    _detachVisualItems();
    QmlObjectListModel *old = _visualItems;
    old->clearAndDeleteContents();
    old->deleteLater();
    _settingsItem = nullptr;
    _takeoffMissionItem = nullptr;
    _currentPlanViewItem = nullptr;
    _visualItems = new QmlObjectListModel(this);
    _addSettingsItem(_visualItems);
    _attachVisualItems();
    // _attachVisualItems ends by marking the list clean, so the flag is set after it: emptying a
    // plan is a change.
    _visualItems->setDirty(true);
    _clearFlightStatus();
    _followOfflineSettings(true);
}

void MissionController::applyDefaultMissionAltitude()
{
    const double altitude = SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue().toDouble();
    // Starts at 1 because the settings item is not part of the flight path altitudes.
    for (int i = 1; i < _visualItems->count(); i++) {
        _visualItems->value<VisualMissionItem *>(i)->applyNewAltitude(altitude);
    }
}

// ---- Current item and the insert flags

void MissionController::setCurrentPlanViewSeqNum(int sequenceNumber, bool force)
{
    // Without force the same number is ignored. Edits pass force, since an insertion can change
    // the flags while the number stays equal.
    if (!_visualItems || (!force && sequenceNumber == _currentPlanViewSeqNum)) {
        return;
    }
    qCDebug(MissionControllerLog) << "setCurrentPlanViewSeqNum" << sequenceNumber;
    bool landFound = false;
    int takeoffSeq = -1;
    int landSeq = -1;
    int lastFlyThroughSeq = -1;
    // Everything starts from defaults and is rebuilt in one walk. If the number is no item's first
    // one, say 5 inside a survey covering 2 to 9, no item is current and the stored number stays
    // -1.
    _splitSegment = nullptr;
    _currentPlanViewItem = nullptr;
    _currentPlanViewSeqNum = -1;
    _currentPlanViewVIIndex = -1;
    _onlyInsertTakeoffValid = false;
    _isInsertTakeoffValid = true;
    _isInsertLandValid = true;
    _isROIActive = false;
    _flyThroughCommandsAllowed = true;
    _isROIBeginCurrentItem = false;
    _previousCoordinate = QGeoCoordinate();

    const bool takeoffNotRequired =
        SettingsManager::instance()->planViewSettings()->takeoffItemNotRequired()->rawValue().toBool();
    // With only the settings item present, a vehicle that supports takeoff items must start with
    // one unless the setting waives it.
    if (_controllerVehicle && _controllerVehicle->takeoffVehicleSupported() && !takeoffNotRequired
        && _visualItems->count() == 1) {
        _onlyInsertTakeoffValid = true;
    }

    for (int i = 0; i < _visualItems->count(); i++) {
        auto *item = _visualItems->value<VisualMissionItem *>(i);
        auto *simple = qobject_cast<SimpleMissionItem *>(item);
        const int seq = item->sequenceNumber();
        // No takeoff can follow a point already flown to. With waypoints 1 and 2, selecting 1 or 2
        // rules it out; with the settings item selected, number 0, this test is skipped.
        if (sequenceNumber != 0 && seq <= sequenceNumber && isFlyThrough(item)) {
            _isInsertTakeoffValid = false;
        }
        // A takeoff item anywhere in the plan, even after the selection, rules out a second one.
        if (qobject_cast<TakeoffMissionItem *>(item)) {
            takeoffSeq = seq;
            _isInsertTakeoffValid = false;
        }
        // Only the first landing counts, so landSeq is the earliest point where the mission ends.
        if (!landFound && ((simple && isLandingCommand(simple->command()))
                           || (qobject_cast<ComplexMissionItem *>(item)
                               && static_cast<ComplexMissionItem *>(item)->patternName()
                                      == ComplexMissionItemNames::fixedWingLanding))) {
            landFound = true;
            landSeq = seq;
        }
        if (simple) {
            // Overwritten on each match, so it ends as the coordinate of the last simple item on
            // the path strictly before the selection.
            if (seq < sequenceNumber && isFlyThrough(item)) {
                _previousCoordinate = item->coordinate();
            }
            // Replays the region of interest commands up to and including the selection. With a
            // start at 2 and a cancel at 4, selecting 2 or 3 gives true and selecting 4 gives
            // false.
            if (seq <= sequenceNumber) {
                if (!_isROIActive && _startsRoi(simple)) {
                    _isROIActive = true;
                } else if (_isROIActive && _cancelsRoi(simple)) {
                    _isROIActive = false;
                }
            }
            if (seq == sequenceNumber && _startsRoi(simple)) {
                _isROIBeginCurrentItem = true;
            }
        }
        // Complex items count even without a coordinate of their own; index 0 is left out.
        if (i > 0 && (qobject_cast<ComplexMissionItem *>(item) || (simple && isFlyThrough(item)))) {
            lastFlyThroughSeq = seq;
        }
        if (seq == sequenceNumber) {
            item->setIsCurrentItem(true);
            item->setHasCurrentChildItem(false);
            _currentPlanViewItem = item;
            _currentPlanViewSeqNum = seq;
            _currentPlanViewVIIndex = i;
            if (!item->specifiesCoordinate()) {
                // A parent stands before its children, so the loop has already cleared its flag
                // and will not undo this.
                if (item->parentItem()) {
                    item->parentItem()->setHasCurrentChildItem(true);
                }
            } else if (!item->isStandaloneCoordinate()) {
                VisualMissionItem *previous = nullptr;
                // Looks back for the nearest item on the path and stops before index 0, so a
                // segment from home is not offered for splitting.
                for (int j = i - 1; j > 0 && !previous; j--) {
                    auto *candidate = _visualItems->value<VisualMissionItem *>(j);
                    previous = isFlyThrough(candidate) ? candidate : nullptr;
                }
                _splitSegment = previous ? _flightPathSegmentTable.value(ItemPair(previous, item), nullptr) : nullptr;
                if (!_splitSegment) {
                    // Not built yet: the next rebuild picks it up.
                    _delayedSplitSegmentUpdate = true;
                }
            }
        } else {
            item->setIsCurrentItem(false);
            item->setHasCurrentChildItem(false);
        }
    }

    // While the takeoff still lies ahead, neither a landing nor a point to fly to may go in before
    // it.
    if (takeoffSeq != -1 && takeoffSeq > sequenceNumber) {
        _isInsertLandValid = false;
        _flyThroughCommandsAllowed = false;
    }
    // A landing may only follow the last point on the path. With waypoints 2 and 3, selecting 2
    // forbids it and selecting 3 allows it.
    if (lastFlyThroughSeq != -1 && lastFlyThroughSeq > sequenceNumber) {
        _isInsertLandValid = false;
    }
    // A single landing allowed and already present rules out another. With it at 4, points to fly
    // to can still be inserted when 3 is selected, but not from 4 on.
    if (landFound && !multipleLandPatternsAllowed()) {
        _isInsertLandValid = false;
        if (landSeq <= sequenceNumber) {
            _flyThroughCommandsAllowed = false;
        }
    }
    if (landFound != _hasLandItem) {
        _hasLandItem = landFound;
        emit hasLandItemChanged();
    }
    // Placed after the other rules so that the need for a takeoff overrides them.
    if (_onlyInsertTakeoffValid) {
        _isInsertLandValid = false;
        _flyThroughCommandsAllowed = false;
    }

    // Sent only after all values are final, so a listener that reads another of these properties
    // does not meet a half-updated set.
    emit currentPlanViewSeqNumChanged();
    emit currentPlanViewVIIndexChanged();
    emit currentPlanViewItemChanged();
    emit splitSegmentChanged();
    emit onlyInsertTakeoffValidChanged();
    emit isInsertTakeoffValidChanged();
    emit isInsertLandValidChanged();
    emit isROIActiveChanged();
    emit isROIBeginCurrentItemChanged();
    emit flyThroughCommandsAllowedChanged();
    emit previousCoordinateChanged();
}

// Force is needed because the number is unchanged; what changed is a setting or the vehicle.
void MissionController::_forceRecalcOfAllowedBits()
{
    setCurrentPlanViewSeqNum(_currentPlanViewSeqNum, true);
}

// The setting alone is not enough: a PX4 manager vehicle always gives false. Without a vehicle the
// setting decides.
bool MissionController::multipleLandPatternsAllowed() const
{
    const bool allowed =
        SettingsManager::instance()->planViewSettings()->allowMultipleLandingPatterns()->rawValue().toBool();
    Vehicle *vehicle = _masterController ? _masterController->managerVehicle() : nullptr;
    return allowed && !(vehicle && vehicle->firmwareType() == MAV_AUTOPILOT_PX4);
}

// True only for the first fixed wing or VTOL landing pattern in list order; the search ends there,
// so a second pattern gets false.
bool MissionController::isFirstLandingComplexItem(const VisualMissionItem *item) const
{
    for (int i = 0; i < _visualItems->count(); i++) {
        auto *candidate = _visualItems->value<VisualMissionItem *>(i);
        if (isLandingPattern(candidate)) {
            return candidate == item;
        }
    }
    return false;
}

QStringList MissionController::complexMissionItemNames() const
{
    QStringList names{ComplexMissionItemNames::survey, ComplexMissionItemNames::corridorScan};
    // Structure scan is offered only for multirotor and VTOL vehicles, so not when there is no
    // vehicle.
    if (_controllerVehicle && (_controllerVehicle->multiRotor() || _controllerVehicle->vtol())) {
        names.append(ComplexMissionItemNames::structureScan);
    }
    return names;
}

QString MissionController::surveyComplexItemName()
{
    return ComplexMissionItemNames::survey;
}

QString MissionController::corridorScanComplexItemName()
{
    return ComplexMissionItemNames::corridorScan;
}

QString MissionController::structureScanComplexItemName()
{
    return ComplexMissionItemNames::structureScan;
}

void MissionController::convertToMissionItems(QmlObjectListModel *visualItems, QList<MissionItem *> &missionItems,
                                              QObject *parent)
{
    // A list with just the settings item yields nothing, not even home. Otherwise the settings
    // item takes part too, and the results are appended to what missionItems already holds.
    if (!visualItems || visualItems->count() <= 1) {
        return;
    }
    for (int i = 0; i < visualItems->count(); i++) {
        auto *item = visualItems->value<VisualMissionItem *>(i);
        item->appendMissionItems(missionItems, parent);
        qCDebug(MissionControllerLog) << "_convertToMissionItems seqNum:lastSeqNum:command" << item->sequenceNumber()
                                      << item->lastSequenceNumber() << item->commandName();
    }
}

// ---- Altitudes and modes

int MissionController::globalAltitudeModeDefault() const
{
    // Mixed describes a whole plan and is no mode for a single item, so relative is given instead.
    return _globalAltitudeMode == AltitudeMode::AltitudeModeMixed ? int(AltitudeMode::AltitudeModeRelative)
                                                                   : _globalAltitudeMode;
}

void MissionController::setGlobalAltitudeMode(int altitudeMode)
{
    if (altitudeMode != _globalAltitudeMode) {
        _globalAltitudeMode = altitudeMode;
        emit globalAltitudeModeChanged();
    }
}

void MissionController::setMinAMSLAltitude(double minAMSLAltitude)
{
    // NaN compares unequal to everything, so as long as the stored value is NaN a call emits, even
    // if the new value is NaN again. The maximum below works the same way.
    if (minAMSLAltitude != _minAMSLAltitude || std::isnan(_minAMSLAltitude)) {
        _minAMSLAltitude = minAMSLAltitude;
        emit minAMSLAltitudeChanged(_minAMSLAltitude);
    }
}

void MissionController::setMaxAMSLAltitude(double maxAMSLAltitude)
{
    if (maxAMSLAltitude != _maxAMSLAltitude || std::isnan(_maxAMSLAltitude)) {
        _maxAMSLAltitude = maxAMSLAltitude;
        emit maxAMSLAltitudeChanged(_maxAMSLAltitude);
    }
}

void MissionController::setMissionTotalDistance(double missionTotalDistance)
{
    // Writes straight into the flight status record and signals only when the number differs.
    if (missionTotalDistance != _missionFlightStatus.totalDistance) {
        _missionFlightStatus.totalDistance = missionTotalDistance;
        emit missionTotalDistanceChanged();
    }
}
