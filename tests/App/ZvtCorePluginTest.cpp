/*
 * Checks what the edition's core plug-in hands to the rest of the station: prompts, pages, setting
 * defaults, hook objects, QML engines, video objects and telemetry layouts. main() boots one
 * application in a private environment, and the test functions share its singletons, so a changed
 * setting lasts into later tests unless it is put back. The layout tests send short-lived vehicles
 * through layoutFor() and compare the text that the describe() functions make of the grid.
 * liveVehicleHooks() comes last and starts a simulated vehicle behind a link, which
 * cleanupTestCase() closes.
 */
#include "Actuators.h"
#include "AppSettings.h"
#include "AssignableButtonAction.h"
#include "AutoPilotPlugin.h"
#include "PX4AutoPilotPlugin.h"
#include "CustomOverrideInterceptor.h"
#include "CustomPlugin.h"
#include "Fact.h"
#include "FactMetaData.h"
#include "FactValueGrid.h"
#include "GimbalController.h"
#include "InstrumentValueData.h"
#include "JoystickManager.h"
#include "LogDownloadController.h"
#include "MAVLinkProtocol.h"
#include "MavlinkSettings.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "PlanManager.h"
#include "QmlComponentInfo.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "VehicleTestSupport.h"
#include "VideoReceiver.h"
#include "ZvtApplication.h"
#include "FirmwarePlugin.h"
#include "VehicleCameraControl.h"
#include "VideoManager.h"
#include "ZvtCameraManager.h"
#include "ZvtCorePlugin.h"
#include "ZvtLogging.h"
#include "ZvtMapCircle.h"
#include "ZvtOptions.h"
#include "ZvtPalette.h"
#include "ZvtQGeoCoordinate.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"
#include "ZvtTestVehicle.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

#include <gst/gst.h>

#include <memory>

namespace {

// One cell of a layout as "<factName>|<text>|<icon>|<units>", "-" for an empty cell.
QString describe(InstrumentValueData *cell)
{
    // A cell without a fact becomes a lone dash, so a layout of five facts in a grid of six cells
    // shows its gap.
    if (cell->factName().isEmpty()) {
        return QStringLiteral("-");
    }
    // The bars stay when a part is empty: a cell with units but no text or icon reads
    // "groundSpeed|||u", and one without units "flightTime|||".
    return QStringLiteral("%1|%2|%3|%4").arg(cell->factName(), cell->text(), cell->icon(), cell->showUnits() ? "u" : "");
}

// The grid's cells column by column, with its shape and sizes in front.
QStringList describe(FactValueGrid *grid)
{
    QStringList cells{QStringLiteral("%1x%2 font %3 label %4")
                          .arg(grid->columns()->count())
                          .arg(grid->rowCount())
                          .arg(int(grid->fontSize()))
                          .arg(grid->labelType())};
    for (int i = 0; i < grid->columns()->count(); i++) {
        // The outer model holds the columns, and each column holds its cells. In a "3x2" layout
        // the first two cells listed are therefore the first column, not the first row.
        auto *column = grid->columns()->value<QmlObjectListModel *>(i);
        for (int j = 0; j < column->count(); j++) {
            cells.append(describe(column->value<InstrumentValueData *>(j)));
        }
    }
    return cells;
}

// Returns, as text, the default layout that a fresh grid picks for a settings group and a vehicle
// type. The vehicle lives on this function's stack, so it is made active, used, and taken out of
// the manager again before it goes out of scope.
QStringList layoutFor(const QString &group, int mavType, bool card)
{
    ZvtTestVehicle vehicle(mavType);
    vehicle.addDefaultLayoutFacts();
    // The edition's presets list cells such as rpm1 to rpm4, speed and rpm. The vehicle gets
    // groups with facts of these names before it becomes active.
    vehicle.addGroup(QStringLiteral("wind"), {QStringLiteral("speed")});
    vehicle.addGroup(QStringLiteral("rpm"), {QStringLiteral("rpm1"), QStringLiteral("rpm2"), QStringLiteral("rpm3"), QStringLiteral("rpm4")});
    vehicle.addGroup(QStringLiteral("efi"), {QStringLiteral("rpm")});
    MultiVehicleManager::instance()->setActiveVehicle(&vehicle);
    // The active vehicle changes in two steps.
    (void)QTest::qWaitFor([&vehicle]() { return MultiVehicleManager::instance()->activeVehicle() == &vehicle; }, 5000);
    FactValueGrid grid;
    // Group and card vehicle are set before componentComplete(), the call by which a QML engine
    // tells an object that its initial properties are in place. The layout read below depends on
    // both.
    grid.setSettingsGroup(group);
    grid.setSpecificVehicleForCard(card ? &vehicle : nullptr);
    grid.componentComplete();
    const QStringList cells = describe(&grid);
    // The wait that follows lets the manager let go of the vehicle. Returning earlier could leave
    // it pointing at a destroyed stack object.
    MultiVehicleManager::instance()->setActiveVehicle(nullptr);
    (void)QTest::qWaitFor([]() { return !MultiVehicleManager::instance()->activeVehicle(); }, 5000);
    return cells;
}

} // namespace

