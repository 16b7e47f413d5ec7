// The vehicle setup view in a real window against the simulated vehicles: the PX4 sensors page warns about
// calibrating over a UDP link and not over TCP; the sensors summaries and the set-up indicator follow a
// calibration parameter changed at the vehicle or by the station; the orientation pictures show the sides of a
// running compass calibration; each PX4 page opens from its button; the motor buttons send motor tests; the WiFi
// bridge page reads the bridge's status document from a local server.
#include "../AutoPilotPlugins/ActuatorsTestSupport.h"
#include "AutoConnectSettings.h"
#include "AutoPilotPlugin.h"
#include "ESP8266ComponentController.h"
#include "Fact.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScreenTestSupport.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "TCPConfiguration.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <memory>

using namespace ScreenTest;

namespace SetupViewScreen {

// Gives each WiFi bridge page the port of a local status server as the setup view loads it: the loader's signal
// comes before the event loop runs again, so before the page's first read.
class BridgePort : public QObject
{
    Q_OBJECT

public:
    BridgePort(QObject *loader, quint16 port) : QObject(loader), port(port)
    {
        (void)connect(loader, SIGNAL(loaded()), this, SLOT(_loaded()));
    }

    quint16 port;

private slots:
    void _loaded()
    {
        QObject *page = parent()->property("item").value<QObject *>();
        if (page && page->objectName() == QLatin1String("esp8266Setup")) {
            page->setProperty("statusPort", port);
        }
    }
};

/// The bridge's counters, numbered from base: vpackets base + 1, gpackets base + 2, … gsent base + 6.
const char *const kCounters[] = {"vpackets", "gpackets", "vlost", "glost", "vsent", "gsent"};

QByteArray statusJson(int base)
{
    QJsonObject status;
    for (int i = 0; i < 6; ++i) {
        status.insert(QLatin1String(kCounters[i]), base + i + 1);
    }
    return QJsonDocument(status).toJson(QJsonDocument::Compact);
}

/// The first visible item whose text is this.
QQuickItem *shownText(QQuickWindow *window, const QString &text)
{
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->isVisible() && item->width() > 0 && item->property("text").toString() == text) {
            return item;
        }
        pending.append(item->childItems());
    }
    return nullptr;
}

/// Whether the page shows the counters numbered from base.
bool showsCounters(QQuickWindow *window, int base)
{
    for (int i = 1; i <= 6; ++i) {
        if (!shownText(window, QString::number(base + i))) {
            return false;
        }
    }
    return true;
}

} // namespace SetupViewScreen

class SetupViewScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void motorButtons_data();
    void motorButtons();
    void sensorsWifiWarning_data();
    void sensorsWifiWarning();
    void orientationPictures();
    void px4Pages_data();
    void px4Pages();
    void bridgeStatus();
    void bridgeReadAnsweredAfterLeaving();
    void bridgeSilentReadGivenUp();
    void summariesFollowParameters_data();
    void summariesFollowParameters();
    void actuatorPage();
    void actuatorAllMotors();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// Connects the simulated vehicle of this autopilot and vehicle type over this link ("udp" or "tcp") unless it
    /// is the one connected; true once its parameters are ready.
    bool _use(const QString &autopilot, const QString &link, const QString &type = QStringLiteral("quadrotor"));
    /// Opens the setup view's page of this name (the summary for an empty name); the page item, or null.
    QQuickItem *_openSetup(const QString &page, const QString &pageItem);
    /// The short factor for a case that waits for the WiFi bridge's status period or read time-out. The vehicle
    /// the case uses is connected afresh under it, as the station's link check would take the product's heartbeat
    /// for a lost vehicle, and the next case connects its own.
    std::unique_ptr<ScopedTimerScale> _shortBridgeTimers();

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    QString _connected;
    bool _reconnectAfterCase = false;
    Vehicle *_vehicle = nullptr;
    /// The WiFi bridge's status server while no test serves a script of its own.
    ZvtTestHttpServer _bridge;
    QPointer<SetupViewScreen::BridgePort> _bridgePort;
    ActuatorsSim::MetadataTree _actuatorTree;
};

void SetupViewScreenTest::initTestCase()
{
    QVERIFY(startStation());
    // Only the test's own vehicles: no listening on the shared auto-connect port, where others' vehicles talk.
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    for (const SharedLinkInterfacePtr &link : LinkManager::instance()->links()) {
        if (const SharedLinkConfigurationPtr config = link->linkConfiguration()) {
            LinkManager::instance()->removeConfiguration(config.get());
        }
    }
    QVERIFY(VehicleTest::waitForNoVehicles());
    QVERIFY(_bridge.listen());
    _bridge.setRoute("/status.json", SetupViewScreen::statusJson(100));
}

void SetupViewScreenTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim, 1));
}

void SetupViewScreenTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    if (_reconnectAfterCase) {
        _connected.clear();
        _reconnectAfterCase = false;
    }
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

std::unique_ptr<ScopedTimerScale> SetupViewScreenTest::_shortBridgeTimers()
{
    auto shorter = std::make_unique<ScopedTimerScale>(ScopedTimerScale::shortFactor());
    _connected.clear();
    _reconnectAfterCase = true;
    return shorter;
}

bool SetupViewScreenTest::_use(const QString &autopilot, const QString &link, const QString &type)
{
    const QString wanted = autopilot + QLatin1Char('/') + link + QLatin1Char('/') + type;
    if (_connected == wanted) {
        return true;
    }
    if (!VehicleTest::closeSimVehicle(_config, _sim, 1)) {
        return false;
    }
    _connected.clear();
    _vehicle = nullptr;
    const QStringList px4Params{"CAL_GYRO0_ID=1310988:INT32", "CAL_ACC0_ID=1310988:INT32", "CAL_MAG0_ID=197388:INT32",
                                "CAL_MAG_SIDES=63:INT32", "SYS_AUTOSTART=4001:INT32", "SYS_AUTOCONFIG=0:INT32",
                                "RC_MAP_ROLL=1:INT32",
                                "RC_MAP_PITCH=2:INT32", "RC_MAP_YAW=4:INT32", "RC_MAP_THROTTLE=3:INT32",
                                "COM_RC_IN_MODE=0:INT32", "RC_MAP_FLTMODE=5:INT32", "COM_FLTMODE1=0:INT32",
                                "COM_FLTMODE2=1:INT32", "COM_FLTMODE3=2:INT32", "COM_FLTMODE4=3:INT32",
                                "COM_FLTMODE5=4:INT32", "COM_FLTMODE6=5:INT32", "SLNK_RADIO_CHAN=80:INT32",
                                "SLNK_RADIO_RATE=2:INT32", "SLNK_RADIO_ADDR1=0:INT32", "SLNK_RADIO_ADDR2=0:INT32"};
    const QStringList apmParams{"INS_ACCOFFS_X=0.5", "INS_ACCOFFS_Y=0", "INS_ACCOFFS_Z=0", "COMPASS_DEV_ID=97539:INT32",
                                "COMPASS_USE=1:INT8", "COMPASS_OFS_X=10", "COMPASS_OFS_Y=11", "COMPASS_OFS_Z=12",
                                // A calibrated radio: the sensors decide whether the vehicle is set up.
                                "RCMAP_ROLL=1:INT8", "RCMAP_PITCH=2:INT8", "RCMAP_THROTTLE=3:INT8",
                                "RCMAP_YAW=4:INT8", "RC1_TRIM=1510:INT16"};
    // "px4-actuators": the PX4 vehicle publishing the example actuator metadata with the parameters it names.
    const bool actuators = autopilot == QLatin1String("px4-actuators");
    const QString firmware = actuators ? QStringLiteral("px4") : autopilot;
    QStringList options{"--autopilot", firmware, "--type", type, "--rate", "0"};
    if (firmware == QLatin1String("px4")) {
        // A WiFi bridge as component 240 at 127.0.0.1, listed ahead of the vehicle's own parameters: the page
        // list is made once the vehicle's list is complete.
        QJsonArray bridge;
        const auto add = [&bridge](const QString &name, double value) {
            bridge.append(QJsonObject{{"name", name}, {"type", "UINT32"}, {"value", value}, {"component", 240}});
        };
        add(QStringLiteral("SW_VER"), 0x01020003);
        add(QStringLiteral("WIFI_IPADDRESS"), 0x0100007F);
        add(QStringLiteral("UART_BAUDRATE"), 921600);
        add(QStringLiteral("WIFI_MODE"), 0);
        add(QStringLiteral("WIFI_CHANNEL"), 6);
        add(QStringLiteral("WIFI_UDP_HPORT"), 14550);
        for (const char *prefix : {"WIFI_SSID", "WIFI_PASSWORD"}) {
            for (int i = 1; i <= 4; ++i) {
                add(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i), 0);
            }
        }
        if (actuators) {
            for (const QJsonValue &param : ActuatorsSim::vehicleParams()) {
                const QString name = param.toObject().value("name").toString();
                if (!std::any_of(px4Params.cbegin(), px4Params.cend(), [&name](const QString &p) { return p.startsWith(name + '='); })) {
                    bridge.append(param);
                }
            }
            if (!_actuatorTree.write(ActuatorsSim::readFile(ActuatorsSim::exampleFile()))) {
                return false;
            }
            options << _actuatorTree.options();
        }
        options << "--params" << QString::fromUtf8(QJsonDocument(bridge).toJson(QJsonDocument::Compact));
    }
    for (const QString &param : firmware == QLatin1String("px4") ? px4Params : apmParams) {
        options << "--param" << param;
    }
    _sim = new ZvtSimVehicle();
    if (link == QLatin1String("udp")) {
        _config = VehicleTest::connectSimVehicle(*_sim, options);
    } else if (_sim->start(QStringList{"--tcp", "0"} + options)) {
        auto *config = new TCPConfiguration(QStringLiteral("SetupTcp"));
        config->setHost(QStringLiteral("127.0.0.1"));
        config->setPort(_sim->port());
        _config = VehicleTest::connectLink(config);
    }
    if (!_config || !(_vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)))) {
        return false;
    }
    Vehicle *vehicle = _vehicle;
    if (!QTest::qWaitFor([vehicle] { return vehicle->parameterManager()->parametersReady(); }, ZvtTest::scaledMs(15000))) {
        return false;
    }
    (void)dismissMessages(_window());
    _connected = wanted;
    return true;
}

