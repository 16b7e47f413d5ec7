/*
 * Ties the station's libraries to its application code: one object, made on the first instance()
 * call, is registered behind several hook interfaces, and calls made through them arrive here. A
 * call is answered by making an object, by forwarding to a singleton, or by asking the
 * ZvtApplication, which may not exist. The terrain request functions hand their results back
 * through a callback or a query's signal. The analyze pages, toolbar indicators and map items are
 * built on first request and kept. Order matters twice: setFactory() has to precede the first
 * instance(), and createQmlApplicationEngine() has to prepare the engine before createRootWindow()
 * loads the window into it.
 */
#include "ZvtCorePlugin.h"

#include "ADSBVehicleManager.h"
#include "Actuators.h"
#include "APMAutoPilotPlugin.h"
#include "AutoPilotPlugin.h"
#include "AppSettings.h"
#include "FactMetaData.h"
#include "FactValueGrid.h"
#include "VideoManager.h"
#include "GenericAutoPilotPlugin.h"
#include "Gimbal.h"
#include "GimbalController.h"
#include "InstrumentValueData.h"
#include "Joystick.h"
#include "JoystickManager.h"
#include "FlightPathSegment.h"
#include "LogDownloadController.h"
#include "MissionCommandTree.h"
#include "MissionItem.h"
#include "PlanManager.h"
#include "PlanMasterController.h"
#include "PX4AutoPilotPlugin.h"
#include "QmlComponentInfo.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SetupHooks.h"
#include "SetupControllerTypes.h"
#include "TerrainAtCoordinateQuery.h"
#include "TerrainPathQuery.h"
#include "TerrainPolyPathQuery.h"
#include "TransectStyleComplexItem.h"
#include "Vehicle.h"
#include "VideoReceiver.h"
#include "ZvtApplication.h"
#include "VehicleCameraControl.h"
#include "ZvtCameraManager.h"
#include "ZvtImageProvider.h"
#include "ZvtLogging.h"
#include "ZvtTerrainTileSource.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMapCircle.h"
#include "ZvtOptions.h"
#include "ZvtPositionManager.h"
#include "ZvtQGeoCoordinate.h"

#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlFileSelector>
#include <QtQml/QQmlContext>

ZVT_LOGGING_CATEGORY(ZvtCorePluginLog, "zvt.api.zvtcoreplugin")

ZvtCorePlugin::ZvtCorePlugin(QObject *parent)
    : QObject(parent)
    , _defaultOptions(new ZvtOptions(this))
    , _customMapItems(new QmlObjectListModel(this))
{
}

ZvtCorePlugin::~ZvtCorePlugin() = default;

namespace {

// Returns a reference to the one stored factory pointer, so setFactory() writes through it and
// instance() reads the same variable. Null means that no factory was set.
ZvtCorePlugin::Factory &pluginFactory()
{
    static ZvtCorePlugin::Factory s_factory = nullptr;
    return s_factory;
}

} // namespace

// Takes effect only before the first instance() call, which reads the factory once. A later call
// still stores the pointer, but the plugin already made stays in use.
void ZvtCorePlugin::setFactory(Factory factory)
{
    pluginFactory() = factory;
}