class ZvtCorePluginTest : public QObject
{
    Q_OBJECT

private slots:
    void instanceIsEdition();
    void firstRunPrompts_data();
    void firstRunPrompts();
    void analyzePagesAreBuiltOnce();
    void customMapItems();
    void settingMetaData_data();
    void settingMetaData();
    void groupVisibility();
    void lowerLayersReachTheStation();
    void vehicleObjectsOfLaterSubsystems();
    void advancedUiSignal();
    void optionsFromQml();
    void uncreatableTypes();
    void engineContextProperties();
    void overrideInterceptor_data();
    void overrideInterceptor();
    void engineLoadsEditionCopies();
    void engineChoosesNoFileSelector();
    void videoSinkIsMade();
    void releaseVideoSink();
    void videoReceiverIsMade();
    void noCustomJoystickActions();
    void coreDefaultLayouts_data();
    void coreDefaultLayouts();
    void editionDefaultLayouts_data();
    void editionDefaultLayouts();
    void liveVehicleHooks();
    void cleanupTestCase();

private:
    // Made in liveVehicleHooks() and kept here beside the link configuration, so that
    // cleanupTestCase() can close both even if a failed check ended that test early.
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
};

void ZvtCorePluginTest::instanceIsEdition()
{
    // The instance is the edition's subclass, and repeated calls give the same object. Later tests
    // compare hook pointers with it and rely on that.
    QVERIFY(qobject_cast<CustomPlugin *>(ZvtCorePlugin::instance()));
    QCOMPARE(ZvtCorePlugin::instance(), ZvtCorePlugin::instance());
    QVERIFY(ZvtCorePlugin::instance()->versionCheckUrl().isEmpty());
}

void ZvtCorePluginTest::firstRunPrompts_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariantList>("expected");
    QTest::newRow("none") << QString() << QVariantList{1, 2};
    QTest::newRow("units shown") << "1" << QVariantList{2};
    QTest::newRow("both") << "2,1" << QVariantList{};
    // Unknown ids and empty parts are passed over. Of 7, nothing and 2 just the 2 counts, which
    // leaves prompt 1.
    QTest::newRow("unknown id") << "7,,2" << QVariantList{1};
}

void ZvtCorePluginTest::firstRunPrompts()
{
    QFETCH(QString, shown);
    QFETCH(QVariantList, expected);
    // The setting, not the settings file: its fact read the file once when it was made.
    SettingsManager::instance()->appSettings()->firstRunPromptIdsShown()->setRawValue(shown);
    QCOMPARE(ZvtCorePlugin::instance()->firstRunPromptsToShow(), expected);
    QCOMPARE(ZvtCorePlugin::instance()->firstRunPromptResource(1), QStringLiteral("/FirstRunPromptDialogs/UnitsFirstRunPrompt.qml"));
    QCOMPARE(ZvtCorePlugin::instance()->firstRunPromptResource(2), QStringLiteral("/FirstRunPromptDialogs/OfflineVehicleFirstRunPrompt.qml"));
    // An id without a prompt gives an empty text, not a path to a missing file.
    QVERIFY(ZvtCorePlugin::instance()->firstRunPromptResource(3).isEmpty());
}

void ZvtCorePluginTest::analyzePagesAreBuiltOnce()
{
    const QVariantList first = ZvtCorePlugin::instance()->analyzePages();
    const QVariantList second = ZvtCorePlugin::instance()->analyzePages();
    QCOMPARE(first.size(), 6);
    QStringList titles;
    for (int i = 0; i < first.size(); i++) {
        // The pointers are compared, not the contents: the page objects are made once and handed
        // out again on later calls.
        QCOMPARE(first[i].value<QmlComponentInfo *>(), second[i].value<QmlComponentInfo *>());
        titles << first[i].value<QmlComponentInfo *>()->title();
    }
    QCOMPARE(titles, (QStringList{"Log", "Log Viewer", "GeoTag Images", "MAVLink Console", "MAVLink Inspector", "Vibration"}));
    // Index 5 is the last of the six pages, the one titled "Vibration" above.
    auto *vibration = first[5].value<QmlComponentInfo *>();
    QCOMPARE(vibration->url(), QUrl(QStringLiteral("qrc:/qml/Zavolta/AnalyzeView/VibrationPage.qml")));
    QCOMPARE(vibration->icon(), QUrl(QStringLiteral("qrc:/qmlimages/VibrationPageIcon")));
    const QVariantList indicators = ZvtCorePlugin::instance()->toolBarIndicators();
    QCOMPARE(indicators, QVariantList{QUrl(QStringLiteral("qrc:/qml/Zavolta/Toolbar/RTKGPSIndicator.qml"))});
}

void ZvtCorePluginTest::customMapItems()
{
    QmlObjectListModel *items = ZvtCorePlugin::instance()->customMapItems();
    // The model is likewise one object that is handed out again, so items added to it would be
    // seen by its other users.
    QCOMPARE(items, ZvtCorePlugin::instance()->customMapItems());
    QCOMPARE(items->count(), 2);
    QCOMPARE(items->value<QmlComponentInfo *>(0)->title(), QStringLiteral("RemoteIdScanner"));
    QCOMPARE(items->value<QmlComponentInfo *>(1)->url(), QUrl(QStringLiteral("qrc:/Plugins/NoFlyZoneManager/qml/NoFlyZone.qml")));
}

