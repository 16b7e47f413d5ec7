/*
 * Boots one complete station in main, with core plug-in, QML engine and main window, and runs the
 * plug-in tests against it. Cases that need the booted window or its QML reach it through the
 * shared engine pointer, while the registry cases build private registries filled with probe
 * plug-ins. Table-driven cases take their rows from a partner slot ending in _data. The settings
 * store, the link manager and the core plug-in are shared by the whole run, so cases clear what
 * they are about to read or put back what they changed.
 */
#include "About.h"
#include "CommLink.h"
#include "CustomOptions.h"
#include "CustomPlugin.h"
#include "Disclaimer.h"
#include "FactValueGrid.h"
#include "LinkConfiguration.h"
#include "LinkManager.h"
#include "PluginsBase.h"
#include "PluginsFactory.h"
#include "PluginsRegistry.h"
#include "VehicleTestSupport.h"
#include "WindowsWindowHelper.h"
#include "ZvtAppServices.h"
#include "ZvtApplication.h"
#include "ZvtMessageLog.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The edition's plug-ins in the order the factory makes them.
const QStringList kPluginOrder = {
    "About", "AdsbApm", "AirframeSettingsManager", "AirspeedManager", "AltitudeCorrector", "BatterySettingsManager",
    "CameraSourceExtension", "CommLink", "DebugManager", "Disclaimer", "DroneCan", "FlightControllerManager",
    "FlyProperties", "GPSSettingsManager", "MavlinkForwarding", "MotorTestManager", "NetworkRTK", "NoFlyZoneManager",
    "ParamsAuth", "ParamsExt", "PrecheckList", "QZXingManager", "RadioSettings", "RebootManager",
    "RemoteIDSettingsHelper", "RemoteIdScanner", "RemoteSettingsManager", "SDCardExplorer", "SITL",
    "SafetySettingsManager", "ServoSettingsManager", "TuningSettingsManager", "UomSpecification", "VideoForwarder",
    "WiFiManager", "WindDirectionpointer", "plugin-example"};

// A plug-in of a test: its name, whether its initialisation succeeds, and a shared log of its calls.
class ProbePlugin : public PluginsBase
{
public:
    // The log is borrowed, not owned. It must outlive the registry holding the probe, because the
    // registry's destructor still calls cleanup, which appends to it.
    ProbePlugin(const QString &name, QStringList *calls, bool initializes = true)
        : _name(name), _calls(calls), _initializes(initializes)
    {
    }
    QString pluginName() const override { return _name; }
    bool initialize() override
    {
        // Logged before the result is returned, so an initialisation that fails leaves its entry
        // too.
        _calls->append(QStringLiteral("init ") + _name);
        return _initializes;
    }
    // Logs whether or not initialize ran before, which lets a test see clean-up calls on plug-ins
    // that were not started.
    void cleanup() override { _calls->append(QStringLiteral("cleanup ") + _name); }

private:
    QString _name;
    QStringList *_calls;
    bool _initializes;
};

// The engine and main window the core plug-in made for this test.
QQmlApplicationEngine *s_engine = nullptr;

// Each call opens a fresh QSettings that the caller owns. Used inside one expression it is
// destroyed at the end of the statement, and a QSettings writes its pending changes when it is
// destroyed.
std::unique_ptr<QSettings> settings()
{
    return std::unique_ptr<QSettings>(ZvtAppServices::createSettings());
}

} // namespace

// The edition's plug-in framework in a booted station: the registry and its 37 plug-ins, their QML singletons,
// the core plug-in's options, indicators, presets and main window, the frame's hit test, the link and
// disclaimer plug-ins.
class MrvPluginsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared, and calls a slot ending in _data to
    // fill the table of its partner instead of running it as a case. Moving a slot therefore
    // changes what earlier cases have left in the shared settings and window.
    void bootRegisteredEveryPluginInOrder();
    void registryRefusesBadPlugins_data();
    void registryRefusesBadPlugins();
    void registryOrderAndFailures();
    void statusAndTypeNames_data();
    void statusAndTypeNames();
    void qmlSeesSingletons();
    void optionsFollowAdvancedUI();
    void mainWindowFrame();
    void hitTest_data();
    void hitTest();
    void titleBarHeight_data();
    void titleBarHeight();
    void presetVersions();
    void pageCounts_data();
    void pageCounts();
    void defaultLinkName_data();
    void defaultLinkName();
    void disclaimerState_data();
    void disclaimerState();
    void updateNoticeOnFlyView();
    void disclaimerDeclineQuits();
};

