// The camera, video and gimbal controls of the fly view in a real window, against an H.264 RTP sender and the
// simulated vehicle: the station's own camera records an MP4 and saves a JPEG with each photo; the video
// settings fit the picture, draw its grid and show the record control; a MAVLink camera takes photos, zooms,
// tracks a point and has its settings written from the settings dialog; the gimbal indicator shows the
// attitude, takes control and sets the camera source.
#include "AppSettings.h"
#include "FlyViewSettings.h"
#include "Gimbal.h"
#include "GimbalController.h"
#include "GimbalControllerSettings.h"
#include "MAVLinkProtocol.h"
#include "MavlinkCameraControl.h"
#include "MultiVehicleManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "VideoManager.h"
#include "VideoSettings.h"
#include "ZvtApplication.h"
#include "ZvtCameraManager.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"
#include "ZvtUdpAutoConnect.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtNetwork/QUdpSocket>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

using namespace ScreenTest;

namespace {

// The camera of the cases on "Model" serves this definition as /cam.xml, and its version 3 must
// match the --camera-definition-version those cases pass. The form of a parameter decides what the
// settings dialog offers: CAM_ISO with options becomes a combo box, CAM_EV with a range and a step
// a slider, and CAM_MODE, marked control="0", gets no row.
const QByteArray kDefinition = R"(<?xml version="1.0" encoding="UTF-8" ?>
<mavlinkcamera>
    <definition version="3"><model>Model</model><vendor>Vendor</vendor></definition>
    <parameters>
        <parameter name="CAM_MODE" type="uint32" default="0" control="0">
            <description>Camera Mode</description>
            <options><option name="Photo" value="0"/><option name="Video" value="1"/></options>
        </parameter>
        <parameter name="CAM_ISO" type="uint32" default="100">
            <description>ISO</description>
            <options><option name="100" value="100"/><option name="200" value="200"/><option name="400" value="400"/></options>
        </parameter>
        <parameter name="CAM_EV" type="float" default="0" min="-2" max="2" step="0.5">
            <description>Exposure</description>
        </parameter>
    </parameters>
</mavlinkcamera>
)";
// Night leaves out the exposure and narrows the ISO to 400 and 800; the shutter time is a typed value.
const QByteArray kEditDefinition = R"(<?xml version="1.0" encoding="UTF-8" ?>
<mavlinkcamera>
    <definition version="4"><model>Editor</model><vendor>Vendor</vendor></definition>
    <parameters>
        <parameter name="CAM_MODE" type="uint32" default="0" control="0">
            <description>Camera Mode</description>
            <options><option name="Photo" value="0"/><option name="Video" value="1"/></options>
        </parameter>
        <parameter name="CAM_SCENE" type="uint32" default="0">
            <description>Scene</description>
            <options>
                <option name="Auto" value="0"/>
                <option name="Night" value="1">
                    <exclusions><exclude>CAM_EV</exclude></exclusions>
                    <parameterranges>
                        <parameterrange parameter="CAM_ISO">
                            <roption name="400" value="400"/><roption name="800" value="800"/>
                        </parameterrange>
                    </parameterranges>
                </option>
            </options>
        </parameter>
        <parameter name="CAM_ISO" type="uint32" default="100">
            <description>ISO</description>
            <options><option name="100" value="100"/><option name="200" value="200"/><option name="400" value="400"/>
                     <option name="800" value="800"/></options>
        </parameter>
        <parameter name="CAM_EV" type="float" default="0" min="-2" max="2" step="0.5">
            <description>Exposure</description>
        </parameter>
        <parameter name="CAM_SHUTTERMS" type="uint32" default="10" min="1" max="1000">
            <description>Shutter Time</description>
        </parameter>
    </parameters>
</mavlinkcamera>
)";
// What the simulated camera holds at the start, keyed by the names in kEditDefinition; type 5 goes
// with the uint32 parameters and 9 with the float. The ISO is 800 and not the definition's default
// of 100, so a check for 800 proves that the value came from the camera. 800 is also one of the
// two values that Night leaves.
const char *const kEditParams = R"({"CAM_MODE":{"type":5,"value":0},"CAM_SCENE":{"type":5,"value":0},)"
                                R"("CAM_ISO":{"type":5,"value":800},"CAM_EV":{"type":9,"value":0},)"
                                R"("CAM_SHUTTERMS":{"type":5,"value":10}})";
// Start values for kDefinition. The ISO is 100, so that choosing 400 in the dialog is a real
// change and has to be written.
const char *const kParams = R"({"CAM_MODE":{"type":5,"value":0},"CAM_ISO":{"type":5,"value":100},)"
                            R"("CAM_EV":{"type":9,"value":0}})";
// The abilities of the full camera. Focus is left out, and the case that needs it adds its flag;
// the cases about a camera that can do less build their own set. HAS_MODES belongs with the
// CAM_MODE parameter of the definitions.
constexpr int kCameraFlags = CAMERA_CAP_FLAGS_CAPTURE_VIDEO | CAMERA_CAP_FLAGS_CAPTURE_IMAGE | CAMERA_CAP_FLAGS_HAS_MODES
                             | CAMERA_CAP_FLAGS_HAS_BASIC_ZOOM | CAMERA_CAP_FLAGS_HAS_TRACKING_POINT
                             | CAMERA_CAP_FLAGS_HAS_TRACKING_RECTANGLE
                             | CAMERA_CAP_FLAGS_HAS_VIDEO_STREAM;

// Each value is a parameter as name=value:type. _connect puts them after the options of the case,
// so every vehicle it connects has them.
const QStringList kPx4Params = {"--param", "SYS_AUTOSTART=4001:INT32", "--param", "SYS_AUTOCONFIG=0:INT32",
                                "--param", "RC_MAP_ROLL=1:INT32", "--param", "RC_MAP_PITCH=2:INT32",
                                "--param", "RC_MAP_YAW=4:INT32", "--param", "RC_MAP_THROTTLE=3:INT32"};

// The name is compared first, so the two fields are read only from a COMMAND_LONG; the same
// command sent as a COMMAND_INT would not match. The component tells the receivers apart: in these
// cases 1 is the autopilot, 100 the camera and 154 the gimbal manager.
bool isCommand(const ZvtSimVehicle::Message &m, int command, int compid)
{
    return m.name == QLatin1String("COMMAND_LONG") && int(m.number("command")) == command
           && int(m.number("target_component")) == compid;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, with cleanup() after each case.
// The cases share one station window, one video sender and one simulator object, so a case
// connects its own vehicle first. Most checks have the same shape: note how many messages the
// simulator has received, act on the window, then look for the command among the messages after
// that mark.
class FlyViewCameraControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    // The program runs as parts that share its cases out in turn, every fourth case in one: the longest, a
    // camera falling silent, goes with the shortest, the video settings.
    void simulatedCamera();
    // The order of these declarations decides which cases run together. videoSettings and
    // cameraWithoutModes stand four places apart and so fall into the same part; a case inserted
    // between them separates them. A case may also run without those declared before it, so it
    // must not count on what they leave behind.
    void recordingTimedFromKeyFrame();
    void videoSettings();
    void mavlinkCamera();
    void gimbalIndicator();
    void settingsTypedAndNarrowed();
    void cameraWithoutModes();
    void trackingOnThePicture();
    void choiceFocusFormatAndGimbalFlags();
    void cleanupTestCase();

private:
    // Read anew at each use, as are the vehicle and the camera below.
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    // Null while no vehicle is active, which _connect() relies on as it waits for one.
    Vehicle *_vehicle() const { return MultiVehicleManager::instance()->activeVehicle(); }
    MavlinkCameraControl *_camera() const;
    // True means that there is an active vehicle with some current camera, not that the MAVLink
    // camera has been found. The station's own camera can be the current one at first, so the
    // cases go on to wait for the model name they expect.
    bool _connect(const QStringList &options);
    /// A vehicle with a MAVLink camera of two streams, its definition over HTTP, its storage, and a gimbal.
    bool _connectMavlinkCamera();
    // True as well when nothing was connected, so it can be called before the first connection and
    // again at the end.
    bool _disconnect();
    /// The first command of that number to the component since the mark.
    std::optional<ZvtSimVehicle::Message> _waitCommand(int command, int compid, int from);
    // These are the writes the simulated camera reported, in the order of its events. No mark
    // limits the search: it covers all the events the simulator object gives, so a second write of
    // the same setting shows in the count.
    QList<QJsonObject> _paramSets(const QString &name) const;
    /// Starts an H.264 RTP sender of 30 frames a second to the port, a key frame every keyInterval frames.
    static bool _startSender(QProcess &sender, quint16 port, int keyInterval);

    // Holds the station's save path, recordings and photos included, and is deleted with the test
    // object.
    QTemporaryDir _save;
    // The sender with a key frame every 10 frames that the cases rely on.
    // recordingTimedFromKeyFrame stops it for its own sender and starts it again when it ends.
    QProcess _sender;
    // Chosen in initTestCase and kept for the whole run: the sender, the station's video source
    // and the stream addresses of the simulated camera all use it.
    quint16 _port = 0;
    // One object for all connections; its list of received messages is what the marks named "from"
    // in the cases index.
    ZvtSimVehicle _sim;
    // Null until a vehicle is first connected, and null tells _disconnect() that there is nothing
    // to close.
    SharedLinkConfigurationPtr _config;
    // Serves the camera definitions. It must be listening before a case builds an address from
    // base().
    ZvtTestHttpServer _server;
};