void ZvtCorePluginTest::settingMetaData_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QVariant>("defaultValue");
    // The same 5 that settingMetaData() puts in as the default. Finding it afterwards means that
    // the plug-in left the default alone.
    const QVariant unchanged(5);
    QTest::newRow("indoor palette") << QString() << "indoorPalette" << true << QVariant(1);
    // A setting is matched by group and name together: the same name in a different group keeps
    // its default.
    QTest::newRow("indoor palette elsewhere") << "FlyView" << "indoorPalette" << true << unchanged;
    // Hiding a setting and changing its default are separate. The result is false here while the
    // default stays 5.
    QTest::newRow("sd card hidden") << QString() << "androidSaveToSDCard" << false << unchanged;
    QTest::newRow("offline firmware") << QString() << "offlineEditingFirmwareClass" << true << QVariant(12);
    QTest::newRow("offline vehicle") << QString() << "offlineEditingVehicleClass" << true << QVariant(2);
    QTest::newRow("offline elsewhere") << "Units" << "offlineEditingVehicleClass" << true << unchanged;
    QTest::newRow("other") << QString() << "audioMuted" << true << unchanged;
}

void ZvtCorePluginTest::settingMetaData()
{
    QFETCH(QString, group);
    QFETCH(QString, name);
    QFETCH(bool, visible);
    QFETCH(QVariant, defaultValue);
    FactMetaData metaData(FactMetaData::valueTypeUint32, name);
    metaData.setRawDefaultValue(5);
    // The call has two results: it returns whether the setting is shown, and it changes the
    // default inside the meta data it was given. Both are checked.
    QCOMPARE(ZvtCorePlugin::instance()->adjustSettingMetaData(group, metaData), visible);
    QCOMPARE(metaData.rawDefaultValue().toInt(), defaultValue.toInt());
}

void ZvtCorePluginTest::groupVisibility()
{
    QVERIFY(!ZvtCorePlugin::instance()->overrideSettingsGroupVisibility(QStringLiteral("BrandImage")));
    QVERIFY(ZvtCorePlugin::instance()->overrideSettingsGroupVisibility(QStringLiteral("Units")));
}

void ZvtCorePluginTest::vehicleObjectsOfLaterSubsystems()
{
    // The plug-in makes the vehicle's camera manager (asked by the firmware plug-in), gimbal controller and
    // actuator model, owned by the vehicle.
    ZvtCorePlugin *plugin = ZvtCorePlugin::instance();
    // A base class can sit at a different address inside the object. The casts give the address of
    // that base, and that is the pointer the registered hook is compared with.
    QCOMPARE(ZvtVehicleHooks::instance(), static_cast<ZvtVehicleHooks *>(plugin));
    QCOMPARE(FirmwarePluginHooks::instance(), static_cast<FirmwarePluginHooks *>(plugin));
    Vehicle vehicle(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    auto *cameraManager = qobject_cast<ZvtCameraManager *>(vehicle.cameraManager());
    QVERIFY(cameraManager);
    // No parent: the vehicle deletes it itself, before its other objects.
    QVERIFY(!cameraManager->parent());
    // The cameras the manager finds, and the video manager the simulated camera records with.
    mavlink_camera_information_t info{};
    // The test holds this camera itself. The unique_ptr is declared after the vehicle, so the
    // camera is deleted before the vehicle it was made for.
    std::unique_ptr<MavlinkCameraControl> camera(
        vehicle.firmwarePlugin()->createCameraControl(&info, &vehicle, MAV_COMP_ID_CAMERA, nullptr));
    QVERIFY(qobject_cast<VehicleCameraControl *>(camera.get()));
    QCOMPARE(camera->compId(), int(MAV_COMP_ID_CAMERA));
    QCOMPARE(ZvtCameraHooks::instance(), static_cast<ZvtCameraHooks *>(plugin));
    QCOMPARE(ZvtCameraHooks::instance()->videoManager(), static_cast<QObject *>(VideoManager::instance()));
    // The known-camera catalogue.
    QCOMPARE(vehicle.staticCameraList().count(), 35);
    auto *gimbalController = qobject_cast<GimbalController *>(vehicle.gimbalController());
    QVERIFY(gimbalController);
    QCOMPARE(gimbalController->parent(), &vehicle);

    // The actuator model does not exist until its meta data is loaded. Loading a second time,
    // below, keeps the first object, so pointers to it stay valid.
    QVERIFY(!vehicle.actuators());
    vehicle.loadActuatorMetadata(QStringLiteral("actuators.json"));
    auto *actuators = qobject_cast<Actuators *>(vehicle.actuators());
    QVERIFY(actuators);
    QCOMPARE(actuators->parent(), &vehicle);
    vehicle.loadActuatorMetadata(QStringLiteral("actuators.json"));
    QCOMPARE(vehicle.actuators(), actuators);
}

void ZvtCorePluginTest::lowerLayersReachTheStation()
{
    // The lower layers' services and hooks are the application object and the edition's plug-in.
    QCOMPARE(ZvtAppServices::instance(), static_cast<ZvtAppServices *>(zvtApp()));
    QCOMPARE(ZvtSettingsHooks::instance(), static_cast<ZvtSettingsHooks *>(ZvtCorePlugin::instance()));
    QCOMPARE(ZvtControlsHooks::instance(), static_cast<ZvtControlsHooks *>(ZvtCorePlugin::instance()));

    // The colour scheme and the language follow the application settings.
    AppSettings *appSettings = SettingsManager::instance()->appSettings();
    // Saved here and written back after the checks, because later tests share these settings. The
    // language below is handled the same way.
    const QVariant palette = appSettings->indoorPalette()->rawValue();
    appSettings->indoorPalette()->setRawValue(0);
    QCOMPARE(ZvtPalette::globalTheme(), ZvtPalette::Light);
    appSettings->indoorPalette()->setRawValue(1);
    QCOMPARE(ZvtPalette::globalTheme(), ZvtPalette::Dark);
    appSettings->indoorPalette()->setRawValue(palette);

    const QVariant language = appSettings->qLocaleLanguage()->rawValue();
    appSettings->qLocaleLanguage()->setRawValue(int(QLocale::German));
    QCOMPARE(zvtApp()->getCurrentLanguage().language(), QLocale::German);
    QCOMPARE(ZvtVehicleHooks::instance()->currentLanguage().language(), QLocale::German);
    appSettings->qLocaleLanguage()->setRawValue(language);
    // Putting the old value back must change the language once more, which shows that the setting
    // is followed and not read a single time.
    QVERIFY(zvtApp()->getCurrentLanguage().language() != QLocale::German);

    // The vehicles' orbit circle and camera trigger points are map shapes, used through these properties.
    QObject owner;
    // The circle becomes a child of the local owner and is deleted with it at the end of the test.
    QObject *circle = ZvtVehicleHooks::instance()->createMapCircle(&owner);
    QVERIFY(qobject_cast<ZvtMapCircle *>(circle));
    QCOMPARE(circle->parent(), &owner);
    QVERIFY(circle->property("radius").value<Fact *>());
    // setProperty() returns true only for a property the class declares; for an unknown name it
    // would add a dynamic one and return false. These checks therefore prove that the names exist.
    QVERIFY(circle->setProperty("center", QVariant::fromValue(QGeoCoordinate(46.5, 6.5))));
    QVERIFY(circle->setProperty("clockwiseRotation", false));
    QVERIFY(circle->setProperty("showRotation", true));
    // Read through the C++ accessor, to show that the value written by name reached the shape
    // itself.
    QCOMPARE(qobject_cast<ZvtMapCircle *>(circle)->center(), QGeoCoordinate(46.5, 6.5));
    QObject *point = ZvtVehicleHooks::instance()->createCoordinateObject(QGeoCoordinate(1, 2, 3), &owner);
    QVERIFY(qobject_cast<ZvtQGeoCoordinate *>(point));
    QCOMPARE(point->property("coordinate").value<QGeoCoordinate>(), QGeoCoordinate(1, 2, 3));
}

void ZvtCorePluginTest::advancedUiSignal()
{
    ZvtCorePlugin *plugin = ZvtCorePlugin::instance();
    QVERIFY(plugin->showAdvancedUI());
    QVERIFY(!plugin->showTouchAreas());
    // The trace of the calls below: true while it is already true sends nothing, the first false
    // sends one signal, and the second false finds nothing to change. The count goes 0, 1, 1.
    QSignalSpy spy(plugin, &ZvtCorePlugin::showAdvancedUIChanged);
    plugin->setShowAdvancedUI(true);
    QCOMPARE(spy.count(), 0);
    plugin->setShowAdvancedUI(false);
    plugin->setShowAdvancedUI(false);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toBool(), false);
    // Back to the starting state for the tests that follow. The signal this sends comes after the
    // count was checked.
    plugin->setShowAdvancedUI(true);
}

