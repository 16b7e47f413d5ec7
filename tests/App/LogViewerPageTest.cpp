// The log viewer page in a real window of the station's QML engine, over tiles from a local server: a real PX4
// log parsed in the background, a field chosen through the search and its box, plotted with the flight-mode
// bands and events, the GPS track on the map; a file that is no log shows its error in the "Log Viewer"
// dialog; a telemetry log starts a replay link, and one that cannot start says so; the local-time setting
// switches the x axis. The screens are saved for a look at them.
#include "AppSettings.h"
#include "FlightMapSettings.h"
#include "LinkManager.h"
#include "LogFileParser.h"
#include "LogReplayLink.h"
#include "LogViewerController.h"
#include "LogViewerSettings.h"
#include "AutoConnectSettings.h"
#include "MultiVehicleManager.h"
#include "MapViewTestSupport.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "ZvtApplication.h"
#include "ZvtMapEngineManager.h"
#include "ZvtQuickMap.h"
#include "ZvtQuickMapPolyline.h"

#include <QtCore/QDir>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtTest/QtTest>

using namespace ScreenTest;

class LogViewerPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void ulogPlotAndTrack();
    void localTimeAxis();
    void smallTrackAtServedZoom();
    void failedParseDialog();
    void telemetryReplay();
    void failedReplay();

private:
    QQuickItem *_page() const { return _pageItem; }
    LogFileParser *_parser() const { return _page()->property("logParser").value<LogFileParser *>(); }
    LogViewerController *_controller() const
    {
        return _page()->property("controller").value<LogViewerController *>();
    }
    QQuickItem *_chart() const { return _page()->property("chart").value<QQuickItem *>(); }
    /// Opens a file as the file dialog does.
    void _open(const QString &path);
    /// Pixels of the window that change when the item is hidden: what it draws.
    int _drawnPixels(QQuickItem *item);
    /// Turns the mouse wheel away from the user (zooming in) by notches over the item point.
    void _wheel(QQuickItem *item, const QPointF &point, int notches);
    /// The text of the page's message dialog once it shows, empty when it does not; the dialog is closed.
    QString _dialogText(QString *title);
    /// Saves the window as a user sees it once it has drawn; false when it drew no frame or the file failed.
    bool _saveScreen(const QString &what);
    /// A file in the logs folder.
    QString _write(const QString &name, const QByteArray &bytes);

    ZvtTestHttpServer _server;
    QQuickWindow *_view = nullptr;
    QQuickItem *_pageItem = nullptr;
};

void LogViewerPageTest::initTestCase()
{
    QVERIFY(startStation(QSize(1400, 900)));
    // No vehicle from elsewhere on this machine: the replay needs the station to itself.
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    LinkManager::instance()->disconnectAll();
    QTRY_VERIFY(!MultiVehicleManager::instance()->activeVehicle());
    QVERIFY(_server.listen());
    MapViewTest::serveTiles(_server);
    FlightMapSettings *mapSettings = SettingsManager::instance()->flightMapSettings();
    mapSettings->mapProvider()->setRawValue(QStringLiteral("CustomURL"));
    mapSettings->mapType()->setRawValue(QStringLiteral("Custom"));

    // The page over the main window's views, as the analyze view shows it: it takes the window's palette.
    _view = zvtApp()->mainWindow();
    QQmlComponent component(zvtApp()->qmlEngine(), QUrl(QStringLiteral("qrc:/qml/Zavolta/AnalyzeView/LogViewer/LogViewerPage.qml")));
    _pageItem = qobject_cast<QQuickItem *>(component.create());
    QVERIFY2(_pageItem, qPrintable(component.errorString()));
    _pageItem->setParentItem(_view->contentItem());
    _pageItem->setSize(_view->contentItem()->size());
    _pageItem->setZ(1000);
    QVERIFY(_parser() && _controller() && _chart());
}

void LogViewerPageTest::cleanupTestCase()
{
    delete _pageItem;
    LinkManager::instance()->disconnectAll();
}

void LogViewerPageTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    // A case's replay takes its recorded vehicle with it.
    QVERIFY2(QTest::qWaitFor([]() { return MultiVehicleManager::instance()->vehicles()->count() == 0; }, ZvtTest::scaledMs(5000)),
             "a vehicle stayed after the case");
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void LogViewerPageTest::_open(const QString &path)
{
    QVERIFY(QMetaObject::invokeMethod(_page(), "openLogFile", Q_ARG(QVariant, path)));
}

