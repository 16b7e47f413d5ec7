// A recorded flight replayed in the fly view of a real window: the replayed vehicle's messages carry the log's
// times; it offers no command (no guided action, no flight-mode menu, nothing to arm) and raises no set-up banner;
// the replay bar's speed box sets the replay's speed, a move of the playhead keeps a playing replay playing with its
// length shown and its trail starting again where it went on; End ends the replay and leaves the bar to load the
// next log from the telemetry folder, and Close closes the replay and the bar.
#include "AppSettings.h"
#include "FlyViewSettings.h"
#include "Fact.h"
#include "LinkManager.h"
#include "LogReplayLink.h"
#include "LogReplayLinkController.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ScreenShots.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "TrajectoryPoints.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtPositioning/QGeoCoordinate>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

class FlyViewReplayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void messagesCarryLogTimes();
    void replayedVehicleTakesNoCommand();
    void speedChosen();
    void seekKeepsPlaying();
    void endLoadAndClose();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    Vehicle *_vehicle() const { return MultiVehicleManager::instance()->activeVehicle(); }
    LogReplayLinkController *_controller() const;
    /// The replay link the bar follows, waited for.
    bool _barFollowsALink() const;

    QPointer<LogReplayLink> _link;
};

LogReplayLinkController *FlyViewReplayTest::_controller() const
{
    QQuickItem *bar = find(_window(), QStringLiteral("logReplayBar"));
    return bar ? bar->property("controller").value<LogReplayLinkController *>() : nullptr;
}

bool FlyViewReplayTest::_barFollowsALink() const
{
    return QTest::qWaitFor([this]() { return _controller() && _controller()->link(); }, ZvtTest::scaledMs(10000));
}

void FlyViewReplayTest::initTestCase()
{
    zvtApp()->init();
    QVERIFY(_window());
    _window()->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(_window()));
    (void)dismissMessages(_window());
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
    _link = LinkManager::instance()->startLogReplay(ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog"));
    QVERIFY(_link);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle(), ZvtTest::scaledMs(15000));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->vehicleLinkManager()->primaryLinkIsLogReplay(), ZvtTest::scaledMs(5000));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->isInitialConnectComplete(), ZvtTest::scaledMs(30000));
    QTRY_VERIFY_WITH_TIMEOUT(_controller() && _controller()->isPlaying(), ZvtTest::scaledMs(10000));
}

void FlyViewReplayTest::messagesCarryLogTimes()
{
    // Two texts of the log, at the times it recorded them, as the messages panel shows them.
    const QList<std::pair<QString, qint64>> logged = {{QStringLiteral("EKF2 IMU1 switching to compass 1"), 1533737166328},
                                                      {QStringLiteral("EKF2 IMU0 switching to compass 1"), 1533737166528}};
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->formattedMessages().contains(logged.last().first), ZvtTest::scaledMs(20000));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("messagesIndicator"))));
    QTRY_VERIFY(shownPopup(_window(), QStringLiteral("messagesIndicatorPanel")));
    QQuickItem *text = findVisible(_window(), QStringLiteral("messagesText"));
    QVERIFY(text);
    const QString shown = text->property("text").toString();
    for (const auto &[message, ms] : logged) {
        const QString time = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        const QRegularExpression line(QStringLiteral("\\[%1 [^\\]]*\\] \\w+: %2")
                                          .arg(QRegularExpression::escape(time), QRegularExpression::escape(message)));
        QVERIFY2(line.match(shown).hasMatch(),
                 qPrintable(message + QStringLiteral(" at ") + time + QStringLiteral(" in ") + shown));
    }
    QVERIFY(closeByPressOutside(_window(), QStringLiteral("messagesIndicatorPanel")));
}

