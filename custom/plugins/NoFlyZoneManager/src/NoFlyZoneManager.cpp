/*
 * Loads flight zones from KML files, keeps a shorter list of the no-fly zones near the map
 * position and the vehicles, and ties both to the application through hooks, settings and vehicle
 * signals. The constructor registers the hooks; _onApplicationInit loads the zones and sets up the
 * timers once the application is initialised. _refreshNearby picks the nearby list from
 * _noFlyZoneList. Both lists hold the same objects, so the nearby one has to be emptied before
 * zones are deleted. _flyTimer runs while there are vehicles and is stopped when a link is lost or
 * a vehicle reboots.
 */
#include "NoFlyZoneManager.h"
#include "MrvPluginHooks.h"
#include "QmlComponentInfo.h"

#include "AppSettings.h"
#include "Fact.h"
#include "LinkInterface.h"
#include "MultiVehicleManager.h"
#include "NoFlyZoneData.h"
#include "NoFlyZoneRemoteParamManager.h"
#include "NoFlyZoneSettings.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "ShapeFileHelper.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "WarmingMsg.h"
#include "ZvtAppServices.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtQml/QQmlEngine>

#include <algorithm>
#include <memory>

ZVT_LOGGING_CATEGORY(NoFlyZoneManagerLog, "gcs.plugins.noflyzone.manager")

NoFlyZoneManager *NoFlyZoneManager::_instance = nullptr;
// Held while _nearbyNoFlyZoneList is rebuilt, cleared or copied, so that a reader does not meet a
// half-filled list. _noFlyZoneList and _flyZoneList are changed without it.
QMutex NoFlyZoneManager::_catalogueLock;

NoFlyZoneManager::NoFlyZoneManager(QObject *parent)
    : PluginsBase(parent)
    , _noFlyZoneList(new QmlObjectListModel(this))
    , _flyZoneList(new QmlObjectListModel(this))
    , _nearbyNoFlyZoneList(new QmlObjectListModel(this))
    , _remoteParamManager(new NoFlyZoneRemoteParamManager(this))
{
    // The zone and height gate comes first among the gates, the "Limit" page first among the settings pages.
    MrvPluginHooks::addActionGate(this, MrvPluginHooks::ZoneGate, [](Vehicle *vehicle, const VehicleGatedAction &action) {
        // The hooks look the manager up on each call instead of capturing this, so they find null
        // before construction is complete and after destruction. Without a manager the action is
        // allowed.
        NoFlyZoneManager *manager = NoFlyZoneManager::instance();
        return !manager || manager->isActionAllowed(vehicle, action);
    });
    MrvPluginHooks::setRebootingHandler(this, [](Vehicle *vehicle, const QString &) {
        if (NoFlyZoneManager *manager = NoFlyZoneManager::instance()) {
            manager->onVehicleReboot(vehicle);
        }
    });
    MrvPluginHooks::addSettingsPage(this, MrvPluginHooks::LimitPage, [](QObject *parent) {
        return new QmlComponentInfo(tr("Limit"), QUrl(QStringLiteral("qrc:/Plugins/NoFlyZoneManager/qml/NoFlyZoneSetup.qml")),
                                    QUrl(QStringLiteral("qrc:/Plugins/NoFlyZoneManager/img/noflyzone_settings_icon.svg")),
                                    parent);
    });
    // One banner for each level from 1 to 4, keyed by that level and owned by the manager as its
    // parent.
    for (int level = 1; level <= 4; ++level) {
        _warmingMsgMap.insert(level, new WarmingMsg(level, this));
    }
    _settings = new NoFlyZoneSettings(this);
    _remoteParamManager->setNoFlyZoneSettings(_settings);
    (void)connect(_remoteParamManager, &NoFlyZoneRemoteParamManager::restoringChanged, this,
                  &NoFlyZoneManager::restoringChanged);

    // Set only after the settings, banners and parameter manager exist, because the hooks reach
    // those members through instance().
    _instance = this;
    LinkInterface::setDisconnectHook([](LinkInterface *link) {
        if (NoFlyZoneManager *manager = NoFlyZoneManager::instance()) {
            manager->vehicleDisconnect(link);
        }
    });
    // Uploads that no one is asked about (a plan file sent from code, the library's upload) meet the zones too.
    PlanMasterController::setUploadGuard([](const PlanMasterController *plan) {
        // The refusal text is returned only if there is a manager and the plan crosses its zones;
        // in all other cases the result is a null QString.
        NoFlyZoneManager *manager = NoFlyZoneManager::instance();
        return manager && manager->planCrossesZones(plan)
                   ? tr("The flight route includes a no-fly zone; uploading is prohibited. Please exit the no-fly zone and replan the route.")
                   : QString();
    });
    logEnabledState(NoFlyZoneManagerLog(), pluginName());
    // Zone loading waits for appInitialized, so after construction alone the catalogue is still
    // empty.
    if (ZvtApplication *app = zvtApp()) {
        (void)connect(app, &ZvtApplication::appInitialized, this, &NoFlyZoneManager::_onApplicationInit);
    }
}