void ZvtCorePluginTest::optionsFromQml()
{
    QQmlEngine engine;
    // The plug-in is reached by a context name, so the bindings below read its options through the
    // property system, as QML code does.
    engine.rootContext()->setContextProperty(QStringLiteral("corePlugin"), ZvtCorePlugin::instance());
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property bool roi: corePlugin.options.flyView.guidedBarShowROI
            property real ratio: corePlugin.options.devicePixelRatio
            property real density: corePlugin.options.devicePixelDensity
            property url checklist: corePlugin.options.preFlightChecklistUrl
            property bool firmware: corePlugin.options.showFirmwareUpgrade
            property bool wifi: corePlugin.options.wifiReliableForCalibration
            property int units: corePlugin.unitsFirstRunPromptId
        })", QUrl());
    // A null object means that the source did not compile or could not be created; errorString()
    // then gives the reason.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("roi").toBool(), true);
    QCOMPARE(object->property("ratio").toDouble(), 0.0);
    QCOMPARE(object->property("density").toDouble(), 0.0);
    QCOMPARE(object->property("checklist").toUrl(), QUrl(QStringLiteral("qrc:/qml/Zavolta/FlightDisplay/PreFlightCheckList.qml")));
    QCOMPARE(object->property("firmware").toBool(), true);
    QCOMPARE(object->property("units").toInt(), 1);
}

void ZvtCorePluginTest::uncreatableTypes()
{
    // The names have to be registered first. The failure looked for below is the refusal to create
    // a known type, not an unknown type name.
    ZvtCorePlugin::registerQmlTypes();
    QQmlEngine engine;
    for (const char *type : {"ZvtCorePlugin", "ZvtOptions", "ZvtFlyViewOptions"}) {
        QQmlComponent component(&engine);
        // The source is given as text and has no address to load from, so the error state can be
        // read straight away.
        component.setData(QByteArray("import Zavolta 1.0\n") + type + " {}", QUrl());
        QVERIFY(component.isError());
        QVERIFY2(component.errorString().contains(QStringLiteral("Reference only")), qPrintable(component.errorString()));
    }
}

