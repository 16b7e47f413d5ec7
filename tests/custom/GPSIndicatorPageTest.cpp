// The edition's GPS indicator and panel in the station's window with the network RTK plug-in, against str2str
// (rtklib) as a caster that sends: the source table fetched from the panel, a mount with its status rows, the
// settings locked while mounted, the RTK base station refusing new mounts, and the plug-in's clean-up ending a
// mount.
#include "GPSManager.h"
#include "GPSRTKFactGroup.h"
#include "GPSRtk.h"
#include "MultiVehicleManager.h"
#include "NTRIP.h"
#include "NTRIPSettings.h"
#include "NetworkRTK.h"
#include "RtcmTestFrames.h"
#include "ScreenTestSupport.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    (void)probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// One mount point that asks for the rover position (field 11 is 1).
const char kStr[] = "Berlin;RTCM 3.2;1005(1),1077(1);2;GPS+GLO;SNIP;DEU;52.50;13.40;1;0;sNTRIP;none;B;N;9600;misc";

} // namespace

class GPSIndicatorPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void plugin();
    void mountFromPanel();
    void rtkBaseRefusesMount();
    void cleanupEndsMount();
    void twoReceivers();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    NTRIP *_ntrip() const { return NetworkRTK::instance()->ntrip(); }
    NTRIPSettings *_settings() const { return NetworkRTK::instance()->ntripSettings(); }
    GPSRtk *_rtk() const { return GPSManager::instance()->rtkSession(); }
    /// Opens the panel from the toolbar and expands it; the panel, or null.
    QQuickItem *_openExpandedPanel();
    /// Closes the panel when it is open.
    void _closePanel();
    /// Fetches the table and mounts its entry through the controller, as the page does.
    bool _mount();

    VehicleTestPeer *_peer = nullptr;
    QTemporaryDir _dir;
    QProcess _feeder;
    QProcess _caster;
};

void GPSIndicatorPageTest::initTestCase()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("(Toolbar|Controls)/")));
    QVERIFY(startStation(QSize(1400, 900)));
    QVERIFY(NetworkRTK::instance());
    QVERIFY(_ntrip());

    _peer = new VehicleTestPeer(QStringLiteral("GpsPanelLink"));
    _peer->setRefuseCommands(true);
    // Empty plans: a plan request left unanswered ends in a message dialog over the panels, whenever its retries run out.
    _peer->setAnswerPlans(true);
    Vehicle *vehicle = VehicleTest::connectVehicle(_peer, 1, MAV_AUTOPILOT_GENERIC);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle() == vehicle, ZvtTest::scaledMs(5000));
    mavlink_home_position_t home{};
    home.latitude = -338688000;
    home.longitude = 1512093000;
    home.altitude = 58000;
    home.q[0] = 1;
    QSignalSpy homeChanged(vehicle, &Vehicle::homePositionChanged);
    _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_HOME_POSITION, home));
    QVERIFY(homeChanged.wait(ZvtTest::scaledMs(5000)));
    (void)dismissMessages(_window());

    // A caster that sends: str2str hands on what comes on its input, a frame every 200 ms from a feeder process,
    // so that it goes on whatever this thread is doing.
    QVERIFY(_dir.isValid());
    const QString frameFile = _dir.filePath(QStringLiteral("frame.rtcm"));
    QFile frame(frameFile);
    QVERIFY(frame.open(QIODevice::WriteOnly));
    QCOMPARE(frame.write(RtcmTestFrames::frame(20, 1005)), qint64(26));
    frame.close();
    _feeder.setStandardOutputProcess(&_caster);
    _feeder.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("while :; do cat \"$0\"; sleep 0.2; done"), frameFile});
    QVERIFY(_feeder.waitForStarted());
    const quint16 port = freePort();
    _caster.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _caster.start(QStringLiteral("str2str"),
                  {QStringLiteral("-out"), QStringLiteral("ntripc://user:secret@:%1/MP:%2").arg(port).arg(kStr)});
    QVERIFY2(_caster.waitForStarted(), "str2str (rtklib) did not start");
    // The read time-out must not run out in these cases: its product length, whatever the tests' timer scale.
    _settings()->ntripReadTimeout()->setRawValue(qRound(_settings()->ntripReadTimeout()->cookedDefaultValue().toDouble()
                                                        / ZvtTimerScale::factor()));
    _settings()->ntripServerHostAddress()->setRawValue(QStringLiteral("127.0.0.1"));
    _settings()->ntripServerPort()->setRawValue(QString::number(port));
    _settings()->ntripUsername()->setRawValue(QStringLiteral("user"));
    _settings()->setNtripPassword(QStringLiteral("secret"));
}