namespace {

// The flight path segments' terrain profiles.
QObject *requestTerrainPath(const QGeoCoordinate &from, const QGeoCoordinate &to, QObject *context,
                           const FlightPathSegment::TerrainPathCallback &callback)
{
    // The signal is connected before requestData() is called, so a result delivered during that
    // call is not missed. The connection is bound to context: once context is destroyed the
    // callback is no longer called, which protects whatever the callback captured from it.
    auto *query = new TerrainPathQuery(true);
    (void)QObject::connect(query, &TerrainPathQuery::terrainDataReceived, context,
                           [callback](bool success, const TerrainPathQuery::PathHeightInfo_t &info) {
                               // The result structure is unpacked here, so FlightPathSegment's
                               // callback deals in plain values and needs no knowledge of
                               // TerrainPathQuery. A failed query calls back too, with success
                               // false.
                               callback(success, info.distanceBetween, info.finalDistanceBetween, info.heights);
                           });
    query->requestData(from, to);
    return query;
}

// The transect patterns' terrain profiles and the heights under their loaded items.
QObject *requestTransectTerrainPath(const QList<QGeoCoordinate> &path, QObject *context,
                                    const TransectStyleComplexItem::PolyPathCallback &callback)
{
    auto *query = new TerrainPolyPathQuery(true);
    (void)QObject::connect(query, &TerrainPolyPathQuery::terrainDataReceived, context,
                           [callback](bool success, const QList<TerrainPathQuery::PathHeightInfo_t> &infos) {
                               // Keeps just the heights of each leg and drops the distances. Order
                               // is preserved: legs[i] holds the heights of infos[i], so the
                               // receiver can match legs by index.
                               QList<TransectStyleComplexItem::LegHeights> legs;
                               for (const TerrainPathQuery::PathHeightInfo_t &info : infos) {
                                   legs.append(info.heights);
                               }
                               callback(success, legs);
                           });
    query->requestData(path);
    return query;
}

// Asks for the heights at separate points rather than along a path. It follows the same pattern as
// the two functions above: connect first, then request, with the callback tied to the lifetime of
// context.
QObject *requestTransectCoordinateHeights(const QList<QGeoCoordinate> &coordinates, QObject *context,
                                          const TransectStyleComplexItem::CoordinateHeightsCallback &callback)
{
    auto *query = new TerrainAtCoordinateQuery(true);
    (void)QObject::connect(query, &TerrainAtCoordinateQuery::terrainDataReceived, context,
                           [callback](bool success, const QList<double> &heights) { callback(success, heights); });
    query->requestData(coordinates);
    return query;
}

// The setup pages' image providers go to the application's QML engine.
class CoreSetupHooks : public SetupHooks
{
public:
    // The return value tells who owns the provider. On true the QML engine has taken ownership, as
    // QQmlEngine::addImageProvider() does, and the caller must not delete it; on false it was not
    // handed on and still belongs to the caller.
    bool addImageProvider(const QString &providerId, QQmlImageProviderBase *provider) override
    {
        // Both steps can give null: there may be no station application, and the application's
        // engine pointer starts out as nullptr.
        QQmlApplicationEngine *engine = zvtApp() ? zvtApp()->qmlEngine() : nullptr;
        if (!engine) {
            return false;
        }
        engine->addImageProvider(providerId, provider);
        return true;
    }
};

} // namespace

// Makes the plugin on the first call and returns the same pointer afterwards. The initialiser of
// the local static runs once even if several threads arrive together. It must not be re-entered,
// so neither a factory nor a plugin constructor may call instance().
ZvtCorePlugin *ZvtCorePlugin::instance()
{
    static ZvtCorePlugin *const s_plugin = []() {
        const Factory factory = pluginFactory();
        // A factory can supply a class derived from ZvtCorePlugin, whose overrides then serve the
        // hooks registered below. It has to return an object, because its result is used as it
        // stands.
        ZvtCorePlugin *plugin = factory ? factory() : new ZvtCorePlugin();
        // The same object is registered under seven interfaces, each seeing it through its own
        // base class. This happens inside the initialiser, so whoever gets a pointer from
        // instance() finds the hooks already in place.
        ZvtSettingsHooks::setInstance(plugin);
        ZvtControlsHooks::setInstance(plugin);
        ZvtVehicleHooks::setInstance(plugin);
        ZvtJoystickHooks::setInstance(plugin);
        FirmwarePluginHooks::setInstance(plugin);
        VideoManagerHooks::setInstance(plugin);
        ZvtCameraHooks::setInstance(plugin);
        // The setup hooks are a separate object, not a base of the plugin. Being static, it
        // outlives this initialiser, so the pointer handed over on the next line stays valid.
        static CoreSetupHooks s_setupHooks;
        SetupHooks::setInstance(&s_setupHooks);
        ZvtTerrainTileSource::registerInstance();
        FlightPathSegment::setTerrainPathQueryFactory(&requestTerrainPath);
        TransectStyleComplexItem::setTerrainQueryFactories(&requestTransectTerrainPath,
                                                           &requestTransectCoordinateHeights);
        return plugin;
    }();
    return s_plugin;
}

// Takes no callback, unlike the path requests above. The query itself is returned with its request
// already made, and the answer comes through its terrainDataReceived signal.
QObject *ZvtCorePlugin::requestTerrainHeight(const QGeoCoordinate &coordinate)
{
    auto *query = new TerrainAtCoordinateQuery(true);
    query->requestData({coordinate});
    return query;
}