// Builds two lists and compares them: the registry's enabled names cut down to the known ones, and
// the known names cut down to those switched on. A missing, doubled or misplaced plug-in makes
// them differ, while one switched off in this build is absent from both.
void MrvPluginsTest::bootRegisteredEveryPluginInOrder()
{
    // The plug-ins of this build keep their places in the edition's order; one added to the edition (not in the
    // list) may stand anywhere.
    QStringList names;
    for (PluginsBase *plugin : PluginsRegistry::instance()->enabledPlugins()) {
        if (kPluginOrder.contains(plugin->pluginName())) {
            names << plugin->pluginName();
        }
        // Checked for plug-ins outside the list as well: the registry is the QObject parent, so it
        // owns them.
        QCOMPARE(plugin->parent(), PluginsRegistry::instance());
    }
    QStringList built;
    for (const QString &name : kPluginOrder) {
        if (isPluginEnabled(name)) {
            built << name;
        }
    }
    QCOMPARE(names, built);
}

void MrvPluginsTest::registryRefusesBadPlugins_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");
    QTest::newRow("empty name") << QString() << "Cannot register plugin with empty name";
    // The name repeats the probe that the test body registers before it tries this row.
    QTest::newRow("duplicate") << "first" << "Plugin \"first\" is already registered";
}

void MrvPluginsTest::registryRefusesBadPlugins()
{
    QFETCH(QString, name);
    QFETCH(QString, warning);
    QStringList calls;
    PluginsRegistry registry;
    QVERIFY(registry.registerPlugin(new ProbePlugin(QStringLiteral("first"), &calls)));
    // A QPointer turns null when its object is deleted. That is how the test sees that a refused
    // plug-in is destroyed by the registry, so a caller must not use the pointer after a refusal.
    QPointer<PluginsBase> refused = new ProbePlugin(name, &calls);
    // The expected text has to be announced before the call that logs it. Qt Test also fails the
    // case if the message does not arrive.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QVERIFY(!registry.registerPlugin(refused));
    QVERIFY(refused.isNull());
    QTest::ignoreMessage(QtWarningMsg, "Cannot register null plugin");
    QVERIFY(!registry.registerPlugin(nullptr));
    // The same object a second time is refused but kept.
    PluginsBase *first = registry.plugins().constFirst();
    QTest::ignoreMessage(QtWarningMsg, "Plugin \"first\" is already registered");
    // Here the refused object is the registered one, so deleting it as in the refusal above would
    // leave a dangling pointer in the registry's list.
    QVERIFY(!registry.registerPlugin(first));
    QCOMPARE(registry.plugins(), QList<PluginsBase *>{first});
}

void MrvPluginsTest::registryOrderAndFailures()
{
    // Declared ahead of both registries, since their destructors write to it through the probes.
    QStringList calls;
    {
        PluginsRegistry registry;
        for (const char *name : {"a", "b", "c"}) {
            // Only "b" is set to fail. As initializePlugins is expected to return true below, that
            // probe cannot have been asked.
            QVERIFY(registry.registerPlugin(new ProbePlugin(QString::fromLatin1(name), &calls, *name != 'b')));
        }
        // Names outside the status table are switched off: nothing is initialised.
        QVERIFY(registry.initializePlugins());
        QVERIFY(registry.enabledPlugins().isEmpty());
        registry.cleanupPlugins();
        // Clean-up runs in reverse order of registration and covers plug-ins that were not
        // initialised.
        QCOMPARE(calls, QStringList({"cleanup c", "cleanup b", "cleanup a"}));
        // Emptied so that the comparison after the block sees just the calls made by the
        // destructor. The probes are still registered at this point, hence the same three entries
        // again.
        calls.clear();
    }
    // The destructor cleans up once more.
    QCOMPARE(calls, QStringList({"cleanup c", "cleanup b", "cleanup a"}));

    // Enabled names: a failure in the middle stops nothing and is reported.
    calls.clear();
    PluginsRegistry registry;
    for (const char *name : {"About", "CommLink", "SITL"}) {
        // qstrcmp gives 0 for equal strings, so CommLink is the one probe whose initialisation
        // fails. The three names must be switched on in the build for the expected calls to hold.
        QVERIFY(registry.registerPlugin(new ProbePlugin(QString::fromLatin1(name), &calls, qstrcmp(name, "CommLink") != 0)));
    }
    QTest::ignoreMessage(QtWarningMsg, "Failed to initialize plugin: \"CommLink\"");
    QVERIFY(!registry.initializePlugins());
    QCOMPARE(calls, QStringList({"init About", "init CommLink", "init SITL"}));
    // The failed plug-in still counts as enabled: the list does not depend on how initialisation
    // went.
    QCOMPARE(registry.enabledPlugins().size(), 3);
}