void FlyViewReplayTest::replayedVehicleTakesNoCommand()
{
    // No guided action on the bar, no menu on a map click, no panel from the mode or arming indicators.
    QQuickItem *guided = find(_window(), QStringLiteral("guidedActions"));
    QVERIFY(guided);
    QVERIFY(!guided->property("usable").toBool());
    for (const QString &action : {QStringLiteral("takeoff"), QStringLiteral("land"), QStringLiteral("rtl"),
                                  QStringLiteral("pause"), QStringLiteral("changeAltitude")}) {
        QVERIFY2(!findVisible(_window(), QStringLiteral("guided_") + action), qPrintable(action));
    }
    // With nothing to offer the bar is not drawn at all, not even as an empty square.
    QVERIFY(waitForFrame(_window()));
    QVERIFY2(!guided->isVisible(), qPrintable(QStringLiteral("%1x%2 drawn").arg(guided->width()).arg(guided->height())));
    QQuickItem *map = findVisible(_window(), QStringLiteral("flightMap"));
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(map, 0.6, 0.4));
    for (const QString &indicator : {QStringLiteral("flightModeIndicator"), QStringLiteral("armedIndicator")}) {
        QVERIFY(click(_window(), findVisible(_window(), indicator)));
    }
    QVERIFY(waitForFrame(_window()));
    QVERIFY2(!shownPopup(_window(), QStringLiteral("mapClickMenu")), qPrintable(describeOverlays(_window())));
    QVERIFY2(!shownPopup(_window(), QStringLiteral("flightModeIndicatorPanel")), qPrintable(describeOverlays(_window())));
    QVERIFY2(!shownPopup(_window(), QStringLiteral("armedIndicatorPanel")), qPrintable(describeOverlays(_window())));
    // Its set-up is not checked: no banner about it, once its parameters are in.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->parameterManager() && _vehicle()->parameterManager()->parametersReady(),
                             ZvtTest::scaledMs(30000));
    QVERIFY(waitForFrame(_window()));
    QQuickItem *banner = find(_window(), QStringLiteral("banner"));
    QVERIFY2(!banner->isVisible() || !firstTexts(banner).contains(QLatin1String("Configuration")), qPrintable(firstTexts(banner)));
}

void FlyViewReplayTest::speedChosen()
{
    // The box offers the replay's speeds and starts at 1x; the chosen one reaches the controller.
    QQuickItem *speed = findVisible(_window(), QStringLiteral("replaySpeed"));
    QVERIFY(speed);
    QCOMPARE(speed->property("displayText").toString(), QStringLiteral("1x"));
    QVERIFY(click(_window(), speed));
    QTRY_VERIFY(speed->property("popup").value<QObject *>()->property("opened").toBool());
    QTest::keyClick(_window(), Qt::Key_Down);
    QTest::keyClick(_window(), Qt::Key_Return);
    QTRY_COMPARE(speed->property("displayText").toString(), QStringLiteral("2x"));
    QCOMPARE(_controller()->playbackSpeed(), 2.0);
    QVERIFY(_controller()->isPlaying());
}

