// The mission section of plan files, the older mission files, and how a loaded list replaces the current one.
#include "MissionController.h"

#include "AppSettings.h"
#include "ComplexMissionItem.h"
#include "Fact.h"
#include "JsonHelper.h"
#include "MissionItem.h"
#include "MissionSettingsItem.h"
#include "PlanKmlDocument.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "TakeoffMissionItem.h"
#include "Vehicle.h"
#include "ZvtMAVLink.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QIODevice>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>

#include <algorithm>

// The logging category is defined elsewhere; this declaration lets the qCDebug calls below use it.
Q_DECLARE_LOGGING_CATEGORY(MissionControllerLog)

namespace {

// save() writes this number, but load() goes straight to the version 2 reader without looking at
// it. Standalone mission files are the ones whose version is checked, in loadMissionFile().
constexpr int kMissionSectionVersion = 2;
const QString kMissionFileType = QStringLiteral("Mission");

// The comparison is exact, so only a stored 0,0 counts as unset. A default-constructed coordinate
// holds NaN for both values and gives false here, which is why usable() tests validity separately.
bool atNullIsland(const QGeoCoordinate &coordinate)
{
    return coordinate.latitude() == 0 && coordinate.longitude() == 0;
}

bool usable(const QGeoCoordinate &coordinate)
{
    return coordinate.isValid() && !atNullIsland(coordinate);
}

// A free function has no tr(), so the translation context is named explicitly to keep the string
// under MissionController.
QString missionError(const QString &message)
{
    return QCoreApplication::translate("MissionController", "Mission: %1").arg(message);
}

} // namespace

// ---- Mission section

void MissionController::save(QJsonObject &json)
{
    // Written ahead of the settings check, so a plan without a settings item leaves a section that
    // holds just this key.
    json[QStringLiteral("version")] = kMissionSectionVersion;
    auto *settings = _visualItems ? _visualItems->value<MissionSettingsItem *>(0) : nullptr;
    if (!settings) {
        qWarning() << "First item is not MissionSettingsItem";
        return;
    }
    // The home is stored with its altitude as a JSON array, the form the version 2 reader
    // requires; version 1 files hold an object under the same key.
    QJsonValue home;
    JsonHelper::saveGeoCoordinate(settings->homeWithAltitude(), true /* writeAltitude */, home);
    json[QStringLiteral("plannedHomePosition")] = home;
    // Without a vehicle the value is 0 rather than left out, because the version 2 reader rejects
    // a section that lacks firmwareType.
    json[QStringLiteral("firmwareType")] = _controllerVehicle ? _controllerVehicle->firmwareType() : 0;
    json[QStringLiteral("vehicleType")] = _controllerVehicle ? _controllerVehicle->vehicleType() : 0;
    json[QStringLiteral("cruiseSpeed")] = _controllerVehicle ? _controllerVehicle->defaultCruiseSpeed() : 0;
    json[QStringLiteral("hoverSpeed")] = _controllerVehicle ? _controllerVehicle->defaultHoverSpeed() : 0;
    json[QStringLiteral("globalPlanAltitudeMode")] = _globalAltitudeMode;
    QJsonArray items;
    // All items receive the same array in list order, beginning with the settings item at index 0.
    // List order is therefore the order in which the reader numbers them again.
    for (int i = 0; i < _visualItems->count(); i++) {
        _visualItems->value<VisualMissionItem *>(i)->save(items);
    }
    json[QStringLiteral("items")] = items;
}

// Frees a list that was never adopted. The contents go first, while the list still exists to reach
// them; the pointer is dangling afterwards.
void MissionController::_discardList(QmlObjectListModel *list)
{
    list->clearAndDeleteContents();
    delete list;
}

