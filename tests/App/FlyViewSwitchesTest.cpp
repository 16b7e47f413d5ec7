// The fly view's switches in a real window against a simulated vehicle: each track switch shows or hides its
// track, and the tracks recorded while armed are drawn; the virtual joystick switch shows the two thumb pads,
// whose moves reach the vehicle as manual control, and nothing is sent while it is off. The vehicle setup view
// offers a button per page that has one, names the page to set up first, and locks a page while armed. A click
// on the video points the vehicle's gimbal, or asks first when another station has control of it.
#include "AppSettings.h"
#include "AutoPilotPlugin.h"
#include "Fact.h"
#include "FlyViewSettings.h"
#include "Gimbal.h"
#include "GimbalController.h"
#include "GimbalControllerSettings.h"
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleComponent.h"
#include "VideoSettings.h"
#include "Viewer3DSettings.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <cmath>

using namespace ScreenTest;

namespace {

constexpr int kGimbalCompid = 154;

// A quaternion (w, x, y, z) of these Euler angles in degrees (yaw, pitch, roll applied in that order).
QJsonArray quaternion(double rollDeg, double pitchDeg, double yawDeg)
{
    const double r = qDegreesToRadians(rollDeg) / 2, p = qDegreesToRadians(pitchDeg) / 2, y = qDegreesToRadians(yawDeg) / 2;
    const double cr = std::cos(r), sr = std::sin(r), cp = std::cos(p), sp = std::sin(p), cy = std::cos(y), sy = std::sin(y);
    return {cr * cp * cy + sr * sp * sy, sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy,
            cr * cp * sy - sr * sp * cy};
}

QString gimbalLine(const QJsonObject &object)
{
    return QStringLiteral("gimbal ") + QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Whatever the station sent the gimbal manager: commands and attitude messages.
bool toGimbal(const ZvtSimVehicle::Message &m)
{
    return m.number(QStringLiteral("target_component")) == kGimbalCompid
           && (m.name == QLatin1String("COMMAND_LONG") || m.name == QLatin1String("GIMBAL_MANAGER_SET_ATTITUDE"));
}

// A set-up page of the test: a name, a page file (or none) and whether it may be set up while armed.
class TestPage : public VehicleComponent
{
    Q_OBJECT

public:
    TestPage(AutoPilotPlugin *autopilot, const QString &name, const QUrl &source, bool allowArmed)
        : VehicleComponent(autopilot->vehicle(), autopilot, AutoPilotPlugin::UnknownVehicleComponent, autopilot)
        , _name(name)
        , _source(source)
        , _allowArmed(allowArmed)
    {
    }
    QString name() const override { return _name; }
    QString iconResource() const override { return QString(); }
    bool requiresSetup() const override { return true; }
    bool setupComplete() const override { return false; }
    QUrl setupSource() const override { return _source; }
    QUrl summaryQmlSource() const override { return QUrl(); }
    bool allowSetupWhileArmed() const override { return _allowArmed; }
    QStringList triggerParameterNames() const override { return {}; }

private:
    QString _name;
    QUrl _source;
    bool _allowArmed;
};

// Pages "Frame", "Sensors" (after "Frame"), "Tuning" (open while armed) and "Hidden" (no page file).
class TestSetupPlugin : public AutoPilotPlugin
{
    Q_OBJECT

public:
    TestSetupPlugin(Vehicle *vehicle, const QUrl &page)
        : AutoPilotPlugin(vehicle, nullptr)
    {
        frame = new TestPage(this, QStringLiteral("Frame"), page, false);
        sensors = new TestPage(this, QStringLiteral("Sensors"), page, false);
        for (VehicleComponent *component : {frame, sensors, static_cast<VehicleComponent *>(new TestPage(this, QStringLiteral("Tuning"), page, true)),
                                            static_cast<VehicleComponent *>(new TestPage(this, QStringLiteral("Hidden"), QUrl(), true))}) {
            _components.append(QVariant::fromValue(component));
        }
    }
    const QVariantList &vehicleComponents() override { return _components; }
    QString prerequisiteSetup(VehicleComponent *component) const override
    {
        return component == sensors ? frame->name() : QString();
    }

    VehicleComponent *frame = nullptr;
    VehicleComponent *sensors = nullptr;

private:
    QVariantList _components;
};

} // namespace

class FlyViewSwitchesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void trackSwitches_data();
    void trackSwitches();
    void tracksRecordedWhileArmed();
    void virtualJoystickSendsManualControl();
    void leftHandedModeSwapsPads();
    void viewer3DToggle();
    void gimbalOnScreenControl();
    void setupViewContract();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    Vehicle *_vehicle() const { return MultiVehicleManager::instance()->activeVehicle(); }
    /// Points of a track polyline on the map.
    int _pathLength(const QString &name) const;
    int _manualControls() const { return int(_sim.received(QStringLiteral("MANUAL_CONTROL")).size()); }
    /// Presses the pad's centre, drags to (fx, fy) of its size and holds there; the release is left to the caller.
    /// False when the pad did not follow.
    bool _dragPad(QQuickItem *pad, double fx, double fy);