// Gives null when there is no vehicle, when its camera manager is of another type, or when no
// camera is current. The answer changes when another camera is chosen or the current one falls
// silent, so a pointer kept from here may no longer be the current camera.
MavlinkCameraControl *FlyViewCameraControlsTest::_camera() const
{
    auto *manager = _vehicle() ? qobject_cast<ZvtCameraManager *>(_vehicle()->cameraManager()) : nullptr;
    return manager ? manager->currentCameraInstance() : nullptr;
}

// An earlier vehicle goes first, which also clears up after a case that stopped halfway: its
// _disconnect() at the end was then not reached. Without this the wait below could be met by the
// old vehicle and its camera.
bool FlyViewCameraControlsTest::_connect(const QStringList &options)
{
    if (!_disconnect()) {
        return false;
    }
    // The options of the case stand between the message rate and the common parameters. A
    // connection that could not be made gives a null config, and then the wait is skipped.
    _config = VehicleTest::connectSimVehicle(_sim, QStringList{"--rate", "10"} + options + kPx4Params);
    return _config && QTest::qWaitFor([this]() { return _vehicle() && _camera(); }, ZvtTest::scaledMs(15000));
}

bool FlyViewCameraControlsTest::_connectMavlinkCamera()
{
    // The version has to be that of kDefinition, and the address needs the server of initTestCase
    // listening. In the stream list one arg(_port) fills both places, since QString::arg replaces
    // each occurrence of the lowest numbered marker; both streams therefore lead to the one
    // sender.
    return _connect({"--with", "camera", "--camera-mavlink", "--with", "gimbal", "--camera-uri", _server.base() + "/cam.xml",
                     "--camera-definition-version", "3", "--set", "camera.vendor=Vendor", "--set", "camera.model=Model",
                     "--set", QStringLiteral("camera.params=%1").arg(kParams),
                     "--set", QStringLiteral("camera.flags=%1").arg(kCameraFlags),
                     "--set", R"(camera.status={"mode":0,"storage_status":2,"total":8000,"available":4000})",
                     // Two streams of the camera, both the sender's.
                     "--set", QStringLiteral(R"(camera.streams=[{"id":1,"name":"Wide","type":1,"uri":"udp://127.0.0.1:%1"},)"
                                             R"({"id":2,"name":"Narrow","type":1,"uri":"udp://127.0.0.1:%1"}])").arg(_port)});
}

// The link is closed before the simulator stops. The result of the closing is kept and returned
// last, so the simulator is stopped even when the closing failed.
bool FlyViewCameraControlsTest::_disconnect()
{
    if (!_config) {
        return true;
    }
    ZvtSimVehicle *sim = nullptr;
    // The station's own links stay: only the simulated vehicle goes.
    const bool closed = VehicleTest::closeSimVehicle(_config, sim, 1);
    (void)_sim.stop();
    return closed;
}

// The mark must be taken before the action that causes the command. Taken afterwards, the command
// could already lie before it and the wait would run out. An empty result means that none came in
// time; the callers check that before they read a parameter.
std::optional<ZvtSimVehicle::Message> FlyViewCameraControlsTest::_waitCommand(int command, int compid, int from)
{
    return _sim.waitForMessage(QStringLiteral("COMMAND_LONG"), VehicleTest::protocolDeadline(2000),
                               [command, compid](const ZvtSimVehicle::Message &m) { return isCommand(m, command, compid); },
                               from);
}

// Matches both the kind of event and the setting's name, so the writes of other settings do not
// count.
QList<QJsonObject> FlyViewCameraControlsTest::_paramSets(const QString &name) const
{
    QList<QJsonObject> sets;
    for (const QJsonObject &event : _sim.events()) {
        if (event.value("event").toString() == QLatin1String("camera-param-set") && event.value("name").toString() == name) {
            sets.append(event);
        }
    }
    return sets;
}

// True says that the process runs, not that packets flow; the callers wait for packets or for
// decoding themselves. It is static and takes the process as an argument because one case runs a
// second sender in place of _sender.
bool FlyViewCameraControlsTest::_startSender(QProcess &sender, quint16 port, int keyInterval)
{
    // At 30 frames a second a keyInterval of 10 gives a key frame every third of a second, and 150
    // one every 5 s. scenecut=0 keeps the encoder from adding key frames where the picture
    // changes, which would shorten that gap. config-interval=1 repeats the stream's parameter sets
    // each second, so a receiver that joins late can still decode.
    sender.start(QStringLiteral("gst-launch-1.0"),
                 QProcess::splitCommand(QStringLiteral(
                     "-q videotestsrc is-live=true ! video/x-raw,format=I420,width=320,height=240,framerate=30/1 "
                     "! x264enc tune=zerolatency key-int-max=%1 option-string=scenecut=0 ! rtph264pay config-interval=1 "
                     "! udpsink host=127.0.0.1 port=%2").arg(keyInterval).arg(port)));
    return sender.waitForStarted(ZvtTest::scaledMs(5000));
}

// Runs once before the cases, and when a check fails here Qt Test runs none of them. The order
// matters: the server and the flowing stream come first, then the save path and the video
// settings, and last the wait for decoding.
void FlyViewCameraControlsTest::initTestCase()
{
    QVERIFY(_save.isValid());
    QVERIFY(startStation(QSize(1280, 800)));
    QVERIFY(_server.listen());
    _server.setRoute("/cam.xml", kDefinition);
    // A sender on a free port, held until its packets arrive, so that the receiver starts on a flowing stream.
    QUdpSocket probe;
    // Port 0 lets the system pick a free port. The probe keeps it while the sender starts, and its
    // pending datagrams are the proof that packets really arrive.
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 port = probe.localPort();
    _port = port;
    QVERIFY(_startSender(_sender, port, 10));
    QTRY_VERIFY_WITH_TIMEOUT(probe.hasPendingDatagrams(), ZvtTest::scaledMs(15000));
    // The probe has to let go of the port before the station's receiver is told to listen on it.
    probe.close();
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_save.path());
    VideoSettings *video = SettingsManager::instance()->videoSettings();
    // The cases look for the recordings of this format as *.mp4.
    video->recordingFormat()->setRawValue(2);
    // The address and the source are set before the stream is enabled, so enabling it finds both
    // in place.
    video->udpUrl()->setRawValue(QStringLiteral("127.0.0.1:%1").arg(port));
    video->videoSource()->setRawValue(QStringLiteral("UDP h.264 Video Stream"));
    video->streamEnabled()->setRawValue(true);
    // From here a decoded picture is there, which the recording, the photo and the tracking cases
    // build on.
    QTRY_VERIFY_WITH_TIMEOUT(VideoManager::instance()->decoding(), ZvtTest::scaledMs(15000));
}

// The station's own camera: the record button records an MP4 of about the recorded time, and a photo both
// triggers the vehicle's camera and saves a JPEG of the video.
void FlyViewCameraControlsTest::simulatedCamera()
{
    // With no options the simulator brings no camera of its own, so the station's camera is the
    // one found.
    QVERIFY(_connect({}));
    MavlinkCameraControl *camera = _camera();
    QCOMPARE(camera->modelName(), QStringLiteral("Simulated Camera"));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("photoVideoControl")), ZvtTest::scaledMs(5000));
    // The mode decides what the shutter button does: here a press starts a recording, and in photo
    // mode further down it takes a picture.
    QCOMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_VIDEO);
    // A zoom slider and a choice of streams belong to what a MAVLink camera offers; the station's
    // own camera shows neither.
    QVERIFY(!findVisible(_window(), QStringLiteral("zoomSlider")));
    QVERIFY(!findVisible(_window(), QStringLiteral("streamSelector")));

    const QString videoDir = SettingsManager::instance()->appSettings()->videoSavePath();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("shutterButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(VideoManager::instance()->recording(), ZvtTest::scaledMs(10000));
    // recordTime() is in milliseconds. Three seconds are needed further down as well, where the
    // subtitle lines from second 1 to second 2 are read from the finished file.
    QTRY_VERIFY_WITH_TIMEOUT(camera->recordTime() >= 3000, ZvtTest::scaledMs(10000));
    // Both sides go on changing while the recording runs, so they are compared again until they
    // agree.
    QTRY_COMPARE_WITH_TIMEOUT(find<QQuickItem>(_window(), QStringLiteral("recordTime"))->property("text").toString(),
                              camera->recordTimeStr(), ZvtTest::scaledMs(3000));
    // Taken just before the stop is clicked, so the file may end later than this value. That is
    // why the duration is checked against a window and not for equality.
    const double recorded = camera->recordTime() / 1000.0;
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("shutterButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(!VideoManager::instance()->recording(), ZvtTest::scaledMs(10000));
    const QStringList movies = QDir(videoDir).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    // Exactly one file can be asked for because this case is declared first: no other case has
    // recorded into the directory yet. A later recording case has to leave out the files it finds.
    QCOMPARE(movies.size(), 1);
    QByteArray out;
    // The csv output with p=0 drops the section name, so ffprobe prints the bare number of seconds
    // and nothing has to be parsed around it.
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("ffprobe"),
                                 {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                                  videoDir + "/" + movies.first()},
                                 &out, nullptr, 30000),
             0);
    // With 3.2 s recorded, a file of 1.7 s to 5.2 s passes. Output that is no number converts to
    // 0, which lies below the lower bound, since at least 3 s were recorded.
    const double duration = out.trimmed().toDouble();
    QVERIFY2(duration > recorded - 1.5 && duration < recorded + 2.0,
             qPrintable(QStringLiteral("%1 s recorded, %2 s in the file").arg(recorded).arg(duration)));
    // Beside it the subtitles: every second the telemetry bar's labels and values, as the bar shows them.
    QFile subtitles(videoDir + "/" + QFileInfo(movies.first()).completeBaseName() + ".ass");
    QVERIFY2(subtitles.open(QIODevice::ReadOnly), qPrintable(subtitles.fileName()));
    const QString ass = QString::fromUtf8(subtitles.readAll());
    QStringList labels;
    QStringList values;
    // Only the lines shown from second 1 to second 2 are collected. One second is enough to
    // compare the labels with the values, and lines of other seconds would count the same labels
    // again.
    for (const QString &line : ass.split(QLatin1Char('\n'))) {
        // Labels and values differ in the override at the start of the text: a label line carries
        // \an3, the alignment to the bottom right, before its position, and a value line has the
        // position alone. The two patterns therefore cannot match the same line. Being static,
        // they are compiled once and not for each line.
        static const QRegularExpression labelLine(QStringLiteral(R"(^Dialogue: 0,0:00:01\.0,0:00:02\.0,Default,,0,0,0,,\{\\an3\\pos\(\d+,\d+\)\}(.*)$)"));
        static const QRegularExpression valueLine(QStringLiteral(R"(^Dialogue: 0,0:00:01\.0,0:00:02\.0,Default,,0,0,0,,\{\\pos\((\d+),\d+\)\}(.*)$)"));
        if (const QRegularExpressionMatch m = labelLine.match(line); m.hasMatch() && !m.captured(1).isEmpty()) {
            // One line of the file can hold several entries, separated by \N, the line break of
            // the subtitle format. A line placed at x 10 is not taken as values, so it does not
            // count in the comparison with the labels.
            labels += m.captured(1).split(QStringLiteral("\\N"));
        } else if (const QRegularExpressionMatch v = valueLine.match(line); v.hasMatch() && v.captured(1) != QLatin1String("10")
                                                                          && !v.captured(2).isEmpty()) {
            values += v.captured(2).split(QStringLiteral("\\N"));
        }
    }
    // The end of the subtitle file is printed when no label line matched, to show what was written
    // in its place.
    QVERIFY2(!labels.isEmpty(), qPrintable(ass.right(1500)));
    // Equal counts mean that each label has its value; a missing entry on either side shows here.
    QCOMPARE(values.size(), labels.size());
    // At least one value must hold a digit, so a row of placeholders alone does not pass.
    QVERIFY2(!values.filter(QRegularExpression(QStringLiteral("\\d"))).isEmpty(), qPrintable(values.join(QLatin1Char('|'))));
    for (const QString &label : labels) {
        QVERIFY2(label.endsWith(QLatin1Char(':')) && label.size() > 1, qPrintable(label));
    }

    // Photo mode: the vehicle's camera is triggered and the picture saved.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("photoModeButton"))));
    // The mode has to have changed before the shutter is pressed, or the press would start a
    // recording.
    QTRY_COMPARE_WITH_TIMEOUT(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_PHOTO, ZvtTest::scaledMs(3000));
    const int from = _sim.receivedCount();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("shutterButton"))));
    // The command goes to component 1, the autopilot, because the station's own camera has no
    // component on the vehicle.
    QVERIFY(_waitCommand(MAV_CMD_DO_DIGICAM_CONTROL, 1, from));
    const QString photoDir = SettingsManager::instance()->appSettings()->photoSavePath();
    // Lists the directory again at each call, so the wait below sees the file as soon as it
    // appears.
    const auto photos = [&photoDir]() { return QDir(photoDir).entryList({QStringLiteral("*.jpg")}, QDir::Files); };
    QTRY_COMPARE_WITH_TIMEOUT(photos().size(), 1, ZvtTest::scaledMs(5000));
    // The name can appear before the content is complete. The image is therefore loaded again
    // until it decodes.
    QTRY_VERIFY_WITH_TIMEOUT(!QImage(photoDir + "/" + photos().first()).isNull(), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("videoModeButton"))));
    QTRY_COMPARE_WITH_TIMEOUT(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_VIDEO, ZvtTest::scaledMs(3000));
}