// Snapshots what a reader may change outside its list: the altitude mode, the offline-editing
// settings and the vehicle's types. Without a vehicle the two type fields are left unassigned
// here, and the restore then skips them as well.
MissionController::LoadSideState MissionController::_loadSideState() const
{
    LoadSideState state;
    state.globalAltitudeMode = _globalAltitudeMode;
    AppSettings *app = SettingsManager::instance()->appSettings();
    state.firmwareClass = app->offlineEditingFirmwareClass()->rawValue();
    state.vehicleClass = app->offlineEditingVehicleClass()->rawValue();
    state.cruiseSpeed = app->offlineEditingCruiseSpeed()->rawValue();
    state.hoverSpeed = app->offlineEditingHoverSpeed()->rawValue();
    if (_controllerVehicle) {
        state.firmwareType = _controllerVehicle->firmwareType();
        state.vehicleType = _controllerVehicle->vehicleType();
    }
    // An empty plan is the one whose vehicle follows the offline-editing settings.
    state.followsOfflineSettings = !_visualItems || _visualItems->count() <= 1;
    return state;
}

// Undoes the side effects of a failed read. The settings are written back before tracking resumes,
// and the vehicle's types are then applied directly, so the exact types from the snapshot have the
// last word over the broader classes held in the settings.
void MissionController::_restoreLoadSideState(const LoadSideState &state)
{
    AppSettings *app = SettingsManager::instance()->appSettings();
    app->offlineEditingFirmwareClass()->setRawValue(state.firmwareClass);
    app->offlineEditingVehicleClass()->setRawValue(state.vehicleClass);
    app->offlineEditingCruiseSpeed()->setRawValue(state.cruiseSpeed);
    app->offlineEditingHoverSpeed()->setRawValue(state.hoverSpeed);
    if (_controllerVehicle) {
        // A reader stops tracking once it has applied the file's types. Tracking resumes only for
        // the offline-editing vehicle of a plan that was empty, since a plan with items keeps the
        // types it was loaded with.
        if (state.followsOfflineSettings && _controllerVehicle->isOfflineEditingVehicle()) {
            _controllerVehicle->trackOfflineSettingChanges();
        }
        _controllerVehicle->_offlineFirmwareTypeSettingChanged(state.firmwareType);
        _controllerVehicle->_offlineVehicleTypeSettingChanged(state.vehicleType);
    }
    setGlobalAltitudeMode(state.globalAltitudeMode);
}

// Common path of the load functions. The reader fills a fresh list and the current plan is
// replaced only if it succeeds. A reader returning false must explain why in its string; one
// returning true may still leave text there, which reaches the caller as a warning. Callers must
// therefore judge success by the return value and not by an empty errorString.
bool MissionController::_loadIntoNewList(const std::function<bool(QmlObjectListModel *, QString &)> &reader,
                                         QString &errorString)
{
    // Must be taken before the reader runs, because readers change settings, vehicle types and
    // altitude mode as they go, well before they know whether the items will load.
    const LoadSideState before = _loadSideState();
    auto *list = new QmlObjectListModel(this);
    QString error;
    if (!reader(list, error)) {
        errorString = missionError(error);
        _discardList(list);
        // A file that fails to load leaves the plan as it was, its vehicle and altitude mode included.
        _restoreLoadSideState(before);
        return false;
    }
    // What was skipped, for the caller to name.
    errorString = error.isEmpty() ? QString() : missionError(error);
    // From here the list belongs to the plan and must not be discarded.
    _adoptLoadedItems(list);
    return true;
}

bool MissionController::load(const QJsonObject &json, QString &errorString)
{
    return _loadIntoNewList([this, &json](QmlObjectListModel *list, QString &error) {
        return _loadJsonMissionFileV2(json, list, error);
    }, errorString);
}

// Readers call this first so that a file naming no altitude mode does not inherit the mode of the
// plan it replaces.
void MissionController::_setGlobalAltitudeModeMixed()
{
    setGlobalAltitudeMode(AltitudeMode::AltitudeModeMixed);
}

// Applies a file's types to the controller vehicle. The vehicle class setting is not touched here;
// the version 2 reader writes it itself, and only when the file names a vehicle type.
void MissionController::_setControllerVehicleTypes(int firmwareType, int vehicleType)
{
    AppSettings *app = SettingsManager::instance()->appSettings();
    // When connected, the user's offline firmware setting is left alone. The setting holds a
    // firmware class, so the exact type is converted first.
    if (_masterController && _masterController->offline()) {
        app->offlineEditingFirmwareClass()->setRawValue(ZvtMAVLink::firmwareClass(firmwareType));
    }
    if (_controllerVehicle) {
        // Tracking stops before the types are set, so later edits to the offline settings do not
        // override what the file asked for.
        _controllerVehicle->stopTrackingOfflineSettingChanges();
        _controllerVehicle->_offlineFirmwareTypeSettingChanged(firmwareType);
        _controllerVehicle->_offlineVehicleTypeSettingChanged(vehicleType);
    }
}