void ZvtCorePluginTest::engineContextProperties()
{
    // Made without a parent, so the scoped pointer owns the engine and deletes it at the end of
    // the test.
    QScopedPointer<QQmlApplicationEngine> engine(ZvtCorePlugin::instance()->createQmlApplicationEngine(nullptr));
    QQmlContext *context = engine->rootContext();
    // The properties must be the very singletons that the C++ side uses; a second object of the
    // same class would have a state of its own.
    QCOMPARE(context->contextProperty(QStringLiteral("joystickManager")).value<QObject *>(), JoystickManager::instance());
    QCOMPARE(context->contextProperty(QStringLiteral("logDownloadController")).value<QObject *>(), LogDownloadController::instance());
    QCOMPARE(context->contextProperty(QStringLiteral("debugMessageModel")).value<QObject *>(), ZvtLogging::instance());
    QVERIFY(engine->importPathList().contains(QStringLiteral("qrc:/qml")));
    QVERIFY(JoystickManager::instance());
    QCOMPARE(JoystickManager::instance()->parent(), QCoreApplication::instance());
}

void ZvtCorePluginTest::overrideInterceptor_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    const int qml = QQmlAbstractUrlInterceptor::QmlFile;
    // The pattern of the redirect: a path under /qml is looked for under /Custom/qml, and used
    // from there if the edition has such a file.
    QTest::newRow("edition copy") << "qrc:/qml/Probe/Probe.qml" << qml << "qrc:/Custom/qml/Probe/Probe.qml";
    QTest::newRow("url string") << "qrc:/qml/Probe/Probe.qml" << int(QQmlAbstractUrlInterceptor::UrlString)
                                << "qrc:/Custom/qml/Probe/Probe.qml";
    QTest::newRow("query and fragment dropped") << "qrc:/qml/Probe/Probe.qml?x=1#top" << qml
                                                << "qrc:/Custom/qml/Probe/Probe.qml";
    // %6F is the letter "o", so the path has to be decoded before the lookup. Left encoded, it
    // would match no file and the core's copy would be used.
    QTest::newRow("encoded path") << "qrc:/qml/Probe/Pr%6Fbe.qml" << qml << "qrc:/Custom/qml/Probe/Probe.qml";
    QTest::newRow("no edition copy") << "qrc:/qml/Probe/Plain.qml" << qml << "qrc:/qml/Probe/Plain.qml";
    QTest::newRow("script from the core") << "qrc:/qml/Probe/probe.js" << int(QQmlAbstractUrlInterceptor::JavaScriptFile)
                                          << "qrc:/qml/Probe/probe.js";
    // The same address as in the first row, asked for as a qmldir file. The kind of request
    // decides, so this one is not redirected.
    QTest::newRow("qmldir from the core") << "qrc:/qml/Probe/Probe.qml" << int(QQmlAbstractUrlInterceptor::QmldirFile)
                                          << "qrc:/qml/Probe/Probe.qml";
    // Just the qrc scheme is redirected; a file on disk with the same path is left as it is.
    QTest::newRow("file scheme") << "file:///qml/Probe/Probe.qml" << qml << "file:///qml/Probe/Probe.qml";
}

void ZvtCorePluginTest::overrideInterceptor()
{
    QFETCH(QString, url);
    QFETCH(int, type);
    QFETCH(QString, expected);
    CustomOverrideInterceptor interceptor;
    // The interceptor is called directly, without an engine, so a wrong result here lies in the
    // mapping itself. engineLoadsEditionCopies() checks it as part of an engine.
    QCOMPARE(interceptor.intercept(QUrl(url), QQmlAbstractUrlInterceptor::DataType(type)).toString(), expected);
}

void ZvtCorePluginTest::engineLoadsEditionCopies()
{
    QScopedPointer<QQmlApplicationEngine> engine(ZvtCorePlugin::instance()->createQmlApplicationEngine(nullptr));
    QVERIFY(engine->importPathList().contains(QStringLiteral("qrc:/Custom/Widgets")));
    QCOMPARE(engine->urlInterceptors().size(), 1);

    // The probe files name their source in the property origin, so its value tells whether the
    // engine was sent to the edition's copy or stayed with the core file.
    for (const auto &[path, origin] : {std::pair{"qrc:/qml/Probe/Probe.qml", "edition"}, {"qrc:/qml/Probe/Plain.qml", "core"}}) {
        QQmlComponent component(engine.data(), QUrl(QString::fromLatin1(path)));
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("origin").toString(), QString::fromLatin1(origin));
    }

    // Shut-down takes the interceptor off before the engine goes.
    ZvtCorePlugin::instance()->cleanup();
    QVERIFY(engine->urlInterceptors().isEmpty());
}

void ZvtCorePluginTest::engineChoosesNoFileSelector()
{
    // A selector's directory beside a file the engine loads is not taken for the file.
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && QDir(dir.path()).mkdir(QStringLiteral("+unix")));
    // On a Unix system Qt's file selector would prefer the file in +unix. The two files differ in
    // their origin text, which shows the one that was loaded.
    for (const auto &[path, origin] : {std::pair{"/Main.qml", "plain"}, {"/+unix/Main.qml", "selected"}}) {
        QFile file(dir.path() + QString::fromLatin1(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArrayLiteral("import QtQml\nQtObject { property string origin: \"") + origin + "\" }\n");
    }
    QScopedPointer<QQmlApplicationEngine> engine(ZvtCorePlugin::instance()->createQmlApplicationEngine(nullptr));
    engine->load(QUrl::fromLocalFile(dir.path() + QStringLiteral("/Main.qml")));
    QCOMPARE(engine->rootObjects().size(), 1);
    QCOMPARE(engine->rootObjects().constFirst()->property("origin").toString(), QStringLiteral("plain"));
    // A QML file selector works through a URL interceptor of its own, so a count of one shows that
    // none was installed beside the edition's.
    QCOMPARE(engine->urlInterceptors().size(), 1);
    ZvtCorePlugin::instance()->cleanup();
}