QQuickItem *SetupViewScreenTest::_openSetup(const QString &page, const QString &pageItem)
{
    if (!click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup")))) {
        return nullptr;
    }
    if (!_bridgePort) {
        QQuickItem *loader = find(_window(), QStringLiteral("setupPageLoader"));
        if (!loader) {
            return nullptr;
        }
        _bridgePort = new SetupViewScreen::BridgePort(loader, _bridge.port());
    }
    const QString button = page.isEmpty() ? QStringLiteral("setupButton_summary") : QStringLiteral("setupButton_") + page;
    QQuickItem *item = nullptr;
    if (!QTest::qWaitFor([&] { return (item = findVisible(_window(), button)) != nullptr; }, ZvtTest::scaledMs(5000)) ||
        !click(_window(), item)) {
        return nullptr;
    }
    item = nullptr;
    (void)QTest::qWaitFor([&] { return (item = findVisible(_window(), pageItem)) != nullptr; }, ZvtTest::scaledMs(5000));
    return item;
}

void SetupViewScreenTest::sensorsWifiWarning_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("warned");
    QTest::newRow("TCP") << "tcp" << false;
    QTest::newRow("UDP") << "udp" << true;
}

void SetupViewScreenTest::sensorsWifiWarning()
{
    QFETCH(QString, link);
    QFETCH(bool, warned);
    QVERIFY(_use(QStringLiteral("px4"), link));
    // Open the page afresh: the warning is given as the page opens.
    QVERIFY(_openSetup(QString(), QStringLiteral("setupSummary")));
    QQuickItem *page = _openSetup(QStringLiteral("Sensors"), QStringLiteral("sensorsSetup"));
    QVERIFY(page);
    QVERIFY(waitForFrame(_window()));
    QObject *warning = page->findChild<QObject *>(QStringLiteral("wifiCalibrationWarning"));
    QVERIFY(warning);
    QCOMPARE(warning->property("visible").toBool(), warned);
    if (warned) {
        QCOMPARE(warning->property("title").toString(), QStringLiteral("Sensor Calibration"));
        QQuickItem *text = findVisible(_window(), QStringLiteral("wifiCalibrationWarningText"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(),
                 QStringLiteral("Performing sensor calibration over a WiFi connection is known to be unreliable. You should "
                                "disconnect and perform calibration using a direct USB connection instead."));
        QVERIFY(QMetaObject::invokeMethod(warning, "accept"));
        QTRY_VERIFY(!warning->property("visible").toBool());
    }
}

void SetupViewScreenTest::orientationPictures()
{
    QVERIFY(_use(QStringLiteral("px4"), QStringLiteral("udp")));
    QQuickItem *page = _openSetup(QStringLiteral("Sensors"), QStringLiteral("sensorsSetup"));
    QVERIFY(page);
    if (QObject *warning = page->findChild<QObject *>(QStringLiteral("wifiCalibrationWarning"))) {
        QVERIFY(QMetaObject::invokeMethod(warning, "accept"));
    }
    QObject *controller = nullptr;
    for (QObject *child : page->findChildren<QObject *>()) {
        if (QLatin1String(child->metaObject()->className()) == QLatin1String("SensorsComponentController")) {
            controller = child;
        }
    }
    QVERIFY(controller);
    QVERIFY(QMetaObject::invokeMethod(controller, "calibrateCompass"));
    QVERIFY(_sim->command(QStringLiteral(R"(cal-px4-texts ["[cal] calibration started: 2 mag", "[cal] down orientation detected", "[cal] down side done, rotate to a different side", "[cal] front orientation detected"])")));
    QTRY_VERIFY_WITH_TIMEOUT(controller->property("orientationCalNoseDownSideRotate").toBool(), ZvtTest::scaledMs(5000));

    // Each side drawn in its own orientation; only the side being turned shows the turning arrow.
    const QList<std::pair<QString, double>> sides = {{"Down", 0},   {"UpsideDown", 0}, {"Left", -90},
                                                     {"Right", 90}, {"NoseDown", 90},  {"TailDown", -90}};
    QVERIFY(waitForFrame(_window()));
    for (const auto &[side, angle] : sides) {
        QQuickItem *picture = findVisible(_window(), QStringLiteral("orientationPicture_") + side);
        QVERIFY2(picture, qPrintable(side));
        QCOMPARE(picture->property("angle").toDouble(), angle);
        QCOMPARE(picture->property("rearView").toBool(), side == QLatin1String("Left") || side == QLatin1String("Right"));
        QCOMPARE(picture->property("mirrored").toBool(), side == QLatin1String("UpsideDown"));
        const QList<QQuickItem *> arrows = picture->findChildren<QQuickItem *>(QStringLiteral("orientationRotateArrow"));
        QCOMPARE(arrows.size(), 1);
        QCOMPARE(arrows.first()->isVisible(), side == QLatin1String("NoseDown"));
    }

    QVERIFY(QMetaObject::invokeMethod(controller, "cancelCalibration"));
    QTRY_VERIFY_WITH_TIMEOUT(!controller->property("showOrientationCalArea").toBool(), ZvtTest::scaledMs(5000));
    QVERIFY(!findVisible(_window(), QStringLiteral("orientationPicture_Down")));
}

void SetupViewScreenTest::motorButtons_data()
{
    // The vehicle, link, motor buttons shown, whether the count is unknown, the button clicked, the throttle's
    // steps of 5 % from 0 (arrow keys). The rover goes first and the quadrotor over TCP, so that the next
    // function starts on the vehicle connected.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("unknownCount");
    QTest::addColumn<int>("motor");
    QTest::addColumn<int>("steps");
    QTest::newRow("rover: count unknown, motor 8 at 25 %") << "rover" << "udp" << 8 << true << 8 << 5;
    QTest::newRow("quadrotor: motor 1 at 0 %") << "quadrotor" << "tcp" << 4 << false << 1 << 0;
    QTest::newRow("quadrotor: motor 4 at 100 %") << "quadrotor" << "tcp" << 4 << false << 4 << 20;
}

void SetupViewScreenTest::motorButtons()
{
    QFETCH(QString, type);
    QFETCH(QString, link);
    QFETCH(int, buttons);
    QFETCH(bool, unknownCount);
    QFETCH(int, motor);
    QFETCH(int, steps);
    QVERIFY(_use(QStringLiteral("px4"), link, type));
    QVERIFY(_openSetup(QString(), QStringLiteral("setupSummary")));
    QVERIFY(_openSetup(QStringLiteral("Motors"), QStringLiteral("motorSetup")));
    QVERIFY(waitForFrame(_window()));

    QQuickItem *warning = findVisible(_window(), QStringLiteral("motorCountWarning"));
    QCOMPARE(warning != nullptr, unknownCount);
    if (warning) {
        QCOMPARE(warning->property("text").toString(), QStringLiteral("Warning: Unable to determine motor count"));
    }
    QVERIFY(findVisible(_window(), QStringLiteral("motorButton%1").arg(buttons)));
    QVERIFY(!find(_window(), QStringLiteral("motorButton%1").arg(buttons + 1)));
    QQuickItem *button = findVisible(_window(), QStringLiteral("motorButton%1").arg(motor));
    QVERIFY(button);
    QVERIFY(!button->isEnabled());

    // The safety switch enables the buttons and the throttle; the throttle takes the arrow keys.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("motorSafetySwitch"))));
    QTRY_VERIFY(button->isEnabled());
    QQuickItem *throttle = findVisible(_window(), QStringLiteral("motorThrottle"));
    QVERIFY(throttle);
    QVERIFY(click(_window(), throttle->property("handle").value<QQuickItem *>()));
    QTRY_VERIFY(throttle->hasActiveFocus());
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(_window(), Qt::Key_Right);
    }
    const int percent = 5 * steps;
    QTRY_VERIFY(SetupViewScreen::shownText(_window(), QStringLiteral("%1 %").arg(percent)));

    const int from = _sim->receivedCount();
    QVERIFY(click(_window(), button));
    const auto sent = _sim->waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(5000),
                                           [](const ZvtSimVehicle::Message &m) { return m.number("command") == 209; },
                                           from);
    QVERIFY(sent);
    QCOMPARE(sent->number("param1"), double(motor));
    QCOMPARE(sent->number("param2"), 0.0);
    QCOMPARE(sent->number("param3"), double(percent));
    QCOMPARE(sent->number("param4"), percent == 0 ? 0.0 : 3.0);
    QCOMPARE(sent->number("param6"), 2.0);
}