// Creates either a plain or a takeoff item from one JSON object. On success the item is owned by
// parent, but the caller still has to append it; on failure the result is null and nothing is left
// allocated. The settings item must exist already, as a takeoff item is constructed with it.
VisualMissionItem *MissionController::_loadSimpleItem(const QJsonObject &json, int sequenceNumber,
                                                      MissionSettingsItem *settings, QObject *parent,
                                                      QString &errorString)
{
    auto *item = new SimpleMissionItem(_masterController, _flyView, true /* forLoad */);
    if (!item->load(json, sequenceNumber, errorString)) {
        delete item;
        return nullptr;
    }
    // The command is known only after loading, so a takeoff is read twice: once as a plain item to
    // find its command, then again from the same JSON into the specialised class.
    if (TakeoffMissionItem::isTakeoffCommand(MAV_CMD(item->command()))) {
        delete item;
        auto *takeoff = new TakeoffMissionItem(_masterController, _flyView, settings, true /* forLoad */);
        if (!takeoff->load(json, sequenceNumber, errorString)) {
            delete takeoff;
            return nullptr;
        }
        takeoff->setParent(parent);
        return takeoff;
    }
    item->setParent(parent);
    return item;
}

// Reads the current format in dependent steps: keys, vehicle and settings, home, items, then jump
// targets. A failure part way leaves settings changed and the list half filled; _loadIntoNewList()
// cleans up both, so this must not be called without it.
bool MissionController::_loadJsonMissionFileV2(const QJsonObject &json, QmlObjectListModel *list,
                                               QString &errorString)
{
    // The last value of each entry marks the key as required. Optional keys are tested with
    // contains() before use, so a missing speed keeps the current setting instead of becoming 0.
    const QList<JsonHelper::KeyValidateInfo> keys = {
        {"plannedHomePosition", QJsonValue::Array, true}, {"items", QJsonValue::Array, true},
        {"firmwareType", QJsonValue::Double, true},       {"vehicleType", QJsonValue::Double, false},
        {"cruiseSpeed", QJsonValue::Double, false},       {"hoverSpeed", QJsonValue::Double, false},
        {"globalPlanAltitudeMode", QJsonValue::Double, false},
    };
    if (!JsonHelper::validateKeys(json, keys, errorString)) {
        return false;
    }
    _setGlobalAltitudeModeMixed();
    const QJsonArray items = json[QStringLiteral("items")].toArray();
    qCDebug(MissionControllerLog) << "MissionController::_loadJsonMissionFileV2 itemCount:" << items.count();

    AppSettings *app = SettingsManager::instance()->appSettings();
    const int firmwareType = json[QStringLiteral("firmwareType")].toInt();
    const bool hasVehicleType = json.contains(QStringLiteral("vehicleType"));
    // A file without a vehicle type falls back to the class currently chosen for offline editing.
    const int vehicleType = hasVehicleType ? json[QStringLiteral("vehicleType")].toInt()
                                           : app->offlineEditingVehicleClass()->rawValue().toInt();
    if (hasVehicleType && _masterController && _masterController->offline()) {
        app->offlineEditingVehicleClass()->setRawValue(ZvtMAVLink::vehicleClass(vehicleType));
    }
    _setControllerVehicleTypes(firmwareType, vehicleType);
    if (json.contains(QStringLiteral("cruiseSpeed"))) {
        app->offlineEditingCruiseSpeed()->setRawValue(json[QStringLiteral("cruiseSpeed")].toDouble());
    }
    if (json.contains(QStringLiteral("hoverSpeed"))) {
        app->offlineEditingHoverSpeed()->setRawValue(json[QStringLiteral("hoverSpeed")].toDouble());
    }
    if (json.contains(QStringLiteral("globalPlanAltitudeMode"))) {
        // Replaces the mixed mode set above, so this has to come after that reset.
        setGlobalAltitudeMode(json[QStringLiteral("globalPlanAltitudeMode")].toInt());
    }

    // A plan saved before its home was known holds [null, null, null]: it loads without a planned home.
    const QJsonArray homeArray = json[QStringLiteral("plannedHomePosition")].toArray();
    // std::all_of is true for an empty range, so the emptiness test keeps [] from passing as an
    // unset home. An empty array goes on to loadGeoCoordinate() like other values.
    const bool homeUnset = !homeArray.isEmpty()
                           && std::all_of(homeArray.begin(), homeArray.end(), [](const QJsonValue &v) { return v.isNull(); });
    // Stays invalid when the home is unset, and is handed to the settings item in that state.
    QGeoCoordinate home;
    if (!homeUnset && !JsonHelper::loadGeoCoordinate(json[QStringLiteral("plannedHomePosition")], true, home, errorString)) {
        return false;
    }
    // Added before the items because the settings item must be at index 0: save() and
    // _adoptLoadedItems() look for it there, and takeoff items need the pointer.
    MissionSettingsItem *settings = _addSettingsItem(list);
    settings->setCoordinate(home);
    qCDebug(MissionControllerLog) << "plannedHomePosition" << home;

    // Number 0 is left to the home, so mission items begin at 1. An item may span several numbers:
    // if a pattern loaded at 2 reports 9 as its last, the next item gets 10.
    int nextSequenceNumber = 1;
    QStringList skippedTypes;
    for (int i = 0; i < items.count(); i++) {
        if (!items[i].isObject()) {
            errorString = tr("Mission item %1 is not an object").arg(i);
            return false;
        }
        const QJsonObject itemObject = items[i].toObject();
        if (!JsonHelper::validateKeys(itemObject, {{"type", QJsonValue::String, true}}, errorString)) {
            return false;
        }
        const QString type = itemObject[QStringLiteral("type")].toString();
        if (type == QLatin1String("SimpleItem")) {
            VisualMissionItem *item = _loadSimpleItem(itemObject, nextSequenceNumber, settings, list, errorString);
            if (!item) {
                return false;
            }
            qCDebug(MissionControllerLog) << "Loading simple item: nextSequenceNumber:command" << nextSequenceNumber
                                          << item->commandName();
            nextSequenceNumber = item->lastSequenceNumber() + 1;
            list->append(item);
        } else if (type == QLatin1String("ComplexItem")) {
            if (!JsonHelper::validateKeys(itemObject, {{"complexItemType", QJsonValue::String, true}}, errorString)) {
                return false;
            }
            const QString complexType = itemObject[QStringLiteral("complexItemType")].toString();
            const auto factory = _complexItemFactories().constFind(complexType);
            if (factory == _complexItemFactories().constEnd()) {
                // Skipped: the rest of the mission still loads, and the caller names what is missing.
                if (!skippedTypes.contains(complexType)) {
                    // A type that occurs several times is named once in the message.
                    skippedTypes.append(complexType);
                }
                // The sequence number is not advanced, so the items after a skipped one close up
                // without a gap.
                continue;
            }
            ComplexMissionItem *pattern = (*factory)(_masterController, _flyView);
            qCDebug(MissionControllerLog) << "Loading" << complexType << nextSequenceNumber;
            // A factory may return null, and deleting null does nothing. The pattern has no parent
            // until it has loaded, so the failure path has to delete it.
            if (!pattern || !pattern->load(itemObject, nextSequenceNumber, errorString)) {
                delete pattern;
                return false;
            }
            pattern->setParent(list);
            nextSequenceNumber = pattern->lastSequenceNumber() + 1;
            qCDebug(MissionControllerLog) << complexType << "load complete: nextSequenceNumber" << nextSequenceNumber;
            list->append(pattern);
        } else {
            errorString = tr("Unknown item type: %1").arg(type);
            return false;
        }
    }

    // In the file a jump's first parameter is the target's doJumpId, not its sequence number. For
    // example, a jump to id 7 whose target now sits at sequence 4 ends up with 4. This is a
    // separate pass because a jump may point forward to an item that was not loaded yet. With
    // duplicate ids the first match wins.
    for (int i = 0; i < list->count(); i++) {
        auto *item = list->value<SimpleMissionItem *>(i);
        if (!item || item->command() != MAV_CMD_DO_JUMP) {
            continue;
        }
        const int jumpId = int(item->missionItem().param1());
        bool found = false;
        for (int j = 0; j < list->count() && !found; j++) {
            auto *target = list->value<SimpleMissionItem *>(j);
            if (target && target->missionItem().doJumpId() == jumpId) {
                item->missionItem().setParam1(target->sequenceNumber());
                found = true;
            }
        }
        // An unresolved id fails the whole load, since the number would otherwise be taken for a
        // sequence number.
        if (!found) {
            errorString = tr("Could not find doJumpId: %1").arg(jumpId);
            return false;
        }
    }
    // On success the string either is cleared of leftovers or lists the skipped types, which
    // _loadIntoNewList() passes on as the warning.
    errorString = skippedTypes.isEmpty()
        ? QString()
        : tr("Unsupported complex item type: %1").arg(skippedTypes.join(QStringLiteral(", ")));
    return true;
}

