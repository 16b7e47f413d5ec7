/*
 * Checks groups of settings one at a time, with no manager around them. Rows name a group and a
 * setting as text; makeGroup turns the first into an object and factOf looks up the second as a Qt
 * property, so one test body serves many settings. The settings file is reset before a test
 * function or data row runs, and groups are built after that, so they report either their defaults
 * or what the row stored.
 */
#include "AutoConnectSettings.h"
#include "FlightModeSettings.h"
#include "FlyViewSettings.h"
#include "GimbalControllerSettings.h"
#include "LogViewerSettings.h"
#include "MapsSettings.h"
#include "OfflineMapsSettings.h"
#include "PlanViewSettings.h"
#include "SettingsTestSupport.h"
#include "Viewer3DSettings.h"
#include "ZvtTestApplication.h"

#include <QtTest/QtTest>

#include <functional>
#include <memory>

namespace {

// Gives the caller ownership of a new group, or null for a name that isn't in the table. The names
// double as sections of the settings file: storedValuesLoadTyped writes "Maps/maxCacheDiskSize"
// and then builds "Maps", so the two must agree.
std::unique_ptr<SettingsGroup> makeGroup(const QString &name)
{
    static const QHash<QString, std::function<SettingsGroup *()>> factories = {
        {"AutoConnect", [] { return new AutoConnectSettings; }},
        {"FlightMode", [] { return new FlightModeSettings; }},
        {"FlyView", [] { return new FlyViewSettings; }},
        {"GimbalController", [] { return new GimbalControllerSettings; }},
        {"LogViewer", [] { return new LogViewerSettings; }},
        {"Maps", [] { return new MapsSettings; }},
        {"OfflineMaps", [] { return new OfflineMapsSettings; }},
        {"PlanView", [] { return new PlanViewSettings; }},
        {"Viewer3D", [] { return new Viewer3DSettings; }},
    };
    const auto factory = factories.value(name);
    return std::unique_ptr<SettingsGroup>(factory ? factory() : nullptr);
}

// Goes through the property system, so a misspelled setting gives an invalid QVariant and from it
// a null pointer, not a build error. The fact must not be used once its group is gone.
Fact *factOf(QObject *group, const QString &name)
{
    return group->property(name.toLatin1().constData()).value<Fact *>();
}

} // namespace

// Qt Test pairs a slot with its namesake ending in _data: that one fills a table, and the test
// then runs once per row.
class SettingsGroupsDefaultsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row too, so a value stored by one row can't turn up in the next.
    void init() { SettingsTest::resetSettingsFile(); }

    void defaults_data();
    void defaults();
    void storedValuesLoadTyped_data();
    void storedValuesLoadTyped();
    void userValidation_data();
    void userValidation();
    void hiddenFlightModes_data();
    void hiddenFlightModes();
    void flightModeAccessors();
    void metaDataDisplaySelectedId();
    void instrumentPanelChoices();
    void telemetryColours();
};