    ZvtSimVehicle _sim;
    SharedLinkConfigurationPtr _config;
};

int FlyViewSwitchesTest::_pathLength(const QString &name) const
{
    QQuickItem *line = find(_window(), name);
    return line ? int(line->property("path").toList().size()) : -1;
}

bool FlyViewSwitchesTest::_dragPad(QQuickItem *pad, double fx, double fy)
{
    // A pad just shown may still move while the view lays out: pressed where a frame shows it.
    if (!waitForFrame(_window())) {
        qWarning() << "no frame drawn";
        return false;
    }
    QTest::mousePress(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(pad));
    if (!pad->property("pressed").toBool()) {
        // A message dialog takes the press to close itself.
        QObject *messages = _window()->findChild<QObject *>(QStringLiteral("messageDialog"));
        qWarning() << "the press did not reach" << pad->objectName() << "; a message dialog was open:"
                   << (messages && messages->property("visible").toBool());
        return false;
    }
    for (int step = 1; step <= 5; ++step) {
        const double t = step / 5.0;
        QTest::mouseMove(_window(), scenePoint(pad, 0.5 + (fx - 0.5) * t, 0.5 + (fy - 0.5) * t), 20);
    }
    // The knob follows the pointer: right and up positive.
    const double x = pad->property("xAxis").toDouble();
    const double y = pad->property("yAxis").toDouble();
    const bool followed = (fx == 0.5 || (x > 0) == (fx > 0.5)) && (fy == 0.5 || (y > 0) == (fy < 0.5));
    if (!followed) {
        qWarning() << pad->objectName() << "did not follow the pointer:" << x << y;
    }
    return followed;
}

void FlyViewSwitchesTest::initTestCase()
{
    ZvtApplication *app = zvtApp();
    app->init();
    QVERIFY(_window());
    _window()->resize(1280, 800);
    // Its airframe set and sticks mapped: the set-up summary would report them missing in a message dialog that
    // takes the next press.
    _config = VehicleTest::connectSimVehicle(_sim, {"--rate", "10", "--with", "gimbal", "--param", "SYS_AUTOSTART=4001:INT32",
                                                    "--param", "SYS_AUTOCONFIG=0:INT32", "--param", "RC_MAP_ROLL=1:INT32",
                                                    "--param", "RC_MAP_PITCH=2:INT32", "--param", "RC_MAP_YAW=4:INT32",
                                                    "--param", "RC_MAP_THROTTLE=3:INT32"});
    QVERIFY(_config);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->coordinate().isValid(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->parameterManager()->parametersReady(), 30000);
    QTest::qWait(1000);
    QVERIFY(dismissMessages(_window()));
}

void FlyViewSwitchesTest::trackSwitches_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("track");
    QTest::newRow("GPS1") << QStringLiteral("showGPS1Trajectory") << QStringLiteral("gps1Trail");
    QTest::newRow("GPS2") << QStringLiteral("showGPS2Trajectory") << QStringLiteral("gps2Trail");
    QTest::newRow("AHRS") << QStringLiteral("showAHRSTrajectory") << QStringLiteral("ahrsTrail");
}

