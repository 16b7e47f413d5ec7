// The joystick pages of the vehicle setup in the station's window: every tab loads without a QML warning, the
// calibration tab's stick dots follow the steps as an SDL virtual joystick is moved, and a joystick calibrated on
// the page drives the vehicle at its rate while its settings change.
#include "Joystick.h"
#include "JoystickVirtualDevice.h"
#include "JoystickCalibrationWalk.h"
#include "JoystickManager.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScreenTestSupport.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QScopeGuard>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <SDL2/SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

using namespace ScreenTest;

namespace {

// The nanoseconds the calling thread has waited, runnable, for a processor (the kernel's schedstat); 0 where the
// kernel does not tell.
qint64 runQueueWaitNs()
{
    const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    char text[128];
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    (void)::close(fd);
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    if (length <= 0) {
        return 0;
    }
    text[length] = 0;
    return std::sscanf(text, "%llu %llu", &running, &waiting) == 2 ? qint64(waiting) : 0;
}

// When the poll thread handed each sample to the vehicle, on the test's clock, with the time the kernel had kept
// that thread waiting for a processor by then. Filled on the poll thread, kept on the heap: the thread may still be
// in the slot while a failed check leaves the case.
struct Handovers
{
    QMutex lock;
    QElapsedTimer clock;
    QList<qint64> ns;
    QList<qint64> waitedNs;

    void add()
    {
        const qint64 now = clock.nsecsElapsed();
        const qint64 waited = runQueueWaitNs();
        QMutexLocker locker(&lock);
        ns << now;
        waitedNs << waited;
    }
    qsizetype count()
    {
        QMutexLocker locker(&lock);
        return ns.size();
    }
};

} // namespace

class JoystickPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tabsLoad();
    void calibrationDots();
    void calibratedOutput();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    Vehicle *_vehicle() const { return MultiVehicleManager::instance()->activeVehicle(); }
    void _axis(int axis, int value) { _device->axis(axis, value); }
    QString _status() const;
    /// Drags the Exponential slider from end to end and back, step by step with the poll loop running meanwhile.
    bool _dragExponential();
    /// Where a stick's dot stands, in fractions of the stick picture.
    QPointF _dot(int stick) const;

    ZvtSimVehicle _sim;
    SharedLinkConfigurationPtr _config;
    std::unique_ptr<VirtualJoystick> _device;
};

QPointF JoystickPagesTest::_dot(int stick) const
{
    QQuickItem *picture = findVisible(_window(), QStringLiteral("stickPicture"));
    QQuickItem *dot = find(_window(), QStringLiteral("stickDot%1").arg(stick));
    if (!picture || !dot) {
        return {-1, -1};
    }
    return {(dot->x() + dot->width() / 2) / picture->width(), (dot->y() + dot->height() / 2) / picture->height()};
}

QString JoystickPagesTest::_status() const
{
    QQuickItem *status = find(_window(), QStringLiteral("calibrationStatus"));
    return status ? status->property("text").toString() : QString();
}

bool JoystickPagesTest::_dragExponential()
{
    QQuickItem *slider = findVisible(_window(), QStringLiteral("exponential"));
    auto *handle = slider ? slider->property("handle").value<QQuickItem *>() : nullptr;
    if (!handle || !waitForFrame(_window()) || !clearBannersOver(_window(), handle)) {
        qWarning() << "no Exponential slider on screen";
        return false;
    }
    QTest::mousePress(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(handle));
    if (!slider->property("pressed").toBool()) {
        qWarning() << "the press did not reach the Exponential slider";
        return false;
    }
    const int steps = 40;
    for (int step = 1; step <= steps; ++step) {
        // Out to the right end and back to a third of the way.
        const double t = step <= steps / 2 ? double(step) / (steps / 2) : 1.0 - 2.0 / 3.0 * (step - steps / 2) / (steps / 2);
        QTest::mouseMove(_window(), scenePoint(slider, 0.05 + 0.9 * t, 0.5));
        QTest::qWait(25);
    }
    QTest::mouseRelease(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(slider, 0.05 + 0.9 / 3, 0.5));
    return !slider->property("pressed").toBool();
}