// Reads version 1 files, where simple and complex items sit in two separate arrays and are
// interleaved again by sequence number. Unlike the version 2 reader, it takes each item's number
// from its id key and treats an unavailable pattern type as an error.
bool MissionController::_loadJsonMissionFileLegacy(const QJsonObject &json, QmlObjectListModel *list,
                                                   QString &errorString)
{
    if (!JsonHelper::validateKeys(json, {{"plannedHomePosition", QJsonValue::Object, true},
                                         {"items", QJsonValue::Array, true},
                                         {"MAV_AUTOPILOT", QJsonValue::Double, true},
                                         {"complexItems", QJsonValue::Array, true}},
                                  errorString)) {
        return false;
    }
    _setGlobalAltitudeModeMixed();
    // The format carries no vehicle type, so the current offline-editing class is used.
    const int vehicleType = SettingsManager::instance()->appSettings()->offlineEditingVehicleClass()->rawValue().toInt();
    _setControllerVehicleTypes(json[QStringLiteral("MAV_AUTOPILOT")].toInt(), vehicleType);

    QList<ComplexMissionItem *> patterns;
    // Index of the next pattern to merge and also the ownership boundary. With three patterns and
    // a value of 1, the first belongs to the list and a failure deletes the other two.
    int nextComplex = 0;
    // Only the patterns not yet handed to the list: those in it go with the list.
    const auto dropPatterns = [&patterns, &nextComplex]() { qDeleteAll(patterns.mid(nextComplex)); };
    // Complex items here carry no type that is read; they are all built by this one factory. A
    // missing factory matters only if the file has such items.
    const auto survey = _complexItemFactories().constFind(QStringLiteral("survey"));
    for (const QJsonValue &value : json[QStringLiteral("complexItems")].toArray()) {
        if (!value.isObject()) {
            errorString = tr("Mission item is not an object");
            dropPatterns();
            return false;
        }
        ComplexMissionItem *pattern =
            survey != _complexItemFactories().constEnd() ? (*survey)(_masterController, _flyView) : nullptr;
        const QJsonObject object = value.toObject();
        if (!pattern) {
            errorString = tr("Unsupported complex item type: %1").arg(QStringLiteral("survey"));
            dropPatterns();
            return false;
        }
        // Appended before loading, so that dropPatterns() also deletes the pattern whose load
        // fails.
        patterns.append(pattern);
        if (!pattern->load(object, object[QStringLiteral("id")].toInt(), errorString)) {
            dropPatterns();
            return false;
        }
    }
    qCDebug(MissionControllerLog) << "Json load: complex item count" << patterns.count();

    qCDebug(MissionControllerLog) << "_addMissionSettings";
    MissionSettingsItem *settings = _addSettingsItem(list);
    if (json.contains(QStringLiteral("plannedHomePosition"))) {
        // The home is stored in the form of a simple item. A temporary one parses it and only its
        // coordinate is kept.
        SimpleMissionItem homeItem(_masterController, _flyView, true /* forLoad */);
        if (!homeItem.load(json[QStringLiteral("plannedHomePosition")].toObject(), 0, errorString)) {
            dropPatterns();
            return false;
        }
        settings->setInitialHomePositionFromUser(homeItem.coordinate());
    }

    const QJsonArray simpleItems = json[QStringLiteral("items")].toArray();
    int nextSimple = 0;
    int nextSequenceNumber = 1;
    qCDebug(MissionControllerLog) << "Json load: simple item loop start simpleItemCount:ComplexItemCount"
                                  << simpleItems.count() << patterns.count();
    // Merges the two arrays. With simple items 1, 2 and 6 and a pattern covering 3 to 5, items 1
    // and 2 are taken first, the pattern matches when 3 is expected, and 6 follows. Only the front
    // pattern is compared, so the patterns must be stored in ascending order.
    while (nextSimple < simpleItems.count() || nextComplex < patterns.count()) {
        qCDebug(MissionControllerLog) << "Json load: simple item loop nextSimpleItemIndex:nextComplexItemIndex:nextSequenceNumber"
                                      << nextSimple << nextComplex << nextSequenceNumber;
        if (nextComplex < patterns.count() && patterns[nextComplex]->sequenceNumber() == nextSequenceNumber) {
            // The increment moves the pattern across the ownership boundary, so a later failure
            // frees it with the list and not a second time through dropPatterns().
            ComplexMissionItem *pattern = patterns[nextComplex++];
            qCDebug(MissionControllerLog) << "Json load: injecting complex item expectedSequence:actualSequence:"
                                          << nextSequenceNumber << pattern->sequenceNumber();
            pattern->setParent(list);
            list->append(pattern);
            nextSequenceNumber = pattern->lastSequenceNumber() + 1;
        } else if (nextSimple < simpleItems.count()) {
            const QJsonValue value = simpleItems[nextSimple++];
            if (!value.isObject()) {
                errorString = tr("Mission item is not an object");
                dropPatterns();
                return false;
            }
            const QJsonObject object = value.toObject();
            VisualMissionItem *item =
                _loadSimpleItem(object, object[QStringLiteral("id")].toInt(), settings, list, errorString);
            if (!item) {
                dropPatterns();
                return false;
            }
            qCDebug(MissionControllerLog) << "Json load: adding simple item expectedSequence:actualSequence"
                                          << nextSequenceNumber << item->sequenceNumber();
            // The next expected number follows from the item's own id, which is not compared with
            // the number expected here. A gap in the ids can therefore step past a pattern's
            // number, which ends in the error below.
            nextSequenceNumber = item->lastSequenceNumber() + 1;
            list->append(item);
        } else {
            // A pattern whose sequence number is never reached would stall the merge.
            errorString = tr("Complex item with sequence number %1 does not follow the mission items")
                              .arg(patterns[nextComplex]->sequenceNumber());
            dropPatterns();
            return false;
        }
    }
    return true;
}