void FlyViewSwitchesTest::trackSwitches()
{
    QFETCH(QString, setting);
    QFETCH(QString, track);
    FlyViewSettings *flyView = SettingsManager::instance()->flyViewSettings();
    Fact *fact = flyView->property(qPrintable(setting)).value<Fact *>();
    QVERIFY(fact);
    const QString name = QStringLiteral("%1_%2").arg(track).arg(_vehicle()->id());

    fact->setRawValue(false);
    QQuickItem *line = nullptr;
    QTRY_VERIFY((line = find(_window(), name)));
    QTRY_VERIFY(!line->isVisible());
    fact->setRawValue(true);
    QTRY_VERIFY(line->isVisible());
    // The other tracks keep their own switches.
    for (const QString &other : {QStringLiteral("gps1Trail"), QStringLiteral("gps2Trail"), QStringLiteral("ahrsTrail")}) {
        if (other != track) {
            QQuickItem *otherLine = find(_window(), QStringLiteral("%1_%2").arg(other).arg(_vehicle()->id()));
            QVERIFY(otherLine);
            const QString otherSetting = other == QLatin1String("gps1Trail")   ? QStringLiteral("showGPS1Trajectory")
                                         : other == QLatin1String("gps2Trail") ? QStringLiteral("showGPS2Trajectory")
                                                                               : QStringLiteral("showAHRSTrajectory");
            QCOMPARE(otherLine->isVisible(), flyView->property(qPrintable(otherSetting)).value<Fact *>()->rawValue().toBool());
        }
    }
    fact->setRawValue(false);
    QTRY_VERIFY(!line->isVisible());
}

void FlyViewSwitchesTest::tracksRecordedWhileArmed()
{
    FlyViewSettings *flyView = SettingsManager::instance()->flyViewSettings();
    flyView->showGPS1Trajectory()->setRawValue(true);
    flyView->showAHRSTrajectory()->setRawValue(true);
    const QString gps1 = QStringLiteral("gps1Trail_%1").arg(_vehicle()->id());
    const QString ahrs = QStringLiteral("ahrsTrail_%1").arg(_vehicle()->id());

    _vehicle()->setArmed(true, true);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->armed(), 10000);
    const QGeoCoordinate start = _vehicle()->coordinate();
    // Two legs in different directions, each far more than the recorder's 2 m step.
    QVERIFY(_sim.setState(QJsonObject{{"lat", start.latitude() + 0.0005}, {"lon", start.longitude()}}));
    QTRY_VERIFY_WITH_TIMEOUT(_pathLength(gps1) >= 1 && _pathLength(ahrs) >= 1, 10000);
    QVERIFY(_sim.setState(QJsonObject{{"lat", start.latitude() + 0.0005}, {"lon", start.longitude() + 0.0008}}));
    QTRY_VERIFY_WITH_TIMEOUT(_pathLength(gps1) >= 2 && _pathLength(ahrs) >= 2, 10000);
    QVERIFY(find(_window(), gps1)->isVisible());

    // Switched off, the track is hidden but kept; switched on again it shows the same points.
    const int kept = _pathLength(ahrs);
    flyView->showAHRSTrajectory()->setRawValue(false);
    QTRY_VERIFY(!find(_window(), ahrs)->isVisible());
    flyView->showAHRSTrajectory()->setRawValue(true);
    QTRY_VERIFY(find(_window(), ahrs)->isVisible());
    QVERIFY(_pathLength(ahrs) >= kept);

    _vehicle()->setArmed(false, true);
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle()->armed(), 10000);
    QVERIFY(_window()->grabWindow().save(QStringLiteral("FlyViewSwitchesTest-tracks.png")));
}