void FlyViewReplayTest::seekKeepsPlaying()
{
    LogReplayLinkController *controller = _controller();
    const QString total = controller->totalTime();
    QVERIFY(!total.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(controller->percentComplete() > 0, ZvtTest::scaledMs(10000));

    // A click half way along the slider moves the playhead there.
    QQuickItem *slider = findVisible(_window(), QStringLiteral("replaySlider"));
    QVERIFY(slider);
    QVERIFY(click(_window(), slider));
    QTRY_VERIFY_WITH_TIMEOUT(controller->percentComplete() >= 45, ZvtTest::scaledMs(10000));
    // Playing on from there, with the log's length kept and the link alive.
    const double after = controller->percentComplete();
    QTRY_VERIFY_WITH_TIMEOUT(controller->isPlaying() && controller->percentComplete() > after, ZvtTest::scaledMs(10000));
    QCOMPARE(controller->totalTime(), total);
    QCOMPARE(find(_window(), QStringLiteral("replayTotalTime"))->property("text").toString(), total);
    QCOMPARE(find(_window(), QStringLiteral("connectionState"))->property("text").toString(), QStringLiteral("Connected"));
    // The trail starts again after the move: no leg across the skipped part of the flight.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->trajectoryPoints()->list().size() >= 3, ZvtTest::scaledMs(15000));
    const QVariantList points = _vehicle()->trajectoryPoints()->list();
    for (int i = 1; i < points.size(); ++i) {
        const double leg = points[i - 1].value<QGeoCoordinate>().distanceTo(points[i].value<QGeoCoordinate>());
        QVERIFY2(leg < 300, qPrintable(QStringLiteral("leg %1 of %2 m").arg(i).arg(leg)));
    }
}

void FlyViewReplayTest::endLoadAndClose()
{
    Fact *shown = SettingsManager::instance()->flyViewSettings()->showLogReplayStatusBar();
    QQuickItem *bar = findVisible(_window(), QStringLiteral("logReplayBar"));
    QVERIFY(bar);
    // End: the log is played out and its replay closed; the bar stays, offering the next log.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("replayEnd"))));
    QTRY_VERIFY_WITH_TIMEOUT(!_link, ZvtTest::scaledMs(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle(), ZvtTest::scaledMs(15000));
    QVERIFY(bar->isVisible());
    QVERIFY(shown->rawValue().toBool());
    QVERIFY(!findVisible(_window(), QStringLiteral("replayPlayPause")));
    QVERIFY(!findVisible(_window(), QStringLiteral("replayEnd")));

    // Load: the telemetry folder's logs; the chosen one plays.
    const QString folder = SettingsManager::instance()->appSettings()->telemetrySavePath();
    QVERIFY(QDir().mkpath(folder));
    const QString copy = QDir(folder).filePath(QStringLiteral("vtol.tlog"));
    QVERIFY(QFile::exists(copy) || QFile::copy(ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog"), copy));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("replayLoad"))));
    QObject *dialog = nullptr;
    QTRY_VERIFY((dialog = shownPopup(_window(), QStringLiteral("replayLoadDialog"))) && dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Select Telemetery Log"));
    QCOMPARE(dialog->property("nameFilters").toStringList(), QStringList({QStringLiteral("Telemetry Logs (*.tlog)"), QStringLiteral("All Files (*)")}));
    QCOMPARE(QDir(dialog->property("folder").toString()).canonicalPath(), QDir(folder).canonicalPath());
    QVERIFY(shots(_window(), QStringLiteral("replay-load")));
    QVERIFY(clickVisible(_window(), QStringLiteral("fileDialogEntry_vtol.tlog")));
    QVERIFY(clickVisible(_window(), QStringLiteral("fileDialogAccept")));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QVERIFY(_barFollowsALink());
    _link = _controller()->link();
    QTRY_VERIFY_WITH_TIMEOUT(_controller()->isPlaying(), ZvtTest::scaledMs(10000));
    // The log's length: 207 s.
    QTRY_COMPARE(_controller()->totalTime(), QStringLiteral("03m:27s"));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle() && _vehicle()->vehicleLinkManager()->primaryLinkIsLogReplay(), ZvtTest::scaledMs(15000));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("replayEnd")));
    QVERIFY(shots(_window(), QStringLiteral("replay-playing")));
    // The replayed vehicle's long indicator texts leave the toolbar inside a 1280 px window.
    QCOMPARE(_window()->width(), 1280);
    QVERIFY(waitForFrame(_window()));
    QVERIFY2(toolbarEnd(_window()) <= _window()->width() + 0.5, qPrintable(QString::number(toolbarEnd(_window()))));

    // Close: the replay ends and the bar goes.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("replayClose"))));
    QTRY_VERIFY_WITH_TIMEOUT(!_link, ZvtTest::scaledMs(10000));
    QTRY_VERIFY(!bar->isVisible());
    QVERIFY(!shown->rawValue().toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle(), ZvtTest::scaledMs(15000));
}

void FlyViewReplayTest::cleanupTestCase()
{
    if (_link) {
        LinkManager::instance()->closeLogReplay(_link);
    }
}

void FlyViewReplayTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(_window());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

ZVT_SCREEN_TEST_MAIN(FlyViewReplayTest)

#include "FlyViewReplayTest.moc"