NoFlyZoneManager::~NoFlyZoneManager()
{
    // The hooks are withdrawn only by the manager that is registered as the instance; destroying
    // another one leaves them in place.
    if (_instance == this) {
        _instance = nullptr;
        LinkInterface::setDisconnectHook(nullptr);
        PlanMasterController::setUploadGuard(nullptr);
    }
    _flyTimer.stop();
    _taskTimer.stop();
    {
        // The nearby list goes first, since it points at zones that the next calls hand over for
        // deletion.
        QMutexLocker locker(&_catalogueLock);
        _nearbyNoFlyZoneList->clear();
    }
    _clearZones(_noFlyZoneList);
    _clearZones(_flyZoneList);
    // The status records are plain structs without a QObject parent, so the map has to delete them
    // itself.
    qDeleteAll(_vehicleStatusMap);
    _vehicleStatusMap.clear();
}

QString NoFlyZoneManager::displayName() const
{
    return QStringLiteral("禁飞区管理插件");
}

QString NoFlyZoneManager::description() const
{
    return QStringLiteral("这是一个禁飞区管理插件");
}

bool NoFlyZoneManager::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                        const QString &)
{
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, QStringLiteral("NoFlyZone"))) {
        return false;
    }
    // The registrations keep the module name's pointer.
    static QList<QByteArray> modules;
    // The list is static and only grows. When it reallocates, the QByteArray handles move but
    // their heap data does not, so pointers given to earlier registrations stay valid.
    modules.append(module.toUtf8());
    const char *moduleName = modules.last().constData();
    const QString reason = QStringLiteral("refrence only");
    qmlRegisterUncreatableType<WarmingMsg>(moduleName, versionMajor, versionMinor, "WarmingMsg", reason);
    qmlRegisterUncreatableType<NoFlyZoneData>(moduleName, versionMajor, versionMinor, "NoFlyZoneData", reason);
    qmlRegisterUncreatableType<NoFlyZoneSettings>(moduleName, versionMajor, versionMinor, "NoFlyZoneSettings", reason);
    return true;
}

void NoFlyZoneManager::setTerrainStatusVisible(bool visible)
{
    if (visible != _terrainStatusVisible) {
        _terrainStatusVisible = visible;
        emit terrainStatusVisibleChanged();
    }
}

bool NoFlyZoneManager::restoring() const
{
    return _remoteParamManager->restoring();
}

// Returns a copy of the list, so the caller can walk it without holding the lock. The zones
// themselves still belong to the catalogue and must not be deleted by the caller.
QList<NoFlyZoneData *> NoFlyZoneManager::nearbyNoFlyZones() const
{
    QMutexLocker locker(&_catalogueLock);
    QList<NoFlyZoneData *> zones;
    for (int i = 0; i < _nearbyNoFlyZoneList->count(); ++i) {
        zones.append(_nearbyNoFlyZoneList->value<NoFlyZoneData *>(i));
    }
    return zones;
}

// ---- Start-up