void JoystickPagesTest::initTestCase()
{
    // Any warning from a joystick page or the setup view fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("VehicleSetup/(JoystickConfig|SetupView)")));
    QVERIFY(startStation(QSize(1280, 800)));
    _device = std::make_unique<VirtualJoystick>("Page Stick", 4, 6, 0);
    QVERIFY(_device->valid());
    QTRY_VERIFY_WITH_TIMEOUT(JoystickManager::instance()->joystickNames().contains(QStringLiteral("Page Stick")),
                             ZvtTest::scaledMs(5000));

    // A PX4 vehicle with its airframe set: the airframe summary reports the parameters it lacks.
    _config = VehicleTest::connectSimVehicle(_sim, {QStringLiteral("--autopilot"), QStringLiteral("px4"),
                                                    QStringLiteral("--param"), QStringLiteral("SYS_AUTOSTART=4001:INT32"),
                                                    QStringLiteral("--param"), QStringLiteral("SYS_AUTOCONFIG=0:INT32")});
    QVERIFY(_config);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle(), ZvtTest::scaledMs(15000));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->parameterManager()->parametersReady(), ZvtTest::scaledMs(30000));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup"))));
    QQuickItem *button = nullptr;
    QTRY_VERIFY((button = findVisible(_window(), QStringLiteral("setupButton_Joystick"))));
    QVERIFY(click(_window(), button));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("joystickConfig")));
}

void JoystickPagesTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("VehicleSetup/(JoystickConfig|SetupView)")));
}

void JoystickPagesTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void JoystickPagesTest::tabsLoad()
{
    const struct { const char *tab; const char *page; } tabs[] = {
        {"joystickTab_general", "joystickGeneral"},
        {"joystickTab_buttons", "joystickButtons"},
        {"joystickTab_advanced", "joystickAdvanced"},
        {"joystickTab_calibration", "joystickCalibration"},
    };
    for (const auto &tab : tabs) {
        QVERIFY2(click(_window(), findVisible(_window(), QLatin1String(tab.tab))), tab.tab);
        QTRY_VERIFY2(findVisible(_window(), QLatin1String(tab.page)), tab.page);
        QVERIFY(waitForFrame(_window()));
        QVERIFY(_window()->grabWindow().save(QStringLiteral("JoystickPagesTest-%1.png").arg(QLatin1String(tab.page))));
    }
    // The general tab names the active joystick; the button tab has a row per button.
    QQuickItem *chooser = find(_window(), QStringLiteral("joystickChooser"));
    QVERIFY(chooser);
    QCOMPARE(chooser->property("currentText").toString(), QStringLiteral("Page Stick"));
    QVERIFY(find(_window(), QStringLiteral("joystickButtonRow5")));
    QVERIFY(!find(_window(), QStringLiteral("joystickButtonRow6")));
}

void JoystickPagesTest::calibrationDots()
{
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("joystickTab_calibration"))));
    QQuickItem *status = nullptr;
    QTRY_VERIFY((status = findVisible(_window(), QStringLiteral("calibrationStatus"))));
    for (int axis = 0; axis < 4; ++axis) {
        _axis(axis, 0);
    }
    const auto near = [](QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 0.002 && std::abs(a.y() - b.y()) < 0.002; };
    QVERIFY(near(_dot(0), {0.25, 0.5}) && near(_dot(1), {0.75, 0.5}));

    // Start: centre the sticks; Next: throttle up, the left stick's dot goes up (mode 2).
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("calibrationNext"))));
    QTRY_COMPARE(status->property("text").toString(),
                 QStringLiteral("Allow all sticks to center as shown in diagram.\nClick Next to continue"));
    QVERIFY(!findVisible(_window(), QStringLiteral("joystickTab_general"))->isEnabled());
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("calibrationNext"))));
    QTRY_COMPARE(status->property("text").toString(),
                 QStringLiteral("Move the Throttle stick all the way up and hold it there..."));
    QTRY_VERIFY(near(_dot(0), {0.25, 0.3084}));
    QVERIFY(near(_dot(1), {0.75, 0.5}));
    QVERIFY(_window()->grabWindow().save(QStringLiteral("JoystickPagesTest-throttle-up.png")));

    // The throttle held up: the step moves on, the dot goes down.
    _axis(1, -32768);
    QTRY_COMPARE_WITH_TIMEOUT(status->property("text").toString(),
                              QStringLiteral("Move the Throttle stick all the way down and hold it there..."),
                              ZvtTest::scaledMs(5000));
    QTRY_VERIFY(near(_dot(0), {0.25, 0.6916}));
    _axis(1, 32767);
    QTRY_COMPARE_WITH_TIMEOUT(status->property("text").toString(),
                              QStringLiteral("Move the Yaw stick all the way to the right and hold it there..."),
                              ZvtTest::scaledMs(5000));
    QTRY_VERIFY(near(_dot(0), {0.3458, 0.5}));
    QVERIFY(_window()->grabWindow().save(QStringLiteral("JoystickPagesTest-yaw-right.png")));
    _axis(1, 0);

    // Cancel: back to idle with centred dots.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("calibrationCancel"))));
    QTRY_COMPARE(status->property("text").toString(), QString());
    QTRY_VERIFY(near(_dot(0), {0.25, 0.5}));
    QVERIFY(findVisible(_window(), QStringLiteral("joystickTab_general"))->isEnabled());
}