// Loads a standalone mission file. Parse and header errors return before any list or snapshot is
// made, so the current plan has not been touched at that point.
bool MissionController::loadMissionFile(QIODevice &file, QString &errorString)
{
    QJsonDocument document;
    QString error;
    if (!JsonHelper::parseJsonBytes(file.readAll(), document, error)) {
        errorString = missionError(error);
        return false;
    }
    QJsonObject json = document.object();
    // A file that names no type is treated as a mission file, so that it can pass the header
    // check; a different type that is present stays and is checked.
    if (!json.contains(QLatin1String(JsonHelper::jsonFileTypeKey))) {
        json[QLatin1String(JsonHelper::jsonFileTypeKey)] = kMissionFileType;
    }
    int version = 0;
    if (!JsonHelper::validateFileHeader(json, kMissionFileType, 1, 2, version, error)) {
        errorString = missionError(error);
        return false;
    }
    return _loadIntoNewList([this, &json, version](QmlObjectListModel *list, QString &readError) {
        return version == 1 ? _loadJsonMissionFileLegacy(json, list, readError)
                            : _loadJsonMissionFileV2(json, list, readError);
    }, errorString);
}

bool MissionController::loadWaypointsFile(QIODevice &file, QString &errorString)
{
    // The stream reads from this string by pointer, so the string has to outlive it. Both live
    // until the reader has run, since _loadIntoNewList() calls it before returning.
    QString text = QString::fromUtf8(file.readAll());
    QTextStream stream(&text, QIODevice::ReadOnly);
    return _loadIntoNewList([this, &stream](QmlObjectListModel *list, QString &error) {
        // Set inside the reader so that it happens after the snapshot; a failed load then gets the
        // previous mode back.
        _setGlobalAltitudeModeMixed();
        return _loadWaypointsText(stream, list, error);
    }, errorString);
}