void SetupViewScreenTest::px4Pages_data()
{
    // The page's button, its item, an item it shows and that item's text (any text when empty).
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("pageItem");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("text");
    QTest::newRow("Airframe") << "Airframe" << "airframeSetup" << "airframeTile_Quadrotor x" << "";
    QTest::newRow("Radio") << "Radio" << "radioSetup" << "radioNextButton" << "Calibrate";
    QTest::newRow("Flight Modes") << "Flight Modes" << "flightModesSetup" << "flightModeRow6" << "";
    QTest::newRow("Motors") << "Motors" << "motorSetup" << "motorButton4" << "4";
    QTest::newRow("WiFi Bridge") << "WiFi Bridge" << "esp8266Setup" << "bridgeSsid" << "";
    QTest::newRow("Syslink") << "Syslink" << "syslinkSetup" << "syslinkChannel" << "80";
    QTest::newRow("Safety") << "Safety" << "safetySetup" << "safetySetup" << "";
    QTest::newRow("PID Tuning") << "PID Tuning" << "px4TuningCopter" << "px4TuningCopter" << "";
}

void SetupViewScreenTest::px4Pages()
{
    QFETCH(QString, page);
    QFETCH(QString, pageItem);
    QFETCH(QString, shown);
    QFETCH(QString, text);
    // A page that reports a parameter it lacks or meets a QML error fails.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Missing parameter|AutoPilotPlugins/")));
    QVERIFY(_use(QStringLiteral("px4"), QStringLiteral("udp")));
    QVERIFY(_openSetup(page, pageItem));
    QVERIFY(!findVisible(_window(), QStringLiteral("setupPrerequisite")));
    QQuickItem *item = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((item = findVisible(_window(), shown)), ZvtTest::scaledMs(5000));
    if (!text.isEmpty()) {
        QCOMPARE(item->property("text").toString(), text);
    }
    QVERIFY(waitForFrame(_window()));
}

