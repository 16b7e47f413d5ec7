// Video from the vehicle's own camera in the fly view: a MAVLink camera of the simulated vehicle announces an
// RTSP stream served on 127.0.0.1; the station makes it the main receiver's address and shows its picture.
#include "AppSettings.h"
#include "MultiVehicleManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "VideoManager.h"
#include "VideoSettings.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"
#include "ZvtUdpAutoConnect.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <memory>

using namespace ScreenTest;

// The case leaves the server process, the simulated vehicle and its link in members, not locals,
// so they stay up until cleanupTestCase(). That runs after a failed check too, and takes down
// whatever the case had got to.
class FlyViewCameraStreamTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void announcedStreamShows();
    void cleanupTestCase();

private:
    QQuickWindow *_window = nullptr;
    QTemporaryDir _save;
    std::unique_ptr<QProcess> _server;
    ZvtSimVehicle _sim;
    SharedLinkConfigurationPtr _config;
};

void FlyViewCameraStreamTest::initTestCase()
{
    QVERIFY(_save.isValid());
    _window = startStation(QSize(1280, 800));
    QVERIFY(_window);
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_save.path());
    SettingsManager::instance()->videoSettings()->streamEnabled()->setRawValue(true);
}

void FlyViewCameraStreamTest::announcedStreamShows()
{
    _server = std::make_unique<QProcess>();
    _server->start(QStringLiteral("/usr/bin/python3"), {ZvtTest::supportDir() + QStringLiteral("/rtsp-server.py")});
    QVERIFY(_server->waitForStarted(ZvtTest::scaledMs(5000)));
    QVERIFY(_server->waitForReadyRead(ZvtTest::scaledMs(10000)));
    // The first line the script prints is taken as the port it listens on. toUShort() gives 0 for
    // text that is no port number, and the next check stops the case on it.
    const quint16 port = _server->readLine().trimmed().toUShort();
    QVERIFY(port);
    const QString uri = QStringLiteral("rtsp://127.0.0.1:%1/test").arg(port);

    // In the MAVLink camera protocol the last flag tells a station that there is stream
    // information to ask for; without it the uri below would have no reason to be requested.
    const int flags = CAMERA_CAP_FLAGS_CAPTURE_VIDEO | CAMERA_CAP_FLAGS_CAPTURE_IMAGE | CAMERA_CAP_FLAGS_HAS_VIDEO_STREAM;
    // Read before the vehicle connects, so that the later compare shows whether the announced
    // stream overwrote the stored source.
    const QString ownSource = SettingsManager::instance()->videoSettings()->videoSource()->rawValue().toString();
    _config = VehicleTest::connectSimVehicle(
        _sim, {"--rate", "10", "--with", "camera", "--camera-mavlink", "--set", QStringLiteral("camera.flags=%1").arg(flags),
               "--set", QStringLiteral("camera.streams=[{\"id\":1,\"name\":\"Main\",\"type\":0,\"uri\":\"%1\"}]").arg(uri),
               "--param", "SYS_AUTOSTART=4001:INT32", "--param", "SYS_AUTOCONFIG=0:INT32", "--param", "RC_MAP_ROLL=1:INT32",
               "--param", "RC_MAP_PITCH=2:INT32", "--param", "RC_MAP_YAW=4:INT32", "--param", "RC_MAP_THROTTLE=3:INT32"});
    QVERIFY(_config);
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), ZvtTest::scaledMs(15000));

    VideoManager *manager = VideoManager::instance();
    QTRY_COMPARE_WITH_TIMEOUT(manager->receivers().at(0)->uri(), uri, ZvtTest::scaledMs(15000));
    // The camera's stream plays; the user's own source stays as it was.
    QCOMPARE(SettingsManager::instance()->videoSettings()->videoSource()->rawValue().toString(), ownSource);
    // The address alone proves no picture, so the case goes on to wait for decoded video and then
    // for a pixel of it on screen.
    QTRY_VERIFY_WITH_TIMEOUT(manager->decoding(), ZvtTest::scaledMs(20000));
    QQuickItem *item = findVisible(_window, QStringLiteral("videoContent"));
    QVERIFY(item);
    const QPoint centre = scenePoint(item);
    // The macro calls the lambda again on each try, so each try grabs a new frame. The centre must
    // be clearly green: (0, 255, 0) passes, while black fails on green and white on red.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&]() {
            const QColor colour = _window->grabWindow().pixelColor(centre);
            return colour.green() > 180 && colour.red() < 80 && colour.blue() < 80;
        }(),
        ZvtTest::scaledMs(10000));
}

void FlyViewCameraStreamTest::cleanupTestCase()
{
    // Taken down from the consumer to the source: playback stops first, then the vehicle that
    // announced the stream, and last the server that feeds it.
    if (VideoManager::instance()) {
        VideoManager::instance()->stopVideo();
    }
    if (_config) {
        ZvtSimVehicle *sim = nullptr;
        (void)VehicleTest::closeSimVehicle(_config, sim);
    }
    (void)_sim.stop();
    if (_server) {
        // kill() does not wait for the process to end; waiting here lets QProcess see the exit
        // before the member is destroyed.
        _server->kill();
        (void)_server->waitForFinished(5000);
    }
}

void FlyViewCameraStreamTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

int main(int argc, char *argv[])
{
    // Set before the application exists, because Mesa reads it when OpenGL starts; it then renders
    // in software and the run needs no graphics card.
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    ZvtTest::shareGStreamerRegistry();
    QTemporaryDir home;
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    ZvtTest::useLogRules();
    ZvtTest::useUdpAutoConnect(ZvtApplication::settingsFilePath(), ZvtTest::UdpAutoConnect::Off);
    // Qt quits by default when the last window closes, which could end the event loop in the
    // middle of a case.
    app.setQuitOnLastWindowClosed(false);
    const ZvtLocalServices services;
    FlyViewCameraStreamTest test;
    const int result = ZvtTest::exec(&test, argc, argv);
    app.shutdown();
    return result;
}

#include "FlyViewCameraStreamTest.moc"