bool MissionController::_loadWaypointsText(QTextStream &stream, QmlObjectListModel *list, QString &errorString)
{
    // The header must be exactly three parts separated by single spaces, such as "Zvt WPL 120". A
    // doubled space yields an extra empty part and is rejected.
    const QStringList header = stream.readLine().split(QLatin1Char(' '));
    const bool v110 = header.count() == 3 && header[2] == QLatin1String("110");
    const bool v120 = header.count() == 3 && header[2] == QLatin1String("120");
    if (header.count() != 3 || header[0] != QLatin1String("Zvt") || header[1] != QLatin1String("WPL")
        || !(v110 || v120)) {
        errorString = tr("The mission file is not compatible with this version of %1.")
                          .arg(QCoreApplication::applicationName());
        return false;
    }
    MissionSettingsItem *settings = _addSettingsItem(list);
    bool firstItem = true;
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        // Blank lines, such as one at the end of the file, are not treated as corrupt items.
        if (line.trimmed().isEmpty()) {
            continue;
        }
        auto *item = new SimpleMissionItem(_masterController, _flyView, true /* forLoad */);
        QString lineCopy = line;
        QTextStream lineStream(&lineCopy, QIODevice::ReadOnly);
        if (!item->loadFromText(lineStream)) {
            delete item;
            errorString = tr("The mission file is corrupted.");
            return false;
        }
        // In version 110 the first non-blank line is the home position. It goes to the settings
        // item and is not kept as a mission item; version 120 keeps its first line as an ordinary
        // item.
        if (v110 && firstItem) {
            firstItem = false;
            settings->setInitialHomePositionFromUser(item->coordinate());
            delete item;
            continue;
        }
        firstItem = false;
        VisualMissionItem *added = item;
        if (TakeoffMissionItem::isTakeoffCommand(MAV_CMD(item->command()))) {
            delete item;
            auto *takeoff = new TakeoffMissionItem(_masterController, _flyView, settings, true /* forLoad */);
            QString takeoffLine = line;
            // The first stream has already consumed its copy of the line, so the takeoff item
            // reads from a fresh one.
            QTextStream takeoffStream(&takeoffLine, QIODevice::ReadOnly);
            (void)takeoff->loadFromText(takeoffStream);
            added = takeoff;
        }
        added->setParent(list);
        list->append(added);
    }
    // The settings item now sits ahead of the file's lines, so version 120 jump targets move up by
    // one: a target of 3 becomes 4. In version 110 the home line already took that place, and its
    // targets stay as they are.
    if (v120) {
        for (int i = 0; i < list->count(); i++) {
            auto *item = list->value<SimpleMissionItem *>(i);
            if (item && item->command() == MAV_CMD_DO_JUMP) {
                item->missionItem().setParam1(int(item->missionItem().param1()) + 1);
            }
        }
    }
    return true;
}