void SetupViewScreenTest::actuatorPage()
{
    // The actuator page of a vehicle with actuator metadata: its geometry picture drawn through the station's
    // image provider, and a held test slider sending motor tests once the safety switch is on.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("AutoPilotPlugins/")));
    QVERIFY(_use(QStringLiteral("px4-actuators"), QStringLiteral("udp")));
    QVERIFY(_openSetup(QStringLiteral("Actuators"), QStringLiteral("actuatorSetup")));
    QQuickItem *image = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((image = findVisible(_window(), QStringLiteral("geometryImage"))), ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(image->property("status").toInt(), 1, ZvtTest::scaledMs(5000)); // Image.Ready
    QVERIFY(waitForFrame(_window()));
    const QImage frame = _window()->grabWindow();
    const QPoint centre = scenePoint(image);
    QVERIFY2(frame.pixelColor(centre).red() > frame.pixelColor(centre).green() + 60, "no heading triangle in the picture");
    QVERIFY(findVisible(_window(), QStringLiteral("identifyMotors")));

    QQuickItem *safety = findVisible(_window(), QStringLiteral("actuatorSafetySwitch"));
    QVERIFY(safety);
    // Scroll the testing section into the window.
    auto *flickable = find<QQuickItem>(_window(), QStringLiteral("actuatorScroll"))->property("contentItem").value<QQuickItem *>();
    QVERIFY(flickable);
    const QPointF inContent = safety->mapToItem(flickable->property("contentItem").value<QQuickItem *>(), QPointF(0, 0));
    flickable->setProperty("contentY", std::max(0.0, inContent.y() - 40));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(click(_window(), safety));
    QTRY_VERIFY_WITH_TIMEOUT(safety->property("checked").toBool(), ZvtTest::scaledMs(2000));
    QQuickItem *slider = findVisible(_window(), QStringLiteral("actuatorSlider0"));
    QVERIFY(slider);
    QVERIFY(waitForFrame(_window()));
    const int from = _sim->receivedCount();
    const QPoint top = scenePoint(slider, 0.5, 0.1);
    QTest::mousePress(_window(), Qt::LeftButton, Qt::NoModifier, top);
    const std::optional<ZvtSimVehicle::Message> test = _sim->waitForMessage(
        QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(5000),
        [](const ZvtSimVehicle::Message &m) { return int(m.number("command")) == 310 && m.number("param1") > 0.5; }, from);
    QTest::mouseRelease(_window(), Qt::LeftButton, Qt::NoModifier, top);
    QVERIFY(test);
    QCOMPARE(int(test->number("param5")), 1101);
    QVERIFY(click(_window(), safety));
    QTRY_VERIFY_WITH_TIMEOUT(!safety->property("checked").toBool(), ZvtTest::scaledMs(2000));
}

void SetupViewScreenTest::actuatorAllMotors()
{
    // "All Motors" behind the same safety switch: disabled and silent while it is off; once on, held up it drives
    // every motor, each by its own function, and none of the servos.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("AutoPilotPlugins/")));
    QVERIFY(_use(QStringLiteral("px4-actuators"), QStringLiteral("udp")));
    QVERIFY(_openSetup(QStringLiteral("Actuators"), QStringLiteral("actuatorSetup")));
    QQuickItem *safety = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((safety = findVisible(_window(), QStringLiteral("actuatorSafetySwitch"))), ZvtTest::scaledMs(5000));
    auto *flickable = find<QQuickItem>(_window(), QStringLiteral("actuatorScroll"))->property("contentItem").value<QQuickItem *>();
    QVERIFY(flickable);
    const QPointF inContent = safety->mapToItem(flickable->property("contentItem").value<QQuickItem *>(), QPointF(0, 0));
    flickable->setProperty("contentY", std::max(0.0, inContent.y() - 40));
    QVERIFY(waitForFrame(_window()));
    QQuickItem *all = findVisible(_window(), QStringLiteral("actuatorSliderAllMotors"));
    QVERIFY(all);
    QVERIFY(!safety->property("checked").toBool());
    QVERIFY(!all->isEnabled());
    const auto motorTests = [this](int from) {
        QSet<int> functions;
        for (const ZvtSimVehicle::Message &m : _sim->received().mid(from)) {
            if (m.name == QLatin1String("COMMAND_LONG") && int(m.number("command")) == 310 && m.number("param1") > 0.5) {
                functions.insert(int(m.number("param5")));
            }
        }
        return functions;
    };
    int from = _sim->receivedCount();
    const QPoint top = scenePoint(all, 0.5, 0.1);
    QTest::mousePress(_window(), Qt::LeftButton, Qt::NoModifier, top);
    QTest::mouseMove(_window(), scenePoint(all, 0.5, 0.05));
    QVERIFY(!_sim->waitForMessage(QStringLiteral("COMMAND_LONG"), 300,
                                  [](const ZvtSimVehicle::Message &m) { return int(m.number("command")) == 310; }, from));
    QTest::mouseRelease(_window(), Qt::LeftButton, Qt::NoModifier, top);

    QVERIFY(click(_window(), safety));
    QTRY_VERIFY_WITH_TIMEOUT(safety->property("checked").toBool(), ZvtTest::scaledMs(2000));
    QVERIFY(all->isEnabled());
    QVERIFY(waitForFrame(_window()));
    from = _sim->receivedCount();
    QTest::mousePress(_window(), Qt::LeftButton, Qt::NoModifier, top);
    QTest::mouseMove(_window(), scenePoint(all, 0.5, 0.05));
    const QSet<int> motors{1101, 1102, 1103, 1104};
    const bool allDriven = QTest::qWaitFor([&]() { return motorTests(from).contains(motors); }, ZvtTest::scaledMs(5000));
    QTest::mouseRelease(_window(), Qt::LeftButton, Qt::NoModifier, top);
    QVERIFY2(allDriven, qPrintable(QStringLiteral("motor tests seen: %1").arg(motorTests(from).values().size())));
    for (const int function : motorTests(from)) {
        QVERIFY2(motors.contains(function), qPrintable(QStringLiteral("a test of function %1").arg(function)));
    }
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("actuators-all-motors")));
    QVERIFY(click(_window(), safety));
    QTRY_VERIFY_WITH_TIMEOUT(!safety->property("checked").toBool(), ZvtTest::scaledMs(2000));
    QVERIFY(!all->isEnabled());
}