bool ZvtCorePlugin::terrainAltitudesForCoordinates(const QList<QGeoCoordinate> &coordinates, QList<double> &altitudes,
                                                   bool &error)
{
    return TerrainAtCoordinateQuery::getAltitudesForCoordinates(coordinates, altitudes, error);
}

bool ZvtCorePlugin::multiVehicleEnabled()
{
    return options()->multiVehicleEnabled();
}

bool ZvtCorePlugin::checkFirmwareVersion()
{
    return options()->checkFirmwareVersion();
}

QStringList ZvtCorePlugin::surveyBuiltInPresetNames()
{
    return options()->surveyBuiltInPresetNames();
}

void ZvtCorePlugin::showSystemIdConflictDialog()
{
    // Without a station application there is nobody to show the dialog, so the call does nothing.
    // The other functions here that use zvtApp() make the same check.
    if (ZvtApplication *app = zvtApp()) {
        app->showSystemIdConflictDialog();
    }
}

void ZvtCorePlugin::showCriticalVehicleMessage(const QString &message)
{
    if (ZvtApplication *app = zvtApp()) {
        app->showCriticalVehicleMessage(message);
    }
}

QString ZvtCorePlugin::mavCommandName(int command)
{
    return MissionCommandTree::instance()->rawName(static_cast<MAV_CMD>(command));
}

QObject *ZvtCorePlugin::createPlanManager(Vehicle *vehicle, int planType)
{
    return PlanManager::create(vehicle, planType);
}

void ZvtCorePlugin::removeVehicleTempPlansInSync(Vehicle *vehicle)
{
    PlanMasterController::removeVehicleTempPlansInSync(vehicle);
}

void ZvtCorePlugin::adsbVehicleMessageReceived(const __mavlink_message &message)
{
    ADSBVehicleManager::instance()->mavlinkMessageReceived(message);
}

// Copies out the coordinate of the mission item at a list position. Returns false, leaving
// *coordinate untouched, when the vehicle has no PlanManager or the index is out of range: with
// three items, 0 to 2 succeed while -1 and 3 fail. Both vehicle and coordinate must be non-null,
// as they are dereferenced unchecked.
bool ZvtCorePlugin::missionItemCoordinate(Vehicle *vehicle, int index, QGeoCoordinate *coordinate)
{
    const auto *manager = qobject_cast<PlanManager *>(vehicle->missionManager());
    if (!manager || index < 0 || index >= manager->missionItems().count()) {
        return false;
    }
    *coordinate = manager->missionItems().at(index)->coordinate();
    return true;
}

QObject *ZvtCorePlugin::createAutoPilotPlugin(AutoPilotPluginKind kind, Vehicle *vehicle)
{
    // The leading :: on the classes below is needed: inside this class the bare names mean the
    // enumerators inherited from FirmwarePluginHooks, which hide the classes of the same name.
    switch (kind) {
    case FirmwarePluginHooks::PX4AutoPilotPlugin:
        return new ::PX4AutoPilotPlugin(vehicle, vehicle);
    case FirmwarePluginHooks::APMAutoPilotPlugin:
        return new ::APMAutoPilotPlugin(vehicle, vehicle);
    case FirmwarePluginHooks::GenericAutoPilotPlugin:
        // Leaves the switch instead of returning, so the generic plugin also serves a kind that
        // matches no case and the function always returns an object.
        break;
    }
    return new ::GenericAutoPilotPlugin(vehicle, vehicle);
}

void ZvtCorePlugin::registerControllerQmlType(const QString &className)
{
    (void)SetupControllerTypes::registerType(className);
}

QObject *ZvtCorePlugin::createCameraManager(Vehicle *vehicle)
{
    return new ZvtCameraManager(vehicle);
}

MavlinkCameraControl *ZvtCorePlugin::createCameraControl(const mavlink_camera_information_t *info, Vehicle *vehicle,
                                                         int compID, QObject *parent)
{
    return new VehicleCameraControl(info, vehicle, compID, parent);
}

QObject *ZvtCorePlugin::videoManager()
{
    return VideoManager::instance();
}