void NoFlyZoneManager::_onApplicationInit()
{
    // Connected before the other handlers of enabledForNoFlyChanged. Qt calls slots in the order
    // of connection, so the zones are already loaded or dropped when the later handler empties the
    // blocked list.
    const auto reloadNoFly = [this]() {
        if (_settings->enabledForNoFly()) {
            loadNoFlyZoneData();
        } else {
            disLoadNoFlyZoneData();
        }
    };
    (void)connect(_settings, &NoFlyZoneSettings::enabledForNoFlyChanged, this, reloadNoFly);
    (void)connect(_settings, &NoFlyZoneSettings::enabledForLimitHieghtChanged, this, reloadNoFly);
    // The connections above report changes only, so the value the setting has at start-up is
    // applied here.
    if (_settings->enabledForNoFly()) {
        loadNoFlyZoneData();
    }
    // Fly zones are loaded whatever the no-fly setting says.
    loadFlyZoneData();

    // Single shot: one start of the timer gives one refresh of the nearby list.
    _taskTimer.setSingleShot(true);
    (void)connect(&_taskTimer, &QTimer::timeout, this, &NoFlyZoneManager::_processTask);
    // Only the interval is set here. The timer is started by _onVehicleCountChanged when there is
    // a vehicle to check.
    _flyTimer.setInterval(ZvtTimerScale::ms(flyIntervalMs));
    (void)connect(&_flyTimer, &QTimer::timeout, this, &NoFlyZoneManager::_processVehiclePositionOnFly);

    (void)connect(_settings, &NoFlyZoneSettings::enabledForNoFlyChanged, this, [this]() {
        // Switching the zones off must also clear the set of blocked vehicles, or the parameter
        // manager would keep the last set it was given.
        if (!_settings->enabledForNoFly()) {
            _applyEmptyBlockedList();
        }
    });
    (void)connect(_settings, &NoFlyZoneSettings::enabledControlForNoFlyChanged, this, [this]() {
        if (!_settings->enabledControlForNoFly()) {
            _applyEmptyBlockedList();
        }
        _rejudgeConfirmation();
    });
    (void)connect(_settings, &NoFlyZoneSettings::enabledArmdForNoFlyChanged, this, [this]() {
        // The sense is reversed here: switching this setting on, not off, empties the blocked set.
        if (_settings->enabledArmdForNoFly()) {
            _applyEmptyBlockedList();
        }
    });
    (void)connect(_settings, &NoFlyZoneSettings::enabledMissionAcrosForNoFlyChanged, this, &NoFlyZoneManager::_rejudgeConfirmation);
    (void)connect(_settings, &NoFlyZoneSettings::enabledControlForLimitHieghtChanged, this, &NoFlyZoneManager::_rejudgeConfirmation);
    (void)connect(_settings, &NoFlyZoneSettings::enabledMissionAcrosForLimitHieghtChanged, this, &NoFlyZoneManager::_rejudgeConfirmation);

    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    (void)connect(vehicles->vehicles(), &QmlObjectListModel::countChanged, this, &NoFlyZoneManager::_onVehicleCountChanged);
    (void)connect(vehicles, &MultiVehicleManager::activeVehicleChanged, this, &NoFlyZoneManager::_onActiveVehicleChanged);
    (void)connect(vehicles, &MultiVehicleManager::vehicleAdded, this, &NoFlyZoneManager::_onVehicleAdded);
    (void)connect(vehicles, &MultiVehicleManager::vehicleRemoved, this, &NoFlyZoneManager::_onVehicleRemoved);
    _remoteParamManager->init();
}

void NoFlyZoneManager::_rejudgeConfirmation()
{
    // Works on a copy, so that a change to _confirmation during the call cannot alter the
    // arguments being passed.
    const GuidedConfirmation recorded = _confirmation;
    setGuidedControllerConfirmDialogVisible(recorded.controller, recorded.dialog, recorded.visible, recorded.action,
                                            recorded.actionData, recorded.message);
}

void NoFlyZoneManager::_applyEmptyBlockedList()
{
    _remoteParamManager->applyBlockedVehicles({});
}

// ---- Catalogue

QString NoFlyZoneManager::_savePath() const
{
    // Gives an empty string while the settings are not available. Callers have to test for that
    // before they use a path built from it, which would otherwise start at the file system root.
    SettingsManager *settings = SettingsManager::instance();
    AppSettings *app = settings ? settings->appSettings() : nullptr;
    return app ? app->savePath()->rawValue().toString() : QString();
}