void SetupViewScreenTest::bridgeStatus()
{
    const auto shorter = _shortBridgeTimers();
    QVERIFY(_use(QStringLiteral("px4"), QStringLiteral("udp")));
    // A status server of its own, so that no read of an earlier page joins its script: the counters from 1000
    // until Reset Counters, not JSON for the read that resets them, then the counters from 3000, not JSON, 404.
    ZvtTestHttpServer server;
    QVERIFY(server.listen());
    auto afterReset = std::make_shared<int>(-1);
    server.setHandler([afterReset](const ZvtTestHttpServer::Request &request) {
        const ZvtTestHttpServer::Route notJson{200, "OK", "<html>busy</html>"};
        const ZvtTestHttpServer::Route notFound{404, "Not Found", {}};
        if (request.path != "/status.json") {
            return notFound;
        }
        if (request.query == "r=1") {
            *afterReset = 0;
            return notJson;
        }
        if (*afterReset < 0) {
            return ZvtTestHttpServer::Route{200, "OK", SetupViewScreen::statusJson(1000)};
        }
        switch ((*afterReset)++) {
        case 0:
            return ZvtTestHttpServer::Route{200, "OK", SetupViewScreen::statusJson(3000)};
        case 2:
            return notFound;
        default:
            return notJson;
        }
    });
    QVERIFY(_openSetup(QString(), QStringLiteral("setupSummary")));
    _bridgePort->port = server.port();
    QQuickItem *page = _openSetup(QStringLiteral("WiFi Bridge"), QStringLiteral("esp8266Setup"));
    _bridgePort->port = _bridge.port();
    QVERIFY(page);
    QObject *timer = page->findChild<QObject *>(QStringLiteral("bridgeStatusTimer"));
    QVERIFY(timer);
    QCOMPARE(timer->property("interval").toInt(), ZvtTimerScale::ms(1000));

    QTRY_VERIFY_WITH_TIMEOUT(SetupViewScreen::showsCounters(_window(), 1000), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), SetupViewScreen::shownText(_window(), QStringLiteral("Reset Counters"))));
    // One error does not stop the reads, nor does a second one after a good read; two in a row do, and leave
    // the last counters read on the page.
    QTRY_VERIFY_WITH_TIMEOUT(SetupViewScreen::showsCounters(_window(), 3000), ZvtTest::scaledMs(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!timer->property("running").toBool(), ZvtTest::scaledMs(5000));
    QVERIFY(*afterReset >= 3);
    QVERIFY(SetupViewScreen::showsCounters(_window(), 3000));

    // Every read asked for the status document of the bridge's address; only the one after Reset Counters
    // asked for the counters to be reset.
    int resets = 0;
    for (const ZvtTestHttpServer::Request &request : server.requests()) {
        QCOMPARE(request.path, QByteArray("/status.json"));
        QCOMPARE(request.headers.value("host"), QStringLiteral("127.0.0.1:%1").arg(server.port()).toUtf8());
        resets += request.query == "r=1" ? 1 : 0;
        QVERIFY2(request.query.isEmpty() || request.query == "r=1", request.query.constData());
    }
    QCOMPARE(resets, 1);
    QVERIFY(_openSetup(QString(), QStringLiteral("setupSummary")));
}

