// The ArduPilot setup pages in a real window against the simulated ArduPilot vehicles: the page buttons in
// their fixed order, and each core ArduPilot page opening from its button (flight modes, gimbal, lights, Sub
// frame, Sub motor, helicopter) and the follow page, with its unsupported-setup text.
#include "ParameterManager.h"
#include "ScreenSimVehicleFixture.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "AppSettings.h"
#include "ZvtApplication.h"
#include "ZvtPalette.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <algorithm>
#include <memory>

using namespace ScreenTest;

// The station is started once, in initTestCase(), without links. Each case, and each data row,
// then connects a simulated vehicle through _use() before it looks into the window, so none builds
// on the vehicle of the one before.
class APMSetupScreenTest : public QObject, public ScreenSimVehicleFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void pageOrder();
    void pagesOpen_data();
    void pagesOpen();
    void followPage_data();
    void followPage();
    void summaryNamesModes_data();
    void summaryNamesModes();
    void droneCanEmptyTable();
    void radioChannelMonitor();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    bool _use(const QStringList &options);
    // The page is given as in its button's objectName, pageItem is the objectName of an item to
    // wait for on the opened page. Null when a step fails, so callers check the result first.
    QQuickItem *_openSetup(const QString &page, const QString &pageItem);

};

namespace {

const QStringList kCopter{"--type", "quadrotor"};

// Written as NAME=value with an optional :TYPE; FOLL_DIST_MAX=100 goes without one. Some cases
// depend on the numbers: MODE1 to MODE6 have to match the names in summaryNamesModes() in order,
// and followPage() counts on the FOLL_OFS values. The frame parameters are added by _use(), as not
// every vehicle has them.
const QStringList kParams{
    "MODE1=0:INT8",          "MODE2=2:INT8",      "MODE3=3:INT8",
    "MODE4=5:INT8",        "MODE5=6:INT8",          "MODE6=9:INT8",          "MODE_CH=5:INT8",    "SIMPLE=0:INT8",
    "SUPER_SIMPLE=0:INT8", "RCMAP_ROLL=1:INT8",     "RCMAP_PITCH=2:INT8",    "RCMAP_THROTTLE=3:INT8",
    "RCMAP_YAW=4:INT8",    "RC3_MIN=1100:INT16",    "RC3_MAX=1900:INT16",    "RC3_TRIM=1510:INT16",
    "MNT1_TYPE=1:INT8",    "MNT1_DEFLT_MODE=3:INT8", "SERIAL1_BAUD=57:INT32", "SERIAL1_PROTOCOL=2:INT8",
    "BRD_PWM_COUNT=8:INT8", "SERVO9_FUNCTION=59:INT16", "JS_LIGHTS_STEPS=8:INT8", "FRAME_CONFIG=1:INT8",
    "H_SWASH_TYPE=0:INT8", "FOLL_ENABLE=1:INT8",    "FOLL_SYSID=255:INT16",  "FOLL_DIST_MAX=100",
    "FOLL_OFS_X=0",        "FOLL_OFS_Y=5",          "FOLL_OFS_Z=-5",         "FOLL_OFS_TYPE=1:INT8",
    "FOLL_ALT_TYPE=1:INT8", "FOLL_YAW_BEHAVE=1:INT8",
};

} // namespace

void APMSetupScreenTest::initTestCase()
{
    QVERIFY(_startStationWithoutLinks());
}

void APMSetupScreenTest::cleanupTestCase()
{
    QVERIFY(_closeSim());
}

void APMSetupScreenTest::cleanup()
{
    // Qt Test calls this after each data row too, so something left open is reported on the row
    // that left it.
    _verifyNothingLeftOpen();
}

