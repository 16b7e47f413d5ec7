// The Position page and its summary in the assembled station's window against the simulated ArduPilot vehicle
// on firmware 4.5 (the older parameter names), with the vehicle's settings file on its card (python3-cbor2): a
// first configuration through the guide with LED, buzzer and safety switched on, the summary, a configured vehicle
// reopened and rewritten, a conflicting tile, and two CAN receivers across the reboot with their node ids. Each
// case has a vehicle of its own, new or with a stored configuration.
#include "AutoConnectSettings.h"
#include "GPSSettingsManager.h"
#include "GPSTestVehicle.h"
#include "LinkManager.h"
#include "MrvDBCANGPSProvider.h"
#include "MrvGPSConfigurator.h"
#include "MrvGPSSettings.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "ScopedTimerScale.h"
#include "ScreenShots.h"
#include "ScreenTestSupport.h"
#include "SettingsCardFile.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>
#include <optional>

using namespace ScreenTest;

class GPSPositionPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void firstConfiguration();
    void conflictingTile();
    void summary();
    void twoCANReceivers();
    void configuredVehicleReopens();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    MrvGPSSettings *_settings() const { return GPSSettingsManager::instance()->getGPSSettings(_vehicle); }
    QQuickItem *_page() const { return findVisible(_window(), QStringLiteral("gpsSettingsPage")); }
    bool _openPage();
    bool _clickVisible(const QString &name);
    /// A dialog of the page (popups are not items of the page).
    QObject *_dialog(const QString &name) const
    {
        QQuickItem *page = find<QQuickItem>(_window(), QStringLiteral("gpsSettingsPage"));
        QObject *dialog = page ? page->findChild<QObject *>(name) : nullptr;
        return dialog ? dialog : this->_none();
    }
    QObject *_none() const { return const_cast<QObject *>(static_cast<const QObject *>(&_placeholder)); }
    /// Clicks the item until the view shows the other item (a view that has just opened may still move).
    bool _clickUntilVisible(const QString &name, const QString &shown);
    /// Where the vehicle's record stands once it has what the station sent; a vehicle gone for its reboot sends
    /// nothing more.
    int _mark()
    {
        if (!_vehicle) {
            return _sim->receivedCount();
        }
        return VehicleTest::syncToSimVehicle(*_sim, _vehicle) ? _sim->receivedCount() : -1;
    }
    QStringList _sets(int from) { return (void)_mark(), GPSTestVehicle::sets(*_sim, from).filter("="); }
    bool _waitConfigured(QSignalSpy &completed);
    /// Starts the case's vehicle: new, or with Tarn Gum in slot 1 as the first configuration leaves it (stored on
    /// its card, its parameters written); waits for its GPS settings to be idle.
    bool _connect(bool configured = false);
    /// Closes the case's vehicle, if any.
    bool _close();

    QObject _placeholder;
    std::unique_ptr<QTemporaryDir> _card;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Goes with the vehicle: a reboot deletes it.
    QPointer<Vehicle> _vehicle;
};

void GPSPositionPageTest::initTestCase()
{
    QVERIFY(startStation());
    QVERIFY(SettingsCardFile::available());
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    for (const SharedLinkInterfacePtr &link : LinkManager::instance()->links()) {
        if (const SharedLinkConfigurationPtr config = link->linkConfiguration()) {
            LinkManager::instance()->removeConfiguration(config.get());
        }
    }
    QVERIFY(VehicleTest::waitForNoVehicles());
}

void GPSPositionPageTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY(_close());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