// The rows fix two separate rules. The enabled lookup is case-sensitive, so "about" is not found.
// The type name drops a leading "plugin-", removes dashes, capitalises each part and appends
// "Plugin": "my-own-tool" gives "MyOwnToolPlugin", and "plugin-" alone leaves just "Plugin".
void MrvPluginsTest::statusAndTypeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("typeName");
    QTest::newRow("first row") << "About" << true << "AboutPlugin";
    QTest::newRow("lower case") << "about" << false << "AboutPlugin";
    QTest::newRow("plugin prefix") << "plugin-example" << true << "ExamplePlugin";
    QTest::newRow("prefix alone") << "plugin-" << false << "Plugin";
    QTest::newRow("dashes") << "my-own-tool" << false << "MyOwnToolPlugin";
    QTest::newRow("long name") << "AirframeSettingsManager" << true << "AirframeSettingsManagerPlugin";
    QTest::newRow("upper case") << "SITL" << true << "SITLPlugin";
}

void MrvPluginsTest::statusAndTypeNames()
{
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    QFETCH(QString, typeName);
    // Must exist before the lookup below, whose log line is read back from it.
    const ZvtTest::MessageLog log(QStringLiteral("gcs.plugins.status"));
    QCOMPARE(isPluginEnabled(name), enabled);
    // For "SITL" the expected line is "SITL is ENABLED (macro = 1)", for "about" it is "Plugin not
    // found: about".
    const QString line = enabled ? name + QStringLiteral(" is ENABLED (macro = 1)") : QStringLiteral("Plugin not found: ") + name;
    // Exactly one match, so a lookup that logged twice or stayed silent would fail.
    QCOMPARE(ZvtTest::matching(log.messages(), QStringLiteral("gcs.plugins.status: ") + line).size(), 1);
    QCOMPARE(PluginsBase::defaultTypeName(name), typeName);
}

void MrvPluginsTest::qmlSeesSingletons()
{
    QQmlApplicationEngine *engine = s_engine;
    QVERIFY(engine);
    QQmlComponent component(engine);
    // The QML is compiled from this string, and the URL only serves as its base address and in
    // error texts. Some singletons go by another name than their plug-in: TuningsSettings reports
    // "TuningSettingsManager" and NoFlyZone reports "NoFlyZoneManager".
    component.setData("import QtQml\nimport Morvane.Plugins.QmlModes 1.0\nQtObject {\n"
                      "  property var names: [AboutPlugin.pluginName, ExamplePlugin.pluginName, SITLPlugin.pluginName,\n"
                      "    DebugManager.pluginName, BatterySettings.pluginName, TuningsSettings.pluginName,\n"
                      "    NoFlyZone.pluginName, CommLinkPlugin.version, DisclaimerPlugin.contents.length]\n}\n",
                      QUrl(QStringLiteral("qrc:/probe/Probe.qml")));
    // create() hands the object to the caller. It is declared after the component and so destroyed
    // before it.
    std::unique_ptr<QObject> probe(component.create());
    QVERIFY2(probe, qPrintable(component.errorString()));
    // The values are compared as text, so the number of disclaimer paragraphs, 2, is expected as
    // "2".
    QCOMPARE(probe->property("names").toStringList(),
             QStringList({"About", "plugin-example", "SITL", "DebugManager", "BatterySettingsManager",
                          "TuningSettingsManager", "NoFlyZoneManager", "1.0.0", "2"}));
}