void GPSIndicatorPageTest::cleanupTestCase()
{
    _feeder.kill();
    _feeder.waitForFinished();
    _caster.kill();
    _caster.waitForFinished();
    delete _peer;
    _peer = nullptr;
}

void GPSIndicatorPageTest::init()
{
    _settings()->ntripIsCurrentSettings()->setRawValue(false);
}

void GPSIndicatorPageTest::cleanup()
{
    _closePanel();
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    _rtk()->disconnectGPS();
    QTRY_VERIFY(!_rtk()->statusFactGroup()->connected()->rawValue().toBool());
    _ntrip()->disconnectFrom();
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

QQuickItem *GPSIndicatorPageTest::_openExpandedPanel()
{
    QQuickItem *indicator = nullptr;
    if (!QTest::qWaitFor([&] { return (indicator = findVisible(_window(), QStringLiteral("gpsIndicator"))); })
        || !click(_window(), indicator)) {
        return nullptr;
    }
    QQuickItem *page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = findVisible(_window(), QStringLiteral("gpsIndicatorPage"))); })) {
        return nullptr;
    }
    return click(_window(), find(page, QStringLiteral("gpsPageExpand")))
                   && QTest::qWaitFor([page] { return find(page, QStringLiteral("gpsPageExpanded"))->isVisible(); })
               ? page
               : nullptr;
}

void GPSIndicatorPageTest::_closePanel()
{
    if (findVisible(_window(), QStringLiteral("gpsIndicatorPage"))) {
        QVERIFY(QMetaObject::invokeMethod(findVisible(_window(), QStringLiteral("gpsIndicator")), "closePanel"));
        QTRY_VERIFY(!findVisible(_window(), QStringLiteral("gpsIndicatorPage")));
    }
}

bool GPSIndicatorPageTest::_mount()
{
    NTRIP *ntrip = _ntrip();
    if (ntrip->sourceTable().isEmpty()) {
        ntrip->getMountPointList();
        if (!QTest::qWaitFor([ntrip] { return !ntrip->sourceTable().isEmpty(); }, ZvtTest::scaledMs(5000))) {
            return false;
        }
    }
    ntrip->connectTo();
    return ntrip->connected()
        && QTest::qWaitFor([ntrip] { return ntrip->connectionState() == NtripConnect::ConnectedState; },
                           ZvtTest::scaledMs(5000));
}

void GPSIndicatorPageTest::plugin()
{
    NetworkRTK *plugin = NetworkRTK::instance();
    QCOMPARE(plugin->pluginName(), QStringLiteral("NetworkRTK"));
    QCOMPARE(plugin->displayName(), QStringLiteral("网络RTK插件"));
    QCOMPARE(plugin->description(), QStringLiteral("这是一个网络RTK插件"));
    QCOMPARE(plugin->ntrip()->parent(), plugin);
    QCOMPARE(plugin->ntripSettings()->parent(), plugin);
    // Nothing mounted: the clean-up leaves the controller as it is.
    const NtripConnect::ConnectionState state = _ntrip()->connectionState();
    QSignalSpy stateChanged(_ntrip(), &NTRIP::connectionStateChanged);
    plugin->cleanup();
    QCOMPARE(_ntrip()->connectionState(), state);
    QCOMPARE(stateChanged.count(), 0);
}