void ZvtCorePluginTest::videoSinkIsMade()
{
    // The program's own sink element, floating, handed back through the plug-in.
    void *sink = ZvtCorePlugin::instance()->createVideoSink(nullptr, nullptr);
    QVERIFY(sink);
    QVERIFY(GST_IS_ELEMENT(sink));
    // The factory name identifies the element type without needing its C type or header here.
    QCOMPARE(QString::fromUtf8(gst_plugin_feature_get_name(gst_element_get_factory(GST_ELEMENT(sink)))),
             QStringLiteral("zvtvideosinkbin"));
    ZvtCorePlugin::instance()->releaseVideoSink(sink);
}

void ZvtCorePluginTest::releaseVideoSink()
{
    ZvtCorePlugin *plugin = ZvtCorePlugin::instance();
    // A null sink has to be accepted. The check after it confirms that GStreamer is initialised,
    // which making the elements below requires.
    plugin->releaseVideoSink(nullptr);
    QVERIFY(gst_is_initialized());

    // A floating element, as createVideoSink hands it out, is finalized.
    GstElement *floating = gst_element_factory_make("fakesink", nullptr);
    QVERIFY(floating);
    bool finalized = false;
    // GLib calls this when the object goes away, so the flag shows that the last reference was
    // really given up. A C callback cannot carry captures, so the flag is reached through the data
    // pointer.
    g_object_weak_ref(G_OBJECT(floating), [](gpointer data, GObject *) { *static_cast<bool *>(data) = true; }, &finalized);
    plugin->releaseVideoSink(floating);
    QVERIFY(finalized);

    // An element held elsewhere loses one reference only.
    GstElement *held = gst_element_factory_make("fakesink", nullptr);
    // Sinking turns the floating reference into an owned one (count 1), the next line adds a
    // second (2), and the release takes one away (1). The final unref then frees the element.
    gst_object_ref_sink(held);
    gst_object_ref(held);
    plugin->releaseVideoSink(held);
    QCOMPARE(GST_OBJECT_REFCOUNT_VALUE(held), 1);
    gst_object_unref(held);

    // A GStreamer object that is not an element is left alone.
    GstPad *pad = gst_pad_new("src", GST_PAD_SRC);
    // The count is 1 after sinking and must still be 1 after the call, so the pad remains for the
    // test to release.
    gst_object_ref_sink(pad);
    plugin->releaseVideoSink(pad);
    QCOMPARE(GST_OBJECT_REFCOUNT_VALUE(pad), 1);
    gst_object_unref(pad);
}

// The receiver is a child of a local object and goes with it. Its stop signal is caught by a
// lambda that writes to a local list while the test object is the context, so the connection is
// cut at the end, before that list is gone.
void ZvtCorePluginTest::videoReceiverIsMade()
{
    QObject parent;
    VideoReceiver *receiver = ZvtCorePlugin::instance()->createVideoReceiver(&parent);
    QVERIFY(receiver);
    QCOMPARE(receiver->parent(), &parent);
    QCOMPARE(receiver->metaObject()->className(), "GstVideoReceiver");
    // Stopped before it goes: completes on its worker, whose signal is taken queued (a spy's wait could miss
    // one that comes before it starts waiting).
    QList<VideoReceiver::STATUS> stops;
    (void)connect(receiver, &VideoReceiver::onStopComplete, this,
                  [&stops](VideoReceiver::STATUS status) { stops.append(status); }, Qt::QueuedConnection);
    // The receiver gets an address but is not started. Stopping it in that state must still report
    // completion, with STATUS_OK.
    receiver->setUri(QStringLiteral("udp://127.0.0.1:5600"));
    receiver->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!stops.isEmpty(), ZvtTest::scaledMs(5000));
    QCOMPARE(stops.first(), VideoReceiver::STATUS_OK);
    (void)disconnect(receiver, &VideoReceiver::onStopComplete, this, nullptr);
}

void ZvtCorePluginTest::noCustomJoystickActions()
{
    QVERIFY(ZvtCorePlugin::instance()->customJoystickActions().isEmpty());
    AssignableButtonAction action(QStringLiteral("Arm"), true);
    // The values are read by property name, the way QML reaches them.
    QCOMPARE(action.property("action").toString(), QStringLiteral("Arm"));
    QCOMPARE(action.property("canRepeat").toBool(), true);
}

void ZvtCorePluginTest::coreDefaultLayouts_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<bool>("card");
    QTest::addColumn<QStringList>("layout");
    const QString alt = QStringLiteral("AltitudeRelative|altitudeRelative description|custom/img/vehicle_altitudeRelative.svg|u");
    const QString home = QStringLiteral("DistanceToHome|distanceToHome description|custom/img/vehicle_distanceToHome.svg|u");
    const QString climb = QStringLiteral("ClimbRate|climbRate description|custom/img/vehicle_climbRate.svg|u");
    const QString ground = QStringLiteral("GroundSpeed|groundSpeed description|custom/img/vehicle_groundSpeed.svg|u");
    // Flight time is shown without units, hence the empty last part.
    const QString time = QStringLiteral("FlightTime|flightTime description|custom/img/vehicle_flightTime.svg|");
    const QString distance = QStringLiteral("FlightDistance|flightDistance description|custom/img/vehicle_flightDistance.svg|u");
    // A card has two cells, and the second follows the vehicle type: air speed for a fixed wing,
    // ground speed for a multirotor.
    QTest::newRow("card fixed wing") << 1 << true
                                     << QStringList{"2x1 font 1 label -1", alt,
                                                    "AirSpeed|airSpeed description|custom/img/vehicle_airSpeed.svg|u"};
    QTest::newRow("card multirotor") << 2 << true << QStringList{"2x1 font 1 label -1", alt, ground};
    // Read by columns: altitude over distance to home, climb rate over ground speed, flight time
    // over flight distance.
    QTest::newRow("full multirotor") << 2 << false << QStringList{"3x2 font 3 label -1", alt, home, climb, ground, time, distance};
    // The multirotor's six cells with one more column, air speed over throttle, put in before the
    // last. These two have a short text and no icon.
    QTest::newRow("full vtol") << 20 << false
                               << QStringList{"4x2 font 3 label -1", alt, home, climb, ground, "AirSpeed|AirSpd||u", "ThrottlePct|Thr||u",
                                              time, distance};
}