bool GPSPositionPageTest::_connect(bool configured)
{
    QMap<QString, double> params{{"FRAME_CLASS", 1},     {"FRAME_TYPE", 1},      {"NTF_LED_TYPES", 1},
                                 {"NTF_BUZZ_TYPES", 1},  {"NTF_BUZZ_VOLUME", 0}, {"BRD_SAFETY_DEFLT", 0},
                                 {"BRD_SAFETYOPTION", 3}, {"GPS_CAN_NODEID1", 0}, {"GPS_CAN_NODEID2", 0}};
    _card = std::make_unique<QTemporaryDir>();
    if (!_card->isValid() || !SettingsCardFile::clearLocalCopies()) {
        return false;
    }
    if (configured) {
        params.insert({{"GPS_TYPE", 1}, {"NTF_LED_TYPES", 65}, {"NTF_BUZZ_VOLUME", 100}, {"BRD_SAFETY_DEFLT", 1}});
        if (!SettingsCardFile::write(_card->path() + SettingsCardFile::cardPath, R"({"gps": [{"name": "Tarn Gum"}]})")) {
            return false;
        }
    }
    _sim = new ZvtSimVehicle;
    _config = VehicleTest::connectSimVehicle(*_sim, {"--autopilot", "ardupilot", "--flight-sw-version", "4.5.7",
                                                     "--ftp-root", _card->path(), "--rate", "0", "--reboot-time", "300",
                                                     "--params", GPSTestVehicle::table(false, params)});
    _vehicle = _config ? VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)) : nullptr;
    const auto idle = [this]() {
        MrvGPSSettings *settings = _settings();
        return settings && settings->gps1()->initialized() && settings->gps2()->initialized() && !settings->running();
    };
    if (!_vehicle || !QTest::qWaitFor(idle, ZvtTest::scaledMs(50000))) {
        return false;
    }
    (void)dismissMessages(_window());
    return true;
}

bool GPSPositionPageTest::_close()
{
    _vehicle = nullptr;
    return !_sim || VehicleTest::closeSimVehicle(_config, _sim, 1);
}

bool GPSPositionPageTest::_clickVisible(const QString &name)
{
    QQuickItem *item = nullptr;
    if (!QTest::qWaitFor([&]() { return (item = findVisible(_window(), name)) != nullptr && item->isEnabled(); },
                         ZvtTest::scaledMs(10000))) {
        qWarning() << "not visible and enabled:" << name;
        return false;
    }
    return waitForFrame(_window()) && click(_window(), item);
}

bool GPSPositionPageTest::_clickUntilVisible(const QString &name, const QString &shown)
{
    for (int attempt = 0; attempt < 5; attempt++) {
        if (!_clickVisible(name)) {
            return false;
        }
        if (QTest::qWaitFor([&]() { return findVisible(_window(), shown) != nullptr; }, ZvtTest::scaledMs(1000))) {
            return true;
        }
    }
    return false;
}

bool GPSPositionPageTest::_openPage()
{
    if (_page()) {
        return true;
    }
    return _clickVisible(QStringLiteral("viewButton_setup")) && _clickVisible(QStringLiteral("setupButton_Position"))
           && QTest::qWaitFor([this]() { return _page() != nullptr; }, ZvtTest::scaledMs(10000));
}

bool GPSPositionPageTest::_waitConfigured(QSignalSpy &completed)
{
    return QTest::qWaitFor([&]() { return completed.size() > 0 && !_settings()->running(); },
                           VehicleTest::protocolDeadline(3 * MrvGPSConfigurator::setupTimeoutMs));
}

