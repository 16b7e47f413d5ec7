// The own vehicle's remote-ID set-up in the assembled station, against the simulated ArduPilot vehicle whose
// node-mavlink decodes what the station sends: the Basic ID message written while DID_OPTIONS allows it, the
// flight controller's lock text with the reboot prompt, the time-out, the refusals and the second write.
#include "AutoConnectSettings.h"
#include "Fact.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "PluginsRegistry.h"
#include "QmlObjectListModel.h"
#include "RemoteIDSettings.h"
#include "RemoteIDSettingsHelper.h"
#include "RemoteIdVehicle.h"
#include "ScopedTimerScale.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"
#include "ZvtUdpAutoConnect.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// A byte field of the vehicle's record: node-mavlink writes arrays of numbers (or, for text, a string).
QByteArray bytesOf(const QJsonValue &value)
{
    // A string gives one byte per character and is not padded, so a comparison against 20 bytes
    // needs the trailing zeros to be present in the record itself.
    if (value.isString()) {
        return value.toString().toLatin1();
    }
    QByteArray bytes;
    // toArray() of a missing or non-array value is empty, so an absent field yields no bytes and
    // fails the comparisons with 20-byte values. The cast keeps the low eight bits: 200 becomes
    // the byte 0xC8.
    for (const QJsonValue &b : value.toArray()) {
        bytes.append(char(b.toInt()));
    }
    return bytes;
}

} // namespace

// The application and _helper serve the whole run, while _sim, _config and _vehicle belong to one
// case: _connect sets them and cleanup releases them. QtTest calls cleanup after each case and
// each data row, including one that failed halfway.
class RemoteIdVehicleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void productValues();
    void writeIsLockedByTheFlightController();
    void noAnswerTimesOut();
    void refusals_data();
    void refusals();
    void settingsPageWritesBasicId();
    void cleanupTestCase();

private:
    RemoteIdVehicle *_connect(const QStringList &params);
    // Returned by value, so a list taken before an action can be compared with one taken after it.
    QStringList _shownMessages() const { return zvtApp()->mainWindow()->property("shownMessages").toStringList(); }
    std::optional<ZvtSimVehicle::Message> _basicIdMessage(int timeoutMs);

    RemoteIDSettingsHelper *_helper = nullptr;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Not owned here: the vehicle disappears with its link, so the pointer must not be used once
    // cleanup has begun.
    Vehicle *_vehicle = nullptr;
};

void RemoteIdVehicleTest::initTestCase()
{
    ZvtApplication *app = zvtApp();
    app->init();
    // Each case makes its own link in _connect; an automatic UDP link could bring in a vehicle the
    // case did not start.
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    QVERIFY(app->mainWindow());
    QVERIFY(ScreenTest::acceptDisclaimer(app->mainWindow()));
    // The plugin is looked up by name and then cast, so an object of another class under that name
    // leaves _helper null and the check below stops the run.
    for (PluginsBase *plugin : PluginsRegistry::instance()->plugins()) {
        if (plugin->pluginName() == QLatin1String("RemoteIDSettingsHelper")) {
            _helper = qobject_cast<RemoteIDSettingsHelper *>(plugin);
        }
    }
    QVERIFY(_helper);
}

void RemoteIdVehicleTest::cleanup()
{
    // The leftovers are closed first but judged last: a failing QVERIFY2 returns at once, and the
    // simulated vehicle has to be closed even when a dialog was left open.
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    // The case's own vehicle is gone with its link, and no other came.
    _vehicle = nullptr;
    QVERIFY2(VehicleTest::closeSimVehicle(_config, _sim), "a vehicle stayed after the case");
    // The helper's list empties some time after the link closes. Waiting for zero keeps an old
    // entry from being visible to the next case.
    QTRY_COMPARE(_helper->remoteIDVehicles()->count(), 0);
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

// Returns null when the link, the vehicle or its remote-ID object does not come in time, so
// callers check the result before using it. Each parameter gets its own switch:
// {"DID_OPTIONS=4:UINT8"} becomes --autopilot ardupilot --param DID_OPTIONS=4:UINT8.
RemoteIdVehicle *RemoteIdVehicleTest::_connect(const QStringList &params)
{
    QStringList options{"--autopilot", "ardupilot"};
    for (const QString &param : params) {
        options << "--param" << param;
    }
    _sim = new ZvtSimVehicle;
    _config = VehicleTest::connectSimVehicle(*_sim, options);
    _vehicle = _config ? VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(15000)) : nullptr;
    RemoteIdVehicle *ridv = nullptr;
    // The remote-ID object can appear later than the vehicle, so it is polled for. The lambda
    // assigns and tests in one expression, which leaves ridv null if the wait runs out.
    if (_vehicle) {
        (void)QTest::qWaitFor([this, &ridv]() { return (ridv = _helper->remoteIdVehicle(_vehicle)); },
                              ZvtTest::scaledMs(60000));
    }
    return ridv;
}