void NoFlyZoneManager::_clearZones(QmlObjectListModel *list)
{
    // deleteLater leaves the objects alive until control returns to the event loop, so code
    // further up the call stack can finish with a zone. The list does not delete them here, so
    // clearing it without this loop would leave them alive until the manager goes.
    for (int i = 0; i < list->count(); ++i) {
        list->get(i)->deleteLater();
    }
    list->clear();
}

void NoFlyZoneManager::loadNoFlyZoneData()
{
    {
        // The nearby list and its centres describe the old catalogue. They are dropped before the
        // zones they refer to are scheduled for deletion.
        QMutexLocker locker(&_catalogueLock);
        _nearbyNoFlyZoneList->clear();
        _nearbyCentres.clear();
    }
    _clearZones(_noFlyZoneList);
    _loadZoneDirectory(QLatin1String(builtInZoneDir), true);

    const QString savePath = _savePath();
    QString userDir;
    if (!savePath.isEmpty() && QFileInfo(savePath).isDir()) {
        userDir = savePath + QStringLiteral("/data/NoFlyZone");
        // The folder name is itself a description that zoneInfoFromPath reads: sub type noflyzone,
        // colour #ff0000. mkpath creates the missing parents too, so on a first run the directory
        // test further down can succeed.
        const QString defaultFolder = QStringLiteral("%1/noflyzone_ff0000").arg(userDir);
        if (!QFileInfo::exists(defaultFolder)) {
            (void)QDir().mkpath(defaultFolder);
        }
        qCDebug(NoFlyZoneManagerLog) << "loadNoFlyZoneData" << userDir;
    }
    if (!userDir.isEmpty() && QFileInfo(userDir).isDir()) {
        _loadZoneDirectory(userDir, true);
        // The stored map centre is only a fallback; a valid position that is already known is kept
        // across reloads.
        if (!_flightMapPosition.isValid()) {
            // A map centre that was never stored stays unknown (every zone counts as near then), not (0, 0).
            std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
            settings->beginGroup(QStringLiteral("FlightMapPosition"));
            if (settings->contains(QStringLiteral("Latitude")) && settings->contains(QStringLiteral("Longitude"))) {
                _flightMapPosition = QGeoCoordinate(settings->value(QStringLiteral("Latitude")).toDouble(),
                                                    settings->value(QStringLiteral("Longitude")).toDouble());
            }
            settings->endGroup();
        }
        // The nearby list is rebuilt first, so that the recorded confirmation is judged again with
        // the new zones in place.
        _processTask();
        _rejudgeConfirmation();
    } else {
        qCWarning(NoFlyZoneManagerLog) << "NoFlyZone data dir not exist";
    }
}

void NoFlyZoneManager::loadFlyZoneData()
{
    _clearZones(_flyZoneList);
    // Unlike the no-fly zones, these come from the save path alone: there is no built-in directory
    // and no folder is created.
    const QString savePath = _savePath();
    const QString dir = savePath + QStringLiteral("/data/FlyZone");
    if (!savePath.isEmpty() && QFileInfo(savePath).isDir() && QFileInfo(dir).isDir()) {
        _loadZoneDirectory(dir, false);
    } else {
        qCWarning(NoFlyZoneManagerLog) << "FlyZone data dir not exist";
    }
}

void NoFlyZoneManager::disLoadNoFlyZoneData()
{
    {
        // The same order as on loading: nearby list first, then the zones. Fly zones are left as
        // they are.
        QMutexLocker locker(&_catalogueLock);
        _nearbyNoFlyZoneList->clear();
        _nearbyCentres.clear();
    }
    _clearZones(_noFlyZoneList);
}

void NoFlyZoneManager::_collectKmlFiles(const QString &directory, QStringList &files, bool recursive)
{
    const QDir dir(directory);
    // A file that matches both patterns is still listed once. Nothing is sorted, so the order of
    // the zones follows the file system and must not be relied on.
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.kml"), QStringLiteral("*.KML")},
                                                    QDir::Files | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        files.append(entry.filePath());
    }
    if (!recursive) {
        return;
    }
    const QFileInfoList subdirs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &subdir : subdirs) {
        _collectKmlFiles(subdir.filePath(), files, true);
    }
}