void SettingsGroupsDefaultsTest::defaults_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("expected");

    const auto row = [](const char *group, const char *setting, const QVariant &expected) {
        QTest::addRow("%s/%s", group, setting) << QString::fromLatin1(group) << QString::fromLatin1(setting) << expected;
    };
    row("AutoConnect", "autoConnectUDP", true);
    row("AutoConnect", "autoConnectZeroConf", true);
    row("AutoConnect", "autoConnectNmeaPort", "Disabled");
    row("AutoConnect", "autoConnectNmeaBaud", 4800u);
    row("AutoConnect", "udpListenPort", 14550u);
    row("AutoConnect", "udpTargetHostIP", "");
    row("AutoConnect", "udpTargetHostPort", 14550u);
    row("AutoConnect", "nmeaUdpPort", 14401u);
    row("FlyView", "guidedMinimumAltitude", 2.0);
    row("FlyView", "guidedMaximumAltitude", 121.92);
    row("FlyView", "maxGoToLocationDistance", 1000.0);
    row("FlyView", "forwardFlightGoToLocationLoiterRad", 80.0);
    row("FlyView", "goToLocationRequiresConfirmInGuided", true);
    row("FlyView", "requestControlTimeout", 10u);
    row("FlyView", "telemetryLabelTypeGlobal", 1u);
    row("FlyView", "telemetryFontSizeGlobal", 1u);
    row("FlyView", "telemetryPresetEnabled", true);
    row("FlyView", "remoteIdScannerDisplay", true);
    row("FlightMode", "requireModeChangeConfirmation", true);
    row("FlightMode", "flightModeDisplayMode", 0u);
    row("GimbalController", "cameraVFov", 80u);
    row("GimbalController", "cameraSlideSpeed", 30u);
    row("GimbalController", "showAzimuthIndicatorOnMap", true);
    row("GimbalController", "joystickButtonsSpeed", 20u);
    row("GimbalController", "zoomMinSpeed", 5u);
    row("GimbalController", "zoomMaxSpeed", 60u);
    row("Maps", "maxCacheDiskSize", 1024u);
    row("Maps", "maxCacheMemorySize", 128u);
    row("OfflineMaps", "minZoomLevelDownload", 13u);
    row("OfflineMaps", "maxZoomLevelDownload", 19u);
    row("OfflineMaps", "maxTilesForDownload", 100000u);
    row("PlanView", "showMissionItemStatus", true);
    row("PlanView", "allowMultipleLandingPatterns", true);
    row("PlanView", "vtolTransitionDistance", 300.0);
    row("PlanView", "useConditionGate", false);
    row("Viewer3D", "enabled", false);
    row("Viewer3D", "osmFilePath", "Please select an OSM file");
    row("Viewer3D", "buildingLevelHeight", 3.0);
    row("Viewer3D", "altitudeBias", 0.0);
    row("LogViewer", "xAxisShowLocalTime", false);
}

void SettingsGroupsDefaultsTest::defaults()
{
    QFETCH(QString, group);
    QFETCH(QString, setting);
    QFETCH(QVariant, expected);

    const std::unique_ptr<SettingsGroup> settings = makeGroup(group);
    QVERIFY(settings);
    Fact *fact = factOf(settings.get(), setting);
    QVERIFY(fact);
    QCOMPARE(fact->rawValue(), expected);
    // Building a group and reading a default must leave the file untouched, so that it holds no
    // value nobody has set.
    QVERIFY(SettingsTest::settingsFileContents().isEmpty());
}

// The stored column is text whatever the type of the setting. A row passes when the fact turns
// "14551" into an unsigned 14551 or "250.5" into a double; a fact that kept the string would not
// match.
void SettingsGroupsDefaultsTest::storedValuesLoadTyped_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("bool") << "Viewer3D" << "enabled" << "true" << QVariant(true);
    QTest::newRow("uint") << "AutoConnect" << "udpListenPort" << "14551" << QVariant(14551u);
    QTest::newRow("double") << "PlanView" << "vtolTransitionDistance" << "250.5" << QVariant(250.5);
    // No range check on load.
    QTest::newRow("below range") << "FlyView" << "requestControlTimeout" << "2" << QVariant(2u);
    QTest::newRow("zero cache") << "Maps" << "maxCacheDiskSize" << "0" << QVariant(0u);
}

void SettingsGroupsDefaultsTest::storedValuesLoadTyped()
{
    QFETCH(QString, group);
    QFETCH(QString, setting);
    QFETCH(QString, stored);
    QFETCH(QVariant, expected);

    // Stored before the group is built, so the value is there whenever the fact loads it.
    SettingsTest::resetSettingsFile({{group + QLatin1Char('/') + setting, stored}});
    const std::unique_ptr<SettingsGroup> settings = makeGroup(group);
    QCOMPARE(factOf(settings.get(), setting)->rawValue(), expected);
}