// A stream whose key frames are 5 s apart: the recording (and its time) starts at the next one, the control says it
// waits for it until then, and the time shown is the file's length.
void FlyViewCameraControlsTest::recordingTimedFromKeyFrame()
{
    QVERIFY(_connect({}));
    MavlinkCameraControl *camera = _camera();
    QCOMPARE(camera->modelName(), QStringLiteral("Simulated Camera"));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("photoVideoControl")), ZvtTest::scaledMs(5000));
    QCOMPARE(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_VIDEO);
    VideoManager *manager = VideoManager::instance();
    // The stream on the station's port is sent anew with a key frame every 150 frames and none in between. The
    // station stays on its port: one it left for the case would be free for any other program to take.
    _sender.kill();
    // The old sender must have ended before another one sends to the same port, or its frequent
    // key frames would mix into the new stream.
    QVERIFY(_sender.waitForFinished(ZvtTest::scaledMs(5000)));
    QProcess sender;
    // Runs however the case ends, a failed check included, since QVERIFY returns from the
    // function. The slow sender is stopped before the usual one starts, so the two do not send at
    // once. It is declared after the sender and thus destroyed before it, while the reference is
    // still valid.
    const auto restore = qScopeGuard([&]() {
        sender.kill();
        (void)sender.waitForFinished(5000);
        (void)_startSender(_sender, _port, 10);
    });
    manager->stopVideo();
    // Waits until the old reception is fully down. A decoder still running on the old stream would
    // satisfy the wait for decoding further down at once.
    QTRY_VERIFY_WITH_TIMEOUT(!manager->receivers().at(0)->started() && !manager->decoding(), ZvtTest::scaledMs(10000));
    QSignalSpy decodingChanged(manager, &VideoManager::decodingChanged);
    manager->startVideo();
    // The receiver is started before the sender, so it can catch the first key frame. With 150
    // frames at 30 a second the next one comes 5 s later, and that gap is the time in which the
    // waiting state can be seen.
    QVERIFY(_startSender(sender, _port, 150));
    // Decoding starts at the first key frame: the next is about 5 s away.
    QTRY_VERIFY_WITH_TIMEOUT(!decodingChanged.isEmpty() && manager->decoding(), ZvtTest::scaledMs(20000));

    const QString videoDir = SettingsManager::instance()->appSettings()->videoSavePath();
    // Other cases may have recorded into this directory; what is there already is taken out of the
    // list after the stop.
    const QStringList before = QDir(videoDir).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    QSignalSpy started(manager, &VideoManager::recordingStarted);
    QQuickItem *time = find<QQuickItem>(_window(), QStringLiteral("recordTime"));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("shutterButton"))));
    // recording() turns true when the recording is asked for, while recordingStarted comes with
    // the first frame in the file. The checks that follow look at the time between the two.
    QTRY_VERIFY_WITH_TIMEOUT(manager->recording(), ZvtTest::scaledMs(10000));
    // Recording, the file without a frame yet: no time runs, and the control says what it waits for.
    QTRY_COMPARE(time->property("text").toString(), QStringLiteral("Waiting for a key frame"));
    QVERIFY(started.isEmpty());
    QCOMPARE(camera->recordTime(), 0u);
    // The pictures are taken here because this state lasts only until the next key frame.
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("recording-waits-for-key-frame")));
    QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), ZvtTest::scaledMs(15000));
    // The time starts with the signal, so these 4 s are recorded frames and hold none of the
    // waiting.
    QTRY_VERIFY_WITH_TIMEOUT(camera->recordTime() >= 4000, ZvtTest::scaledMs(10000));
    QTRY_COMPARE_WITH_TIMEOUT(time->property("text").toString(), camera->recordTimeStr(), ZvtTest::scaledMs(3000));
    const double recorded = camera->recordTime() / 1000.0;
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("shutterButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(!manager->recording(), ZvtTest::scaledMs(10000));
    QStringList movies = QDir(videoDir).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    // What is left after this is the file of this case.
    for (const QString &old : before) {
        movies.removeAll(old);
    }
    QCOMPARE(movies.size(), 1);
    QByteArray out;
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("ffprobe"),
                                 {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                                  videoDir + "/" + movies.first()},
                                 &out, nullptr, 30000),
             0);
    // The time shown is the file's length so far: never ahead of the file, and at the stop (frames the stop took
    // late included) the length the file has.
    const double duration = out.trimmed().toDouble();
    // The length at the stop, read once the recording has ended.
    const double length = manager->recordedMs() / 1000.0;
    const QString times = QStringLiteral("%1 s shown, %2 s at the stop, %3 s in the file").arg(recorded).arg(length).arg(duration);
    // For example 4.1 s shown, 4.3 s at the stop and 4.2 s in the file pass: 4.1 is not above 4.3,
    // and the file differs by 0.1 s. A time that counted the wait for the key frame would run up
    // to 5 s ahead of the file and fail.
    QVERIFY2(recorded <= length && qAbs(duration - length) < 0.5, qPrintable(times));
}