// ---- Adopting a loaded list

void MissionController::_repairHomeAndTakeoff(QmlObjectListModel *list, MissionSettingsItem *settings)
{
    // Fills in a missing home first and then takeoffs stored at 0,0, since a known home is the
    // preferred position for them. The vehicle's position stays invalid unless a managed vehicle
    // reports a usable one.
    QGeoCoordinate vehiclePosition;
    Vehicle *manager = _masterController ? _masterController->managerVehicle() : nullptr;
    if (manager && usable(manager->coordinate())) {
        vehiclePosition = manager->coordinate();
    }
    // When planning, a home is replaced only if it is at 0,0: by the first usable takeoff, else by
    // the vehicle's position, else not at all. In the fly view a known vehicle position replaces
    // the home regardless of what the file held.
    if (!_flyView) {
        if (atNullIsland(settings->coordinate())) {
            QGeoCoordinate home;
            for (int i = 1; i < list->count(); i++) {
                auto *takeoff = list->value<TakeoffMissionItem *>(i);
                if (takeoff && usable(takeoff->coordinate())) {
                    home = takeoff->coordinate();
                    break;
                }
            }
            if (!home.isValid()) {
                home = vehiclePosition;
            }
            if (home.isValid()) {
                settings->setInitialHomePosition(home);
            }
        }
    } else if (vehiclePosition.isValid()) {
        settings->setInitialHomePosition(vehiclePosition);
    }

    // Evaluated after the home repair, so a home just taken from the vehicle counts as known.
    const bool homeKnown = usable(settings->coordinate());
    bool repositioned = false;
    for (int i = 1; i < list->count(); i++) {
        auto *takeoff = list->value<TakeoffMissionItem *>(i);
        if (!takeoff || !atNullIsland(takeoff->coordinate())) {
            continue;
        }
        QGeoCoordinate position;
        if (homeKnown) {
            position = settings->coordinate();
        } else {
            for (int j = 1; j < list->count(); j++) {
                auto *other = list->value<VisualMissionItem *>(j);
                if (other != takeoff && other->specifiesCoordinate() && usable(other->coordinate())) {
                    // With no home to use, the takeoff is put 30 metres due north of the first
                    // other item that has a usable position, so the two do not coincide.
                    position = other->coordinate().atDistanceAndAzimuth(30, 0);
                    break;
                }
            }
        }
        if (position.isValid()) {
            qCDebug(MissionControllerLog) << "Unpositioned (0,0) takeoff item resolved to" << position;
            // Only latitude and longitude were missing. Without this line the takeoff would take
            // on the altitude of the home or of the neighbouring item.
            position.setAltitude(takeoff->coordinate().altitude());
            takeoff->setCoordinate(position);
            settings->setInitialHomePosition(position);
            repositioned = true;
        }
    }
    if (repositioned) {
        ZvtVehicleHooks::instance()->showCriticalVehicleMessage(
            tr("The takeoff point's latitude and longitude were missing, but they've been automatically fixed."));
        // Deferred until control returns to the event loop, so the plan is marked as changed after
        // the rest of the adoption has run. Using the list as context cancels the call if the list
        // is destroyed first.
        QTimer::singleShot(0, list, [list]() { list->setDirty(true); });
    }
}