void FlyViewSwitchesTest::virtualJoystickSendsManualControl()
{
    AppSettings *app = SettingsManager::instance()->appSettings();
    app->virtualJoystickLeftHandedMode()->setRawValue(false);
    app->virtualJoystickAutoCenterThrottle()->setRawValue(true);
    app->virtualJoystick()->setRawValue(false);
    QTest::qWait(1000);
    QVERIFY(!findVisible(_window(), QStringLiteral("virtualJoystick")));
    QCOMPARE(_manualControls(), 0);

    app->virtualJoystick()->setRawValue(true);
    QQuickItem *attitude = nullptr;
    QQuickItem *throttle = nullptr;
    QTRY_VERIFY((attitude = findVisible(_window(), QStringLiteral("attitudePad"))));
    QVERIFY((throttle = findVisible(_window(), QStringLiteral("throttlePad"))));
    // Right-handed: throttle on the left.
    QVERIFY(throttle->mapToScene({0, 0}).x() < attitude->mapToScene({0, 0}).x());

    // Untouched: centred sticks, the self-centring throttle at half.
    const auto centred = _sim.waitForMessage(QStringLiteral("MANUAL_CONTROL"), ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.number(QStringLiteral("x")) == 0 && m.number(QStringLiteral("y")) == 0 && m.number(QStringLiteral("z")) == 500
               && m.number(QStringLiteral("r")) == 0;
    });
    QVERIFY(centred);
    QCOMPARE(int(centred->number(QStringLiteral("target"))), _vehicle()->id());

    // The attitude pad pushed up and right: pitch forward, roll right.
    QVERIFY(_dragPad(attitude, 0.9, 0.1));
    const auto pushed = _sim.waitForMessage(QStringLiteral("MANUAL_CONTROL"), ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.number(QStringLiteral("x")) > 500 && m.number(QStringLiteral("y")) > 500;
    });
    QTest::mouseRelease(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(attitude, 0.9, 0.1));
    QVERIFY(pushed);
    QVERIFY(pushed->number(QStringLiteral("x")) <= 1000 && pushed->number(QStringLiteral("y")) <= 1000);

    // The throttle pad pulled down and left: less thrust, yaw left; released, it centres again.
    QVERIFY(_dragPad(throttle, 0.2, 0.95));
    const auto pulled = _sim.waitForMessage(QStringLiteral("MANUAL_CONTROL"), ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.number(QStringLiteral("z")) < 200 && m.number(QStringLiteral("r")) < -300 && m.number(QStringLiteral("x")) == 0;
    });
    QTest::mouseRelease(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(throttle, 0.2, 0.95));
    QVERIFY(pulled);
    QVERIFY(pulled->number(QStringLiteral("z")) >= 0);
    QVERIFY(_sim.waitForMessage(QStringLiteral("MANUAL_CONTROL"), ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.number(QStringLiteral("z")) == 500 && m.number(QStringLiteral("r")) == 0;
    }));
    QVERIFY(_window()->grabWindow().save(QStringLiteral("FlyViewSwitchesTest-joystick.png")));

    // Without the self-centring throttle the stick starts at the bottom and stays where it is left.
    app->virtualJoystickAutoCenterThrottle()->setRawValue(false);
    app->virtualJoystick()->setRawValue(false);
    app->virtualJoystick()->setRawValue(true);
    QTRY_VERIFY((throttle = findVisible(_window(), QStringLiteral("throttlePad"))));
    QVERIFY(_sim.waitForMessage(QStringLiteral("MANUAL_CONTROL"), ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.number(QStringLiteral("z")) == 0;
    }));
    QVERIFY(_dragPad(throttle, 0.5, 0.3));
    QTest::mouseRelease(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(throttle, 0.5, 0.3));
    QTest::qWait(500);
    QVERIFY(_sim.waitForMessage(QStringLiteral("MANUAL_CONTROL"), ZvtTest::scaledMs(5000), [](const ZvtSimVehicle::Message &m) {
        return m.number(QStringLiteral("z")) > 700;
    }));

    // Switched off: the pads go and nothing more is sent.
    app->virtualJoystick()->setRawValue(false);
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("throttlePad")));
    QTest::qWait(500);
    const int sent = _manualControls();
    QTest::qWait(1500);
    QCOMPARE(_manualControls(), sent);
    app->virtualJoystickAutoCenterThrottle()->setRawValue(true);
}

void FlyViewSwitchesTest::leftHandedModeSwapsPads()
{
    AppSettings *app = SettingsManager::instance()->appSettings();
    app->virtualJoystickLeftHandedMode()->setRawValue(true);
    app->virtualJoystick()->setRawValue(true);
    QQuickItem *attitude = nullptr;
    QTRY_VERIFY((attitude = findVisible(_window(), QStringLiteral("attitudePad"))));
    QQuickItem *throttle = findVisible(_window(), QStringLiteral("throttlePad"));
    QVERIFY(throttle);
    QTRY_VERIFY(throttle->mapToScene({0, 0}).x() > attitude->mapToScene({0, 0}).x());
    app->virtualJoystick()->setRawValue(false);
    app->virtualJoystickLeftHandedMode()->setRawValue(false);
}