// The video settings over the picture: the fit of each mode in full screen, the grid lines and the record control.
void FlyViewCameraControlsTest::videoSettings()
{
    // The station's own camera, as on a vehicle without one.
    QVERIFY(_connect({}));
    VideoSettings *video = SettingsManager::instance()->videoSettings();
    VideoManager *manager = VideoManager::instance();
    QQuickItem *content = findVisible(_window(), QStringLiteral("videoContent"));
    QVERIFY(content);
    // In full screen the area around the picture takes nearly the whole window, so the sizes below
    // are measured against a large and steady area.
    manager->setFullScreen(true);
    QQuickItem *area = content->parentItem();
    QTRY_VERIFY_WITH_TIMEOUT(area->width() > 0.9 * _window()->width(), ZvtTest::scaledMs(3000));
    const double w = area->width();
    const double h = area->height();
    // Taken from the manager and not written as a constant, since the aspect ratio follows the
    // stream and the settings.
    const double a = manager->aspectRatio();
    // Fit 0 takes the full width, 1 the full height, 2 fills the area without regard to the shape,
    // and 3 is the largest size that fits whole. In an area of 1280 x 800 with a 4:3 picture that
    // gives 1280 x 960, 1067 x 800, 1280 x 800 and 1067 x 800. Fits 1 and 3 then agree; with 16:9
    // fit 3 equals fit 0, at 1280 x 720.
    const struct {
        int fit;
        double width, height;
    } rows[] = {{0, w, w / a}, {1, h * a, h}, {2, w, h}, {3, std::min(w, h * a), std::min(w, h * a) / a}};
    for (const auto &row : rows) {
        video->videoFit()->setRawValue(row.fit);
        // A difference below one pixel is allowed for rounding, and the check repeats because the
        // layout follows the setting a little later.
        QTRY_VERIFY2_WITH_TIMEOUT(std::fabs(content->width() - row.width) < 1 && std::fabs(content->height() - row.height) < 1,
                                  qPrintable(QStringLiteral("fit %1: %2 x %3").arg(row.fit).arg(content->width()).arg(content->height())),
                                  ZvtTest::scaledMs(3000));
        // Only fit 2 may distort the picture; the other three must keep its shape.
        QCOMPARE(content->property("forceAspectRatio").toBool(), row.fit != 2);
    }
    video->videoFit()->setRawValue(1);
    manager->setFullScreen(false);

    // On comes first and off last, so the grid is gone when the case ends.
    for (const bool on : {true, false}) {
        video->gridLines()->setRawValue(on);
        QTRY_COMPARE_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("videoGridLines")) != nullptr, on, ZvtTest::scaledMs(3000));
    }
    // The reverse order here leaves the record control shown, as the other cases need it. The
    // photo button must stay in both states: the setting hides the recording part and not the
    // whole control.
    for (const bool on : {false, true}) {
        video->showRecControl()->setRawValue(on);
        QTRY_COMPARE_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("videoModeButton")) != nullptr, on, ZvtTest::scaledMs(3000));
        QCOMPARE(findVisible(_window(), QStringLiteral("recordTime")) != nullptr, on);
        QVERIFY(findVisible(_window(), QStringLiteral("photoModeButton")));
    }
    QVERIFY(_disconnect());
}

// A MAVLink camera: a photo sends the capture command, the zoom slider the zoom level, a click on the video
// the tracked point, and a setting chosen in the dialog is written and confirmed; a reset asks first.
void FlyViewCameraControlsTest::mavlinkCamera()
{
    QVERIFY(_connectMavlinkCamera());
    // Three things have to hold: the MAVLink camera has taken the place of the station's own, all
    // its parameters have arrived, and it is no longer a basic camera, that is, its definition has
    // been loaded. The settings rows further down depend on the last two.
    QTRY_VERIFY_WITH_TIMEOUT(_camera()->modelName() == QLatin1String("Model") && _camera()->paramComplete()
                                 && !_camera()->isBasic(),
                             VehicleTest::protocolDeadline(5000));
    // Fetched only now, because before the wait the current camera may have been another object.
    MavlinkCameraControl *camera = _camera();
    QTRY_COMPARE_WITH_TIMEOUT(camera->cameraMode(), MavlinkCameraControl::CAM_MODE_PHOTO, VehicleTest::protocolDeadline(3000));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("photoVideoControl")), ZvtTest::scaledMs(5000));

    int from = _sim.receivedCount();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("shutterButton"))));
    const auto photo = _waitCommand(MAV_CMD_IMAGE_START_CAPTURE, 100, from);
    QVERIFY(photo);
    // param3 is the number of pictures, so a single photo asks for one.
    QCOMPARE(photo->number("param3"), 1.0);

    // The zoom slider sends the level where it is let go.
    QQuickItem *zoom = find<QQuickItem>(find<QQuickItem>(_window(), QStringLiteral("zoomSlider")), QStringLiteral("slider"));
    QVERIFY(zoom && zoom->isVisible());
    from = _sim.receivedCount();
    // The click is worked out from the slider's place in the scene, which is settled once a frame
    // has been drawn.
    QVERIFY(waitForFrame(_window()));
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(zoom, 0.75, 0.5));
    const auto zoomed = _waitCommand(MAV_CMD_SET_CAMERA_ZOOM, 100, from);
    QVERIFY(zoomed);
    // Type 2 is MAVLink's zoom to a place in the range, with param2 as a percentage. The click at
    // three quarters should give about 75, and 20 on either side are allowed because the handle
    // and the margins shift the exact value.
    QCOMPARE(zoomed->number("param1"), 2.0);
    QVERIFY2(zoomed->number("param2") > 55 && zoomed->number("param2") < 95, qPrintable(QString::number(zoomed->number("param2"))));

    // Tracking on: a click on the video tracks that point.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("trackingSwitch"))));
    QTRY_VERIFY_WITH_TIMEOUT(camera->trackingEnabled(), ZvtTest::scaledMs(3000));
    QQuickItem *tracking = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tracking = findVisible(_window(), QStringLiteral("cameraTrackingControl"))), ZvtTest::scaledMs(3000));
    from = _sim.receivedCount();
    QVERIFY(waitForFrame(_window()));
    // Tracking points are sent as fractions of the picture, from 0 at the top left to 1 at the
    // bottom right, so the fractions clicked should come back in the parameters.
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(tracking, 0.25, 0.75));
    const auto tracked = _waitCommand(MAV_CMD_CAMERA_TRACK_POINT, 100, from);
    QVERIFY(tracked);
    QVERIFY(std::fabs(tracked->number("param1") - 0.25) < 0.02);
    QVERIFY(std::fabs(tracked->number("param2") - 0.75) < 0.02);
    // A drag tracks the rectangle drawn.
    from = _sim.receivedCount();
    QTest::mousePress(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(tracking, 0.2, 0.2));
    // The drag moves in five steps, as a hand would: the last one is at 0.2 + 5 * 0.08 = 0.6
    // across and 0.2 + 5 * 0.06 = 0.5 down, just where the button is released.
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(_window(), scenePoint(tracking, 0.2 + 0.08 * step, 0.2 + 0.06 * step));
    }
    QTest::mouseRelease(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(tracking, 0.6, 0.5));
    const auto rectangle = _waitCommand(MAV_CMD_CAMERA_TRACK_RECTANGLE, 100, from);
    QVERIFY(rectangle);
    const double corners[] = {0.2, 0.2, 0.6, 0.5};
    // param1 to param4 hold x and y of the first corner and then of the opposite one, in the order
    // of the array.
    for (int i = 0; i < 4; ++i) {
        const double p = rectangle->number(QStringLiteral("param%1").arg(i + 1));
        QVERIFY2(std::fabs(p - corners[i]) < 0.02, qPrintable(QStringLiteral("param%1 %2").arg(i + 1).arg(p)));
    }
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("trackingSwitch"))));
    QTRY_VERIFY_WITH_TIMEOUT(!camera->trackingEnabled(), ZvtTest::scaledMs(3000));

    // The second stream: the camera stops the first and starts it.
    QQuickItem *streams = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((streams = findVisible(_window(), QStringLiteral("streamSelector"))), VehicleTest::protocolDeadline(5000));
    from = _sim.receivedCount();
    QVERIFY(chooseInCombo(_window(), streams, QStringLiteral("Narrow")));
    // Both waits use the same mark, so they show that both commands were sent, not which of them
    // came first.
    const auto stopped = _waitCommand(MAV_CMD_VIDEO_STOP_STREAMING, 100, from);
    QVERIFY(stopped);
    QCOMPARE(stopped->number("param1"), 1.0);
    const auto started = _waitCommand(MAV_CMD_VIDEO_START_STREAMING, 100, from);
    QVERIFY(started);
    QCOMPARE(started->number("param1"), 2.0);
    // The index counts from 0 while the stream ids count from 1, so index 1 is the stream with id
    // 2.
    QCOMPARE(camera->currentStream(), 1);

    // The settings dialog: one row per setting the camera offers, the chosen ISO written and confirmed.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("cameraSettingsButton"))));
    QQuickItem *iso = nullptr;
    // A row's name is built from the parameter's name, so a row can be found without knowing its
    // place in the dialog.
    QTRY_VERIFY_WITH_TIMEOUT((iso = findVisible(_window(), QStringLiteral("cameraSetting_CAM_ISO"))), ZvtTest::scaledMs(3000));
    QVERIFY(findVisible(_window(), QStringLiteral("cameraSetting_CAM_EV")));
    QVERIFY(!findVisible(_window(), QStringLiteral("cameraSetting_CAM_MODE")));
    QVERIFY(find<QQuickItem>(findVisible(_window(), QStringLiteral("cameraSetting_CAM_EV")), QStringLiteral("slider"))->isVisible());
    QVERIFY(chooseInCombo(_window(), find<QQuickItem>(iso, QStringLiteral("comboBox")), QStringLiteral("400")));
    // One choice must lead to exactly one write.
    QTRY_COMPARE_WITH_TIMEOUT(_paramSets(QStringLiteral("CAM_ISO")).size(), 1, VehicleTest::protocolDeadline(3000));
    // 400 is 0x190, so as a little-endian uint32 it starts with the bytes 90 01 00 00. Only the
    // start is compared, as the value field may be longer than the four bytes.
    QVERIFY(_paramSets(QStringLiteral("CAM_ISO")).first().value("hex").toString().startsWith(QLatin1String("90010000")));
    QTRY_COMPARE_WITH_TIMEOUT(camera->getFact(QStringLiteral("CAM_ISO"))->rawValue().toInt(), 400, VehicleTest::protocolDeadline(3000));

    // Interval photos: a typed interval that is no number is refused and kept out; a good one is used.
    QVERIFY(chooseInCombo(_window(), findVisible(_window(), QStringLiteral("photoCaptureMode")), QStringLiteral("Time Lapse")));
    QTRY_COMPARE_WITH_TIMEOUT(camera->photoCaptureMode(), MavlinkCameraControl::PHOTO_CAPTURE_TIMELAPSE, ZvtTest::scaledMs(3000));
    const double lapse = camera->photoLapse();
    QQuickItem *lapseField = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((lapseField = find<QQuickItem>(findVisible(_window(), QStringLiteral("photoLapse")), QStringLiteral("field"))),
                             ZvtTest::scaledMs(3000));
    // Text, a negative number and an empty field are each refused. The error item is looked up
    // after the typing, and the interval must still be the one from before the loop.
    for (const QString &bad : {QStringLiteral("abc"), QStringLiteral("-1"), QStringLiteral("")}) {
        QVERIFY(typeInto(_window(), lapseField, bad));
        QQuickItem *error = find<QQuickItem>(findVisible(_window(), QStringLiteral("photoLapse")), QStringLiteral("error"));
        QTRY_VERIFY_WITH_TIMEOUT(error && error->isVisible(), ZvtTest::scaledMs(3000));
        QCOMPARE(camera->photoLapse(), lapse);
    }
    QVERIFY(typeInto(_window(), lapseField, QStringLiteral("2.5")));
    QTRY_COMPARE_WITH_TIMEOUT(camera->photoLapse(), 2.5, ZvtTest::scaledMs(3000));

    // Reset: nothing before Yes, the reset command after it. The storage's format button comes beside it once
    // the camera has told its storage; a button just shown stands where the row puts it only from the next frame.
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("formatStorageButton")), VehicleTest::protocolDeadline(3000));
    QVERIFY(waitForFrame(_window()));
    // This one mark serves both checks: no reset among the messages up to the question, and a
    // reset after the answer.
    from = _sim.receivedCount();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("resetCameraButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("cameraConfirmYes")), ZvtTest::scaledMs(3000));
    // Makes sure that what the station has sent so far has reached the simulator. Without it the
    // loop below could pass merely because a command was still on its way.
    QVERIFY(VehicleTest::syncToSimVehicle(_sim, _vehicle()));
    for (qsizetype i = from; i < _sim.received().size(); ++i) {
        QVERIFY(!isCommand(_sim.received().at(i), MAV_CMD_RESET_CAMERA_SETTINGS, 100));
    }
    QVERIFY(answerDialog(_window(), QStringLiteral("cameraConfirmDialog"), QStringLiteral("Yes")));
    const auto reset = _waitCommand(MAV_CMD_RESET_CAMERA_SETTINGS, 100, from);
    // Written only when the command is missing, to tell a command that was not sent from one that
    // was lost on the link.
    if (!reset) {
        // What reached the vehicle meanwhile, and whether frames of the station were lost on the way.
        QStringList commands;
        int lost = 0;
        int last = -1;
        for (qsizetype i = from; i < _sim.received().size(); ++i) {
            const ZvtSimVehicle::Message &m = _sim.received().at(i);
            // Only messages of system 255, the station, count here; another sender has a sequence
            // of its own and would spoil the arithmetic.
            if (m.sysid != 255) {
                continue;
            }
            // The sequence number wraps at 256. From 254 to 1 the sum is (1 - 254 - 1 + 256) % 256
            // = 2, the lost frames 255 and 0; two numbers in a row give 0. The first message has
            // none before it and adds nothing.
            lost += last < 0 ? 0 : (m.seq - last - 1 + 256) % 256;
            last = m.seq;
            if (m.name == QLatin1String("COMMAND_LONG")) {
                commands << QString::number(int(m.number("command")));
            }
        }
        ZvtTest::note(QStringLiteral("no reset command; commands received: %1; station frames lost: %2")
                          .arg(commands.join(QLatin1Char(' ')))
                          .arg(lost));
    }
    QVERIFY(reset);
    QVERIFY(answerDialog(_window(), QStringLiteral("cameraSettingsDialog"), QStringLiteral("Close")));

    // The shutter now starts the interval capture with that interval.
    QTRY_COMPARE_WITH_TIMEOUT(camera->capturePhotosState(), MavlinkCameraControl::CapturePhotosStateIdle,
                              VehicleTest::protocolDeadline(5000));
    from = _sim.receivedCount();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("shutterButton"))));
    const auto interval = _waitCommand(MAV_CMD_IMAGE_START_CAPTURE, 100, from);
    QVERIFY(interval);
    // param2 is the interval in seconds, as typed in the dialog, and param3 the number of
    // pictures.
    QCOMPARE(interval->number("param2"), 2.5);
    QCOMPARE(interval->number("param3"), double(camera->photoLapseCount()));
    camera->setPhotoCaptureMode(MavlinkCameraControl::PHOTO_CAPTURE_SINGLE);
    QVERIFY(_disconnect());
}