QObject *ZvtCorePlugin::createGimbalController(Vehicle *vehicle)
{
    return new GimbalController(vehicle);
}

QObject *ZvtCorePlugin::joystickManager()
{
    return JoystickManager::instance();
}

QString ZvtCorePlugin::activeJoystickName()
{
    return JoystickManager::instance()->activeJoystickName();
}

int ZvtCorePlugin::joystickCount()
{
    // The list's size is wider than int on 64-bit builds, so the narrowing is written out.
    return int(JoystickManager::instance()->joystickNames().size());
}

void ZvtCorePlugin::startJoystickPolling(Vehicle *vehicle)
{
    // With no active joystick there is nothing to poll, and the call is ignored.
    if (Joystick *joystick = JoystickManager::instance()->activeJoystick()) {
        joystick->startPolling(vehicle);
    }
}

QObject *ZvtCorePlugin::gcsPositionSource()
{
    return ZvtPositionManager::instance();
}

QObject *ZvtCorePlugin::createActuators(Vehicle *vehicle)
{
    return new Actuators(vehicle, vehicle);
}

void ZvtCorePlugin::loadActuatorMetadata(QObject *actuators, const QString &file)
{
    // The hook passes the model as a plain QObject. Null or an object of another class fails the
    // cast, and the file is then not loaded.
    if (auto *model = qobject_cast<Actuators *>(actuators)) {
        model->loadMetadataFile(file);
    }
}

QVariantList ZvtCorePlugin::staticCameraList(QObject *cameraManager)
{
    // A null or foreign object gives an empty list, so callers can iterate over the result without
    // a check.
    auto *manager = qobject_cast<ZvtCameraManager *>(cameraManager);
    return manager ? manager->staticCameraList() : QVariantList();
}

void ZvtCorePlugin::sendPlanToVehicle(Vehicle *vehicle, const QString &planFile)
{
    PlanMasterController::sendPlanToVehicle(vehicle, planFile);
}

void ZvtCorePlugin::setVehicleImage(int vehicleId, const QImage &image)
{
    ZvtApplication *app = zvtApp();
    // The provider is null either when there is no application or when the application returns
    // none; in both cases the image is dropped.
    if (ZvtImageProvider *provider = app ? app->zvtImageProvider() : nullptr) {
        provider->setImage(vehicleId, image);
    }
}

QLocale ZvtCorePlugin::currentLanguage()
{
    if (ZvtApplication *app = zvtApp()) {
        return app->getCurrentLanguage();
    }
    // Without a station application the language comes from the base hook's own implementation.
    return ZvtVehicleHooks::currentLanguage();
}

QObject *ZvtCorePlugin::createMapCircle(QObject *parent)
{
    return new ZvtMapCircle(parent);
}

QObject *ZvtCorePlugin::createCoordinateObject(const QGeoCoordinate &coordinate, QObject *parent)
{
    return new ZvtQGeoCoordinate(coordinate, parent);
}

// Makes these classes known to QML as types that it can name, for instance to reach their enums,
// but not create; an attempt to create one reports the reason text. It has to run before QML that
// uses the names is loaded.
void ZvtCorePlugin::registerQmlTypes()
{
    const QString reason = QStringLiteral("Reference only");
    qmlRegisterUncreatableType<ZvtCorePlugin>("Zavolta", 1, 0, "ZvtCorePlugin", reason);
    qmlRegisterUncreatableType<ZvtOptions>("Zavolta", 1, 0, "ZvtOptions", reason);
    qmlRegisterUncreatableType<ZvtFlyViewOptions>("Zavolta", 1, 0, "ZvtFlyViewOptions", reason);
    qmlRegisterUncreatableType<GimbalController>("Zavolta", 1, 0, "GimbalController", reason);
    qmlRegisterUncreatableType<Gimbal>("Zavolta", 1, 0, "Gimbal", reason);
    AutoPilotPlugin::registerQmlTypes();
}

void ZvtCorePlugin::setShowAdvancedUI(bool show)
{
    // The signal is sent only on a real change, so a QML binding that writes the same value back
    // does not start a loop. The member is updated first, so slots that read it already see the
    // new value.
    if (show != _showAdvancedUI) {
        _showAdvancedUI = show;
        emit showAdvancedUIChanged(show);
    }
}