// Where both sides of a limit are listed, the rows fix it exactly: 2 refused, 3 and 60 accepted,
// 61 refused make the range of requestControlTimeout 3 to 60 inclusive. A changed limit needs its
// rows changed as well.
void SettingsGroupsDefaultsTest::userValidation_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("control timeout 2") << "FlyView" << "requestControlTimeout" << "2" << false;
    QTest::newRow("control timeout 3") << "FlyView" << "requestControlTimeout" << "3" << true;
    QTest::newRow("control timeout 60") << "FlyView" << "requestControlTimeout" << "60" << true;
    QTest::newRow("control timeout 61") << "FlyView" << "requestControlTimeout" << "61" << false;
    QTest::newRow("go-to distance 0") << "FlyView" << "maxGoToLocationDistance" << "0" << false;
    QTest::newRow("loiter radius 24") << "FlyView" << "forwardFlightGoToLocationLoiterRad" << "24" << false;
    QTest::newRow("page count 9") << "FlyView" << "telemetryPageCount" << "9" << true;
    QTest::newRow("page count 10") << "FlyView" << "telemetryPageCount" << "10" << false;
    QTest::newRow("current page 9") << "FlyView" << "telemetryCurrentPage" << "9" << false;
    QTest::newRow("transition 99") << "PlanView" << "vtolTransitionDistance" << "99" << false;
    QTest::newRow("transition 100") << "PlanView" << "vtolTransitionDistance" << "100" << true;
    QTest::newRow("disk cache 262145") << "Maps" << "maxCacheDiskSize" << "262145" << false;
    QTest::newRow("memory cache 1024") << "Maps" << "maxCacheMemorySize" << "1024" << true;
    QTest::newRow("memory cache 0") << "Maps" << "maxCacheMemorySize" << "0" << false;
    QTest::newRow("zoom 21") << "OfflineMaps" << "maxZoomLevelDownload" << "21" << false;
    QTest::newRow("zoom 0") << "OfflineMaps" << "minZoomLevelDownload" << "0" << false;
}

void SettingsGroupsDefaultsTest::userValidation()
{
    QFETCH(QString, group);
    QFETCH(QString, setting);
    QFETCH(QString, value);
    QFETCH(bool, accepted);

    const std::unique_ptr<SettingsGroup> settings = makeGroup(group);
    const QString error = factOf(settings.get(), setting)->validate(value, false);
    // An empty error means the value was accepted. One comparison covers both outcomes, but a
    // value wrongly accepted has no error to print, so then the row name is the clue.
    QVERIFY2(error.isEmpty() == accepted, qPrintable(error));
}

// The order of the modes counts, since the lists are compared element by element. An empty list
// means nothing is hidden by default.
void SettingsGroupsDefaultsTest::hiddenFlightModes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("hidden");

    QTest::newRow("px4 multi-rotor") << "px4HiddenFlightModesMultiRotor"
                                     << QStringList{"Manual", "Offboard", "Rattitude", "Precision Land"};
    QTest::newRow("px4 fixed wing") << "px4HiddenFlightModesFixedWing" << QStringList{"Offboard", "Acro", "Rattitude"};
    QTest::newRow("px4 sub") << "px4HiddenFlightModesSub" << QStringList{"Offboard"};
    QTest::newRow("apm VTOL") << "apmHiddenFlightModesVTOL" << QStringList();
    QTest::newRow("apm rover") << "apmHiddenFlightModesRoverBoat" << QStringList();
    QTest::newRow("apm multi-rotor") << "apmHiddenFlightModesMultiRotor"
                                     << QStringList{"Acro", "Circle", "Drift", "Sport", "Flip", "Brake", "Throw", "Guided",
                                                    "Guided No GPS", "Flow Hold", "ZigZag", "Turtle", "Autotune",
                                                    "SystemID", "AutoRotate"};
}

void SettingsGroupsDefaultsTest::hiddenFlightModes()
{
    QFETCH(QString, key);
    QFETCH(QStringList, hidden);

    FlightModeSettings settings;
    Fact *fact = factOf(&settings, key);
    QVERIFY(fact);
    // Without SkipEmptyParts an empty text would split into one empty string, and rows expecting
    // an empty list would fail. Spaces are not trimmed, so "Manual, Offboard" would give "
    // Offboard" and not match.
    QCOMPARE(fact->rawValue().toString().split(QLatin1Char(','), Qt::SkipEmptyParts), hidden);
}