void GPSPositionPageTest::firstConfiguration()
{
    QVERIFY(_connect());
    QVERIFY(_openPage());
    QQuickItem *page = _page();
    QVERIFY(page->property("editMode").toBool());
    QVERIFY(findVisible(_window(), QStringLiteral("gpsSelectorGroup")));
    QVERIFY(!findVisible(_window(), QStringLiteral("gpsEditButton")));
    // Every receiver's tile shows its drawing (1: Image.Ready).
    for (int row = 1; row <= 13; ++row) {
        QQuickItem *tile = findVisible(_window(), QStringLiteral("gpsTile1_%1").arg(row));
        QVERIFY(tile);
        QQuickItem *picture = find<QQuickItem>(tile, QStringLiteral("gpsTilePicture"));
        QVERIFY(picture);
        QTRY_COMPARE(picture->property("status").toInt(), 1);
    }
    QVERIFY(shots(_window(), QStringLiteral("receivers")));

    // Tarn Gum in slot 1, slot 2 off: "Next", then the guide with its wiring note.
    QVERIFY(_clickVisible(QStringLiteral("gpsTile1_3")));
    QCOMPARE(page->property("choice1").toInt(), 3);
    QQuickItem *button = findVisible(_window(), QStringLiteral("gpsMainButton"));
    QVERIFY(button);
    QCOMPARE(button->property("text").toString(), QStringLiteral("Next"));
    QVERIFY(_clickVisible(QStringLiteral("gpsMainButton")));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("gpsConnectionExampleGroup")), ZvtTest::scaledMs(5000));
    QQuickItem *note = find<QQuickItem>(findVisible(_window(), QStringLiteral("gpsConnection1")), QStringLiteral("gpsConnectionNote"));
    QVERIFY(note);
    QCOMPARE(note->property("text").toString(), QStringLiteral("Note: \nPlease connect to the GPS & SAFETY interface."));
    for (const char *name : {"gpsReceiverPicture", "gpsWiringPicture"}) {
        QQuickItem *picture = find<QQuickItem>(findVisible(_window(), QStringLiteral("gpsConnection1")), QLatin1String(name));
        QVERIFY2(picture, name);
        QTRY_COMPARE(picture->property("status").toInt(), 1);
        QVERIFY(picture->property("source").toUrl().path().endsWith(QLatin1String(".svg")));
    }
    QVERIFY(shots(_window(), QStringLiteral("wiring-guide")));
    QVERIFY(!findVisible(_window(), QStringLiteral("gpsConnection2")));

    QSignalSpy completed(_settings(), &MrvGPSSettings::configCompleted);
    const int mark = _mark();
    QVERIFY(_clickVisible(QStringLiteral("gpsGuideOk")));
    // A Tarn row: the LED view follows.
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("gpsTarnParams")), ZvtTest::scaledMs(5000));
    QVERIFY(_waitConfigured(completed));
    QCOMPARE(_settings()->configState(), MrvGPSSettings::ConfigStateConfigured);
    const QStringList sets = _sets(mark);
    for (const char *expected : {"GPS_TYPE=1", "SERIAL3_PROTOCOL=5", "GPS_TYPE2=0", "NTF_LED_TYPES=65",
                                 "NTF_BUZZ_VOLUME=100", "BRD_SAFETY_DEFLT=1"}) {
        QVERIFY2(sets.contains(QString::fromLatin1(expected)), qPrintable(QString::fromLatin1(expected) + " in " + sets.join(' ')));
    }
    QVERIFY(sets.filter("NTF_BUZZ_TYPES").isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(_sets(mark).contains("GPS_PRIMARY=0"), ZvtTest::scaledMs(5000));
    QCOMPARE(_settings()->productNames(), QStringLiteral("Tarn Gum"));

    // The LED view reads the switches back from the vehicle.
    QQuickItem *led = findVisible(_window(), QStringLiteral("ledSwitch0"));
    QVERIFY(led);
    QTRY_VERIFY_WITH_TIMEOUT(led->property("checked").toBool(), ZvtTest::scaledMs(5000));
    QVERIFY(findVisible(_window(), QStringLiteral("buzzerSwitch0"))->property("checked").toBool());
    QVERIFY(findVisible(_window(), QStringLiteral("safetySwitch"))->property("checked").toBool());
    QVERIFY(findVisible(_window(), QStringLiteral("safetyOption1"))->property("checked").toBool());
    QVERIFY(!findVisible(_window(), QStringLiteral("safetyOption2"))->property("checked").toBool());
    QVERIFY(_clickUntilVisible(QStringLiteral("tarnReturn"), QStringLiteral("gpsSelectorGroup")));
}