// The optional is empty when no such message arrives within the time-out; callers must test it
// before reading fields.
std::optional<ZvtSimVehicle::Message> RemoteIdVehicleTest::_basicIdMessage(int timeoutMs)
{
    return _sim->waitForMessage(QStringLiteral("OPEN_DRONE_ID_BASIC_ID"), timeoutMs);
}

void RemoteIdVehicleTest::productValues()
{
    QCOMPARE(RemoteIdVehicle::writeTimeoutMs, 10000);
    QCOMPARE(RemoteIdVehicle::moduleForwardingMs, 1000);
    QCOMPARE(RemoteIdVehicle::basicIdComponent, 190);
    QCOMPARE(_helper->pluginName(), QStringLiteral("RemoteIDSettingsHelper"));
    QCOMPARE(_helper->displayName(), QStringLiteral("远程ID配置的辅助插件"));
    QCOMPARE(_helper->description(), QStringLiteral("这是一个远程ID配置的辅助插件"));
    // Three Chinese characters of three UTF-8 bytes each plus one ASCII letter make 3 * 3 + 1 =
    // 10, whereas the string has four characters.
    QCOMPARE(_helper->utf8Length(QStringLiteral("无人机A")), 10);
}

void RemoteIdVehicleTest::writeIsLockedByTheFlightController()
{
    // With DID_OPTIONS at 4 the vehicle starts as unconfigured and accepts a write; refusals()
    // uses 0 to get the locked state.
    RemoteIdVehicle *ridv = _connect({"DID_OPTIONS=4:UINT8", "DID_ENABLE=1:UINT8"});
    QVERIFY(ridv);
    QCOMPARE(ridv->state(), RemoteIdVehicle::RID_Unconfigured);
    QVERIFY(ridv->isAPM());
    QVERIFY(ridv->didEnabled());
    QVERIFY(ridv->saveToVehicleChecked());
    QVERIFY(_helper->hasAPM());

    // Created before the write, so the confirmation cannot come unobserved.
    QSignalSpy configured(ridv, &RemoteIdVehicle::basicIdConfigured);
    // The ID has 27 characters while uas_id holds 20 bytes, so the message is expected to carry
    // "SN-LONGER-THAN-TWENT".
    const QString longId = QStringLiteral("SN-LONGER-THAN-TWENTY-BYTES");
    _helper->writeRemoteId(ridv, longId, 1, 2, true, false);
    QVERIFY(_helper->running());
    QVERIFY(ridv->running());

    // A second write while the first awaits its answer is refused without a word.
    const QStringList before = _shownMessages();
    // Called on the vehicle object itself, past the helper, so it is this object's own running
    // state that refuses. The uas_id check further down also shows that the first ID went out and
    // not this one.
    QVERIFY(!ridv->writeRemoteId(QStringLiteral("OTHER"), 1, 2, true, false));
    QCOMPARE(_shownMessages(), before);

    const auto message = _basicIdMessage(ZvtTest::scaledMs(10000));
    QVERIFY(message);
    QCOMPARE(message->compid, 190);
    QCOMPARE(message->sysid, 255);
    QCOMPARE(int(message->number("target_system")), 1);
    QCOMPARE(int(message->number("target_component")), 1);
    QCOMPARE(int(message->number("id_type")), 1);
    QCOMPARE(int(message->number("ua_type")), 2);
    QCOMPARE(bytesOf(message->fields.value("uas_id")), longId.toLatin1().left(20));
    QCOMPARE(bytesOf(message->fields.value("id_or_mac")), QByteArray(20, '\0'));

    // The text names a shorter ID than the 20 bytes sent and still confirms the write, so the
    // confirmation does not depend on the full ID being repeated.
    QVERIFY(_sim->send(QStringLiteral("STATUSTEXT"), {{"severity", 6}, {"text", "OpenDroneID: ID is locked as SN-LONGER"}}));
    QTRY_COMPARE_WITH_TIMEOUT(configured.count(), 1, ZvtTest::scaledMs(10000));
    QCOMPARE(ridv->state(), RemoteIdVehicle::RID_Configured);
    QVERIFY(!ridv->running());
    QVERIFY(!_helper->running());
    QTRY_VERIFY_WITH_TIMEOUT(_shownMessages().contains(
                                 QStringLiteral("Transmission Successful: Reboot Flight controller to Apply UAS ID")),
                             ZvtTest::scaledMs(5000));
    // The dialog has to be answered here, otherwise cleanup finds it open and fails the case.
    QVERIFY(ScreenTest::answerDialog(zvtApp()->mainWindow(), QStringLiteral("rebootMessageDialog"), QStringLiteral("Reboot later")));
}