bool APMSetupScreenTest::_use(const QStringList &options)
{
    QStringList all{"--autopilot", "ardupilot", "--rate", "0"};
    all << options;
    QStringList params = kParams;
    // contains() compares whole entries, so "sub" has to be an argument of its own. The quadrotor
    // and the helicopter both get the frame parameters.
    if (!options.contains(QLatin1String("sub"))) {
        // A Sub has no frame class.
        params << "FRAME_CLASS=1:INT8" << "FRAME_TYPE=1:INT8";
    }
    // Each entry becomes two arguments, for example "--param" and "MODE1=0:INT8".
    for (const QString &param : std::as_const(params)) {
        all << "--param" << param;
    }
    return _connectSim(all, 15000);
}

QQuickItem *APMSetupScreenTest::_openSetup(const QString &page, const QString &pageItem)
{
    if (!click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup")))) {
        return nullptr;
    }
    const QString button = QStringLiteral("setupButton_") + page;
    QQuickItem *item = nullptr;
    // The predicate stores what it finds, so item is the button once the wait succeeds, and the ||
    // lets the click come only after that.
    if (!QTest::qWaitFor([&] { return (item = findVisible(_window(), button)) != nullptr; }, ZvtTest::scaledMs(5000))
        || !click(_window(), item)) {
        return nullptr;
    }
    // From here item stands for the page's item and no longer for the button. The predicate writes
    // it at each poll, so it is null after a timeout and the wait's own result can be dropped.
    item = nullptr;
    (void)QTest::qWaitFor([&] { return (item = findVisible(_window(), pageItem)) != nullptr; }, ZvtTest::scaledMs(5000));
    return item;
}

void APMSetupScreenTest::pageOrder()
{
    // Has to come before the view is opened, as a warning logged earlier would not count. From
    // here on, a warning that contains this text fails the case.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("InstrumentValueIcons")));
    QVERIFY(_use(kCopter));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup"))));
    // The Sensors button stands for the whole list here. The frame awaited after it lets the
    // layout place the buttons, whose widths and positions are read next.
    QVERIFY(QTest::qWaitFor([this] { return findVisible(_window(), QStringLiteral("setupButton_Sensors")); },
                            ZvtTest::scaledMs(5000)));
    QVERIFY(waitForFrame(_window()));
    QList<QQuickItem *> buttons;
    QList<QQuickItem *> pending{_window()->contentItem()};
    // Walks the visual tree breadth first through childItems(), since visual children need not be
    // QObject children. The order found does not matter, because the buttons are sorted by
    // position afterwards.
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName().startsWith(QLatin1String("setupButton_")) && item->isVisible() && item->width() > 0) {
            buttons.append(item);
        }
        pending.append(item->childItems());
    }
    // mapToScene() makes buttons with different parents comparable. Just y is looked at, so the
    // buttons have to stand in one column; two at the same height would come in no fixed order.
    std::sort(buttons.begin(), buttons.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    QStringList names;
    for (QQuickItem *button : std::as_const(buttons)) {
        names << button->objectName().mid(int(qstrlen("setupButton_")));
    }
    // These two are taken out first, so neither their place nor their presence is checked.
    names.removeAll(QStringLiteral("summary"));
    names.removeAll(QStringLiteral("Joystick"));
    QCOMPARE(names, (QStringList{"Frame", "Sensors", "Position", "Power", "Radio", "Flight Modes", "Motor", "Servo",
                                 "Safety", "Tuning", "Gimbal", "SD Card", "DroneCAN", "Firmware", "Parameters"}));
    // The SD card's button draws its folder icon.
    QTRY_COMPARE(shownIconSource(findVisible(_window(), QStringLiteral("setupButton_SD Card"))),
                 QUrl(QStringLiteral("qrc:/InstrumentValueIcons/folder-outline.svg")));
}

void APMSetupScreenTest::pagesOpen_data()
{
    QTest::addColumn<QStringList>("vehicle");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("pageItem");
    QTest::newRow("flight modes") << kCopter << "Flight Modes" << "apmFlightModesSetup";
    QTest::newRow("gimbal") << kCopter << "Gimbal" << "apmGimbalInstance1";
    const QStringList sub{"--type", "sub", "--flight-sw-version", "4.0.0"};
    QTest::newRow("Sub lights") << sub << "Lights" << "apmLightsSetup";
    QTest::newRow("Sub frame") << sub << "Frame" << "subFrame_1";
    QTest::newRow("Sub motor") << sub << "Motor" << "startMotorDetection";
    QTest::newRow("helicopter") << QStringList{"--type", "helicopter", "--flight-sw-version", "4.0.0"} << "Heli"
                                << "apmHeliSetup";
}

