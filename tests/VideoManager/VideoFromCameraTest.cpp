// The video manager follows the active vehicle's current MAVLink camera: the camera's announced streams become
// the receivers' stream information (the main stream's RTSP address the main URI, the thermal stream the
// thermal receiver's), and a change of active vehicle asks the old camera to stop streaming and the camera
// of the vehicle that comes back to resume.
#include "FirmwarePluginHooks.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleCameraControl.h"
#include "VehicleTestSupport.h"
#include "VideoManager.h"
#include "VideoManagerTestSupport.h"
#include "VideoSettings.h"
#include "ZvtCameraHooks.h"
#include "ZvtCameraManager.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtVideoStreamInfo.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <memory>

using ScriptedVideo::ScriptedHooks;
using ScriptedVideo::ScriptedReceiver;

namespace {

class CameraFirmwareHooks : public FirmwarePluginHooks
{
public:
    QObject *createCameraManager(Vehicle *vehicle) override { return new ZvtCameraManager(vehicle); }
    MavlinkCameraControl *createCameraControl(const mavlink_camera_information_t *info, Vehicle *vehicle,
                                              int compID, QObject *parent) override
    {
        return new VehicleCameraControl(info, vehicle, compID, parent);
    }
};

class CameraVideoHooks : public ZvtCameraHooks
{
public:
    QObject *videoManager() override { return manager; }
    QObject *manager = nullptr;
};

} // namespace

class VideoFromCameraTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void followsActiveVehicle();
    void announcedStreamKeepsSettings_data();
    void announcedStreamKeepsSettings();

private:
    int _streamCommands(int command) const;

    CameraFirmwareHooks _firmwareHooks;
    CameraVideoHooks _cameraHooks;
    std::unique_ptr<QQuickWindow> _window;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
};

void VideoFromCameraTest::initTestCase()
{
    VehicleTest::initStation();
    FirmwarePluginHooks::setInstance(&_firmwareHooks);
    ZvtCameraHooks::setInstance(&_cameraHooks);
    _window = std::make_unique<QQuickWindow>();
    for (const char *name : {VideoManager::mainStreamName, VideoManager::thermalStreamName}) {
        auto *item = new QQuickItem(_window->contentItem());
        item->setObjectName(QString::fromLatin1(name));
    }
}

void VideoFromCameraTest::cleanupTestCase()
{
    if (_sim || _config) {
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
}

void VideoFromCameraTest::cleanup()
{
    // A failed case's vehicle goes before the next case starts its own.
    _cameraHooks.manager = nullptr;
    if (_sim || _config) {
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
}

int VideoFromCameraTest::_streamCommands(int command) const
{
    int count = 0;
    for (const ZvtSimVehicle::Message &m : _sim->received("COMMAND_LONG")) {
        count += (m.number("target_component") == 100 && int(m.number("command")) == command && m.number("param1") == 1)
                     ? 1
                     : 0;
    }
    return count;
}

void VideoFromCameraTest::followsActiveVehicle()
{
    VideoSettings *video = SettingsManager::instance()->videoSettings();
    video->streamEnabled()->setRawValue(true);
    video->videoSource()->setRawValue(QString::fromLatin1(VideoSettings::udp264VideoSourceText));
    ScriptedHooks hooks;
    VideoManager manager;
    _cameraHooks.manager = &manager;
    manager.init(_window.get());
    ScriptedReceiver *mainReceiver = hooks.receivers.value(0);
    ScriptedReceiver *thermalReceiver = hooks.receivers.value(1);
    QVERIFY(mainReceiver && thermalReceiver);

    const int flags = CAMERA_CAP_FLAGS_CAPTURE_VIDEO | CAMERA_CAP_FLAGS_HAS_VIDEO_STREAM;
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(
        *_sim, {"--with", "camera", "--camera-mavlink", "--set", QStringLiteral("camera.flags=%1").arg(flags), "--set",
                "camera.streams=[{\"id\":1,\"name\":\"Main\",\"uri\":\"rtsp://127.0.0.1:8554/main\"},"
                "{\"id\":2,\"name\":\"IR\",\"uri\":\"rtsp://127.0.0.1:8554/ir\",\"flags\":3}]"});
    QVERIFY(_config);
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(vehicle);
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), vehicle);

    QTRY_VERIFY_WITH_TIMEOUT(mainReceiver->videoStreamInfo() && thermalReceiver->videoStreamInfo(),
                             VehicleTest::protocolDeadline(5000));
    QCOMPARE(mainReceiver->videoStreamInfo()->name(), QStringLiteral("Main"));
    QCOMPARE(thermalReceiver->videoStreamInfo()->name(), QStringLiteral("IR"));
    // Two streams, one thermal: one label, the thermal instance apart, and the camera streams on its own.
    auto *cameras = qobject_cast<ZvtCameraManager *>(vehicle->cameraManager());
    QVERIFY(cameras && cameras->currentCameraInstance());
    QCOMPARE(cameras->currentCameraInstance()->streamLabels(), QStringList({"Main"}));
    QCOMPARE(cameras->thermalStreamInstance(), thermalReceiver->videoStreamInfo());
    QVERIFY(cameras->currentCameraInstance()->autoStream());
    QCOMPARE(mainReceiver->uri(), QStringLiteral("rtsp://127.0.0.1:8554/main"));
    QCOMPARE(video->videoSource()->rawValue().toString(), QString::fromLatin1(VideoSettings::udp264VideoSourceText));
    QVERIFY(manager.autoStreamConfigured() && manager.hasVideo());

    // Another vehicle without a camera becomes active: the camera stops streaming, the receivers forget it.
    VehicleTestPeer peer;
    Vehicle *other = VehicleTest::connectVehicle(&peer, 2);
    QVERIFY(other);
    MultiVehicleManager::instance()->setActiveVehicle(other);
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), other);
    QCOMPARE(mainReceiver->videoStreamInfo(), nullptr);
    QCOMPARE(thermalReceiver->videoStreamInfo(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(_streamCommands(2503), 1, VehicleTest::protocolDeadline(1000));

    // Back again: the camera resumes and the receivers take its streams again.
    const int resumes = _streamCommands(2502);
    MultiVehicleManager::instance()->setActiveVehicle(vehicle);
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), vehicle);
    QTRY_COMPARE_WITH_TIMEOUT(_streamCommands(2502), resumes + 1, VehicleTest::protocolDeadline(1000));
    QCOMPARE(mainReceiver->videoStreamInfo()->name(), QStringLiteral("Main"));
    QCOMPARE(thermalReceiver->videoStreamInfo()->name(), QStringLiteral("IR"));

    _cameraHooks.manager = nullptr;
    peer.closeLink();
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