void GPSPositionPageTest::summary()
{
    QVERIFY(_connect(true));
    // The older firmware names the first GPS type GPS_TYPE: the module is shown all the same.
    QQmlComponent component(qmlEngine(_window()), QUrl(QStringLiteral("qrc:/Plugins/GPSSettingsManager/qml/GPSSettingsComponentSummary.qml")));
    std::unique_ptr<QQuickItem> summary(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(summary, qPrintable(component.errorString()));
    summary->setParentItem(_window()->contentItem());
    QQuickItem *module1 = find<QQuickItem>(summary.get(), QStringLiteral("gpsSummaryModule1"));
    QVERIFY(module1);
    QVERIFY(module1->isVisible());
    QCOMPARE(module1->property("text").toString(), QStringLiteral("Tarn Gum"));
    // No position set, no receiver in slot 2, no pair.
    QVERIFY(!find<QQuickItem>(summary.get(), QStringLiteral("gpsSummaryPosition1"))->isVisible());
    QVERIFY(!find<QQuickItem>(summary.get(), QStringLiteral("gpsSummaryModule2"))->isVisible());
    QVERIFY(!find<QQuickItem>(summary.get(), QStringLiteral("gpsSummaryPair"))->isVisible());
}

void GPSPositionPageTest::configuredVehicleReopens()
{
    QVERIFY(_connect(true));
    QVERIFY(_openPage());
    QQuickItem *page = _page();
    QTRY_VERIFY2_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("gpsSelectorGroup")),
                              qPrintable(QString("view %1").arg(page->property("view").toInt())), ZvtTest::scaledMs(5000));
    QVERIFY(!page->property("editMode").toBool());
    QCOMPARE(page->property("choice1").toInt(), 3);
    QVERIFY(findVisible(_window(), QStringLiteral("gpsEditButton")));
    QVERIFY(!findVisible(_window(), QStringLiteral("gpsMainButton")));

    // Locked until "Edit".
    QVERIFY(_clickVisible(QStringLiteral("gpsLockedContent")));
    QTRY_VERIFY_WITH_TIMEOUT(_dialog(QStringLiteral("unmodifiableDialog"))->property("visible").toBool(),
                             ZvtTest::scaledMs(5000));
    QMetaObject::invokeMethod(_dialog(QStringLiteral("unmodifiableDialog")), "close");
    QTRY_VERIFY_WITH_TIMEOUT(!_dialog(QStringLiteral("unmodifiableDialog"))->property("visible").toBool(),
                             ZvtTest::scaledMs(5000));
    QVERIFY(_clickVisible(QStringLiteral("gpsEditButton")));
    QVERIFY(page->property("editMode").toBool());

    // The same rows: "Ok" rewrites without the guide and leaves LED, buzzer and safety alone.
    QQuickItem *button = findVisible(_window(), QStringLiteral("gpsMainButton"));
    QVERIFY(button);
    QCOMPARE(button->property("text").toString(), QStringLiteral("Ok"));
    QSignalSpy completed(_settings(), &MrvGPSSettings::configCompleted);
    const int mark = _mark();
    QVERIFY(_clickVisible(QStringLiteral("gpsMainButton")));
    QVERIFY(!findVisible(_window(), QStringLiteral("gpsConnectionExampleGroup")));
    QVERIFY(_waitConfigured(completed));
    QTRY_VERIFY_WITH_TIMEOUT(!page->property("editMode").toBool(), ZvtTest::scaledMs(5000));
    const QStringList sets = _sets(mark);
    QVERIFY2(sets.contains("GPS_TYPE=1"), qPrintable(sets.join(' ')));
    QVERIFY(sets.filter("NTF_").isEmpty());
    QVERIFY(sets.filter("BRD_").isEmpty());
    QVERIFY(findVisible(_window(), QStringLiteral("gpsSelectorGroup")));
}