// The gimbal indicator: the attitude as the settings choose, control taken and given up, the question when
// another station has the gimbal, and the camera source set from its panel.
void FlyViewCameraControlsTest::gimbalIndicator()
{
    QVERIFY(_connectMavlinkCamera());
    auto *controller = qobject_cast<GimbalController *>(_vehicle()->gimbalController());
    // The vehicle is connected before its gimbal has been found, so the active gimbal can still be
    // null here.
    QTRY_VERIFY_WITH_TIMEOUT(controller->activeGimbal(), VehicleTest::protocolDeadline(5000));
    GimbalControllerSettings *settings = SettingsManager::instance()->gimbalControllerSettings();
    // Pitch -30, yaw 40 relative to the vehicle (w, x, y, z of the device's attitude).
    const double p = -30 * M_PI / 360, y = 40 * M_PI / 360;
    // The yaw rotation times the pitch rotation, without roll. In numbers this is about 0.908,
    // 0.089, -0.243 and 0.330. The flags 12 are roll lock (4) and pitch lock (8); yaw lock (16) is
    // absent, so the yaw counts from the vehicle's nose and has to show as 40.
    const QJsonArray q{std::cos(p) * std::cos(y), -std::sin(p) * std::sin(y), std::sin(p) * std::cos(y), std::cos(p) * std::sin(y)};
    QVERIFY(_sim.command(QStringLiteral("gimbal %1").arg(QString::fromUtf8(QJsonDocument(QJsonObject{{"q", q}, {"flags", 12}}).toJson(QJsonDocument::Compact)))));
    QQuickItem *indicator = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((indicator = findVisible(_window(), QStringLiteral("gimbalIndicator"))), ZvtTest::scaledMs(5000));
    settings->toolbarIndicatorShowAzimuth()->setRawValue(false);
    QTRY_COMPARE_WITH_TIMEOUT(indicator->property("text").toString(), QStringLiteral("P -30° Y 40°"), ZvtTest::scaledMs(5000));
    settings->toolbarIndicatorShowAzimuth()->setRawValue(true);
    Gimbal *gimbal = controller->activeGimbal();
    // The azimuth is read from the gimbal each time the comparison repeats, so the expected text
    // follows the current value and needs no fixed heading.
    QTRY_COMPARE_WITH_TIMEOUT(indicator->property("text").toString(),
                              QStringLiteral("P -30° Az %1°").arg(std::lround(gimbal->absoluteYaw()->rawValue().toDouble())),
                              ZvtTest::scaledMs(5000));

    // The map's azimuth wedge follows its setting.
    for (const bool on : {true, false}) {
        settings->showAzimuthIndicatorOnMap()->setRawValue(on);
        QTRY_COMPARE_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("gimbalAzimuthIndicator")) != nullptr, on, ZvtTest::scaledMs(5000));
    }
    settings->showAzimuthIndicatorOnMap()->setRawValue(true);

    // Acquire and release show only with their setting.
    settings->toolbarIndicatorShowAcquireReleaseControl()->setRawValue(false);
    QVERIFY(click(_window(), indicator));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("gimbalCenter")), ZvtTest::scaledMs(3000));
    QVERIFY(!findVisible(_window(), QStringLiteral("gimbalAcquire")));
    // The setting changes while the panel is open, so the button has to appear in it without the
    // panel being opened again.
    settings->toolbarIndicatorShowAcquireReleaseControl()->setRawValue(true);
    QQuickItem *acquire = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((acquire = findVisible(_window(), QStringLiteral("gimbalAcquire"))), ZvtTest::scaledMs(3000));
    int from = _sim.receivedCount();
    QVERIFY(click(_window(), acquire));
    const auto configure = _waitCommand(MAV_CMD_DO_GIMBAL_MANAGER_CONFIGURE, 154, from);
    QVERIFY(configure);
    // param1 and param2 name the system and the component that are to have primary control: this
    // station, as component 190.
    QCOMPARE(configure->number("param1"), double(MAVLinkProtocol::getSystemId()));
    QCOMPARE(configure->number("param2"), 190.0);
    // The simulator is told to report the new owner. The station takes itself to be in control
    // from that report, and the release button becomes usable with it.
    QVERIFY(_sim.command(QStringLiteral("gimbal {\"primary\":[%1,190]}").arg(MAVLinkProtocol::getSystemId())));
    QTRY_VERIFY_WITH_TIMEOUT(gimbal->gimbalHaveControl(), VehicleTest::protocolDeadline(3000));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("gimbalRelease"))->isEnabled(), ZvtTest::scaledMs(3000));
    // The earlier command must have been answered before the next one is sent, so that the next
    // meets none still pending.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle()->pendingCommandCount(), 0, VehicleTest::protocolDeadline(3000));
    from = _sim.receivedCount();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("gimbalCenter"))));
    const auto centred = _waitCommand(MAV_CMD_DO_GIMBAL_MANAGER_PITCHYAW, 154, from);
    QVERIFY(centred);
    // Centring is a pitch and a yaw of zero.
    QCOMPARE(centred->number("param1"), 0.0);
    QCOMPARE(centred->number("param2"), 0.0);

    // The edition's camera source.
    QQuickItem *primary = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((primary = findVisible(_window(), QStringLiteral("cameraSourcePrimary"))), ZvtTest::scaledMs(3000));
    QVERIFY(chooseInCombo(_window(), primary, QStringLiteral("Infrared Spectroscopy")));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle()->pendingCommandCount(), 0, VehicleTest::protocolDeadline(3000));
    from = _sim.receivedCount();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("cameraSourceSet"))));
    const auto source = _waitCommand(MAV_CMD_SET_CAMERA_SOURCE, 1, from);
    QVERIFY(source);
    // param2 carries the primary source chosen in the list; the secondary one in param3 was not
    // touched and stays 0. The command goes to component 1 and not to the camera.
    QCOMPARE(source->number("param2"), 2.0);
    QCOMPARE(source->number("param3"), 0.0);
    QVERIFY(closeByPressOutside(_window(), QStringLiteral("gimbalIndicatorPanel")));

    // Another station takes the gimbal: a centre asks once; No sends nothing.
    QVERIFY(_sim.command(QStringLiteral("gimbal {\"primary\":[2,1]}")));
    QTRY_VERIFY_WITH_TIMEOUT(gimbal->gimbalOthersHaveControl(), VehicleTest::protocolDeadline(3000));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle()->pendingCommandCount(), 0, VehicleTest::protocolDeadline(3000));
    from = _sim.receivedCount();
    // Called on the controller and not through the panel, which has been closed: the question
    // comes from the controller's own path.
    controller->centerGimbal();
    QVERIFY(answerDialog(_window(), QStringLiteral("acquireGimbalControlDialog"), QStringLiteral("No")));
    QVERIFY(VehicleTest::syncToSimVehicle(_sim, _vehicle()));
    // After No neither the movement nor a request for control may have gone out. As before, the
    // sync comes first, so that a command still on its way is not missed.
    for (qsizetype i = from; i < _sim.received().size(); ++i) {
        QVERIFY(!isCommand(_sim.received().at(i), MAV_CMD_DO_GIMBAL_MANAGER_PITCHYAW, 154));
        QVERIFY(!isCommand(_sim.received().at(i), MAV_CMD_DO_GIMBAL_MANAGER_CONFIGURE, 154));
    }
    QVERIFY(_disconnect());
}