void MrvPluginsTest::optionsFollowAdvancedUI()
{
    CustomPlugin *plugin = CustomPlugin::instance();
    auto *options = qobject_cast<CustomOptions *>(plugin->options());
    QVERIFY(options);
    QVERIFY(options->flyView()->inherits("CustomFlyViewOptions"));
    QSignalSpy spy(options, &ZvtOptions::showFirmwareUpgradeChanged);
    // The starting value is kept because the core plug-in is shared. The test flips it, whichever
    // it is, and sets it back at the end.
    const bool before = plugin->showAdvancedUI();
    plugin->setShowAdvancedUI(!before);
    QCOMPARE(spy.count(), 1);
    // The signal carries the new value, which must agree with what the getter returns afterwards.
    QCOMPARE(spy.at(0).at(0).toBool(), !before);
    QCOMPARE(options->showFirmwareUpgrade(), !before);
    plugin->setShowAdvancedUI(before);

    // Two reads, the same five indicators, each a file of the edition.
    const QVariantList indicators = plugin->mrvtoolBarIndicators();
    QCOMPARE(plugin->mrvtoolBarIndicators(), indicators);
    QCOMPARE(indicators.size(), 5);
    QCOMPARE(indicators.at(1).toUrl(), QUrl(QStringLiteral("qrc:/Custom/qml/Zavolta/MrvToolBars/02_CommLinkIndicator.qml")));
    for (const QVariant &indicator : indicators) {
        QQmlComponent component(s_engine, indicator.toUrl());
        // Ready means that the file and the types it uses compiled. No indicator is created, so
        // errors that show up only at run time are outside this check.
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    }
    QVERIFY(!plugin->property("isPaletteTestEnabled").toBool());
}

void MrvPluginsTest::mainWindowFrame()
{
    // The main window is frameless, with the edition's title bar and one frame helper.
    auto *window = qobject_cast<QQuickWindow *>(s_engine->rootObjects().value(0));
    QVERIFY(window);
    QVERIFY(window->flags() & Qt::FramelessWindowHint);
    QCOMPARE(window->findChildren<WindowsWindowHelper *>().size(), 1);
    QVERIFY(window->findChild<QObject *>(QStringLiteral("mrvTitleBar")));
    QVERIFY(window->property("_zvtTitleBarHeight").toDouble() > 0);
    // The disclaimer cases look up this same object in the booted window and open their dialog on
    // it.
    QVERIFY(window->findChild<QObject *>(QString::fromLatin1(Disclaimer::hostObjectName)));

    // A root object that is not a window gets none.
    QQmlApplicationEngine engine;
    engine.loadData("import QtQml\nQtObject { objectName: \"notAWindow\" }\n");
    QCOMPARE(engine.rootObjects().size(), 1);
    // Uses an engine of its own whose first root is the plain object loaded above, and that first
    // root is what the next check reads.
    CustomPlugin::instance()->createRootWindow(&engine);
    QVERIFY(engine.rootObjects().constFirst()->findChildren<WindowsWindowHelper *>().isEmpty());
}

void MrvPluginsTest::hitTest_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<int>("expected");
    // Client area 1000 x 600, border 8, title band 40: the caption ends at x = 1000 - 180 = 820.
    QTest::newRow("caption end") << QPoint(820, 20) << false << int(WindowsWindowHelper::Caption);
    QTest::newRow("buttons band") << QPoint(821, 20) << false << int(WindowsWindowHelper::Client);
    // Corners win over edges: (3, 3) lies within the border of 8 on both the left and the top
    // side, and must not be reported as either edge.
    QTest::newRow("top-left square") << QPoint(3, 3) << false << int(WindowsWindowHelper::TopLeft);
    QTest::newRow("top-right square") << QPoint(995, 2) << false << int(WindowsWindowHelper::TopRight);
    QTest::newRow("bottom-left square") << QPoint(1, 597) << false << int(WindowsWindowHelper::BottomLeft);
    QTest::newRow("bottom-right square") << QPoint(999, 599) << false << int(WindowsWindowHelper::BottomRight);
    QTest::newRow("top edge") << QPoint(500, 2) << false << int(WindowsWindowHelper::Top);
    QTest::newRow("bottom edge") << QPoint(500, 595) << false << int(WindowsWindowHelper::Bottom);
    QTest::newRow("left edge") << QPoint(2, 300) << false << int(WindowsWindowHelper::Left);
    QTest::newRow("right edge") << QPoint(995, 300) << false << int(WindowsWindowHelper::Right);
    QTest::newRow("inside") << QPoint(500, 300) << false << int(WindowsWindowHelper::Client);
    // A maximised window has no resize border. The same point (3, 3) then falls in the title band
    // of 40 and becomes caption, while (2, 300) lies below the band and becomes client area.
    QTest::newRow("maximised corner is caption") << QPoint(3, 3) << true << int(WindowsWindowHelper::Caption);
    QTest::newRow("maximised edge is client") << QPoint(2, 300) << true << int(WindowsWindowHelper::Client);
}