void GPSIndicatorPageTest::mountFromPanel()
{
    QQuickItem *page = _openExpandedPanel();
    QVERIFY(page);
    QVERIFY(!find(page, QStringLiteral("crosRtkStatus"))->isVisible());
    QVERIFY(find(page, QStringLiteral("rtkGpsSettings"))->isVisible());
    QCOMPARE(find(page, QStringLiteral("positioningModules"))->property("text").toString(), QStringLiteral("Unknown"));

    QVERIFY(click(_window(), find(page, QStringLiteral("corsRtkChoice"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("corsRtkSettings")));
    QVERIFY(_settings()->ntripIsCurrentSettings()->rawValue().toBool());
    QVERIFY(!find(page, QStringLiteral("rtkGpsSettings"))->isVisible());
    QQuickItem *mount = find(page, QStringLiteral("ntripMount"));
    QCOMPARE(mount->property("text").toString(), QStringLiteral("Mount"));
    QVERIFY(!mount->isEnabled()); // no table, no fixed mount point

    QVERIFY(click(_window(), find(page, QStringLiteral("ntripGet"))));
    QQuickItem *list = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((list = findVisible(_window(), QStringLiteral("ntripMountPointList"))), ZvtTest::scaledMs(5000));
    QCOMPARE(list->property("currentText").toString(), QStringLiteral("MP"));
    QTRY_VERIFY(mount->isEnabled());

    QVERIFY(click(_window(), mount));
    QTRY_VERIFY(_ntrip()->connected());
    QTRY_COMPARE_WITH_TIMEOUT(_ntrip()->connectionState(), NtripConnect::ConnectedState, ZvtTest::scaledMs(5000));
    QTRY_COMPARE(mount->property("text").toString(), QStringLiteral("Unmount"));

    QQuickItem *status = find(page, QStringLiteral("crosRtkStatus"));
    QTRY_VERIFY(status->isVisible());
    const auto text = [page](const char *name) { return find(page, QLatin1String(name))->property("text").toString(); };
    QCOMPARE(text("ntripStatusMountPoint"), QStringLiteral("MP"));
    QCOMPARE(text("ntripStatusGnss"), QStringLiteral("GPS+GLO"));
    QCOMPARE(text("ntripStatusFormat"), QStringLiteral("RTCM 3.2"));
    QCOMPARE(text("ntripStatusLatitude"), QStringLiteral("-33.8688000"));
    QCOMPARE(text("ntripStatusLongitude"), QStringLiteral("151.2093000"));
    QCOMPARE(text("ntripStatusAltitude"), QStringLiteral("58.0000000"));
    // The caster sends: the station measures what comes.
    QTRY_VERIFY_WITH_TIMEOUT(_ntrip()->bandwidth() > 0, ZvtTest::scaledMs(10000));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d{3} kb/s$")).match(text("ntripStatusBandwidth")).hasMatch());

    QVERIFY(waitForFrame(_window()));
    QVERIFY(_window()->grabWindow().save(QStringLiteral("GPSIndicatorPageTest-mounted.png")));

    // Mounted: the section's settings are locked, except the auto-connect switch.
    for (const char *name : {"factEditor_ntripServerHostAddress", "factEditor_ntripServerPort", "factEditor_ntripUsername",
                             "ntripPassword", "ntripProto", "ntripGet", "ntripMountPointList"}) {
        QVERIFY2(!find(page, QLatin1String(name))->isEnabled(), name);
    }
    QVERIFY(find(page, QStringLiteral("ntripAutoConnect"))->isEnabled());
    QVERIFY(click(_window(), find(page, QStringLiteral("ntripExtraParams"))));
    QTRY_VERIFY(find(page, QStringLiteral("ntripExtraSettings"))->isVisible());
    for (const char *name : {"factEditor_ntripReadTimeout", "factEditor_ntripConnectTimeout", "ntripSaveAsFile",
                             "ntripPositionSource", "factEditor_ntripWhitelist"}) {
        QVERIFY2(!find(page, QLatin1String(name))->isEnabled(), name);
    }
    QVERIFY(findVisible(_window(), QStringLiteral("gpsRtkMark")));

    // Expanded again while mounted: the network settings, whatever was stored.
    _settings()->ntripIsCurrentSettings()->setRawValue(false);
    _closePanel();
    QVERIFY((page = _openExpandedPanel()));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("corsRtkSettings")));

    QVERIFY(click(_window(), find(page, QStringLiteral("ntripMount"))));
    QTRY_VERIFY(!_ntrip()->connected());
    QCOMPARE(_ntrip()->connectionState(), NtripConnect::DisconnectedState);
    QTRY_VERIFY(find(page, QStringLiteral("factEditor_ntripServerHostAddress"))->isEnabled());
    QVERIFY(find(page, QStringLiteral("ntripGet"))->isEnabled());
    QVERIFY(!find(page, QStringLiteral("crosRtkStatus"))->isVisible());
    QVERIFY(!findVisible(_window(), QStringLiteral("gpsRtkMark")));
}