// Typed settings are stored when editing ends, not only on Enter; a refused one says why; and a setting whose
// options another setting narrows still shows the value the camera holds.
void FlyViewCameraControlsTest::settingsTypedAndNarrowed()
{
    // The route is added here and not in initTestCase, because no other case uses this definition.
    _server.setRoute("/edit.xml", kEditDefinition);
    QVERIFY(_connect({"--with", "camera", "--camera-mavlink", "--camera-uri", _server.base() + "/edit.xml",
                      "--camera-definition-version", "4", "--set", "camera.vendor=Vendor", "--set", "camera.model=Editor",
                      "--set", QStringLiteral("camera.params=%1").arg(kEditParams),
                      "--set", QStringLiteral("camera.flags=%1").arg(kCameraFlags),
                      "--set", R"(camera.status={"mode":0,"storage_status":2,"total":8000,"available":4000})"}));
    QTRY_VERIFY_WITH_TIMEOUT(_camera()->modelName() == QLatin1String("Editor") && _camera()->paramComplete()
                                 && !_camera()->isBasic(),
                             VehicleTest::protocolDeadline(5000));
    MavlinkCameraControl *camera = _camera();
    // The value the camera holds must have replaced the definition's default of 100 before the
    // dialog is opened.
    QTRY_COMPARE_WITH_TIMEOUT(camera->getFact(QStringLiteral("CAM_ISO"))->rawValue().toInt(), 800, VehicleTest::protocolDeadline(3000));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("photoVideoControl")), ZvtTest::scaledMs(5000));
    // Types into a field and ends without Enter.
    const auto typeOnly = [this](QQuickItem *field, const QString &text) {
        // Key events go to the item with the focus, so typing waits for it. A field that was not
        // found or takes no focus gives false, which fails the check of the caller.
        if (!field || !click(_window(), field) || !QTest::qWaitFor([field]() { return field->hasActiveFocus(); }, 5000)) {
            return false;
        }
        // The old text is selected and deleted first, or the new digits would be added to it.
        QTest::keyClick(_window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(_window(), Qt::Key_Delete);
        for (const QChar c : text) {
            QTest::keyClick(_window(), c.toLatin1());
        }
        return true;
    };
    // Looks the row up at each call, since a change of the scene can change the rows and their
    // parts.
    const auto rowPart = [this](const QString &row, const QString &part) {
        return find<QQuickItem>(findVisible(_window(), row), part);
    };

    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("cameraSettingsButton"))));
    QQuickItem *iso = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((iso = rowPart(QStringLiteral("cameraSetting_CAM_ISO"), QStringLiteral("comboBox"))),
                             ZvtTest::scaledMs(3000));
    QCOMPARE(iso->property("currentText").toString(), QStringLiteral("800"));
    QVERIFY(findVisible(_window(), QStringLiteral("cameraSetting_CAM_EV")));

    // Night: the exposure row goes, the ISO list narrows, and the box still shows the camera's 800.
    QVERIFY(chooseInCombo(_window(), rowPart(QStringLiteral("cameraSetting_CAM_SCENE"), QStringLiteral("comboBox")),
                          QStringLiteral("Night")));
    // Night is in force once the fact holds 1, and the changes to the rows follow from it.
    QTRY_COMPARE_WITH_TIMEOUT(camera->getFact(QStringLiteral("CAM_SCENE"))->rawValue().toInt(), 1, VehicleTest::protocolDeadline(3000));
    QTRY_VERIFY_WITH_TIMEOUT(!findVisible(_window(), QStringLiteral("cameraSetting_CAM_EV")), ZvtTest::scaledMs(3000));
    // The box is fetched again on each try, and the pointer left in iso is the one whose list has
    // already narrowed to 400 and 800.
    QTRY_VERIFY_WITH_TIMEOUT((iso = rowPart(QStringLiteral("cameraSetting_CAM_ISO"), QStringLiteral("comboBox")))
                                 && iso->property("model").toStringList() == (QStringList{"400", "800"}),
                             ZvtTest::scaledMs(3000));
    QVERIFY(waitForFrame(_window()));
    // Narrowing the list must not change the setting itself, so the value is checked apart from
    // the text the box shows.
    QCOMPARE(camera->getFact(QStringLiteral("CAM_ISO"))->rawValue().toInt(), 800);
    QTRY_COMPARE_WITH_TIMEOUT(iso->property("currentText").toString(), QStringLiteral("800"), ZvtTest::scaledMs(3000));

    // A typed shutter time is stored when the focus moves on; one out of range is refused with its reason.
    QQuickItem *shutter = find<QQuickItem>(rowPart(QStringLiteral("cameraSetting_CAM_SHUTTERMS"), QStringLiteral("textField")),
                                           QStringLiteral("field"));
    QVERIFY(typeOnly(shutter, QStringLiteral("250")));
    // The click on another control takes the focus from the field. That alone has to store the
    // 250, as Enter was not pressed.
    QVERIFY(click(_window(), iso));
    QTRY_COMPARE_WITH_TIMEOUT(camera->getFact(QStringLiteral("CAM_SHUTTERMS"))->rawValue().toInt(), 250, VehicleTest::protocolDeadline(3000));
    QTest::keyClick(_window(), Qt::Key_Escape); // the list the click opened
    // The open list has to be gone before the next click, which is meant for the field.
    QTRY_VERIFY_WITH_TIMEOUT(!iso->property("popup").value<QObject *>()->property("visible").toBool(), ZvtTest::scaledMs(3000));
    // 5000 lies above the maximum of 1000 in the definition. The refusal must leave the 250 stored
    // before.
    QVERIFY(typeOnly(shutter, QStringLiteral("5000")));
    QVERIFY(click(_window(), rowPart(QStringLiteral("cameraSetting_CAM_SCENE"), QStringLiteral("comboBox"))));
    QQuickItem *shutterError = find<QQuickItem>(rowPart(QStringLiteral("cameraSetting_CAM_SHUTTERMS"), QStringLiteral("textField")),
                                                QStringLiteral("error"));
    QTRY_VERIFY_WITH_TIMEOUT(shutterError && shutterError->isVisible(), ZvtTest::scaledMs(3000));
    QVERIFY(!shutterError->property("text").toString().isEmpty());
    QCOMPARE(camera->getFact(QStringLiteral("CAM_SHUTTERMS"))->rawValue().toInt(), 250);
    QTest::keyClick(_window(), Qt::Key_Escape);

    // A typed interval and count are stored when the dialog is closed.
    QVERIFY(chooseInCombo(_window(), findVisible(_window(), QStringLiteral("photoCaptureMode")), QStringLiteral("Time Lapse")));
    QTRY_COMPARE_WITH_TIMEOUT(camera->photoCaptureMode(), MavlinkCameraControl::PHOTO_CAPTURE_TIMELAPSE, ZvtTest::scaledMs(3000));
    QQuickItem *lapse = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((lapse = rowPart(QStringLiteral("photoLapse"), QStringLiteral("field"))), ZvtTest::scaledMs(3000));
    QVERIFY(typeOnly(lapse, QStringLiteral("7.5")));
    QVERIFY(typeOnly(rowPart(QStringLiteral("photoLapseCount"), QStringLiteral("field")), QStringLiteral("12")));
    // Checked without a wait: by the time the count has been typed, leaving the interval field
    // must have stored it.
    QCOMPARE(camera->photoLapse(), 7.5); // the focus left the interval for the count
    // The count field still has the focus here, so its 12 is stored by the closing of the dialog
    // and by nothing before it.
    QVERIFY(answerDialog(_window(), QStringLiteral("cameraSettingsDialog"), QStringLiteral("Close")));
    QTRY_COMPARE_WITH_TIMEOUT(camera->photoLapseCount(), 12, ZvtTest::scaledMs(3000));
    camera->setPhotoCaptureMode(MavlinkCameraControl::PHOTO_CAPTURE_SINGLE);
    QVERIFY(_disconnect());
}