void MrvPluginsTest::hitTest()
{
    QFETCH(QPoint, point);
    QFETCH(bool, maximised);
    QFETCH(int, expected);
    // The width of the buttons band is not passed in, so changing it in the helper moves the
    // caption limit that the 820 and 821 rows pin down.
    QCOMPARE(WindowsWindowHelper::hitTest(point, QSize(1000, 600), 8, 40, maximised), expected);
}

void MrvPluginsTest::titleBarHeight_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("expected");
    // The fallback of 40 is returned as it is, without scaling: at 144 dpi it stays 40 and does
    // not become 60.
    QTest::newRow("unset") << QVariant() << 144 << 40;
    // 96 dpi counts as 100 %, so 144 / 96 = 1.5 and 32 * 1.5 = 48.
    QTest::newRow("32 at 150 %") << QVariant(32.0) << 144 << 48;
    QTest::newRow("32.5 rounds away") << QVariant(32.5) << 96 << 33;
    // Zero and text that is no number are not taken as heights, so both give the fallback.
    QTest::newRow("zero keeps") << QVariant(0) << 96 << 40;
    QTest::newRow("text keeps") << QVariant(QStringLiteral("tall")) << 96 << 40;
}

void MrvPluginsTest::titleBarHeight()
{
    QFETCH(QVariant, value);
    QFETCH(int, dpi);
    QFETCH(int, expected);
    QCOMPARE(WindowsWindowHelper::scaledTitleBarHeight(value, dpi, 40), expected);
}

void MrvPluginsTest::presetVersions()
{
    CustomPlugin *plugin = CustomPlugin::instance();
    const QStringList groups = {"TelemetryBarPreset_P0", "TelemetryBarPreset_P1", "TelemetryLargeBarAbovePreset_A",
                                "TelemetryLargeBarRightPreset_B", "TelemetryBarUserSettings_1"};
    // A settings group exists only while it holds a key, so one value is written into each. The
    // settings object closes when the lambda ends, before the plug-in reads the store.
    const auto seed = [&groups]() {
        auto s = settings();
        for (const QString &group : groups) {
            s->setValue(group + QStringLiteral("/columns"), 2);
        }
    };
    // Lists the top-level groups whose names start with "Telemetry", sorted so that storage order
    // does not matter. pageCounts writes a group called TelemetryCustomPageCount, which would pass
    // this filter, so it has to run after this case.
    const auto remaining = []() {
        QStringList kept = settings()->childGroups();
        kept.removeIf([](const QString &group) { return !group.startsWith(QLatin1String("Telemetry")); });
        kept.sort();
        return kept;
    };

    // The versions a telemetry bar of an earlier run stored in the shared test settings are not this case's.
    settings()->remove(QStringLiteral("CustomPresetVersion"));
    seed();
    // A version that differs from the stored one returns true, wipes the presets of that scope and
    // is stored, so the second call with 5 returns false. The user settings group survives, as do
    // the presets of the large bar.
    QVERIFY(plugin->checkPresetDataVersion(QStringLiteral("TelemetryBar"), 5));
    QVERIFY(!plugin->checkPresetDataVersion(QStringLiteral("TelemetryBar"), 5));
    QCOMPARE(remaining(), QStringList({"TelemetryBarUserSettings_1", "TelemetryLargeBarAbovePreset_A",
                                       "TelemetryLargeBarRightPreset_B"}));
    // Puts back the groups removed by the previous step, so each scope is tested against the full
    // set.
    seed();
    QVERIFY(plugin->checkPresetDataVersion(QStringLiteral("TelemetryLargeBar"), 5));
    QCOMPARE(remaining(), QStringList({"TelemetryBarPreset_P0", "TelemetryBarPreset_P1", "TelemetryBarUserSettings_1"}));
    // Another scope only keeps its version.
    QVERIFY(plugin->checkPresetDataVersion(QStringLiteral("Other"), 2));
    QCOMPARE(settings()->value(QStringLiteral("CustomPresetVersion/Other")).toInt(), 2);
    seed();
    plugin->clearAllPresetSettings();
    // The result equals the one for the TelemetryLargeBar scope: the large bar's groups go, while
    // the TelemetryBarPreset groups stay.
    QCOMPARE(remaining(), QStringList({"TelemetryBarPreset_P0", "TelemetryBarPreset_P1", "TelemetryBarUserSettings_1"}));
}