void ZvtCorePluginTest::coreDefaultLayouts()
{
    QFETCH(int, mavType);
    QFETCH(bool, card);
    QFETCH(QStringList, layout);
    // This group name has none of the edition's bar names in it, so the grid ends up with the
    // core's default layout.
    QCOMPARE(layoutFor(QStringLiteral("CoreLayoutTest"), mavType, card), layout);
}

void ZvtCorePluginTest::editionDefaultLayouts_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QStringList>("layout");
    // "Above" gives one column of three cells and "Right", in the next row, three columns of one.
    // Without "Preset" in the name both start empty.
    QTest::newRow("large bar above") << "TelemetryLargeBarAbove_1" << 2 << QStringList{"1x3 font -1 label -1", "-", "-", "-"};
    QTest::newRow("large bar right") << "TelemetryLargeBarRight" << 2 << QStringList{"3x1 font -1 label -1", "-", "-", "-"};
    QTest::newRow("large bar right preset, plane")
        << "TelemetryLargeBarRightPreset_Plane_P0" << 1
        << QStringList{"3x1 font 3 label 1", "altitudeRelative|||u", "climbRate|||u", "airSpeed|||u"};
    QTest::newRow("large bar above preset, rover") << "TelemetryLargeBarAbovePreset_R" << 10 << QStringList{"1x1 font 3 label 1", "groundSpeed|||u"};
    // "Preset" has to follow "Above" or "Right" directly. Here an X stands between them, so the
    // core layout is expected; layoutFor() works it out while the rows are being built.
    QTest::newRow("preset elsewhere in the name") << "TelemetryLargeBarAboveXPreset" << 2
                                                  << layoutFor(QStringLiteral("CoreLayoutTest"), 2, false);
    // The rotor speeds fill two columns, rpm1 over rpm3 and rpm2 over rpm4. Throttle is the fifth
    // fact, so the last column ends with an empty cell.
    QTest::newRow("bar preset, quad page 1")
        << "TelemetryBarPreset_Quad_P1" << 2
        << QStringList{"3x2 font 1 label 1", "rpm1|||", "rpm3|||", "rpm2|||", "rpm4|||", "throttlePct|||u", "-"};
    // A page part that is not a number is tolerated and still gives a filled layout.
    QTest::newRow("bar preset, page not a number") << "TelemetryBarPreset_Quad_Px" << 2
                                                   << QStringList{"2x2 font 1 label 1", "distanceToHome|||u", "flightDistance|||u",
                                                                  "flightTime|||", "-"};
    // Two of these cells carry their own text, "Mileage" and "travelTime", where the other presets
    // leave the text empty.
    QTest::newRow("bar preset, rover") << "TelemetryBarPreset_Rover_P0" << 10
                                       << QStringList{"2x2 font 1 label 1", "distanceToHome|||u", "flightDistance|Mileage||u",
                                                      "flightTime|travelTime||", "throttlePct|||u"};
    // Seven facts in a grid of four by two leave the eighth cell empty.
    QTest::newRow("bar preset, plane") << "TelemetryBarPreset_Plane_P3" << 1
                                       << QStringList{"4x2 font 1 label 1", "groundSpeed|||u", "speed|||u", "throttlePct|||u", "rpm|||",
                                                      "distanceToHome|||u", "flightDistance|||u", "flightTime|||", "-"};
    QTest::newRow("bar preset, helicopter") << "TelemetryBarPreset_Heli_P2" << 4
                                            << QStringList{"3x2 font 1 label 1", "throttlePct|||u", "rpm1|||", "distanceToHome|||u",
                                                           "flightDistance|||u", "flightTime|||", "-"};
    QTest::newRow("user bar") << "TelemetryBarUserSettings_Quad" << 2
                              << QStringList{"3x2 font -1 label -1", "-", "-", "-", "-", "-", "-"};
}

void ZvtCorePluginTest::editionDefaultLayouts()
{
    QFETCH(QString, group);
    QFETCH(int, mavType);
    QFETCH(QStringList, layout);
    QCOMPARE(layoutFor(group, mavType, false), layout);
}