void JoystickPagesTest::calibratedOutput()
{
    Joystick *joystick = JoystickManager::instance()->activeJoystick();
    QVERIFY(joystick && joystick->name() == QStringLiteral("Page Stick"));
    QVERIFY(!joystick->calibrated());
    QVERIFY(!_vehicle()->joystickEnabled());
    // Every sample the poll thread hands over from here on; none went before, the joystick being uncalibrated.
    const auto handed = std::make_shared<Handovers>();
    handed->clock.start();
    const qsizetype sentBefore = _sim.received(QStringLiteral("MANUAL_CONTROL")).size();
    connect(joystick, &Joystick::axisValues, this, [handed]() { handed->add(); }, Qt::DirectConnection);
    const auto unstamp = qScopeGuard([&]() { disconnect(joystick, &Joystick::axisValues, this, nullptr); });

    // A throttle without a spring, resting at its minimum; the other sticks centre.
    const JoystickCalibrationWalk::ThrottleTravel throttle{-32768, 32767, -32768};
    const std::array<int, 4> rests = JoystickCalibrationWalk::rests(throttle);
    for (int axis = 0; axis < 4; ++axis) {
        _axis(axis, rests[size_t(axis)]);
    }
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("joystickTab_calibration"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("calibrationStatus")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("calibrationNext"))));
    QTRY_VERIFY(_status().startsWith(QLatin1String("Allow all sticks to center")));
    // The centring step keeps what the axis monitor shows: the throttle at rest.
    QQuickItem *monitor = find(_window(), QStringLiteral("axisMonitor1"));
    QVERIFY(monitor && monitor->parentItem());
    QTRY_COMPARE_WITH_TIMEOUT(monitor->parentItem()->property("value").toInt(), throttle.rest, ZvtTest::scaledMs(3000));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("calibrationNext"))));
    QTRY_VERIFY(_status().startsWith(QLatin1String("Move the Throttle stick all the way up")));
    QVERIFY(JoystickCalibrationWalk::walkSticks([this](int axis, int value) { _axis(axis, value); },
                                                [this]() { return _status(); }, throttle));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("calibrationNext"))));
    QTRY_COMPARE(_status(), QString());
    QVERIFY(joystick->calibrated());

    // The general tab shows the output on; turned off and on again there.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("joystickTab_general"))));
    QQuickItem *enabled = nullptr;
    QTRY_VERIFY((enabled = findVisible(_window(), QStringLiteral("joystickEnabled"))));
    QTRY_VERIFY(enabled->isEnabled() && enabled->property("checked").toBool());
    QVERIFY(click(_window(), enabled));
    QTRY_VERIFY(!_vehicle()->joystickEnabled());
    QVERIFY(click(_window(), enabled));
    QTRY_VERIFY(_vehicle()->joystickEnabled());
    const qint64 enabledNs = handed->clock.nsecsElapsed();

    // Full down is zero throttle, full up 1000.
    const auto z = [](int value) { return [value](const ZvtSimVehicle::Message &m) { return m.number("z") == value; }; };
    const auto down = _sim.waitForMessage(QStringLiteral("MANUAL_CONTROL"), ZvtTest::scaledMs(5000), z(0), _sim.receivedCount());
    QVERIFY2(down, "no MANUAL_CONTROL with z 0 at full down");
    QCOMPARE(down->number("x"), 0.0);
    QCOMPARE(down->number("y"), 0.0);
    QCOMPARE(down->number("r"), 0.0);
    _axis(1, throttle.up);
    const auto up = _sim.waitForMessage(QStringLiteral("MANUAL_CONTROL"), ZvtTest::scaledMs(5000), z(1000), _sim.receivedCount());
    QVERIFY2(up, "no MANUAL_CONTROL with z 1000 at full up");

    // The Exponential slider moves, each step a save, while the throttle stays up.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("joystickTab_advanced"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("exponential")));
    QList<qint64> changedNs;
    connect(joystick, &Joystick::exponentialChanged, this, [&changedNs, handed]() { changedNs << handed->clock.nsecsElapsed(); });
    const auto unwatch = qScopeGuard([&]() { disconnect(joystick, &Joystick::exponentialChanged, this, nullptr); });
    QVERIFY(_dragExponential());
    QVERIFY(!changedNs.isEmpty());
    const float sliderValue = float(findVisible(_window(), QStringLiteral("exponential"))->property("value").toDouble());
    QVERIFY2(joystick->exponential() < -0.1f && qFuzzyCompare(-joystick->exponential(), sliderValue),
             qPrintable(QStringLiteral("exponential %1, slider %2").arg(joystick->exponential()).arg(sliderValue)));
    // A few samples after the last change, then every one handed over has reached the vehicle.
    const qsizetype atRelease = handed->count();
    QTRY_VERIFY_WITH_TIMEOUT(handed->count() >= atRelease + 3, ZvtTest::scaledMs(3000));
    const qsizetype handedBeforeSync = handed->count();
    QVERIFY(VehicleTest::syncToSimVehicle(_sim, _vehicle()));
    QVERIFY(VehicleTest::syncToSimVehicle(_sim, _vehicle()));
    const QList<ZvtSimVehicle::Message> sent = _sim.received(QStringLiteral("MANUAL_CONTROL"));
    const qsizetype handedAfter = handed->count();
    // Each sample is stamped just before it is sent: the vehicle has what was stamped before the round trips, and
    // nothing more than was stamped by now.
    QVERIFY2(sent.size() - sentBefore >= handedBeforeSync && sent.size() - sentBefore <= handedAfter,
             qPrintable(QStringLiteral("%1 received, %2 to %3 handed over").arg(sent.size() - sentBefore)
                            .arg(handedBeforeSync).arg(handedAfter)));
    for (const ZvtSimVehicle::Message &m : sent) {
        QVERIFY2(m.n <= up->n || m.number("z") == 1000, qPrintable(QStringLiteral("z %1 with the throttle up").arg(m.number("z"))));
    }

    // The rate, from the samples the station stamped on its poll thread rather than their arrival at the simulated
    // vehicle, which adds the link's and the vehicle process's own scheduling. A sample is read once strictly more
    // than the period has passed, and stamped after its own period starts and before the next one's, so samples
    // k + 1 apart are more than k periods apart however late a stamp is made. A gap over twice the period is the
    // loop's own fault unless the kernel kept the thread waiting for a processor in it (a loaded machine): each gap
    // is judged less that wait, as the kernel counted it for the poll thread, so no busy machine excuses a loop
    // that blocked, and none fails one that did not.
    QList<qint64> ns;
    QList<qint64> waited;
    {
        QMutexLocker locker(&handed->lock);
        for (qsizetype i = 0; i < handed->ns.size(); ++i) {
            if (handed->ns[i] > enabledNs) {
                ns << handed->ns[i];
                waited << handed->waitedNs[i];
            }
        }
    }
    QVERIFY(ns.size() >= 2);
    QVERIFY2(ns.first() < changedNs.first() && changedNs.last() < ns.last(), "the changes fell outside the sampled run");
    const qint64 periodNs = qint64(1000.0f / joystick->axisFrequencyHz()) * 1'000'000;
    const qint64 span = ns.last() - ns.first();
    QVERIFY2(span > (ns.size() - 2) * periodNs, qPrintable(QStringLiteral("%1 samples in %2 ns").arg(ns.size()).arg(span)));
    qint64 longest = 0;
    qint64 longestOwn = 0;
    int overTwice = 0;
    for (qsizetype i = 1; i < ns.size(); ++i) {
        const qint64 gap = ns[i] - ns[i - 1];
        longest = std::max(longest, gap);
        longestOwn = std::max(longestOwn, gap - (waited[i] - waited[i - 1]));
        overTwice += gap > 2 * periodNs ? 1 : 0;
    }
    const QString summary = QStringLiteral("%1 samples over %2 ms with %3 exponential changes: longest gap %4 ms, %5 ms "
                                           "less the wait for a processor; %6 gaps over twice the period")
                                .arg(ns.size()).arg(span / 1'000'000).arg(changedNs.size()).arg(longest / 1e6, 0, 'f', 1)
                                .arg(longestOwn / 1e6, 0, 'f', 1).arg(overTwice);
    if (overTwice > 0) {
        ZvtTest::note(summary);
    }
    QVERIFY2(longestOwn <= 2 * periodNs, qPrintable(summary));
}

void JoystickPagesTest::cleanupTestCase()
{
    if (_config) {
        LinkManager::instance()->removeConfiguration(_config.get());
        _config.reset();
    }
    (void)_sim.stop();
    _device.reset();
}

ZVT_SCREEN_TEST_MAIN(JoystickPagesTest)
#include "JoystickPagesTest.moc"