void FlyViewSwitchesTest::viewer3DToggle()
{
    Fact *enabled = SettingsManager::instance()->viewer3DSettings()->enabled();
    // An open view would stand over the fly view and take the next cases' clicks.
    const auto restore = qScopeGuard([enabled]() { enabled->setRawValue(false); });
    enabled->setRawValue(false);
    QQuickItem *toggle = nullptr;
    QTRY_VERIFY((toggle = find(_window(), QStringLiteral("viewer3DToggle"))));
    QQuickItem *viewer = find(_window(), QStringLiteral("viewer3D"));
    QVERIFY(viewer);
    QTRY_VERIFY(!toggle->isVisible());

    // Shown only while the 3D viewer is enabled; it opens the view and then reads "Fly".
    enabled->setRawValue(true);
    QTRY_VERIFY(toggle->isVisible());
    QCOMPARE(toggle->property("text").toString(), QStringLiteral("3D View"));
    QVERIFY(click(_window(), toggle));
    QTRY_VERIFY(viewer->property("isOpen").toBool());
    // The first frame of the 3D scene builds its materials' pipelines: seconds of work on a loaded machine.
    QVERIFY(waitForFrame(_window(), ZvtTest::scaledMs(30000)));
    QTRY_COMPARE(toggle->property("text").toString(), QStringLiteral("Fly"));
    QVERIFY(click(_window(), toggle));
    QTRY_VERIFY(!viewer->property("isOpen").toBool());

    // Switching the viewer off closes an open view and hides the button.
    QVERIFY(click(_window(), toggle));
    QTRY_VERIFY(viewer->property("isOpen").toBool());
    enabled->setRawValue(false);
    QTRY_VERIFY(!viewer->property("isOpen").toBool());
    QTRY_VERIFY(!toggle->isVisible());
}