void VideoFromCameraTest::announcedStreamKeepsSettings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("announced");
    QTest::addColumn<QString>("uri");
    QTest::newRow("RTP H.264 on a bare port") << 1 << 1 << "5601" << "udp://0.0.0.0:5601";
    QTest::newRow("RTP H.265 on a bare port") << 1 << 2 << "5602" << "udp265://0.0.0.0:5602";
    QTest::newRow("MPEG-TS") << 3 << 1 << "5603" << "mpegts://0.0.0.0:5603";
    QTest::newRow("TCP") << 2 << 1 << "tcp://127.0.0.1:5604" << "tcp://127.0.0.1:5604";
    QTest::newRow("RTSP") << 0 << 1 << "rtsp://127.0.0.1:8554/cam" << "rtsp://127.0.0.1:8554/cam";
    QTest::newRow("unknown type") << 9 << 1 << "xyz://127.0.0.1:5605" << "";
}

// The camera's stream plays while the camera offers it, whatever the source settings say and however often they
// change; the user's own addresses are never written and serve again once the camera is gone.
void VideoFromCameraTest::announcedStreamKeepsSettings()
{
    QFETCH(int, type);
    QFETCH(int, encoding);
    QFETCH(QString, announced);
    QFETCH(QString, uri);
    VideoSettings *video = SettingsManager::instance()->videoSettings();
    video->streamEnabled()->setRawValue(true);
    video->videoSource()->setRawValue(QString::fromLatin1(VideoSettings::udp264VideoSourceText));
    video->udpUrl()->setRawValue(QStringLiteral("0.0.0.0:5600"));
    video->rtspUrl()->setRawValue(QStringLiteral("rtsp://127.0.0.1:9554/own"));
    video->tcpUrl()->setRawValue(QStringLiteral("127.0.0.1:9999"));
    ScriptedHooks hooks;
    VideoManager manager;
    _cameraHooks.manager = &manager;
    manager.init(_window.get());
    ScriptedReceiver *mainReceiver = hooks.receivers.value(0);
    QVERIFY(mainReceiver);

    const int flags = CAMERA_CAP_FLAGS_CAPTURE_VIDEO | CAMERA_CAP_FLAGS_HAS_VIDEO_STREAM;
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(
        *_sim, {"--with", "camera", "--camera-mavlink", "--set", QStringLiteral("camera.flags=%1").arg(flags), "--set",
                QStringLiteral("camera.streams=[{\"id\":1,\"name\":\"Main\",\"type\":%1,\"encoding\":%2,\"uri\":\"%3\"}]")
                    .arg(type).arg(encoding).arg(announced)});
    QVERIFY(_config);
    QVERIFY(VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)));
    QTRY_VERIFY_WITH_TIMEOUT(mainReceiver->videoStreamInfo(), VehicleTest::protocolDeadline(5000));
    QTRY_COMPARE(mainReceiver->uri(), uri);
    if (!uri.isEmpty()) {
        QTRY_VERIFY(mainReceiver->started());
    }
    // Later source changes keep the camera's stream.
    video->udpUrl()->setRawValue(QStringLiteral("0.0.0.0:5610"));
    video->tcpUrl()->setRawValue(QStringLiteral("127.0.0.1:9998"));
    QCOMPARE(mainReceiver->uri(), uri);
    const auto storedUnchanged = [video]() {
        const QString source = video->videoSource()->rawValue().toString();
        return source == QLatin1String(VideoSettings::udp264VideoSourceText)
               && video->udpUrl()->rawValue().toString() == QLatin1String("0.0.0.0:5610")
               && video->rtspUrl()->rawValue().toString() == QLatin1String("rtsp://127.0.0.1:9554/own")
               && video->tcpUrl()->rawValue().toString() == QLatin1String("127.0.0.1:9998");
    };
    QVERIFY2(storedUnchanged(), qPrintable(video->videoSource()->rawValue().toString()));

    // The camera gone, the user's source serves again, as chosen.
    _cameraHooks.manager = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    QTRY_COMPARE(mainReceiver->videoStreamInfo(), nullptr);
    QVERIFY2(storedUnchanged(), qPrintable(video->videoSource()->rawValue().toString()));
    QTRY_COMPARE(mainReceiver->uri(), QStringLiteral("udp://0.0.0.0:5610"));
}

int main(int argc, char *argv[])
{
    VehicleTest::prepareEnvironment();
    ZvtTestApplication app(argc, argv);
    VideoFromCameraTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "VideoFromCameraTest.moc"