// Tracking counts on the decoded picture (the sender's 4:3) where it shows in a video item of another shape
// (16:9), not on the item with its bars.
void FlyViewCameraControlsTest::trackingOnThePicture()
{
    VideoSettings *video = SettingsManager::instance()->videoSettings();
    // Gives the video item a shape that the picture does not have; with equal shapes the two ways
    // of counting could not be told apart.
    video->aspectRatio()->setRawValue(16.0 / 9.0);
    // The decoded size is 320 x 240 whatever the setting says, and the tracking has to use this
    // one.
    QTRY_COMPARE_WITH_TIMEOUT(VideoManager::instance()->videoSize(), QSize(320, 240), ZvtTest::scaledMs(15000));
    // Without HAS_MODES and without video this camera only takes pictures and tracks, which is all
    // the case needs.
    const int flags = CAMERA_CAP_FLAGS_CAPTURE_IMAGE | CAMERA_CAP_FLAGS_HAS_TRACKING_POINT | CAMERA_CAP_FLAGS_HAS_TRACKING_RECTANGLE;
    QVERIFY(_connect({"--with", "camera", "--camera-mavlink", "--camera-uri", _server.base() + "/cam.xml",
                      "--camera-definition-version", "3", "--set", "camera.vendor=Vendor", "--set", "camera.model=Model",
                      "--set", QStringLiteral("camera.params=%1").arg(kParams),
                      "--set", QStringLiteral("camera.flags=%1").arg(flags)}));
    QTRY_VERIFY_WITH_TIMEOUT(_camera()->modelName() == QLatin1String("Model") && _camera()->paramComplete(),
                             VehicleTest::protocolDeadline(5000));
    MavlinkCameraControl *camera = _camera();
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("trackingSwitch")), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("trackingSwitch"))));
    QTRY_VERIFY_WITH_TIMEOUT(camera->trackingEnabled(), ZvtTest::scaledMs(3000));
    QVERIFY(findVisible(_window(), QStringLiteral("cameraTrackingControl")));
    QQuickItem *content = find<QQuickItem>(_window(), QStringLiteral("videoContent"));
    QVERIFY(content);
    QVERIFY(waitForFrame(_window()));
    const double w = content->width();
    const double h = content->height();
    // Confirms that the item really has bars, since the positions computed below assume it.
    QVERIFY2(std::fabs(w / h - 16.0 / 9.0) < 0.02, qPrintable(QStringLiteral("%1 x %2").arg(w).arg(h)));
    // The 4:3 picture stands in the middle of the 16:9 item, bars left and right.
    const double pictureWidth = h * 4.0 / 3.0;
    // In an item of 640 x 360 the picture is 480 wide and starts at 80. The click then lands at x
    // = 80 + 0.25 * 480 = 200 and y = 270. Counted on the whole item, x would be 200 / 640 = 0.31,
    // too far from 0.25 for the tolerance of 0.02.
    const double left = (w - pictureWidth) / 2;
    const auto onContent = [content](double x, double y) { return content->mapToScene(QPointF(x, y)).toPoint(); };
    int from = _sim.receivedCount();
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, onContent(left + 0.25 * pictureWidth, 0.75 * h));
    const auto tracked = _waitCommand(MAV_CMD_CAMERA_TRACK_POINT, 100, from);
    QVERIFY(tracked);
    QVERIFY2(std::fabs(tracked->number("param1") - 0.25) < 0.02 && std::fabs(tracked->number("param2") - 0.75) < 0.02,
             qPrintable(QStringLiteral("%1 %2").arg(tracked->number("param1")).arg(tracked->number("param2"))));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("trackingSwitch"))));
    QTRY_VERIFY_WITH_TIMEOUT(!camera->trackingEnabled(), ZvtTest::scaledMs(3000));
    QVERIFY(_disconnect());
}

// A camera that films and photographs without modes of its own offers both; when it falls silent the
// station's own camera (its recorder) comes back on the control.
void FlyViewCameraControlsTest::cameraWithoutModes()
{
    // There is no HAS_MODES and no definition address either, so the mode buttons cannot come from
    // the camera's own modes or settings.
    const int flags = CAMERA_CAP_FLAGS_CAPTURE_VIDEO | CAMERA_CAP_FLAGS_CAPTURE_IMAGE;
    QVERIFY(_connect({"--with", "camera", "--camera-mavlink", "--set", "camera.vendor=Vendor", "--set",
                      "camera.model=Plain", "--set", QStringLiteral("camera.flags=%1").arg(flags)}));
    QTRY_VERIFY_WITH_TIMEOUT(_camera()->modelName() == QLatin1String("Plain"), VehicleTest::protocolDeadline(5000));
    MavlinkCameraControl *camera = _camera();
    QVERIFY(!camera->hasModes());
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("photoVideoControl")), ZvtTest::scaledMs(5000));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("videoModeButton")), ZvtTest::scaledMs(3000));
    QVERIFY(findVisible(_window(), QStringLiteral("photoModeButton")));

    // A photo, then a recording started and stopped from the same shutter.
    int from = _sim.receivedCount();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("shutterButton"))));
    QVERIFY(_waitCommand(MAV_CMD_IMAGE_START_CAPTURE, 100, from));
    // The photo must be finished before the switch to video and the next press of the shutter.
    QTRY_COMPARE_WITH_TIMEOUT(camera->capturePhotosState(), MavlinkCameraControl::CapturePhotosStateIdle,
                              VehicleTest::protocolDeadline(5000));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("videoModeButton"))));
    // The record time appears in video mode, so it shows that the next press will start a
    // recording and not take a picture.
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("recordTime")), ZvtTest::scaledMs(3000));
    from = _sim.receivedCount();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("shutterButton"))));
    QVERIFY(_waitCommand(MAV_CMD_VIDEO_START_CAPTURE, 100, from));
    // The same button stops a running recording, so the station must know that the camera is
    // filming before it is pressed again.
    QTRY_COMPARE_WITH_TIMEOUT(camera->captureVideoState(), MavlinkCameraControl::CaptureVideoStateCapturing,
                              VehicleTest::protocolDeadline(5000));
    from = _sim.receivedCount();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("shutterButton"))));
    QVERIFY(_waitCommand(MAV_CMD_VIDEO_STOP_CAPTURE, 100, from));
    QTRY_COMPARE_WITH_TIMEOUT(camera->captureVideoState(), MavlinkCameraControl::CaptureVideoStateIdle,
                              VehicleTest::protocolDeadline(5000));

    // The camera falls silent: the control shows the station's own camera again.
    QVERIFY(_sim.command(QStringLiteral("camera {\"heartbeat\":false}")));
    // The deadline is built on the manager's own timeout, so it follows when that changes. The
    // camera is read through _camera() on each try, because the object that becomes current is
    // another one than the pointer taken above.
    QTRY_VERIFY_WITH_TIMEOUT(_camera() && _camera()->modelName() == QLatin1String("Simulated Camera"),
                             VehicleTest::protocolDeadline(ZvtCameraManager::silentTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("photoVideoControl")), ZvtTest::scaledMs(5000));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("videoModeButton")), ZvtTest::scaledMs(3000));
    QVERIFY(_disconnect());
}