// A status read still under way when the page is left ends without reaching the page that is gone, also when the
// bridge answers slower than the page asks: the page then waits for its read instead of starting another beside it.
void SetupViewScreenTest::bridgeReadAnsweredAfterLeaving()
{
    const auto shorter = _shortBridgeTimers();
    QTest::failOnWarning(QRegularExpression(QStringLiteral("ESP8266Component\\.qml")));
    QVERIFY(_use(QStringLiteral("px4"), QStringLiteral("udp")));
    ZvtTestHttpServer server;
    QVERIFY(server.listen());
    const int interval = ZvtTimerScale::ms(ESP8266ComponentController::kStatusIntervalMs);
    server.setRoute("/status.json", ZvtTestHttpServer::Route{200, "OK", SetupViewScreen::statusJson(1000), {}, false,
                                                             3 * interval + ZvtTest::scaledMs(1500)});
    QVERIFY(_openSetup(QString(), QStringLiteral("setupSummary")));
    _bridgePort->port = server.port();
    QPointer<QQuickItem> page = _openSetup(QStringLiteral("WiFi Bridge"), QStringLiteral("esp8266Setup"));
    _bridgePort->port = _bridge.port();
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(server.inFlight() == 1, ZvtTest::scaledMs(5000));
    // The page's next ticks come while the read is under way.
    QTest::qWait(interval * 3 / 2);
    QCOMPARE(server.inFlight(), 1);
    QVERIFY(_openSetup(QString(), QStringLiteral("setupSummary")));
    QTRY_VERIFY_WITH_TIMEOUT(!page, ZvtTest::scaledMs(5000));
    QTRY_VERIFY_WITH_TIMEOUT(server.inFlight() == 0, ZvtTest::scaledMs(10000));
    QCOMPARE(server.maxInFlight(), 1);
    // Time for an answer that had come to be handled.
    QTest::qWait(ZvtTest::scaledMs(500));
}