void FlyViewSwitchesTest::gimbalOnScreenControl()
{
    GimbalControllerSettings *gimbalSettings = SettingsManager::instance()->gimbalControllerSettings();
    VideoSettings *video = SettingsManager::instance()->videoSettings();
    const auto restore = qScopeGuard([gimbalSettings, video]() {
        gimbalSettings->enableOnScreenControl()->setRawValue(false);
        video->streamEnabled()->setRawValue(false);
    });
    // A configured stream shows the video area; the control over it needs no picture.
    video->udpUrl()->setRawValue(QStringLiteral("127.0.0.1:%1").arg(VehicleTest::freePort()));
    video->videoSource()->setRawValue(QStringLiteral("UDP h.264 Video Stream"));
    video->streamEnabled()->setRawValue(true);
    gimbalSettings->clickAndDrag()->setRawValue(false);
    gimbalSettings->cameraHFov()->setRawValue(60);
    gimbalSettings->cameraVFov()->setRawValue(40);
    gimbalSettings->enableOnScreenControl()->setRawValue(true);

    auto *controller = qobject_cast<GimbalController *>(_vehicle()->gimbalController());
    QVERIFY(controller);
    QTRY_VERIFY_WITH_TIMEOUT(controller->activeGimbal(), VehicleTest::protocolDeadline(5000));
    Gimbal *gimbal = controller->activeGimbal();
    // Pointed 20 degrees down and 10 to the right of the nose, the station in control.
    QVERIFY(_sim.command(gimbalLine({{"q", quaternion(0, -20, 10)},
                                     {"primary", QJsonArray{MAVLinkProtocol::getSystemId(), 190}}})));
    QVERIFY(VehicleTest::syncFromSimVehicle(_sim, _vehicle()));
    QVERIFY(gimbal->gimbalHaveControl());
    QVERIFY(!gimbal->yawLock());
    const double pitch = gimbal->absolutePitch()->rawValue().toDouble();
    const double bodyYaw = gimbal->bodyYaw()->rawValue().toDouble();
    QVERIFY2(std::fabs(pitch + 20) < 0.1 && std::fabs(bodyYaw - 10) < 0.1, qPrintable(QStringLiteral("%1 %2").arg(pitch).arg(bodyYaw)));

    QQuickItem *control = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((control = findVisible(_window(), QStringLiteral("gimbalOnScreenControl"))) && control->isEnabled(),
                             ZvtTest::scaledMs(5000));
    QVERIFY(find(_window(), QStringLiteral("flyViewVideo"))->isVisible());
    QVERIFY(waitForFrame(_window()));
    // Right of and above the centre of the picture: x and y from -1 to 1, up positive.
    const QPoint point = scenePoint(control, 0.75, 0.25);
    const QPointF local = control->mapFromScene(point);
    const double x = 2 * local.x() / control->width() - 1;
    const double y = 1 - 2 * local.y() / control->height();
    const double hfov = gimbalSettings->cameraHFov()->rawValue().toDouble();
    const double vfov = gimbalSettings->cameraVFov()->rawValue().toDouble();
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle()->pendingCommandCount(), 0, VehicleTest::protocolDeadline(3000));

    // The click turns the gimbal by the point's share of half the field of view, yaw relative to the vehicle.
    int from = _sim.receivedCount();
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, point);
    const auto pointed = _sim.waitForMessage(QStringLiteral("COMMAND_LONG"), VehicleTest::protocolDeadline(1000),
                                             [](const ZvtSimVehicle::Message &m) { return toGimbal(m); }, from);
    QVERIFY(pointed);
    QCOMPARE(pointed->number(QStringLiteral("command")), 1000.0);
    QVERIFY2(std::fabs(pointed->number(QStringLiteral("param1")) - (pitch + y * vfov * 0.5)) < 0.01,
             qPrintable(QString::number(pointed->number(QStringLiteral("param1")))));
    QVERIFY2(std::fabs(pointed->number(QStringLiteral("param2")) - (bodyYaw + x * hfov * 0.5)) < 0.01,
             qPrintable(QString::number(pointed->number(QStringLiteral("param2")))));
    // NaN travels as null in the record.
    QVERIFY(pointed->fields.value(QStringLiteral("param3")).isNull());
    QVERIFY(pointed->fields.value(QStringLiteral("param4")).isNull());
    QCOMPARE(pointed->number(QStringLiteral("param5")), 44.0);
    QCOMPARE(pointed->number(QStringLiteral("param6")), 0.0);
    QCOMPARE(pointed->number(QStringLiteral("param7")), 1.0);
    QVERIFY(VehicleTest::syncToSimVehicle(_sim, _vehicle()));
    for (qsizetype i = from; i < _sim.received().size(); ++i) {
        const ZvtSimVehicle::Message &m = _sim.received().at(i);
        QVERIFY2(!toGimbal(m) || m.n == pointed->n, qPrintable(QStringLiteral("also sent: %1").arg(m.name)));
    }

    // Another station in control: the click sends nothing and asks.
    QVERIFY(_sim.command(gimbalLine({{"primary", QJsonArray{2, 1}}})));
    QVERIFY(VehicleTest::syncFromSimVehicle(_sim, _vehicle()));
    QVERIFY(gimbal->gimbalOthersHaveControl());
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle()->pendingCommandCount(), 0, VehicleTest::protocolDeadline(3000));
    QObject *dialog = _window()->findChild<QObject *>(QStringLiteral("acquireGimbalControlDialog"));
    QVERIFY(dialog);
    QVERIFY(!dialog->property("visible").toBool());
    QSignalSpy asked(controller, &GimbalController::showAcquireGimbalControlPopup);
    from = _sim.receivedCount();
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, point);
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, ZvtTest::scaledMs(5000));
    QQuickItem *yes = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((yes = findVisible(_window(), QStringLiteral("acquireGimbalControlYes"))), ZvtTest::scaledMs(5000));
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Request Gimbal Control?"));
    QVERIFY(findVisible(_window(), QStringLiteral("acquireGimbalControlNo")));
    QCOMPARE(find(_window(), QStringLiteral("acquireGimbalControlText"))->property("text").toString(),
             QStringLiteral("Command not sent. Another user has control of the gimbal."));
    QVERIFY(VehicleTest::syncToSimVehicle(_sim, _vehicle()));
    for (qsizetype i = from; i < _sim.received().size(); ++i) {
        QVERIFY2(!toGimbal(_sim.received().at(i)), qPrintable(QStringLiteral("sent: %1").arg(_sim.received().at(i).name)));
    }

    // Yes takes control: the station's system id and component.
    from = _sim.receivedCount();
    QVERIFY(click(_window(), yes));
    const auto configure = _sim.waitForMessage(QStringLiteral("COMMAND_LONG"), VehicleTest::protocolDeadline(1000),
                                               [](const ZvtSimVehicle::Message &m) { return toGimbal(m); }, from);
    QVERIFY(configure);
    QCOMPARE(configure->number(QStringLiteral("command")), 1001.0);
    QCOMPARE(configure->number(QStringLiteral("param1")), double(MAVLinkProtocol::getSystemId()));
    QCOMPARE(configure->number(QStringLiteral("param2")), 190.0);
    QCOMPARE(configure->number(QStringLiteral("param3")), -1.0);
    QCOMPARE(configure->number(QStringLiteral("param4")), -1.0);
    QVERIFY(configure->fields.value(QStringLiteral("param5")).isNull());
    QVERIFY(configure->fields.value(QStringLiteral("param6")).isNull());
    QCOMPARE(configure->number(QStringLiteral("param7")), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle()->pendingCommandCount(), 0, VehicleTest::protocolDeadline(3000));
    QVERIFY(_sim.command(gimbalLine({{"primary", QJsonArray{0, 0}}, {"q", QJsonArray{1, 0, 0, 0}}})));
}