void RemoteIdVehicleTest::noAnswerTimesOut()
{
    // The write's time-out is taken when the vehicle's remote-ID object is made: connected under the scale.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    RemoteIdVehicle *ridv = _connect({"DID_OPTIONS=4:UINT8", "DID_ENABLE=1:UINT8"});
    QVERIFY(ridv);
    QSignalSpy timedOut(ridv, &RemoteIdVehicle::writeTimeout);
    _helper->writeRemoteId(ridv, QStringLiteral("AB"), 4, 15, true, false);
    QVERIFY(_helper->running());
    const auto message = _basicIdMessage(ZvtTest::scaledMs(10000));
    QVERIFY(message);
    // Two characters are filled up with 18 zero bytes to the field's 20.
    QCOMPARE(bytesOf(message->fields.value("uas_id")), QByteArray("AB") + QByteArray(18, '\0'));
    // The product's 10000 ms pass through the timer scale set above; the added five seconds are
    // slack for the test machine and do not shorten or lengthen the time-out itself.
    QTRY_COMPARE_WITH_TIMEOUT(timedOut.count(), 1, ZvtTimerScale::ms(RemoteIdVehicle::writeTimeoutMs) + ZvtTest::scaledMs(5000));
    // The state becomes configured although nothing confirmed the write, which matches the message
    // below saying that further attempts are blocked.
    QCOMPARE(ridv->state(), RemoteIdVehicle::RID_Configured);
    QVERIFY(!_helper->running());
    QTRY_VERIFY(_shownMessages().contains(QStringLiteral(
        "Transmission timeout: Write response timeout. Write status is unconfirmed, and subsequent attempts are blocked. "
        "Please reboot the flight controller and verify configuration.")));
    QVERIFY(ScreenTest::answerDialog(zvtApp()->mainWindow(), QStringLiteral("rebootMessageDialog"), QStringLiteral("Reboot later")));

    // A lock text after the time-out is no longer heard.
    QSignalSpy configured(ridv, &RemoteIdVehicle::basicIdConfigured);
    QVERIFY(_sim->send(QStringLiteral("STATUSTEXT"), {{"severity", 6}, {"text", "OpenDroneID: ID is locked as AB"}}));
    // Without this synchronisation a count of zero could merely mean that the text had not reached
    // the station yet.
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QCOMPARE(configured.count(), 0);
}

// Each row gives the parameters the vehicle starts with, the state expected after connecting and
// the message shown on a write attempt. The state travels as int, so refusals() casts the live
// value too.
void RemoteIdVehicleTest::refusals_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no DID parameters") << QStringList{} << int(RemoteIdVehicle::RID_NotSupported)
                                       << QStringLiteral("Transmission failed: The Flight controller can only transmit data "
                                                         "after enabling the parameter \u200C'DID_ENABLED'\u200C and reboot,  "
                                                         "Please verify these prerequisites.");
    QTest::newRow("ID already locked") << QStringList{"DID_OPTIONS=0:UINT8", "DID_ENABLE=1:UINT8"}
                                       << int(RemoteIdVehicle::RID_Configured)
                                       << QStringLiteral("Transmission failed: The intelligent controller locked,the Basic "
                                                         "ID cannot be written.");
}

void RemoteIdVehicleTest::refusals()
{
    QFETCH(QStringList, params);
    QFETCH(int, state);
    QFETCH(QString, shown);
    RemoteIdVehicle *ridv = _connect(params);
    QVERIFY(ridv);
    QCOMPARE(int(ridv->state()), state);
    _helper->writeRemoteId(ridv, QStringLiteral("SN-1"), 1, 2, true, false);
    QVERIFY(!_helper->running());
    QTRY_VERIFY(_shownMessages().contains(shown));
    QVERIFY(ScreenTest::answerDialog(zvtApp()->mainWindow(), QStringLiteral("messageDialog"), QStringLiteral("OK")));
    // Once everything the station sent has reached the vehicle, an empty record proves that no
    // Basic ID went out, rather than that one is still on its way.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QVERIFY(_sim->received(QStringLiteral("OPEN_DRONE_ID_BASIC_ID")).isEmpty());
}