// The camera choice of two cameras, the focus, the storage format (only after its question), and the gimbal's
// retract and yaw lock as its capability flags offer them.
void FlyViewCameraControlsTest::choiceFocusFormatAndGimbalFlags()
{
    const int flags = kCameraFlags | CAMERA_CAP_FLAGS_HAS_BASIC_FOCUS;
    // The second camera answers as component 101, and the gimbal starts without any capability
    // flag, so the retract and yaw lock buttons have a state in which they must be absent.
    QVERIFY(_connect({"--with", "camera", "--camera-mavlink", "--with", "gimbal", "--camera-uri", _server.base() + "/cam.xml",
                      "--camera-definition-version", "3", "--set", "camera.vendor=Vendor", "--set", "camera.model=Model",
                      "--set", QStringLiteral("camera.params=%1").arg(kParams),
                      "--set", QStringLiteral("camera.flags=%1").arg(flags),
                      "--set", R"(camera.status={"mode":0,"storage_status":2,"total":8000,"available":4000})",
                      "--set", R"(camera.second={"compid":101,"model":"Second Cam"})", "--set", "gimbal.capFlags=0"}));
    auto *manager = qobject_cast<ZvtCameraManager *>(_vehicle()->cameraManager());
    // Both cameras must have been found before either of them is used, as the selector further
    // down offers them by name.
    QTRY_COMPARE_WITH_TIMEOUT(manager->cameraLabels().size(), 2, VehicleTest::protocolDeadline(5000));
    QTRY_VERIFY_WITH_TIMEOUT(_camera()->modelName() == QLatin1String("Model") && _camera()->paramComplete(),
                             VehicleTest::protocolDeadline(5000));
    MavlinkCameraControl *camera = _camera();

    // The focus slider sends the level where it is let go.
    QQuickItem *focus = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((focus = find<QQuickItem>(findVisible(_window(), QStringLiteral("focusSlider")), QStringLiteral("slider"))),
                             ZvtTest::scaledMs(5000));
    int from = _sim.receivedCount();
    QVERIFY(waitForFrame(_window()));
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(focus, 0.25, 0.5));
    const auto focused = _waitCommand(MAV_CMD_SET_CAMERA_FOCUS, 100, from);
    QVERIFY(focused);
    QCOMPARE(focused->number("param1"), double(FOCUS_TYPE_RANGE));
    // The click at a quarter of the slider stands for about 25 percent, with the same margin of 20
    // as for the zoom.
    QVERIFY2(focused->number("param2") > 5 && focused->number("param2") < 45, qPrintable(QString::number(focused->number("param2"))));

    // Format: nothing before Yes; the format command after it. No does nothing.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("cameraSettingsButton"))));
    QQuickItem *format = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((format = findVisible(_window(), QStringLiteral("formatStorageButton"))), VehicleTest::protocolDeadline(3000));
    QVERIFY(waitForFrame(_window()));
    // No comes first, so the second pass also shows that the button still asks and works after a
    // refusal. The mark is taken anew in each pass.
    for (const QString &answer : {QStringLiteral("No"), QStringLiteral("Yes")}) {
        from = _sim.receivedCount();
        QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("formatStorageButton"))));
        QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("cameraConfirmYes")), ZvtTest::scaledMs(3000));
        // Even before the answer nothing may have been sent; the sync makes the absence in the
        // loop mean something.
        QVERIFY(VehicleTest::syncToSimVehicle(_sim, _vehicle()));
        for (qsizetype i = from; i < _sim.received().size(); ++i) {
            QVERIFY(!isCommand(_sim.received().at(i), MAV_CMD_STORAGE_FORMAT, 100));
        }
        QVERIFY(answerDialog(_window(), QStringLiteral("cameraConfirmDialog"), answer));
        if (answer == QLatin1String("Yes")) {
            QVERIFY(_waitCommand(MAV_CMD_STORAGE_FORMAT, 100, from));
        } else {
            // Synced once more after No, since a command sent by the answer itself would come
            // later than the first sync.
            QVERIFY(VehicleTest::syncToSimVehicle(_sim, _vehicle()));
            for (qsizetype i = from; i < _sim.received().size(); ++i) {
                QVERIFY(!isCommand(_sim.received().at(i), MAV_CMD_STORAGE_FORMAT, 100));
            }
        }
    }
    QVERIFY(answerDialog(_window(), QStringLiteral("cameraSettingsDialog"), QStringLiteral("Close")));

    // The other camera chosen on the control.
    QQuickItem *selector = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((selector = findVisible(_window(), QStringLiteral("cameraSelector"))), ZvtTest::scaledMs(3000));
    QVERIFY(chooseInCombo(_window(), selector, QStringLiteral("Second Cam")));
    QTRY_COMPARE_WITH_TIMEOUT(_camera()->modelName(), QStringLiteral("Second Cam"), ZvtTest::scaledMs(3000));
    QVERIFY(_camera() != camera);
    // The second camera was not given the focus ability of the first, so the slider must go with
    // the change of camera.
    QTRY_VERIFY_WITH_TIMEOUT(!findVisible(_window(), QStringLiteral("focusSlider")), ZvtTest::scaledMs(3000));
    QVERIFY(chooseInCombo(_window(), findVisible(_window(), QStringLiteral("cameraSelector")), QStringLiteral("Model")));
    // Going back must give the same object as before and not a new one for the same camera.
    QTRY_COMPARE_WITH_TIMEOUT(_camera(), camera, ZvtTest::scaledMs(3000));

    // The gimbal: retract and yaw lock only with their capability flags.
    auto *controller = qobject_cast<GimbalController *>(_vehicle()->gimbalController());
    QTRY_VERIFY_WITH_TIMEOUT(controller->activeGimbal(), VehicleTest::protocolDeadline(5000));
    Gimbal *gimbal = controller->activeGimbal();
    QQuickItem *indicator = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((indicator = findVisible(_window(), QStringLiteral("gimbalIndicator"))), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), indicator));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("gimbalCenter")), ZvtTest::scaledMs(3000));
    QVERIFY(!findVisible(_window(), QStringLiteral("gimbalRetract")));
    QVERIFY(!findVisible(_window(), QStringLiteral("gimbalYawLock")));
    // 1 | 1024 = 1025 is the retract flag and the yaw lock flag of the gimbal manager together.
    // The report also makes this station the primary controller, so the buttons below can send
    // without the question of who has control.
    QVERIFY(_sim.command(QStringLiteral("gimbal {\"capFlags\":%1,\"primary\":[%2,190]}").arg(1 | 1024).arg(MAVLinkProtocol::getSystemId())));
    QTRY_VERIFY_WITH_TIMEOUT(gimbal->supportsRetract() && gimbal->supportsYawLock() && gimbal->gimbalHaveControl(),
                             VehicleTest::protocolDeadline(5000));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("gimbalRetract")) && findVisible(_window(), QStringLiteral("gimbalYawLock")),
                             ZvtTest::scaledMs(3000));
    // Buttons just shown take their final place with the next frame, and the clicks need that
    // place.
    QVERIFY(waitForFrame(_window()));
    struct Case
    {
        const char *button;
        double flags;
    };
    // param5 holds the gimbal flags: 1 is retract, and 28 is roll, pitch and yaw lock together (4
    // + 8 + 16).
    for (const Case &c : {Case{"gimbalRetract", 1}, Case{"gimbalYawLock", 28}}) {
        QTRY_COMPARE_WITH_TIMEOUT(_vehicle()->pendingCommandCount(), 0, VehicleTest::protocolDeadline(3000));
        from = _sim.receivedCount();
        QVERIFY(click(_window(), findVisible(_window(), QString::fromLatin1(c.button))));
        const auto sent = _waitCommand(MAV_CMD_DO_GIMBAL_MANAGER_PITCHYAW, 154, from);
        QVERIFY2(sent, c.button);
        QCOMPARE(sent->number("param5"), c.flags);
    }
    // Closes the gimbal panel, which cleanup() would otherwise report as left open.
    QTest::keyClick(_window(), Qt::Key_Escape);
    QVERIFY(_disconnect());
}

// Runs after each case, failed ones included. A dialog or panel left open would cover the window
// for the next case, so what is open is closed here and named in a failure of the case that left
// it.
void FlyViewCameraControlsTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void FlyViewCameraControlsTest::cleanupTestCase()
{
    // The receiver stops before its sender is killed, and the vehicle is closed in between, while
    // the station is still running.
    VideoManager::instance()->stopVideo();
    (void)_disconnect();
    _sender.kill();
    (void)_sender.waitForFinished(5000);
}

int main(int argc, char *argv[])
{
    // Mesa reads this when OpenGL is first set up, so it has to be set before the application and
    // its window exist. Drawing in software then does not depend on a graphics card.
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    ZvtTest::shareGStreamerRegistry();
    QTemporaryDir home;
    // The temporary home has to be in place before the application is created, so that the run
    // works on its own settings. It is declared before the application and therefore removed after
    // it.
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    ZvtTest::useLogRules();
    // Written for the settings file of this run before qExec starts the cases. With the automatic
    // UDP connection off, the vehicles come from the connections the cases make.
    ZvtTest::useUdpAutoConnect(ZvtApplication::settingsFilePath(), ZvtTest::UdpAutoConnect::Off);
    // Closing the last window must not end the event loop while cases are still to run.
    app.setQuitOnLastWindowClosed(false);
    const ZvtLocalServices services;
    FlyViewCameraControlsTest test;
    const int result = QTest::qExec(&test, argc, argv);
    // The station is shut down while the application, the services and the test object still
    // exist; they are destroyed after this in the reverse order of their declaration.
    app.shutdown();
    return result;
}

#include "FlyViewCameraControlsTest.moc"