void APMSetupScreenTest::pagesOpen()
{
    QFETCH(QStringList, vehicle);
    QFETCH(QString, page);
    QFETCH(QString, pageItem);
    QVERIFY(_use(vehicle));
    QQuickItem *item = _openSetup(page, pageItem);
    QVERIFY2(item, qPrintable(page));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(!findVisible(_window(), QStringLiteral("setupPrerequisite")));
}

void APMSetupScreenTest::followPage_data()
{
    QTest::addColumn<int>("sysid");
    QTest::addColumn<bool>("unsupported");
    // 255 is what kParams gives FOLL_SYSID already, 7 differs from it and is expected to bring up
    // the unsupported text.
    QTest::newRow("this station") << 255 << false;
    QTest::newRow("another station") << 7 << true;
}

void APMSetupScreenTest::followPage()
{
    QFETCH(int, sysid);
    QFETCH(bool, unsupported);
    QVERIFY(_use(kCopter));
    QVERIFY(_sim->command(QStringLiteral("param FOLL_SYSID %1").arg(sysid)));
    // The parameter was changed on the simulated vehicle. The station has to learn of it before
    // the page is created, or the page could start from the old value.
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QQmlComponent component(qmlEngine(_window()),
                            QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/APM/APMFollowComponent.qml")));
    // create() hands the object to its caller, and setParentItem() below sets a visual parent, not
    // an owner. So this pointer deletes the page, also when a check returns early.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *page = qobject_cast<QQuickItem *>(object.get());
    QVERIFY(page);
    // Without a visual parent the page would not be in the window. No layout sizes it here, so it
    // gets a fixed size, and the high z puts it above its siblings.
    page->setParentItem(_window()->contentItem());
    page->setSize(QSizeF(800, 600));
    page->setZ(1000);
    QVERIFY(waitForFrame(_window()));
    // find() and not findVisible(), because in the supported row the item is expected to exist but
    // be hidden.
    QQuickItem *text = find(page, QStringLiteral("followUnsupported"));
    QVERIFY(text);
    QCOMPARE(text->isVisible(), unsupported);
    if (!unsupported) {
        // X 0, Y 5, Z -5 read as 90 degrees, 5 m, 5 m.
        QCOMPARE(page->property("maintainOffsets").toBool(), false);
    }
}

void APMSetupScreenTest::summaryNamesModes_data()
{
    QTest::addColumn<int>("theme");
    QTest::newRow("light") << int(ZvtPalette::Light);
    QTest::newRow("dark") << int(ZvtPalette::Dark);
}

void APMSetupScreenTest::summaryNamesModes()
{
    QFETCH(int, theme);
    QVERIFY(_use(kCopter));
    SettingsManager::instance()->appSettings()->indoorPalette()->setRawValue(theme == int(ZvtPalette::Dark) ? 1 : 0);
    QVERIFY(_openSetup(QStringLiteral("summary"), QStringLiteral("setupSummary")));
    // The mode numbers as the copter's firmware names them.
    const QStringList names{"Stabilize", "Altitude Hold", "Auto", "Loiter", "RTL", "Land"};
    // Slots count from 1, the list from 0: slot 4 has MODE4=5 and expects names.at(3), "Loiter".
    for (int slot = 1; slot <= 6; ++slot) {
        QQuickItem *label = nullptr;
        QTRY_VERIFY((label = findVisible(_window(), QStringLiteral("flightModeSummary%1").arg(slot))));
        QTRY_COMPARE(label->property("text").toString(), QStringLiteral("Flight Mode %1: %2").arg(slot).arg(names.at(slot - 1)));
    }
    // The safety and position cards say something.
    QQuickItem *safety = findVisible(_window(), QStringLiteral("setupSummary_Safety"));
    QVERIFY(safety);
    QVERIFY(findVisible(_window(), QStringLiteral("apmSafetySummary")));
    QVERIFY(safety->isAncestorOf(findVisible(_window(), QStringLiteral("apmSafetySummary"))));
    QQuickItem *position = findVisible(_window(), QStringLiteral("setupSummary_Position"));
    QVERIFY(position);
    QQuickItem *none = findVisible(_window(), QStringLiteral("gpsSummaryNone"));
    QVERIFY(none && position->isAncestorOf(none));
    QVERIFY(waitForFrame(_window()));
    // The data tag in the name keeps the light row's picture from being overwritten by the dark
    // one's.
    QVERIFY(_window()->grabWindow().save(QStringLiteral("APMSetupScreenTest-summary-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
    SettingsManager::instance()->appSettings()->indoorPalette()->setRawValue(1);
}

void APMSetupScreenTest::droneCanEmptyTable()
{
    QVERIFY(_use(kCopter));
    QQuickItem *table = _openSetup(QStringLiteral("DroneCAN"), QStringLiteral("droneCanNodeTable"));
    QVERIFY(table);
    QQuickItem *empty = nullptr;
    QTRY_VERIFY((empty = findVisible(_window(), QStringLiteral("droneCanNoNodes"))));
    QVERIFY(empty->property("text").toString().startsWith(QStringLiteral("No nodes found.")));
    // No heading runs into the next: each one's text fits its column.
    QList<QQuickItem *> headers;
    for (QQuickItem *item : items(table, QString())) {
        // The bold font tells the headings from the table's other labels. inherits() takes the
        // class name as text, so no private header is needed.
        if (item->inherits("QQuickLabel") && item->property("font").value<QFont>().bold() && item->isVisible()) {
            headers.append(item);
        }
    }
    // Without this count the loop below would pass with no heading found.
    QCOMPARE(headers.size(), 7);
    for (QQuickItem *header : std::as_const(headers)) {
        // Leaves at least one pixel free: in a column 80 wide the text may take 79.
        QVERIFY2(header->property("contentWidth").toDouble() <= header->width() - 1, qPrintable(header->property("text").toString()));
    }
    QVERIFY(waitForFrame(_window()));
    QVERIFY(_window()->grabWindow().save(QStringLiteral("APMSetupScreenTest-dronecan.png")));
}

void APMSetupScreenTest::radioChannelMonitor()
{
    QVERIFY(_use(kCopter));
    QQuickItem *monitor = _openSetup(QStringLiteral("Radio"), QStringLiteral("rcChannelMonitor"));
    QVERIFY(monitor);
    // The bars follow what the vehicle's receiver reports, channel by channel. (The values go into the vehicle's
    // own stream: a message sent once beside it would be overwritten by the next centred one.)
    const QList<int> pwm{1100, 1200, 1300, 1400, 1600, 1700, 1800, 1900};
    // Eight different values, none of them the centre 1500, so a bar that shows a neighbour's
    // channel or a centred stick is noticed.
    QJsonArray values;
    for (int value : pwm) {
        values.append(value);
    }
    QVERIFY(_sim->setState({{"rc", values}}));
    for (int channel = 0; channel < pwm.size(); ++channel) {
        QQuickItem *bar = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((bar = find(monitor, QStringLiteral("rcChannel%1").arg(channel + 1))), ZvtTest::scaledMs(10000));
        QTRY_COMPARE_WITH_TIMEOUT(bar->property("pwm").toInt(), pwm.at(channel), ZvtTest::scaledMs(10000));
    }
    QVERIFY(!find(monitor, QStringLiteral("rcChannel9")));
}

ZVT_SCREEN_TEST_MAIN(APMSetupScreenTest)

#include "APMSetupScreenTest.moc"