void NoFlyZoneManager::_loadZoneDirectory(const QString &directory, bool noFly)
{
    QStringList files;
    _collectKmlFiles(directory, files, true);
    for (const QString &file : std::as_const(files)) {
        // The whole path is searched, case-sensitively. The tree folder NoFlyZone does not match,
        // but a folder such as noflyzone_ff0000 below it does, and so does a file name containing
        // the word.
        if (!_settings->enabledForNoFly() && file.contains(QLatin1String("noflyzone"))) {
            continue;
        }
        // Limit-height zones are not offered.
        if (file.contains(QLatin1String("limitheightzone"))) {
            continue;
        }
        _addZoneFromKMLFile(file, noFly);
    }
}

// The name ends at the first dot, not the last: north.v2.kml gives north.
QString NoFlyZoneManager::zoneNameFromPath(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

NoFlyZoneManager::ZoneInfo NoFlyZoneManager::zoneInfoFromPath(const QString &path)
{
    ZoneInfo info;
    const QStringList parts = path.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    qsizetype root = -1;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if ((parts.at(i) == QLatin1String("data") || parts.at(i) == QLatin1String("kml"))
            && (parts.at(i + 1) == QLatin1String("NoFlyZone") || parts.at(i + 1) == QLatin1String("FlyZone"))) {
            // The first matching pair wins, so a folder pair of the same names deeper in the path
            // is read as ordinary zone folders.
            root = i;
            break;
        }
    }
    if (root < 0) {
        return info;
    }
    info.noFlyTree = parts.at(root + 1) == QLatin1String("NoFlyZone");
    const qsizetype first = root + 2;
    // The last part is the file name, so the folders end one before it. A file lying directly in
    // the tree has no folder to read and gets only noFlyTree.
    const qsizetype last = parts.size() - 2;
    if (first > last) {
        return info;
    }
    // The topmost folder alone decides the type; the loop below can change the colour, sub type
    // and height but not the type.
    const QString &classifier = parts.at(first);
    if (info.noFlyTree) {
        if (classifier.contains(QLatin1String("noflyzone"))) {
            info.type = 1;
            info.color = QStringLiteral("#ff0000");
            info.subTypeName = QStringLiteral("noflyzone");
            info.maxHeightCanFly = 0;
        }
    } else if (classifier.contains(QLatin1String("flyzone"))) {
        info.color = QStringLiteral("#ff0000");
        info.subTypeName = QStringLiteral("flyzone");
        info.maxHeightCanFly = 0;
    }
    // Deeper folders override the ones above them. A folder named area_00ff00_120 sets sub type
    // area, colour #00ff00 and height 120; area_00ff00 leaves the height alone, and a plain area
    // sets just the sub type. A height that is not a number becomes 0.
    for (qsizetype i = first; i <= last; ++i) {
        const QStringList fields = parts.at(i).split(QLatin1Char('_'));
        info.subTypeName = fields.first();
        if (fields.size() == 2 || fields.size() == 3) {
            info.color = QLatin1Char('#') + fields.at(1);
        }
        if (fields.size() == 3) {
            info.maxHeightCanFly = fields.at(2).toInt();
        }
    }
    return info;
}

void NoFlyZoneManager::_addZoneFromKMLFile(const QString &file, bool noFly)
{
    QString error;
    // A file that cannot be read as a shape is logged and skipped, so one bad file does not stop
    // the rest of the directory from loading.
    const ShapeFileHelper::ShapeType shape = ShapeFileHelper::determineShapeType(file, error);
    if (shape == ShapeFileHelper::Error) {
        qCDebug(NoFlyZoneManagerLog) << "_addZoneFromKMLFile" << error;
        return;
    }
    QList<QGeoCoordinate> coordinates;
    // Any shape other than a polygon is read as a polyline, whose points then serve as the zone's
    // outline.
    const bool loaded = shape == ShapeFileHelper::Polygon ? ShapeFileHelper::loadPolygonFromFile(file, coordinates, error)
                                                          : ShapeFileHelper::loadPolylineFromFile(file, coordinates, error);
    if (!loaded) {
        qCDebug(NoFlyZoneManagerLog) << "_addZoneFromKMLFile" << error;
        return;
    }
    const ZoneInfo info = zoneInfoFromPath(file);
    // The type counts only inside the NoFlyZone tree; elsewhere it is 0. With fewer than three
    // points the zone is still listed, but it has no outline or centre, and _refreshNearby passes
    // over it.
    auto *zone = new NoFlyZoneData(coordinates, info.noFlyTree ? info.type : 0, this);
    zone->setSubTypeName(info.subTypeName);
    zone->setColor(info.color);
    zone->setMaxHeightCanFly(info.maxHeightCanFly);
    zone->setZoneName(zoneNameFromPath(file));
    // The caller's flag chooses the list, while the type above comes from the path.
    if (noFly) {
        _noFlyZoneList->append(zone);
    } else {
        zone->setLicenseZone(true);
        _flyZoneList->append(zone);
    }
}