void GPSPositionPageTest::conflictingTile()
{
    QVERIFY(_connect());
    QVERIFY(_openPage());
    QQuickItem *page = _page();
    QVERIFY(page->property("editMode").toBool());
    QVERIFY(_clickVisible(QStringLiteral("gpsTile1_3")));
    QQuickItem *slotSwitch = find<QQuickItem>(findVisible(_window(), QStringLiteral("gpsSelector2")), QStringLiteral("gps2Switch"));
    QVERIFY(slotSwitch);
    QVERIFY(!slotSwitch->property("checked").toBool());
    QVERIFY(waitForFrame(_window()) && click(_window(), slotSwitch));
    QTRY_VERIFY_WITH_TIMEOUT(slotSwitch->property("checked").toBool(), ZvtTest::scaledMs(5000));
    // Tarn Juniper also wants port 0: greyed, no choice.
    QQuickItem *juniper = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((juniper = findVisible(_window(), QStringLiteral("gpsTile2_6"))) != nullptr, ZvtTest::scaledMs(5000));
    QVERIFY(juniper->property("blocked").toBool());
    QVERIFY(juniper->opacity() < 0.5);
    QVERIFY(waitForFrame(_window()) && click(_window(), juniper));
    QVERIFY(page->property("choice2").toInt() != 6);
    // The port-1 Maple beside it is fine.
    QQuickItem *maple = findVisible(_window(), QStringLiteral("gpsTile2_13"));
    QVERIFY(maple && !maple->property("blocked").toBool());
    QVERIFY(_clickVisible(QStringLiteral("gpsTile2_13")));
    QCOMPARE(page->property("choice2").toInt(), 13);
    QVERIFY(!page->property("conflicting").toBool());

    // The Maple pair: the dual-antenna block, switched on with yaw from GPS (the vehicle has no GPS yaw source).
    QVERIFY(!findVisible(_window(), QStringLiteral("gpsDualAntenna")));
    QVERIFY(_clickVisible(QStringLiteral("gpsTile1_12")));
    QQuickItem *dual = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dual = findVisible(_window(), QStringLiteral("gpsDualAntenna"))) != nullptr, ZvtTest::scaledMs(5000));
    QVERIFY(find<QQuickItem>(dual, QStringLiteral("dualAntennaSwitch"))->property("checked").toBool());
    QCOMPARE(dual->property("srcYaw").toInt(), int(MrvGPSSettings::SourceYawGPSOnly));
    QVERIFY(findVisible(_window(), QStringLiteral("dualYawGPS"))->property("checked").toBool());
    QVERIFY(_clickVisible(QStringLiteral("dualYawCompass")));
    QCOMPARE(dual->property("srcYaw").toInt(), int(MrvGPSSettings::SourceYawGPSWithCompass));
}