void MissionController::_scanForAdditionalSettings(QmlObjectListModel *list)
{
    (void)_recognizeLandingPatterns(list);
    // The count is read again on each pass because the scans receive the list itself and may
    // shorten it. Each scan starts at i + 1, the entry after the item that would take in the
    // settings.
    for (int i = 0; i < list->count(); i++) {
        auto *item = list->value<VisualMissionItem *>(i);
        qCDebug(MissionControllerLog) << "MissionController::_scanForAdditionalSettings count:scanIndex"
                                      << list->count() << i + 1;
        if (auto *settings = qobject_cast<MissionSettingsItem *>(item)) {
            if (!_flyView) {
                settings->scanForMissionSettings(list, i + 1);
            }
        } else if (auto *simple = qobject_cast<SimpleMissionItem *>(item)) {
            simple->scanForSections(list, i + 1);
        }
    }
}

// Makes a loaded list the current plan. The order matters: the settings item must be known before
// the scan and repair, and the items are attached once both have finished with the list.
void MissionController::_adoptLoadedItems(QmlObjectListModel *list)
{
    _replaceList(list);
    // Guarantees a settings item even for an empty list, so index 0 can be read next.
    if (_visualItems->count() == 0) {
        _addSettingsItem(_visualItems);
    }
    _settingsItem = _visualItems->value<MissionSettingsItem *>(0);
    _scanForAdditionalSettings(_visualItems);
    if (_settingsItem) {
        _repairHomeAndTakeoff(_visualItems, _settingsItem);
    }
    _attachVisualItems();
    // A count of 1 means just the settings item, that is, an empty plan, whose vehicle goes back
    // to following the offline settings. _loadSideState() uses the same measure.
    _followOfflineSettings(_visualItems->count() == 1);
}

// ---- KML export

void MissionController::appendToPlanKml(PlanKmlDocument &document)
{
    // Local owner for the converted mission items: they are destroyed when this function returns,
    // so the document must not hold on to the pointers.
    QObject parent;
    QList<MissionItem *> missionItems;
    convertToMissionItems(_visualItems, missionItems, &parent);
    document.addMission(_controllerVehicle, _visualItems, missionItems);
}