void RemoteIdVehicleTest::settingsPageWritesBasicId()
{
    // The ID type and UA type the page sends are the settings' own; the ID is typed in on the page.
    RemoteIDSettings *settings = SettingsManager::instance()->remoteIDSettings();
    settings->basicIDType()->setRawValue(1);
    settings->basicIDUaType()->setRawValue(4);
    // An empty ID is the starting point the page checks need: the write button is disabled and the
    // hint about the missing ID is visible.
    settings->basicID()->setRawValue(QString());
    RemoteIdVehicle *ridv = _connect({"DID_OPTIONS=4:UINT8", "DID_ENABLE=1:UINT8"});
    QVERIFY(ridv);
    QQuickWindow *window = zvtApp()->mainWindow();
    QVERIFY(ScreenTest::openSettingsPage(window, QStringLiteral("Remote ID")));
    QQuickItem *page = nullptr;
    QTRY_VERIFY((page = ScreenTest::findVisible(window, QStringLiteral("remoteIdSettingsPage"))));
    QQuickItem *write = ScreenTest::find(page, QStringLiteral("ridWriteVehicle_1"));
    QVERIFY(write);
    QCOMPARE(write->property("text").toString(), QStringLiteral("Vehicle 1"));
    QVERIFY(!write->isEnabled());
    QVERIFY(ScreenTest::find(page, QStringLiteral("ridWriteNoId"))->isVisible());
    QVERIFY(ScreenTest::find(page, QStringLiteral("ridSaveToVehicle_1"))->property("checked").toBool());

    QQuickItem *field = ScreenTest::find(ScreenTest::find(page, QStringLiteral("factEditor_basicID")), QStringLiteral("textField"));
    QVERIFY(field);
    QVERIFY(ScreenTest::scrollIntoView(window, field) && ScreenTest::typeInto(window, field, QStringLiteral("SN-PAGE-7")));
    // The typed text must reach the setting before the button is judged, since the button depends
    // on an ID being present.
    QTRY_COMPARE(settings->basicID()->rawValue().toString(), QStringLiteral("SN-PAGE-7"));
    QTRY_VERIFY(write->isEnabled());

    // Cancelled: nothing goes out.
    QVERIFY(ScreenTest::clickVisible(window, QStringLiteral("ridWriteVehicle_1")));
    QVERIFY(ScreenTest::answerDialog(window, QStringLiteral("ridWriteConfirmDialog"), QStringLiteral("Cancel")));
    QVERIFY(!_helper->running());
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QVERIFY(_sim->received(QStringLiteral("OPEN_DRONE_ID_BASIC_ID")).isEmpty());

    // Confirmed: the Basic ID with the settings' types, and no second write while the answer is awaited.
    QVERIFY(ScreenTest::clickVisible(window, QStringLiteral("ridWriteVehicle_1")));
    QVERIFY(ScreenTest::answerDialog(window, QStringLiteral("ridWriteConfirmDialog"), QStringLiteral("OK")));
    const auto message = _basicIdMessage(ZvtTest::scaledMs(10000));
    QVERIFY(message);
    QCOMPARE(int(message->number("id_type")), 1);
    QCOMPARE(int(message->number("ua_type")), 4);
    QCOMPARE(bytesOf(message->fields.value("uas_id")), QByteArray("SN-PAGE-7").leftJustified(20, '\0'));
    // The ID is still filled in, so the button is now disabled because of the pending answer and
    // not for want of an ID.
    QTRY_VERIFY(!write->isEnabled());
    QVERIFY(_sim->send(QStringLiteral("STATUSTEXT"), {{"severity", 6}, {"text", "OpenDroneID: ID is locked as SN-PAGE-7"}}));
    QTRY_VERIFY_WITH_TIMEOUT(!_helper->running(), ZvtTest::scaledMs(10000));
    QVERIFY(ScreenTest::answerDialog(window, QStringLiteral("rebootMessageDialog"), QStringLiteral("Reboot later")));
    // The settings object is shared by the cases, so the ID typed here is removed, and the window
    // goes back to the fly view.
    settings->basicID()->setRawValue(QString());
    QVERIFY(ScreenTest::clickVisible(window, QStringLiteral("viewButton_fly")));
}

void RemoteIdVehicleTest::cleanupTestCase()
{
    cleanup();
}

int main(int argc, char *argv[])
{
    // Declared before the application, so the directory is deleted after the application is gone.
    // The home must be redirected before the application is constructed, or its files could land
    // in the user's own home.
    QTemporaryDir home;
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    ZvtTest::useLogRules();
    ZvtTest::useUdpAutoConnect(ZvtApplication::settingsFilePath(), ZvtTest::UdpAutoConnect::Off);
    app.setQuitOnLastWindowClosed(false);
    const ZvtLocalServices services;
    RemoteIdVehicleTest test;
    // The result is kept so that shutdown() runs before main returns, whether or not cases failed.
    const int result = QTest::qExec(&test, argc, argv);
    app.shutdown();
    return result;
}

#include "RemoteIdVehicleTest.moc"