void GPSPositionPageTest::twoCANReceivers()
{
    // The station's attempt to reconnect after the reboot, short; the vehicle connected under it so that its
    // heartbeat keeps up with the short link check, and gone with the reboot before the scope ends.
    std::optional<ScopedTimerScale> shorter(std::in_place, ScopedTimerScale::shortFactor());
    const auto closeUnderScale = qScopeGuard([&]() {
        if (shorter) {
            (void)_close();
        }
    });
    QVERIFY(_connect());
    QVERIFY(_openPage());
    QQuickItem *page = _page();
    QVERIFY(page->property("editMode").toBool());
    // RTK Birch in slot 1, RTK Damson in slot 2.
    QVERIFY(_clickVisible(QStringLiteral("gpsTile1_9")));
    QQuickItem *slotSwitch = find<QQuickItem>(findVisible(_window(), QStringLiteral("gpsSelector2")), QStringLiteral("gps2Switch"));
    QVERIFY(slotSwitch);
    QVERIFY(waitForFrame(_window()) && click(_window(), slotSwitch));
    QVERIFY(_clickVisible(QStringLiteral("gpsTile2_8")));
    const int mark = _mark();
    QVERIFY(_clickVisible(QStringLiteral("gpsMainButton")));
    QTRY_VERIFY_WITH_TIMEOUT(_dialog(QStringLiteral("dualCanDialog"))->property("visible").toBool(),
                             ZvtTest::scaledMs(5000));
    QVERIFY(_clickVisible(QStringLiteral("dualCanReboot")));

    // Stored, written, rebooted; the returning vehicle's page restores both choices and opens the guide.
    QTRY_VERIFY_WITH_TIMEOUT(_sets(mark).contains("CAN_P2_DRIVER=1"), ZvtTest::scaledMs(20000));
    const QStringList written = _sets(mark);
    QCOMPARE(written.mid(0, 2), (QStringList{"GPS_TYPE=9", "GPS_TYPE2=9"}));
    // (The tries look the vehicle up without waiting: a try whose check waits itself stretches its deadline.)
    const auto current = []() { return MultiVehicleManager::instance()->getVehicleById(1); };
    const auto rebooted = [&]() { return _settings() == nullptr || _vehicle != current(); };
    if (!QTest::qWaitFor(rebooted, ZvtTest::scaledMs(20000))) {
        QStringList received;
        for (const ZvtSimVehicle::Message &message : _sim->received().mid(mark)) {
            if (message.name != QLatin1String("HEARTBEAT")) {
                received.append(message.name);
            }
        }
        ZvtTest::note(QStringLiteral("the vehicle did not go for its reboot; the last it received: ")
                      + received.mid(qMax(0, int(received.size()) - 8)).join(QLatin1String(", ")));
    }
    QVERIFY(_settings() == nullptr || _vehicle != current());
    // The returning vehicle, its parameters and the writes that follow at product length.
    shorter.reset();
    _vehicle = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((_vehicle = current()) != nullptr && _settings() != nullptr, ZvtTest::scaledMs(30000));
    // The user opens the page again, once the setup view lists it for the returning vehicle. (Not in QTRY: a
    // try that waits itself would stretch its deadline many times over.)
    QDeadlineTimer deadline(ZvtTest::scaledMs(40000));
    bool opened = _openPage();
    while (!opened && !deadline.hasExpired()) {
        opened = _openPage();
    }
    if (!opened) {
        ZvtTest::note(QStringLiteral("the Position page did not open again; ") + describeOverlays(_window()));
    }
    QVERIFY(opened);
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("gpsConnectionExampleGroup")), ZvtTest::scaledMs(20000));
    page = _page();
    QCOMPARE(page->property("choice1").toInt(), 9);
    QCOMPARE(page->property("choice2").toInt(), 8);
    QQuickItem *ok = findVisible(_window(), QStringLiteral("gpsGuideOk"));
    QVERIFY(ok);
    QVERIFY(!ok->isEnabled());
    QVERIFY(findVisible(_window(), QStringLiteral("gpsConnection2Cover")));

    // The receivers plugged in one after the other.
    QVERIFY(_sim->command(QStringLiteral("param GPS_CAN_NODEID1 42")));
    QTRY_VERIFY_WITH_TIMEOUT(!findVisible(_window(), QStringLiteral("gpsConnection2Cover")), ZvtTest::scaledMs(5000));
    QVERIFY(!ok->isEnabled());
    QVERIFY(_sim->command(QStringLiteral("param GPS_CAN_NODEID2 43")));
    QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), ZvtTest::scaledMs(5000));
    QSignalSpy completed(_settings(), &MrvGPSSettings::configCompleted);
    const int second = _mark();
    QVERIFY(_clickVisible(QStringLiteral("gpsGuideOk")));
    QVERIFY(_waitConfigured(completed));
    const QStringList sets = _sets(second);
    QVERIFY2(sets.contains("GPS1_CAN_OVRIDE=42") && sets.contains("GPS2_CAN_OVRIDE=43"), qPrintable(sets.join(' ')));
    QVERIFY(_settings()->dbcanGPSProvider()->config().isEmpty());
    QVERIFY(!SettingsCardFile::read(_card->path() + SettingsCardFile::cardPath).value(_vehicle->sn()).toObject().contains("gps_can_db"));
}

ZVT_SCREEN_TEST_MAIN(GPSPositionPageTest)
#include "GPSPositionPageTest.moc"
