// The vehicle setup view in a real window against the simulated vehicles: the PX4 sensors page warns about
// calibrating over a UDP link and not over TCP; the sensors summaries and the set-up indicator follow a
// calibration parameter changed at the vehicle or by the station; the orientation pictures show the sides of a
// running compass calibration.
#include "AutoConnectSettings.h"
#include "AutoPilotPlugin.h"
#include "Fact.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "TCPConfiguration.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonObject>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

class SetupViewScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sensorsWifiWarning_data();
    void sensorsWifiWarning();
    void orientationPictures();
    void summariesFollowParameters_data();
    void summariesFollowParameters();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// Connects the simulated vehicle of this autopilot over this link ("udp" or "tcp") unless it is the one
    /// connected; true once its parameters are ready.
    bool _use(const QString &autopilot, const QString &link);
    /// Opens the setup view's page of this name (the summary for an empty name); the page item, or null.
    QQuickItem *_openSetup(const QString &page, const QString &pageItem);

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    QString _connected;
    Vehicle *_vehicle = nullptr;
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
}

void SetupViewScreenTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim, 1));
}

bool SetupViewScreenTest::_use(const QString &autopilot, const QString &link)
{
    const QString wanted = autopilot + QLatin1Char('/') + link;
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
                                "RC_MAP_PITCH=2:INT32", "RC_MAP_YAW=4:INT32", "RC_MAP_THROTTLE=3:INT32"};
    const QStringList apmParams{"INS_ACCOFFS_X=0.5", "INS_ACCOFFS_Y=0", "INS_ACCOFFS_Z=0", "COMPASS_DEV_ID=97539:INT32",
                                "COMPASS_USE=1:INT8", "COMPASS_OFS_X=10", "COMPASS_OFS_Y=11", "COMPASS_OFS_Z=12"};
    QStringList options{"--autopilot", autopilot, "--rate", "0"};
    for (const QString &param : autopilot == QLatin1String("px4") ? px4Params : apmParams) {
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