// Counts are limited to 0 to 10 when stored: 15 becomes 10, -2 becomes 0, and 4 is kept.
void MrvPluginsTest::pageCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("stored");
    QTest::newRow("above ten") << 15 << 10;
    QTest::newRow("negative") << -2 << 0;
    QTest::newRow("inside") << 4 << 4;
}

void MrvPluginsTest::pageCounts()
{
    QFETCH(int, count);
    QFETCH(int, stored);
    CustomPlugin *plugin = CustomPlugin::instance();
    plugin->setVehicleCustomPageCount(QStringLiteral("A"), QStringLiteral("B"), count);
    QCOMPARE(settings()->value(QStringLiteral("TelemetryCustomPageCount/A_B")).toInt(), stored);
    // The last argument is the default for a missing entry. None of the stored values is 3, so a
    // result of 3 here would mean the entry was not found.
    QCOMPARE(plugin->vehicleCustomPageCount(QStringLiteral("A"), QStringLiteral("B"), 3), stored);
    // With an empty first name the stored count is not used and the default comes back.
    QCOMPARE(plugin->vehicleCustomPageCount(QString(), QStringLiteral("B"), 3), 3);
}

void MrvPluginsTest::defaultLinkName_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("manual");
    QTest::newRow("none") << QStringList() << "Untitled 1" << 0;
    // The highest number wins, plus one: surrounding spaces and letter case are ignored, so "
    // untitled 7  " counts as 7 and gives "Untitled 8".
    QTest::newRow("highest of three") << QStringList({"Untitled 3", "  untitled 7  ", "Untitled 5 extra"}) << "Untitled 8" << 3;
    // -4 and x do not raise the number, but the Chinese form of the prefix counts too: its 2 gives
    // "Untitled 3".
    QTest::newRow("negative and words") << QStringList({"Untitled -4", "Untitled x", "未命名 2"}) << "Untitled 3" << 3;
}

void MrvPluginsTest::defaultLinkName()
{
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    QFETCH(int, manual);
    LinkManager *manager = LinkManager::instance();
    CommLink *linkPlugin = nullptr;
    for (PluginsBase *plugin : PluginsRegistry::instance()->plugins()) {
        // Keeps the first match and passes over the rest.
        linkPlugin = linkPlugin ? linkPlugin : qobject_cast<CommLink *>(plugin);
    }
    QVERIFY(linkPlugin);
    // The station may already hold links, so the manual count is checked as a difference from this
    // one.
    const int before = int(manager->linkConfigurations().size());
    QList<LinkConfiguration *> made;
    for (const QString &name : names) {
        LinkConfiguration *config = manager->createConfiguration(LinkConfiguration::TypeUdp, name);
        manager->endCreateConfiguration(config);
        // Keeps the pointer found at the end of the manager's list, because that is the entry to
        // remove afterwards. This relies on new configurations being appended.
        made << manager->linkConfigurations().constLast().data();
    }
    // A dynamic link counts for the name but not as a manual link.
    LinkConfiguration *dynamic = manager->createConfiguration(LinkConfiguration::TypeUdp, QStringLiteral("auto"));
    // Set before the configuration is handed over, so the manager receives it already marked as
    // dynamic.
    dynamic->setDynamic(true);
    manager->endCreateConfiguration(dynamic);
    made << manager->linkConfigurations().constLast().data();

    QCOMPARE(linkPlugin->getDefaultLinkName(), expected);
    QCOMPARE(linkPlugin->getManualLinkCount() - before, manual);
    QCOMPARE(linkPlugin->getVehicleCountOnLink(nullptr), 0);
    for (LinkConfiguration *config : made) {
        // The manager outlives the case, so a link left behind would change the name and count
        // expected by the next row.
        manager->removeConfiguration(config);
    }

    QSignalSpy spy(linkPlugin, &CommLink::openCommLinkViewChanged);
    linkPlugin->setOpenCommLinkView(true);
    // Setting the same value again must not emit, which is why one signal is expected for two
    // calls.
    linkPlugin->setOpenCommLinkView(true);
    QCOMPARE(spy.count(), 1);
    linkPlugin->setOpenCommLinkView(false);
}