void ZvtCorePlugin::setShowTouchAreas(bool show)
{
    if (show != _showTouchAreas) {
        _showTouchAreas = show;
        emit showTouchAreasChanged(show);
    }
}

QVariantList ZvtCorePlugin::analyzePages()
{
    // The list is filled on the first call and reused later. The titles are translated at that
    // moment and keep that language.
    if (_analyzePages.isEmpty()) {
        // QT_TR_NOOP merely marks the titles for the translation tools and leaves the text as it
        // is; the lookup is done by tr() in the loop below. The two have to stay together, or a
        // title is either not collected or not translated.
        const struct
        {
            const char *title;
            const char *url;
            const char *icon;
        } pages[] = {
            {QT_TR_NOOP("Log"), "qrc:/qml/Zavolta/AnalyzeView/LogDownloadPage.qml", "qrc:/qmlimages/LogDownloadIcon.svg"},
            {QT_TR_NOOP("Log Viewer"), "qrc:/qml/Zavolta/AnalyzeView/LogViewer/LogViewerPage.qml", "qrc:/qmlimages/MAVLinkInspector.svg"},
            {QT_TR_NOOP("GeoTag Images"), "qrc:/qml/Zavolta/AnalyzeView/GeoTag/GeoTagPage.qml", "qrc:/qmlimages/GeoTagIcon.svg"},
            {QT_TR_NOOP("MAVLink Console"), "qrc:/qml/Zavolta/AnalyzeView/MAVLinkConsolePage.qml", "qrc:/qmlimages/MAVLinkConsoleIcon.svg"},
            {QT_TR_NOOP("MAVLink Inspector"), "qrc:/qml/Zavolta/AnalyzeView/MAVLinkInspectorPage.qml", "qrc:/qmlimages/MAVLinkInspector.svg"},
            {QT_TR_NOOP("Vibration"), "qrc:/qml/Zavolta/AnalyzeView/VibrationPage.qml", "qrc:/qmlimages/VibrationPageIcon"},
        };
        for (const auto &page : pages) {
            _analyzePages.append(QVariant::fromValue(new QmlComponentInfo(tr(page.title), QUrl::fromUserInput(QString::fromLatin1(page.url)),
                                                                          QUrl::fromUserInput(QString::fromLatin1(page.icon)))));
        }
    }
    return _analyzePages;
}

bool ZvtCorePlugin::overrideSettingsGroupVisibility(const QString & /*name*/)
{
    return true;
}

bool ZvtCorePlugin::adjustSettingMetaData(const QString &settingsGroup, FactMetaData &metaData)
{
    // The application settings live at the top level of the settings file.
    if (settingsGroup.isEmpty()) {
        // Metadata is changed in place, and just the default is replaced. The name is compared
        // only for the empty group: a setting called indoorPalette in a named group keeps its
        // default and gets true.
        if (metaData.name() == QLatin1String("indoorPalette")) {
            metaData.setRawDefaultValue(1);
            return true;
        }
        if (metaData.name() == QLatin1String("androidSaveToSDCard")) {
            return false;
        }
    }
    return true;
}

QString ZvtCorePlugin::showAdvancedUIMessage() const
{
    // The adjacent literals are joined into one string, which is the key for the translation.
    // Changing any piece, even a space at a join, makes existing translations of the message stop
    // matching.
    return tr("WARNING: You are about to enter Advanced Mode. "
              "If used incorrectly, this may cause your vehicle to malfunction thus voiding your warranty. "
              "You should do so only if instructed by customer support. "
              "Are you sure you want to enable Advanced Mode?");
}

QQmlApplicationEngine *ZvtCorePlugin::createQmlApplicationEngine(QObject *parent)
{
    auto *engine = new QQmlApplicationEngine(parent);
    // The station's files are chosen by no selector. The engine makes its default file selector at its first
    // load, and the selector looks for each selector's directory beside every file and image the engine loads:
    // it is made now and removed, and the engine makes no other.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    delete QQmlFileSelector::get(engine);
    // Deprecation warnings are silenced for the single call above and apply again from here on.
    QT_WARNING_POP
    engine->addImportPath(QStringLiteral("qrc:/qml"));
    // The three objects are set before any QML is loaded, so bindings find the names at their
    // first evaluation. The context does not own them; they remain the singletons' property.
    engine->rootContext()->setContextProperty(QStringLiteral("joystickManager"), JoystickManager::instance());
    engine->rootContext()->setContextProperty(QStringLiteral("debugMessageModel"), ZvtLogging::instance());
    engine->rootContext()->setContextProperty(QStringLiteral("logDownloadController"), LogDownloadController::instance());
    return engine;
}