QString LogViewerPageTest::_write(const QString &name, const QByteArray &bytes)
{
    // Into the logs folder, where the page's file dialog opens.
    const QString folder = SettingsManager::instance()->appSettings()->logSavePath();
    const QString path = QDir(folder).filePath(name);
    if (!QDir().mkpath(folder)) {
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
}

void LogViewerPageTest::_wheel(QQuickItem *item, const QPointF &point, int notches)
{
    const QPointF scene = item->mapToScene(point);
    for (int i = 0; i < notches; i++) {
        QWheelEvent wheel(scene, _view->mapToGlobal(scene), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(_view, &wheel);
    }
}

int LogViewerPageTest::_drawnPixels(QQuickItem *item)
{
    if (!waitForFrame(_view)) {
        return -1;
    }
    const QImage shown = _view->grabWindow();
    item->setVisible(false);
    const bool drawn = waitForFrame(_view);
    const QImage hidden = _view->grabWindow();
    item->setVisible(true);
    if (!drawn || shown.size() != hidden.size()) {
        return -1;
    }
    int count = 0;
    for (int y = 0; y < shown.height(); y++) {
        for (int x = 0; x < shown.width(); x++) {
            count += shown.pixel(x, y) != hidden.pixel(x, y);
        }
    }
    return count;
}

QString LogViewerPageTest::_dialogText(QString *title)
{
    QObject *dialog = _page()->property("messageDialog").value<QObject *>();
    if (!dialog || !QTest::qWaitFor([&]() { return dialog->property("opened").toBool(); }, ZvtTest::scaledMs(10000))) {
        return {};
    }
    *title = dialog->property("title").toString();
    const QString text = find(_view, QStringLiteral("logViewerMessageText"))->property("text").toString();
    if (!_saveScreen(QStringLiteral("dialog-") + QString::number(qHash(text) % 1000))) {
        return QStringLiteral("(no screen of the dialog: %1)").arg(text);
    }
    (void)QMetaObject::invokeMethod(dialog, "accept");
    // A dialog that stays open would stand over the next case's clicks.
    if (!QTest::qWaitFor([&]() { return !dialog->property("visible").toBool(); }, ZvtTest::scaledMs(5000))) {
        return QStringLiteral("(the dialog did not close: %1)").arg(text);
    }
    return text;
}

bool LogViewerPageTest::_saveScreen(const QString &what)
{
    return waitForFrame(_view) && _view->grabWindow().save(QStringLiteral("LogViewerPageTest-%1.png").arg(what));
}

void LogViewerPageTest::ulogPlotAndTrack()
{
    // The newer of the real logs: its global position gives the track.
    const QString path = ZvtTest::sharedDataDir() + QStringLiteral("/ulog/sample_logging_tagged_and_default_params.ulg");
    QSignalSpy finished(_parser(), &LogFileParser::parseFileFinished);
    _open(path);
    QVERIFY(_parser()->parsing());
    QVERIFY(finished.wait(ZvtTest::scaledMs(20000)));
    QCOMPARE(finished.first().at(1).toBool(), true);
    QCOMPARE(_controller()->sourceType(), LogViewerController::SourceType::ULog);
    QCOMPARE(_controller()->currentLogPath(), path);
    QVERIFY(!_controller()->fieldRows().isEmpty());
    QVERIFY(_parser()->modeSegments().size() >= 1);

    // The field is found through the search and chosen with its box, as a user does.
    const QString field = QStringLiteral("vehicle_local_position.z");
    QVERIFY(_parser()->plottableFields().contains(field));
    QVERIFY(typeInto(_view, find(_view, QStringLiteral("logViewerSearch")), QStringLiteral("local_position.z")));
    QQuickItem *box = nullptr;
    QTRY_VERIFY((box = findVisible(_view, QStringLiteral("logViewerField_") + field)));
    QVERIFY(click(_view, box));
    QTRY_COMPARE(_controller()->selectedFields(), QStringList {field});
    QTRY_COMPARE(_chart()->property("seriesCount").toInt(), 1);
    QTRY_VERIFY(_chart()->property("plottedPoints").toInt() > 10);

    // The line, a band per mode segment across the plot and the track are drawn.
    QQuickItem *chartView = find(_view, QStringLiteral("logViewerChart"));
    QVERIFY(chartView);
    QList<QQuickItem *> bands;
    for (QQuickItem *band : items(_view, QStringLiteral("logViewerModeBand"))) {
        if (band->isVisible() && band->width() >= 1) {
            bands << band;
        }
    }
    QCOMPARE(bands.size(), _parser()->modeSegments().size());
    QVERIFY(_drawnPixels(bands.first()) > 1000);
    auto *track = find<ZvtQuickMapPolyline>(_view, QStringLiteral("logViewerTrack"));
    QVERIFY(track);
    QTRY_VERIFY(track->path().size() > 10);
    // The log moves less than a metre: framed at the highest zoom the map type serves, the user wheels in over
    // the track to see it large.
    auto *map = find<ZvtQuickMap>(_view, QStringLiteral("logViewerMap"));
    QVERIFY(map);
    QTRY_COMPARE(map->zoomLevel(), double(ZvtMapEngineManager::maximumTileZoom(QStringLiteral("CustomURL Custom"))));
    _wheel(map, map->fromCoordinate(track->coordinateAt(int(track->path().size() / 2))), 8);
    QTRY_COMPARE(map->zoomLevel(), map->maximumZoomLevel());
    QVERIFY(_drawnPixels(track) > 50);
    QVERIFY(_saveScreen(QStringLiteral("ulog")));

    // The cursor over the plot reads the log there and marks the position on the track.
    QTest::mouseMove(_view, scenePoint(chartView, 0.45, 0.5));
    QTest::mouseMove(_view, scenePoint(chartView, 0.5, 0.5));
    QTRY_VERIFY(std::isfinite(_chart()->property("cursorTime").toDouble()));
    QTRY_VERIFY(findVisible(_view, QStringLiteral("logViewerCursorInfo")));
    QVERIFY(_saveScreen(QStringLiteral("ulog-cursor")));
}

void LogViewerPageTest::smallTrackAtServedZoom()
{
    // The older real log moves so little that fitting its track alone would zoom past any tile server: the map
    // frames it at the highest zoom the chosen map type serves, and shows that zoom's tiles.
    const QString path = ZvtTest::sharedDataDir() + QStringLiteral("/ulog/sample_log_small.ulg");
    QSignalSpy finished(_parser(), &LogFileParser::parseFileFinished);
    _open(path);
    QVERIFY(finished.wait(ZvtTest::scaledMs(20000)));
    QCOMPARE(finished.first().at(1).toBool(), true);
    auto *track = find<ZvtQuickMapPolyline>(_view, QStringLiteral("logViewerTrack"));
    auto *map = find<ZvtQuickMap>(_view, QStringLiteral("logViewerMap"));
    QVERIFY(track && map);
    QTRY_VERIFY(track->path().size() > 10);
    const int served = ZvtMapEngineManager::maximumTileZoom(QStringLiteral("CustomURL Custom"));
    QCOMPARE(served, 19);
    QTRY_COMPARE(map->zoomLevel(), double(served));
    const QGeoCoordinate middle = track->coordinateAt(int(track->path().size() / 2));
    QVERIFY2(map->visibleRegion().contains(middle), qPrintable(middle.toString()));
    QTRY_VERIFY(std::any_of(MapViewTest::requestedTiles(_server).cbegin(), MapViewTest::requestedTiles(_server).cend(),
                            [](const QString &tile) { return tile.startsWith(QLatin1String("19/")); }));
    QVERIFY(_drawnPixels(track) > 20);
    QVERIFY(_saveScreen(QStringLiteral("small-track")));
}

void LogViewerPageTest::localTimeAxis()
{
    QVERIFY(_parser()->parseComplete());
    QVERIFY2(_parser()->startTime().isValid(), "the log gives no start time");
    Fact *setting = SettingsManager::instance()->logViewerSettings()->xAxisShowLocalTime();
    QQuickItem *localAxisBox = findVisible(_view, QStringLiteral("logViewerLocalTime"));
    QVERIFY(localAxisBox);
    QObject *elapsedAxis = _chart()->property("elapsedAxis").value<QObject *>();
    QObject *localAxis = _chart()->property("localAxis").value<QObject *>();
    QVERIFY(elapsedAxis && localAxis);
    QCOMPARE(elapsedAxis->property("visible").toBool(), true);
    QCOMPARE(localAxis->property("visible").toBool(), false);

    // A switch plots the log again on the window's thread: about half a second here, several on a loaded machine.
    const int replotMs = ZvtTest::scaledMs(20000);
    QVERIFY(click(_view, localAxisBox));
    QTRY_COMPARE(setting->rawValue().toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(localAxis->property("visible").toBool(), true, replotMs);
    QCOMPARE(elapsedAxis->property("visible").toBool(), false);
    QTRY_COMPARE_WITH_TIMEOUT(_chart()->property("seriesCount").toInt(), 1, replotMs);
    // The axis starts at the wall-clock time of the log's first record.
    const QDateTime start = _parser()->startTime().addMSecs(qRound64(_parser()->minTimestamp() * 1000));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(localAxis->property("min").toDateTime().msecsTo(start)) <= 1, replotMs);
    QVERIFY(_saveScreen(QStringLiteral("local-time")));

    QVERIFY(click(_view, localAxisBox));
    QTRY_COMPARE(setting->rawValue().toBool(), false);
    QTRY_COMPARE_WITH_TIMEOUT(elapsedAxis->property("visible").toBool(), true, replotMs);
    QCOMPARE(localAxis->property("visible").toBool(), false);
    QTRY_COMPARE_WITH_TIMEOUT(elapsedAxis->property("min").toDouble(), 0.0, replotMs);
}

void LogViewerPageTest::failedParseDialog()
{
    // Opened from the page's button: the station's file dialog in the logs folder, the file picked from its list.
    const QString logs = SettingsManager::instance()->appSettings()->logSavePath();
    const QString path = _write(QStringLiteral("not-a-log.bin"), QByteArray("this is a text file, not a flight log\n"));
    QVERIFY(!path.isEmpty());
    QVERIFY(click(_view, findVisible(_view, QStringLiteral("logViewerOpen"))));
    QQuickItem *accept = nullptr;
    QTRY_VERIFY((accept = findVisible(_view, QStringLiteral("fileDialogAccept"))));
    QCOMPARE(accept->property("text").toString(), QStringLiteral("Open"));
    QCOMPARE(QDir(find(_view, QStringLiteral("fileDialogFolder"))->property("text").toString()).canonicalPath(),
             QDir(logs).canonicalPath());
    QQuickItem *entry = nullptr;
    QTRY_VERIFY((entry = findVisible(_view, QStringLiteral("fileDialogEntry_not-a-log.bin"))));
    QVERIFY(click(_view, entry));
    QVERIFY(click(_view, accept));
    QString title;
    const QString text = _dialogText(&title);
    QCOMPARE(title, QStringLiteral("Log Viewer"));
    QCOMPARE(text, QStringLiteral("File does not appear to be a DataFlash log (invalid header)"));
    QCOMPARE(_parser()->parseError(), text);
    QCOMPARE(_controller()->hasLoadedLog(), false);
    QVERIFY(!findVisible(_view, QStringLiteral("logViewerFieldList")));
}

void LogViewerPageTest::telemetryReplay()
{
    const QString path = ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog");
    QSignalSpy replays(LinkManager::instance(), &LinkManager::newLogReplayLink);
    _open(path);
    QCOMPARE(replays.size(), 1);
    QPointer<LogReplayLink> link = qobject_cast<LogReplayLink *>(_page()->property("replayLink").value<QObject *>());
    QVERIFY(link);
    QCOMPARE(_controller()->sourceType(), LogViewerController::SourceType::TLog);
    QCOMPARE(_controller()->currentLogPath(), path);
    QTRY_VERIFY(findVisible(_view, QStringLiteral("logViewerReplayNote")));
    // The recorded vehicle comes from the replay.
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), ZvtTest::scaledMs(15000));
    QCOMPARE(link->isConnected(), true);
    QVERIFY(_saveScreen(QStringLiteral("tlog")));
    LinkManager::instance()->closeLogReplay(link);
}

void LogViewerPageTest::failedReplay()
{
    // Every MAVLink channel taken: the replay link cannot be made.
    QList<uint8_t> taken;
    for (uint8_t channel; (channel = LinkManager::instance()->allocateMavlinkChannel()) != LinkManager::noMavlinkChannel;) {
        taken << channel;
    }
    _open(ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog"));
    QString title;
    const QString text = _dialogText(&title);
    for (uint8_t channel : taken) {
        LinkManager::instance()->freeMavlinkChannel(channel);
    }
    dismissMessages(zvtApp()->mainWindow());
    QCOMPARE(title, QStringLiteral("Log Viewer"));
    QCOMPARE(text, QStringLiteral("Failed to start telemetry replay for the selected .tlog file."));
    QCOMPARE(_controller()->sourceType(), LogViewerController::SourceType::None);
}

ZVT_SCREEN_TEST_MAIN(LogViewerPageTest)
#include "LogViewerPageTest.moc"