void FlyViewSwitchesTest::setupViewContract()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Page.qml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nRectangle { objectName: \"testSetupPage\"; property var vehicleComponent; color: \"gray\" }\n");
    file.close();
    TestSetupPlugin plugin(_vehicle(), QUrl::fromLocalFile(file.fileName()));

    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup"))));
    QObject *view = zvtApp()->engineRootObject()->findChild<QObject *>(QStringLiteral("setupView"));
    QVERIFY(view);
    QTRY_VERIFY(view->property("visible").toBool());
    QCOMPARE(view->property("autopilotPlugin").value<QObject *>(), _vehicle()->autopilotPlugin());
    QVERIFY(view->setProperty("autopilotPlugin", QVariant::fromValue<QObject *>(&plugin)));
    const auto restore = qScopeGuard([this, view]() {
        view->setProperty("autopilotPlugin", QVariant::fromValue(_vehicle()->autopilotPlugin()));
        if (_vehicle()->armed()) {
            _vehicle()->setArmed(false, true);
        }
    });

    // A button for each page with a page file, none for the page without.
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("setupButton_Frame")));
    QVERIFY(findVisible(_window(), QStringLiteral("setupButton_Sensors")));
    QVERIFY(findVisible(_window(), QStringLiteral("setupButton_Tuning")));
    QVERIFY(!findVisible(_window(), QStringLiteral("setupButton_Hidden")));

    // A page with a prerequisite shows which page comes first, not the page.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("setupButton_Sensors"))));
    QQuickItem *prerequisite = nullptr;
    QTRY_VERIFY((prerequisite = findVisible(_window(), QStringLiteral("setupPrerequisite"))));
    QCOMPARE(prerequisite->property("text").toString(), QStringLiteral("Frame setup must be completed prior to Sensors setup."));
    QVERIFY(!findVisible(_window(), QStringLiteral("testSetupPage")));

    // Without one, the page is loaded for its component, usable while disarmed and locked once armed.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("setupButton_Frame"))));
    QQuickItem *page = nullptr;
    QTRY_VERIFY((page = findVisible(_window(), QStringLiteral("testSetupPage"))));
    QCOMPARE(page->property("vehicleComponent").value<QObject *>(), plugin.frame);
    QVERIFY(!findVisible(_window(), QStringLiteral("setupPrerequisite")));
    QVERIFY(page->isEnabled());
    _vehicle()->setArmed(true, true);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->armed(), ZvtTest::scaledMs(10000));
    QTRY_VERIFY(!page->isEnabled());
    QVERIFY(findVisible(_window(), QStringLiteral("setupLockedNote")));

    // A page that allows it stays usable while armed.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("setupButton_Tuning"))));
    QTRY_VERIFY((page = findVisible(_window(), QStringLiteral("testSetupPage"))));
    QTRY_COMPARE(page->property("vehicleComponent").value<QObject *>()->property("name").toString(), QStringLiteral("Tuning"));
    QVERIFY(page->isEnabled());
    QVERIFY(!findVisible(_window(), QStringLiteral("setupLockedNote")));

    _vehicle()->setArmed(false, true);
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle()->armed(), ZvtTest::scaledMs(10000));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_fly"))));
}

void FlyViewSwitchesTest::cleanupTestCase()
{
    if (_config) {
        LinkManager::instance()->removeConfiguration(_config.get());
        _config.reset();
    }
    (void)_sim.stop();
}

void FlyViewSwitchesTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

ZVT_SCREEN_TEST_MAIN(FlyViewSwitchesTest)

#include "FlyViewSwitchesTest.moc"