void MrvPluginsTest::disclaimerState_data()
{
    QTest::addColumn<QVariant>("storedAccept");
    QTest::addColumn<QVariant>("storedShow");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("showAgain");
    QTest::addColumn<bool>("opens");
    // An invalid QVariant stands for a key that is not stored. Over these rows the dialog opens
    // when the text was not accepted, or was accepted with the wish to see it again.
    QTest::newRow("fresh") << QVariant() << QVariant() << false << false << true;
    QTest::newRow("accepted for good") << QVariant(true) << QVariant(false) << true << false << false;
    QTest::newRow("accepted, show again") << QVariant(true) << QVariant(true) << true << true << true;
    QTest::newRow("wrong types") << QVariant(QStringLiteral("maybe")) << QVariant(7) << false << false << true;
}

void MrvPluginsTest::disclaimerState()
{
    QFETCH(QVariant, storedAccept);
    QFETCH(QVariant, storedShow);
    QFETCH(bool, accepted);
    QFETCH(bool, showAgain);
    QFETCH(bool, opens);

    Disclaimer disclaimer;
    // The group name contains a SHA-256 digest of the whole text, in Base64. Changing a word of
    // the disclaimer leads to another group, so an acceptance of the old text no longer counts.
    const QByteArray digest = QCryptographicHash::hash(disclaimer.contents().join(QString()).toUtf8(), QCryptographicHash::Sha256);
    const QString group = disclaimer.settingsGroup();
    QCOMPARE(group, QStringLiteral("Disclaimer") + QString::fromLatin1(digest.toBase64()));
    {
        auto s = settings();
        // Removes what an earlier row or run stored, since a row without values writes nothing and
        // must find the group empty.
        s->remove(group);
        s->beginGroup(group);
        if (storedAccept.isValid()) s->setValue(QStringLiteral("accept"), storedAccept);
        if (storedShow.isValid()) s->setValue(QStringLiteral("show"), storedShow);
    }
    if (QTest::currentDataTag() == QByteArray("wrong types")) {
        // Each call covers a single message, and both stored values have the wrong type, so the
        // line is needed twice.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a bool")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a bool")));
    }
    disclaimer.readState();
    QCOMPARE(disclaimer.accepted(), accepted);
    QCOMPARE(disclaimer.showAgain(), showAgain);

    // The fly view's layer of the booted window is the host; the dialog opens on it (or not).
    QQmlApplicationEngine *engine = s_engine;
    QObject *layer = engine->rootObjects().constFirst()->findChild<QObject *>(QString::fromLatin1(Disclaimer::hostObjectName));
    QVERIFY(layer);
    disclaimer.openAtStartUp(engine);
    QObject *dialog = layer->findChild<QObject *>(QStringLiteral("disclaimerDialog"));
    // The pointer is turned into a bool, so the row also checks that no dialog appears when none
    // is due.
    QCOMPARE(dialog != nullptr, opens);
    // Deleted at once so that the later search cannot find this dialog. For rows where none opened
    // the pointer is null, and delete does nothing.
    delete dialog;

    // Accepting for good is stored and keeps the dialog away next time.
    disclaimer.accept(true);
    QVERIFY(disclaimer.accepted());
    QVERIFY(!disclaimer.showAgain());
    QCOMPARE(settings()->value(group + QStringLiteral("/show")).toBool(), false);
    // A second object starts without the first one's state, so its answer has to come from the
    // settings.
    Disclaimer next;
    next.readState();
    next.openAtStartUp(engine);
    QVERIFY(!layer->findChild<QObject *>(QStringLiteral("disclaimerDialog")));
    disclaimer.accept(false);
    // The stored "show" is the opposite of the argument: accept(true) stores false, accept(false)
    // stores true.
    QCOMPARE(settings()->value(group + QStringLiteral("/show")).toBool(), true);
}