// Tries two prefixes with six vehicle classes, twelve keys in all, for instance
// "apmHiddenFlightModes" + "Sub" = "apmHiddenFlightModesSub".
void SettingsGroupsDefaultsTest::flightModeAccessors()
{
    // The QML indicator builds the key from prefix and vehicle class and looks it up among the properties.
    FlightModeSettings settings;
    for (const char *prefix : {"px4HiddenFlightModes", "apmHiddenFlightModes"}) {
        for (const char *vehicleClass : {"MultiRotor", "FixedWing", "VTOL", "RoverBoat", "Sub", "Airship"}) {
            const QString key = QString::fromLatin1(prefix) + QString::fromLatin1(vehicleClass);
            QVERIFY2(factOf(&settings, key), qPrintable(key));
        }
    }
    // The bare prefix without a vehicle class must not be a property; -1 is the answer for an
    // unknown name.
    QCOMPARE(FlightModeSettings::staticMetaObject.indexOfProperty("px4HiddenFlightModes"), -1);
}

// Covers a value that lives as long as its object: it starts at -1, signals a change and is not
// saved.
void SettingsGroupsDefaultsTest::metaDataDisplaySelectedId()
{
    {
        FlyViewSettings settings;
        QCOMPARE(settings.metaDataDisplaySelectedId(), -1);
        QSignalSpy spy(&settings, &FlyViewSettings::metaDataDisplaySelectedIdChanged);
        settings.setProperty("metaDataDisplaySelectedId", 4);
        QCOMPARE(spy.count(), 1);
        // Setting 4 again must not signal, so the count stays at 1.
        settings.setMetaDataDisplaySelectedId(4);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(settings.metaDataDisplaySelectedId(), 4);
    }
    // The first object is gone by now, so this one stands for the next program start; a saved 4
    // would show up here.
    FlyViewSettings restarted;
    QCOMPARE(restarted.metaDataDisplaySelectedId(), -1);
    QVERIFY(!SettingsTest::settingsFileText().contains("metaDataDisplaySelectedId"));
}

void SettingsGroupsDefaultsTest::instrumentPanelChoices()
{
    FlyViewSettings settings;
    Fact *fact = settings.instrumentQmlFile2();
    QCOMPARE(fact->rawValue().toString(), QStringLiteral("qrc:/qml/Zavolta/FlightMap/Widgets/IntegratedCompassAttitude.qml"));
    QCOMPARE(fact->enumStrings(),
             QStringList({"Integrated Compass & Attitude", "Horizontal Compass & Attitude", "Large Vertical"}));
    // Names and values are parallel lists, so index 2 must pair "Large Vertical" with the vertical
    // compass file. Reordering one list alone would select the wrong panel.
    QCOMPARE(fact->enumValues().at(2).toString(), QStringLiteral("qrc:/qml/Zavolta/FlightMap/Widgets/VerticalCompassAttitude.qml"));
    QCOMPARE(settings.telemetryLayoutType()->enumStrings(), QStringList({"Left & Top", "Left & Right", "Left Only", "Top Only"}));
}

void SettingsGroupsDefaultsTest::telemetryColours()
{
    FlyViewSettings settings;
    const QRegularExpression colour(QStringLiteral("^#[0-9a-f]{6}$"));
    QList<QStringList> lists;
    // This order fixes the indexes used below: 0 is GPS2, 1 is GPS1, 2 is AHRS.
    for (Fact *fact : {settings.showGPS2TrajectoryColor(), settings.showGPS1TrajectoryColor(), settings.showAHRSTrajectoryColor()}) {
        const QStringList colours = fact->rawValue().toString().split(QLatin1Char(','));
        // This split keeps empty parts, so a trailing comma would give 16 and fail.
        QCOMPARE(colours.size(), 15);
        for (const QString &text : colours) {
            QVERIFY2(colour.match(text).hasMatch(), qPrintable(text));
        }
        lists << colours;
    }
    // Rotations of one sequence: GPS1 starts five colours later than GPS2, AHRS ten.
    QCOMPARE(lists[1], lists[0].mid(5) + lists[0].mid(0, 5));
    // The last five of the 15 come first, then the first ten. Position i of the three lists thus
    // shows entries i, i + 5 and i + 10 of the GPS2 list, modulo 15: at position 7 these are 7, 12
    // and 2.
    QCOMPARE(lists[2], lists[0].mid(10) + lists[0].mid(0, 10));
}

int main(int argc, char *argv[])
{
    // Comes before the application object, so that paths looked up while it is built already lie
    // in the temporary home.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    SettingsGroupsDefaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SettingsGroupsDefaultsTest.moc"