// Call this before using the nearby list for points that need not be near the map or a vehicle. A
// point counts as covered when it is less than nearbyCoverMeters from a centre of the last
// refresh; otherwise the list is rebuilt.
void NoFlyZoneManager::_ensureNearby(const QList<QGeoCoordinate> &points)
{
    if (!_flightMapPosition.isValid()) {
        return; // every zone is near an unknown map position
    }
    for (const QGeoCoordinate &point : points) {
        if (!point.isValid()) {
            continue;
        }
        const bool covered = std::any_of(_nearbyCentres.cbegin(), _nearbyCentres.cend(), [&point](const QGeoCoordinate &centre) {
            return centre.distanceTo(point) < nearbyCoverMeters;
        });
        if (!covered) {
            // All points are passed, not just the uncovered one, because a refresh replaces the
            // centres and would forget the others.
            _refreshNearby(points);
            return;
        }
    }
}

void NoFlyZoneManager::_processTask()
{
    // With no extra points the list shrinks back to the surroundings of the map position and the
    // vehicles.
    _refreshNearby({});
}

void NoFlyZoneManager::_refreshNearby(const QList<QGeoCoordinate> &extra)
{
    QList<QGeoCoordinate> positions;
    for (const QGeoCoordinate &point : extra) {
        if (point.isValid()) {
            positions.append(point);
        }
    }
    // Vehicles are added on each refresh, so zones around them stay listed even when the map shows
    // another place.
    QmlObjectListModel *vehicles = MultiVehicleManager::instance()->vehicles();
    for (int i = 0; i < vehicles->count(); ++i) {
        const QGeoCoordinate position = _vehiclePosition(qobject_cast<Vehicle *>(vehicles->get(i)));
        if (position.isValid()) {
            positions.append(position);
        }
    }
    QList<QObject *> nearby;
    for (int i = 0; i < _noFlyZoneList->count(); ++i) {
        auto *zone = _noFlyZoneList->value<NoFlyZoneData *>(i);
        if (!zone || !zone->center().isValid()) {
            continue;
        }
        // Near by the outline, not the centre: a long corridor holding a point is near it. An unknown map position
        // counts as distance 0.
        bool near = !_flightMapPosition.isValid() || zone->distanceTo(_flightMapPosition) < nearbyDistanceMeters;
        // The loop stops at the first position that is close enough, and is not entered if the map
        // position already settled it.
        for (qsizetype p = 0; !near && p < positions.size(); ++p) {
            near = zone->distanceTo(positions.at(p)) < nearbyDistanceMeters;
        }
        if (near) {
            nearby.append(zone);
        }
    }
    // Remembers what this list was built around, so that _ensureNearby can tell whether a later
    // point is covered.
    _nearbyCentres = positions;
    if (_flightMapPosition.isValid()) {
        _nearbyCentres.append(_flightMapPosition);
    }
    // The distances are worked out before the lock is taken. Clearing and refilling happen under
    // one lock, so nearbyNoFlyZones sees either the old list or the complete new one.
    QMutexLocker locker(&_catalogueLock);
    _nearbyNoFlyZoneList->clear();
    for (QObject *zone : std::as_const(nearby)) {
        _nearbyNoFlyZoneList->append(zone);
    }
}

