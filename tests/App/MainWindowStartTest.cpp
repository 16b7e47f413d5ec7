// The main window's start: the station's QML comes compiled with the program (the start compiles none of it), and
// the views the first frame does not show are made once the flight map's first tiles have come, and the speech
// engine after them.
#include "AudioOutput.h"
#include "MapViewTestSupport.h"
#include "ScreenTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtLocalServices.h"
#include "ZvtTestHttpServer.h"
#include "ZvtFrameWait.h"
#include "ZvtTestSupport.h"
#include "ZvtUdpAutoConnect.h"
#include "ZvtGeoTiledMap.h"
#include "ZvtQuickMap.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtTextToSpeech/QTextToSpeech>
#include <QtTest/QTest>

using namespace MapViewTest;

class MainWindowStartTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void viewsWaitForTheFirstTiles();
    void stationQmlNotCompiledAtStart();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    int _viewsMade() const { return _window()->property("viewsMade").toInt(); }

    QTemporaryDir _qmlCache;
    ZvtTestHttpServer _tiles;
    QElapsedTimer _sinceInit;
};

void MainWindowStartTest::initTestCase()
{
    // The engine's disk cache of this process only: the station's files must never reach it.
    QVERIFY(_qmlCache.isValid());
    qputenv("QML_DISK_CACHE_PATH", QFile::encodeName(_qmlCache.path()));
    // The flight map's tiles come from a server that holds its answers until the test releases them.
    QVERIFY(_tiles.listen());
    _tiles.hold();
    serveTiles(_tiles);
    {
        QSettings file(ZvtApplication::settingsFilePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("FlightMap/mapProvider"), QStringLiteral("CustomURL"));
        file.setValue(QStringLiteral("FlightMap/mapType"), QStringLiteral("Custom"));
        file.setValue(QStringLiteral("customURL"), _tiles.base() + QStringLiteral("/tile/{z}/{x}/{y}.png"));
    }
    zvtApp()->init();
    QVERIFY(!AudioOutput::instance()->isInitialized());
    // Before the first frame: the views' longest wait for the tiles starts after it.
    _sinceInit.start();
    QVERIFY(_window());
    // The flight map has the configured type when the start ends, before the event loop runs, and only its
    // tiles are asked for.
    auto *map = _window()->findChild<ZvtQuickMap *>(QStringLiteral("flightMap"));
    QVERIFY(map && map->tiledMap());
    QCOMPARE(map->activeMapType().name(), QStringLiteral("CustomURL Custom"));
    const QSet<ZvtGeoTileSpec> pending = map->tiledMap()->pendingTiles();
    QVERIFY(!pending.isEmpty());
    for (const ZvtGeoTileSpec &spec : pending) {
        QCOMPARE(spec.mapId(), map->activeMapType().mapId());
    }
}

void MainWindowStartTest::viewsWaitForTheFirstTiles()
{
    QVERIFY(QTest::qWaitFor([this] { return !_tiles.requests().isEmpty(); }, ZvtTest::scaledMs(10000)));
    // Two frames, and the events queued after each, with the tiles held.
    for (int frame = 0; frame < 2; frame++) {
        QVERIFY(ZvtTest::swapAfter(_window(), ZvtTest::scaledMs(5000), [this] { _window()->update(); }));
        QCoreApplication::processEvents();
    }
    if (_sinceInit.elapsed() < ZvtApplication::maxWaitForTilesMs) {
        QCOMPARE(_viewsMade(), 0);
    } else {
        qWarning("The first frames took longer than the views wait for tiles: their wait is not checked");
    }
    _tiles.release();
    const int toMake = _window()->property("viewsToMake").toInt();
    QVERIFY(toMake > 0);
    QVERIFY(QTest::qWaitFor([this, toMake] { return _viewsMade() >= toMake; }, ZvtTest::scaledMs(20000)));
    // Idle now: the speech engine is selected (nothing was said before).
    if (!QTextToSpeech::availableEngines().isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(AudioOutput::instance()->isInitialized(), ZvtTest::scaledMs(5000));
    }
}

void MainWindowStartTest::stationQmlNotCompiledAtStart()
{
    // Every view is made: the fly view and those made after it.
    QVERIFY(_viewsMade() >= _window()->property("viewsToMake").toInt());
    QCoreApplication::processEvents();
    const QStringList cached = QDir(_qmlCache.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    QVERIFY2(cached.isEmpty(), qPrintable(cached.join(QLatin1Char(' '))));
}

ZVT_SCREEN_TEST_MAIN(MainWindowStartTest)

#include "MainWindowStartTest.moc"