void MrvPluginsTest::updateNoticeOnFlyView()
{
    About *about = nullptr;
    for (PluginsBase *plugin : PluginsRegistry::instance()->enabledPlugins()) {
        about = about ? about : qobject_cast<About *>(plugin);
    }
    QVERIFY(about);
    QObject *root = s_engine->rootObjects().constFirst();
    QObject *layer = root->findChild<QObject *>(QStringLiteral("fly-view-layer"));
    QVERIFY(layer);
    // Hands over the layer before the page is requested, as the drawer is looked up under it
    // below.
    about->onDisplayCheckVersion(layer);
    about->setLastVersion(QStringLiteral("v9.9.9"));
    about->setIsLast(false);
    // The title bar names the new version.
    QObject *notice = root->findChild<QObject *>(QStringLiteral("mrvTitleBarNewVersion"));
    QVERIFY(notice);
    QVERIFY(notice->property("visible").toBool());
    // Only the end of the text is compared, which leaves the wording in front of the version open.
    QVERIFY(notice->property("text").toString().endsWith(QLatin1String(" v9.9.9")));

    about->showCheckVersion();
    QObject *drawer = layer->findChild<QObject *>(QStringLiteral("screenFullDrawer"));
    QVERIFY(drawer);
    QCOMPARE(drawer->property("interactive").toBool(), false);
    auto *loader = drawer->property("loader").value<QObject *>();
    QVERIFY(loader);
    // The loader may fill only once events are processed, so the check keeps the event loop
    // turning until the page is there or the time runs out.
    QTRY_VERIFY(loader->property("item").value<QObject *>());
    QObject *page = loader->property("item").value<QObject *>();
    QCOMPARE(page->objectName(), QStringLiteral("checkVersion"));
    // "I known" closes it.
    QVERIFY(QMetaObject::invokeMethod(page, "closeRequested"));
    // Closing may take several passes of the event loop, hence the retrying check.
    QTRY_VERIFY(!drawer->property("visible").toBool());
    // Also takes the notice off the shared title bar. The visibility binding is re-evaluated at
    // once, so a plain check is enough.
    about->setIsLast(true);
    QVERIFY(!notice->property("visible").toBool());
}

void MrvPluginsTest::disclaimerDeclineQuits()
{
    Disclaimer disclaimer;
    // Both timers are set before exec() because that call blocks. The refusal fires on the first
    // pass of the loop and must end it with code 0.
    QTimer::singleShot(0, &disclaimer, &Disclaimer::unaccept);
    // Turns a refusal that does not quit into a failure: the loop then ends with 7 instead of
    // hanging. The timer is still pending after a pass, so a case that runs an event loop should
    // not be added behind this one.
    QTimer::singleShot(ZvtTest::scaledMs(5000), qApp, []() { QCoreApplication::exit(7); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

int main(int argc, char *argv[])
{
    VehicleTest::prepareEnvironment();
    // Redirects the standard paths to test locations. It has to come before the application is
    // built, so that start-up does not pick up the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    ZvtApplication app(argc, argv, true);
    ZvtTest::useLogRules();
    app.init();
    // The normal boot's edition steps: plug-ins, engine, main window.
    CustomPlugin::instance()->init();
    s_engine = CustomPlugin::instance()->createQmlApplicationEngine(&app);
    CustomPlugin::instance()->createRootWindow(s_engine);
    MrvPluginsTest test;
    // The result is held back so that the engine can be deleted before main returns and the
    // application object is destroyed.
    const int result = QTest::qExec(&test, argc, argv);
    // The window's bindings must not outlive the application they draw with.
    delete s_engine;
    s_engine = nullptr;
    return result;
}

#include "MrvPluginsTest.moc"