// A read the bridge never answers is given up after a few of the page's ticks, and the page asks again.
void SetupViewScreenTest::bridgeSilentReadGivenUp()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("ESP8266Component\\.qml")));
    const auto shorter = _shortBridgeTimers();
    QVERIFY(_use(QStringLiteral("px4"), QStringLiteral("udp")));
    ZvtTestHttpServer server;
    QVERIFY(server.listen());
    server.setRoute("/status.json", ZvtTestHttpServer::Route{200, "OK", {}, {}, true});
    const int interval = ZvtTimerScale::ms(ESP8266ComponentController::kStatusIntervalMs);
    QVERIFY(_openSetup(QString(), QStringLiteral("setupSummary")));
    _bridgePort->port = server.port();
    QPointer<QQuickItem> page = _openSetup(QStringLiteral("WiFi Bridge"), QStringLiteral("esp8266Setup"));
    _bridgePort->port = _bridge.port();
    QVERIFY(page);
    const int waitTicks = page->property("maxStatusWaitTicks").toInt();
    QVERIFY(waitTicks > 1);
    QTRY_VERIFY_WITH_TIMEOUT(server.count("/status.json") == 1, ZvtTest::scaledMs(5000));
    // Waited for: no second read while the first is under way.
    QTest::qWait(interval * (waitTicks - 1) / 2);
    QCOMPARE(server.count("/status.json"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(server.count("/status.json") >= 2, (waitTicks + 2) * interval + ZvtTest::scaledMs(5000));
    QVERIFY(_openSetup(QString(), QStringLiteral("setupSummary")));
    QTRY_VERIFY_WITH_TIMEOUT(!page, ZvtTest::scaledMs(5000));
}

void SetupViewScreenTest::summariesFollowParameters_data()
{
    QTest::addColumn<QString>("autopilot");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<double>("setValue");
    QTest::addColumn<double>("unsetValue");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("atVehicle");
    QTest::newRow("PX4 accelerometer, at the vehicle") << "px4" << "CAL_ACC0_ID" << 1310988.0 << 0.0 << "sensorsSummaryAccel" << true;
    QTest::newRow("PX4 compass, by the station") << "px4" << "CAL_MAG0_ID" << 197388.0 << 0.0 << "sensorsSummaryCompass" << false;
    QTest::newRow("ArduPilot accelerometer, at the vehicle") << "ardupilot" << "INS_ACCOFFS_X" << 0.5 << 0.0 << "sensorsSummaryAccel" << true;
    QTest::newRow("ArduPilot compass, by the station") << "ardupilot" << "COMPASS_OFS_Y" << 11.0 << 0.0 << "sensorsSummaryCompass" << false;
}

void SetupViewScreenTest::summariesFollowParameters()
{
    QFETCH(QString, autopilot);
    QFETCH(QString, parameter);
    QFETCH(double, setValue);
    QFETCH(double, unsetValue);
    QFETCH(QString, summary);
    QFETCH(bool, atVehicle);
    QVERIFY(_use(autopilot, QStringLiteral("udp")));
    QQuickItem *label = _openSetup(QString(), summary);
    QVERIFY(label);
    QQuickItem *indicator = findVisible(_window(), QStringLiteral("setupIndicator_Sensors"));
    QVERIFY(indicator);
    auto *autopilotPlugin = qobject_cast<AutoPilotPlugin *>(_vehicle->autopilotPlugin());
    QVERIFY(autopilotPlugin);
    QCOMPARE(label->property("text").toString(), QStringLiteral("Ready"));
    QVERIFY(autopilotPlugin->setupComplete());
    const QVariant setColor = indicator->property("color");

    Fact *fact = _vehicle->parameterManager()->getParameter(-1, parameter);
    QVERIFY(fact);
    const auto change = [&](double value) {
        if (atVehicle) {
            return _sim->command(QStringLiteral("param %1 %2").arg(parameter).arg(value));
        }
        fact->setRawValue(value);
        return true;
    };
    QSignalSpy completeChanges(autopilotPlugin, &AutoPilotPlugin::setupCompleteChanged);
    QVERIFY(change(unsetValue));
    QTRY_COMPARE_WITH_TIMEOUT(label->property("text").toString(), QStringLiteral("Setup required"), ZvtTest::scaledMs(5000));
    QVERIFY(!autopilotPlugin->setupComplete());
    QCOMPARE(completeChanges.count(), 1);
    QTRY_VERIFY(indicator->property("color") != setColor);

    QVERIFY(change(setValue));
    QTRY_COMPARE_WITH_TIMEOUT(label->property("text").toString(), QStringLiteral("Ready"), ZvtTest::scaledMs(5000));
    QVERIFY(autopilotPlugin->setupComplete());
    QCOMPARE(completeChanges.count(), 2);
    QTRY_COMPARE(indicator->property("color"), setColor);
    if (!atVehicle) {
        // The station's writes reached the vehicle, the last one last.
        const auto lastWritten = [&]() {
            QVariant value;
            for (const QJsonObject &event : _sim->events()) {
                if (event.value(QStringLiteral("event")) == QLatin1String("param-set") &&
                    event.value(QStringLiteral("name")) == parameter) {
                    value = event.value(QStringLiteral("value")).toVariant();
                }
            }
            return value;
        };
        QTRY_COMPARE_WITH_TIMEOUT(lastWritten().toDouble(), setValue, ZvtTest::scaledMs(5000));
    }
}

ZVT_SCREEN_TEST_MAIN(SetupViewScreenTest)

#include "SetupViewScreenTest.moc"