void GPSIndicatorPageTest::rtkBaseRefusesMount()
{
    QVERIFY(_mount());
    _settings()->ntripIsCurrentSettings()->setRawValue(true);
    QQuickItem *page = _openExpandedPanel();
    QVERIFY(page);
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("corsRtkSettings")));
    QQuickItem *mount = find(page, QStringLiteral("ntripMount"));
    QVERIFY(mount->isEnabled());

    // A base station on a port that is not there keeps running (and retrying) until it is stopped.
    _rtk()->connectGPS(QStringLiteral("/nonexistent/ttyRTK"), u"Trimble RTK GPS");
    QTRY_VERIFY(_ntrip()->rtkGpsConnected());
    QTRY_VERIFY(!mount->isEnabled());
    QVERIFY(_ntrip()->connected()); // the base station does not end the mount, the station warns
    QTRY_VERIFY(_window()->property("shownMessages").toStringList().join(QLatin1Char('\n'))
                    .contains(QStringLiteral("NTRIP: rtk/gps device has been connected, may cause conflict")));
    QVERIFY(dismissMessages(_window()));
    QObject *tip = page->findChild<QObject *>(QStringLiteral("ntripMountTip"));
    QVERIFY(tip);
    QVERIFY(!tip->property("visible").toBool());
    // The pointer comes over the button (the panel's popup takes no synthetic pointer moves here, so the hover
    // goes to the area over the button as the window would hand it on).
    QQuickItem *hoverArea = find(page, QStringLiteral("ntripMountHover"));
    QVERIFY(hoverArea);
    const QPointF centre(hoverArea->width() / 2, hoverArea->height() / 2);
    QHoverEvent enter(QEvent::HoverEnter, centre, hoverArea->mapToGlobal(centre), QPointF(-1, -1));
    QCoreApplication::sendEvent(hoverArea, &enter);
    QTRY_VERIFY(tip->property("visible").toBool());
    QCOMPARE(tip->property("text").toString(),
             QStringLiteral("The RTK positioning device has been connected. The CORS RTK cannot be mounted."));
    QVERIFY(find(page, QStringLiteral("rtkStatus"))->isVisible());
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), centre);
    QCoreApplication::sendEvent(hoverArea, &leave);
    QTRY_VERIFY(!tip->property("visible").toBool());

    // Expanded again with the base station connected: its settings, even while mounted.
    _closePanel();
    QVERIFY((page = _openExpandedPanel()));
    QTRY_VERIFY(find(page, QStringLiteral("rtkGpsSettings"))->isVisible());
    QVERIFY(!findVisible(_window(), QStringLiteral("corsRtkSettings")));
    QVERIFY(find(page, QStringLiteral("crosRtkStatus"))->isVisible());
}

void GPSIndicatorPageTest::cleanupEndsMount()
{
    QVERIFY(_mount());
    NetworkRTK::instance()->cleanup();
    QVERIFY(!_ntrip()->connected());
    QCOMPARE(_ntrip()->connectionState(), NtripConnect::DisconnectedState);
    // A second clean-up finds nothing to end.
    NetworkRTK::instance()->cleanup();
    QVERIFY(!_ntrip()->connected());
}

void GPSIndicatorPageTest::twoReceivers()
{
    QQuickItem *indicator = findVisible(_window(), QStringLiteral("gpsIndicator"));
    QVERIFY(indicator);
    QVERIFY(!find(indicator, QStringLiteral("gpsBadge1"))->isVisible());
    mavlink_gps_raw_int_t gps{};
    gps.fix_type = GPS_FIX_TYPE_RTK_FIXED;
    gps.satellites_visible = 21;
    _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_GPS_RAW_INT, gps));
    QTRY_COMPARE(find(indicator, QStringLiteral("gpsFix1"))->property("text").toString(), QStringLiteral("3D RTK FIXED"));
    QVERIFY(!find(indicator, QStringLiteral("gpsFix2")));

    mavlink_gps2_raw_t gps2{};
    gps2.fix_type = GPS_FIX_TYPE_RTK_FLOAT;
    gps2.satellites_visible = 19;
    _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_GPS2_RAW, gps2));
    QQuickItem *second = nullptr;
    QTRY_VERIFY((second = find(indicator, QStringLiteral("gpsFix2"))));
    QTRY_COMPARE(second->property("text").toString(), QStringLiteral("3D RTK FLOAT"));
    QVERIFY(find(indicator, QStringLiteral("gpsBadge1"))->isVisible());
    QVERIFY(find(indicator, QStringLiteral("gpsBadge2"))->isVisible());

    QVERIFY(click(_window(), indicator));
    QQuickItem *page = nullptr;
    QTRY_VERIFY((page = findVisible(_window(), QStringLiteral("gpsIndicatorPage"))));
    QVERIFY(find(page, QStringLiteral("gps2Status"))->isVisible());

    // "Setup" closes the panel and opens the vehicle's setup view.
    QVERIFY(click(_window(), find(page, QStringLiteral("gpsPageExpand"))));
    QQuickItem *setup = nullptr;
    QTRY_VERIFY((setup = findVisible(_window(), QStringLiteral("positioningSetup"))));
    QVERIFY(click(_window(), setup));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("gpsIndicatorPage")));
    QCOMPARE(_window()->property("currentView").toString(), QStringLiteral("setup"));
    _window()->setProperty("currentView", QStringLiteral("fly"));
}

ZVT_SCREEN_TEST_MAIN(GPSIndicatorPageTest)
#include "GPSIndicatorPageTest.moc"