void ZvtCorePlugin::createRootWindow(QQmlApplicationEngine *qmlEngine)
{
    // load() returns nothing. A failure to make the window is reported through the engine's
    // signals, so a caller that needs to know has to connect to them before calling this.
    qmlEngine->load(QUrl(QStringLiteral("qrc:/qml/Zavolta/MainWindow/MainWindow.qml")));
}

QmlObjectListModel *ZvtCorePlugin::customMapItems()
{
    // Fills the model whenever it is empty, not strictly once: if its entries are removed, the
    // next call adds both again. The entries have the model as their parent, so they are destroyed
    // with it at the latest.
    if (_customMapItems->count() == 0) {
        _customMapItems->append(new QmlComponentInfo(
            QStringLiteral("RemoteIdScanner"), QUrl(QStringLiteral("qrc:/Plugins/RemoteIdScanner/qml/RemoteIdMapItems.qml")),
            QUrl(QStringLiteral("qrc:/Plugins/RemoteIdScanner/img/image_remote_id_scanner_normal.svg")), _customMapItems));
        _customMapItems->append(new QmlComponentInfo(
            QStringLiteral("Limit"), QUrl(QStringLiteral("qrc:/Plugins/NoFlyZoneManager/qml/NoFlyZone.qml")),
            QUrl(QStringLiteral("qrc:/Plugins/NoFlyZoneManager/img/noflyzone_settings_icon.svg")), _customMapItems));
    }
    return _customMapItems;
}

QString ZvtCorePlugin::newVersionDownloadLocation() const
{
    return QStringLiteral("telkaro.example");
}

QString ZvtCorePlugin::firstRunPromptResource(int id) const
{
    // The ids are function calls used as case labels, so these functions must remain constexpr and
    // return different values. An id not listed here gives an empty string.
    switch (id) {
    case unitsFirstRunPromptId():
        return QStringLiteral("/FirstRunPromptDialogs/UnitsFirstRunPrompt.qml");
    case offlineVehicleFirstRunPromptId():
        return QStringLiteral("/FirstRunPromptDialogs/OfflineVehicleFirstRunPrompt.qml");
    default:
        return QString();
    }
}

QVariantList ZvtCorePlugin::toolBarIndicators()
{
    if (_toolBarIndicators.isEmpty()) {
        _toolBarIndicators.append(QVariant::fromValue(QUrl::fromUserInput(QStringLiteral("qrc:/qml/Zavolta/Toolbar/RTKGPSIndicator.qml"))));
    }
    return _toolBarIndicators;
}

// Lists the first-run prompts still to be shown, the standard ones first, then the extra ones, in
// their given order. If the two lists give 1, 2 and 10 and the settings record 2 as shown, the
// result is 1 and 10.
QVariantList ZvtCorePlugin::firstRunPromptsToShow()
{
    QList<int> ids = standardFirstRunPromptIds() + extraFirstRunPromptIds();
    AppSettings *appSettings = SettingsManager::instance() ? SettingsManager::instance()->appSettings() : nullptr;
    // Without settings nothing counts as shown, so the full list is returned.
    const QList<int> shownIds =
        appSettings ? AppSettings::firstRunPromptIdsFromVariant(appSettings->firstRunPromptIdsShown()->rawValue()) : QList<int>();
    for (int shown : shownIds) {
        // Removes one occurrence per recorded id; a recorded id that is not in the list has no
        // effect.
        ids.removeOne(shown);
    }
    QVariantList result;
    // as_const keeps the range loop from detaching, and so copying, the shared list.
    for (int id : std::as_const(ids)) {
        result.append(id);
    }
    return result;
}

void ZvtCorePlugin::stopVideo()
{
    if (VideoManager *manager = VideoManager::instance()) {
        manager->stopVideo();
    }
}