QGeoCoordinate NoFlyZoneManager::_vehiclePosition(Vehicle *vehicle, bool withAltitude)
{
    if (!vehicle) {
        // A null vehicle, as from a failed qobject_cast, gives an invalid coordinate, which
        // callers filter out with isValid.
        return QGeoCoordinate();
    }
    QGeoCoordinate position = vehicle->coordinate();
    if (withAltitude) {
        // The relative altitude replaces the one in the vehicle's coordinate, so heights taken
        // with this flag must be compared with relative limits.
        position.setAltitude(vehicle->altitudeRelative()->rawValue().toDouble());
    }
    return position;
}

// ---- Vehicles

void NoFlyZoneManager::_onVehicleAdded(Vehicle *vehicle)
{
    // The test keeps a vehicle announced twice from replacing, and so leaking, its first record.
    if (vehicle && !_vehicleStatusMap.contains(vehicle)) {
        _vehicleStatusMap.insert(vehicle, new VehicleStatus_t);
    }
}

void NoFlyZoneManager::_onVehicleRemoved(Vehicle *vehicle)
{
    // take returns null for a vehicle without a record, and deleting null does nothing.
    delete _vehicleStatusMap.take(vehicle);
}

void NoFlyZoneManager::_onActiveVehicleChanged(Vehicle *vehicle)
{
    // The previous vehicle is disconnected first, so that _disarmTime follows the active vehicle
    // alone. A null vehicle leaves nothing connected.
    if (_activeVehicle) {
        (void)disconnect(_activeVehicle, &Vehicle::armedChanged, this, &NoFlyZoneManager::_onActiveVehicleArmedChanged);
    }
    _activeVehicle = vehicle;
    if (vehicle) {
        (void)connect(vehicle, &Vehicle::armedChanged, this, &NoFlyZoneManager::_onActiveVehicleArmedChanged);
    }
}

void NoFlyZoneManager::_onActiveVehicleArmedChanged(bool armed)
{
    if (!armed) {
        // Restarted at each disarming, so the clock measures the time since the latest one; arming
        // leaves it running.
        _disarmTime.start();
    }
}

void NoFlyZoneManager::_onVehicleCountChanged(int count)
{
    if (count > 0) {
        // Starting a running QTimer would begin its interval anew, so further vehicles must not
        // postpone the next check.
        if (!_flyTimer.isActive()) {
            _flyTimer.start();
        }
        return;
    }
    _flyTimer.stop();
    // With the timer stopped the periodic check no longer runs, so banners still showing are
    // hidden here.
    _hideBanners();
}

void NoFlyZoneManager::_hideBanners()
{
    for (WarmingMsg *banner : std::as_const(_warmingMsgMap)) {
        banner->setVisible(false);
    }
}

// ---- Link loss, reboot and close

void NoFlyZoneManager::vehicleDisconnect(LinkInterface *link)
{
    // Stopped before the release, so that the periodic check does not run against vehicles that
    // are being restored.
    _flyTimer.stop();
    // During shutdown the application object may already be gone; the vehicle manager is then left
    // alone.
    if (!QCoreApplication::instance()) {
        return;
    }
    QmlObjectListModel *vehicles = MultiVehicleManager::instance()->vehicles();
    for (int i = 0; i < vehicles->count(); ++i) {
        auto *vehicle = qobject_cast<Vehicle *>(vehicles->get(i));
        if (!vehicle) {
            continue;
        }
        // Every vehicle of a lost link is restored, while the link can still carry the value.
        if (!link || vehicle->vehicleLinkManager()->containsLink(link)) {
            _remoteParamManager->release(vehicle);
        }
    }
    if (link && vehicles->count() > 0) {
        _flyTimer.start();
    }
}

void NoFlyZoneManager::onVehicleReboot(Vehicle *vehicle)
{
    qCDebug(NoFlyZoneManagerLog) << "start recover on reboot vehicle";
    // The check pauses from before the release until rebootResumeDelayMs has passed, which leaves
    // the vehicle time to restart without being judged again.
    _flyTimer.stop();
    _remoteParamManager->release(vehicle);
    // Passing this as context cancels the call if the manager is destroyed first. The vehicles are
    // counted again because the last one may have left during the delay.
    QTimer::singleShot(rebootResumeDelayMs, this, [this]() {
        if (MultiVehicleManager::instance()->vehicles()->count() > 0) {
            _flyTimer.start();
        }
    });
    qCDebug(NoFlyZoneManagerLog) << "finished recover on reboot vehicle";
}