void ZvtCorePluginTest::liveVehicleHooks()
{
    // A vehicle behind a link, as the station runs it: its firmware plug-in has the core plug-in make its set-up
    // plug-in and camera manager, its parameter store tells the set-up plug-in before it reports the parameters
    // ready, and its mission manager's items give the heading to the current waypoint. The start-up makes the
    // plug-in, which registers the hooks, before the vehicle manager.
    (void)ZvtCorePlugin::instance();
    // Switched off before the protocol and the vehicle manager are initialised, so the setting is
    // in place when the link brings in its first messages.
    SettingsManager::instance()->mavlinkSettings()->telemetrySave()->setRawValue(false);
    MAVLinkProtocol::instance()->init();
    MultiVehicleManager::instance()->init();
    // Shared rather than a plain local, because the lambda connected to the vehicle can outlast
    // this function. It stays invalid if the parameters do not become ready, and the comparison
    // with true then fails.
    auto setupCompleteWhenReady = std::make_shared<QVariant>();
    // Connected before the simulated vehicle exists, so that its parameter signal cannot come
    // first. The handle is used to drop the connection once the vehicle is found.
    const QMetaObject::Connection added = connect(
        MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded, this,
        [setupCompleteWhenReady](Vehicle *vehicle) {
            (void)connect(vehicle->parameterManager(), &ParameterManager::parametersReadyChanged, vehicle,
                          [setupCompleteWhenReady, vehicle](bool ready) {
                              // Read inside the signal, at the moment the parameters are reported
                              // ready. If the set-up plug-in were told afterwards, this would
                              // catch its earlier answer, which a check made later could not show.
                              if (ready && vehicle->autopilotPlugin()) {
                                  *setupCompleteWhenReady = vehicle->autopilotPlugin()->property("setupComplete");
                              }
                          });
        });
    _sim = new ZvtSimVehicle;
    // Its sensors are calibrated, its airframe chosen and its sticks mapped, so that its set-up plug-in reports it
    // set up.
    _config = VehicleTest::connectSimVehicle(*_sim, {"--home", "46.5,6.5,400", "--with", "mission", "--mission-items", "3",
                                                     "--param", "CAL_GYRO0_ID=1", "--param", "CAL_ACC0_ID=1",
                                                     "--param", "CAL_MAG0_ID=1", "--param", "SYS_AUTOSTART=4001:INT32",
                                                     "--param", "SYS_AUTOCONFIG=0:INT32", "--param", "RC_MAP_ROLL=1:INT32",
                                                     "--param", "RC_MAP_PITCH=2:INT32", "--param", "RC_MAP_YAW=4:INT32",
                                                     "--param", "RC_MAP_THROTTLE=3:INT32"});
    QVERIFY(_config);
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 15000);
    QVERIFY(vehicle);
    (void)disconnect(added);

    // The simulated vehicle is a PX4 one: its firmware plug-in's kind of set-up plug-in.
    auto *autopilot = qobject_cast<PX4AutoPilotPlugin *>(vehicle->autopilotPlugin());
    QVERIFY(autopilot);
    QCOMPARE(autopilot->parent(), vehicle);
    QVERIFY(qobject_cast<ZvtCameraManager *>(vehicle->cameraManager()));
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(30000));
    QCOMPARE(*setupCompleteWhenReady, QVariant(true));
    QVERIFY(autopilot->setupComplete());

    auto *missionManager = qobject_cast<PlanManager *>(vehicle->missionManager());
    QVERIFY(missionManager);
    // Three, as asked for with --mission-items. The items arrive over the link, so the count is
    // waited for.
    QTRY_COMPARE_WITH_TIMEOUT(int(missionManager->missionItems().count()), 3, ZvtTest::scaledMs(30000));
    // The expected headings are measured from the vehicle's position, so a valid one must have
    // arrived first.
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->coordinate().isValid(), ZvtTest::scaledMs(10000));
    // The simulated waypoints step 1e-4 degrees north and east from the vehicle's position; the first is at it.
    const struct
    {
        int seq;
        bool headingKnown;
    } steps[] = {{2, true}, {0, false}, {1, true}};
    // The order 2, 0, 1 takes the heading from known to unknown and back, and each message names a
    // different index from the one before it.
    for (const auto &step : steps) {
        QVERIFY(_sim->send(QStringLiteral("MISSION_CURRENT"), QJsonObject{{"seq", step.seq}, {"total", 3}}));
        // The message travels over the link and is handled later, so the heading is read after the
        // index has followed.
        QTRY_COMPARE_WITH_TIMEOUT(missionManager->currentIndex(), step.seq, ZvtTest::scaledMs(10000));
        const double heading = vehicle->headingToNextWP()->rawValue().toDouble();
        if (step.headingKnown) {
            // Item 2, for example, lies at 46.5002, 6.5002. At this latitude a degree east is
            // about 0.69 of a degree north in length, so seen from 46.5, 6.5 the azimuth is about
            // 34.5 degrees, and nearly the same for item 1.
            const QGeoCoordinate waypoint(46.5 + step.seq * 1e-4, 6.5 + step.seq * 1e-4);
            QVERIFY2(qAbs(heading - vehicle->coordinate().azimuthTo(waypoint)) < 0.01, qPrintable(QString::number(heading)));
        } else {
            // Item 0 is at the vehicle's own position, which leaves no direction to give, so the
            // heading has to be NaN and not zero, which would mean north.
            QVERIFY2(qIsNaN(heading), qPrintable(QString::number(heading)));
        }
    }
}

void ZvtCorePluginTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

int main(int argc, char *argv[])
{
    // A private home (the save directory lives under the documents directory, which test mode does not move)
    // and a private temporary directory for the telemetry log of the live vehicle.
    VehicleTest::prepareEnvironment();
    // Test mode changes where the standard paths lead, so it is turned on before the application
    // is made and looks them up.
    QStandardPaths::setTestModeEnabled(true);
    ZvtApplication app(argc, argv, true);
    ZvtTest::useLogRules();
    // The boot comes before the test object, since the tests use singletons and settings that have
    // to be in place by then.
    app.init();
    ZvtCorePluginTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtCorePluginTest.moc"