namespace {

// Describes one cell as a plain aggregate, so that calls can write it in braces; the values are
// then matched by member order. It holds bare pointers, which the string literals used below keep
// valid.
struct DefaultCell
{
    const char *factName;
    const char *icon; // nullptr: the text below instead of an icon
    const char *text; // nullptr: the fact's short description
    bool showUnits;
};

// Sets up one existing cell. The column and row must have been appended already, since the
// looked-up cell is used without a null check.
void fillCell(FactValueGrid *grid, int column, int row, const DefaultCell &cell)
{
    // The grid is a list of columns, each a list of cells, so the column is looked up first:
    // column 2, row 1 is the second cell of the third column.
    auto *value = grid->columns()->value<QmlObjectListModel *>(column)->value<InstrumentValueData *>(row);
    const QString group = QStringLiteral("Vehicle");
    const QString factName = QString::fromLatin1(cell.factName);
    value->setFact(group, factName);
    // The text is set even when there is an icon, so a cell with an icon also carries the fact's
    // short description.
    value->setText(cell.text ? QString::fromLatin1(cell.text) : value->factShortDescription(group, factName));
    if (cell.icon) {
        value->setIcon(QString::fromLatin1(cell.icon));
    }
    value->setShowUnits(cell.showUnits);
}

} // namespace

// Fills a new grid with its default cells in one of two layouts: a small one for a vehicle's card,
// with two cells in one row, or a large one with two rows. Cells are appended first and filled
// afterwards, because fillCell() needs them to exist.
void ZvtCorePlugin::factValueGridCreateDefaultSettings(FactValueGrid *factValueGrid)
{
    const int vehicleClass = factValueGrid->vehicleClass();
    // Fixed wing, airship and VTOL fly by airspeed.
    const bool airspeedClass = vehicleClass == 1 || vehicleClass == 7 || vehicleClass == 20;
    const DefaultCell altitude{"AltitudeRelative", "custom/img/vehicle_altitudeRelative.svg", nullptr, true};
    const DefaultCell groundSpeed{"GroundSpeed", "custom/img/vehicle_groundSpeed.svg", nullptr, true};

    // The card gets no appendRow(): an appended column already has its row 0. Altitude comes
    // first, then the speed the vehicle class flies by.
    if (factValueGrid->specificVehicleForCard()) {
        factValueGrid->setFontSize(FactValueGrid::SmallFontSize);
        factValueGrid->appendColumn();
        factValueGrid->appendColumn();
        fillCell(factValueGrid, 0, 0, altitude);
        fillCell(factValueGrid, 1, 0,
                 airspeedClass ? DefaultCell{"AirSpeed", "custom/img/vehicle_airSpeed.svg", nullptr, true} : groundSpeed);
        return;
    }

    factValueGrid->setFontSize(FactValueGrid::LargeFontSize);
    // Class 1 gets four columns and so eight cells; class 2, which is not an airspeed class, gets
    // three columns and six cells.
    const int columnCount = airspeedClass ? 4 : 3;
    for (int i = 0; i < columnCount; i++) {
        factValueGrid->appendColumn();
    }
    // One call gives every column its second row, so it comes after all the columns have been
    // appended.
    factValueGrid->appendRow();

    fillCell(factValueGrid, 0, 0, altitude);
    fillCell(factValueGrid, 0, 1, {"DistanceToHome", "custom/img/vehicle_distanceToHome.svg", nullptr, true});
    fillCell(factValueGrid, 1, 0, {"ClimbRate", "custom/img/vehicle_climbRate.svg", nullptr, true});
    fillCell(factValueGrid, 1, 1, groundSpeed);
    if (airspeedClass) {
        fillCell(factValueGrid, 2, 0, {"AirSpeed", nullptr, "AirSpd", true});
        fillCell(factValueGrid, 2, 1, {"ThrottlePct", nullptr, "Thr", true});
    }
    // Flight time and distance go in the rightmost column, whose index depends on the class: 3
    // with the airspeed column present, 2 without it. The cells above thus never collide with them
    // or leave a gap.
    const int last = columnCount - 1;
    fillCell(factValueGrid, last, 0, {"FlightTime", "custom/img/vehicle_flightTime.svg", nullptr, false});
    fillCell(factValueGrid, last, 1, {"FlightDistance", "custom/img/vehicle_flightDistance.svg", nullptr, true});
}
