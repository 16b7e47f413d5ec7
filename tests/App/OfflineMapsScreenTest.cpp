// The offline-map screens in a real window against a local tile server: the settings' "Offline Maps" page lists
// the tile sets; its editor estimates the visible map over the chosen zoom range and holds Download back over
// the tile limit, without a name or with a taken one; a download runs, pauses and resumes from the list; with
// the server stopped the fly view shows the set's tiles; the set is exported, deleted and imported again (added
// and in place of the cache); a bad file ends in the error dialog. Each screen is shot in both palettes.
// Each case downloads the set it needs, and the clean-up empties the cache, so that the cases run in any parts.
#include "AppSettings.h"
#include "FlightMapSettings.h"
#include "LinkManager.h"
#include "MapViewTestSupport.h"
#include "OfflineMapsSettings.h"
#include "QmlObjectListModel.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "ZvtAppServices.h"
#include "ZvtApplication.h"
#include "ZvtCachedTileSet.h"
#include "ZvtGeoTiledMap.h"
#include "ZvtMapEngineManager.h"
#include "ZvtPalette.h"
#include "ZvtQuickMap.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtPositioning/QGeoCoordinate>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

using namespace ScreenTest;

namespace {

const QString kSetName = QStringLiteral("Lakeside");
constexpr int kMinZoom = 13;
constexpr int kMaxZoom = 15;
// The one zoom of the set the fly view shows offline, which the editor never draws.
constexpr int kOfflineZoom = kMaxZoom - 1;
// The middle of the set's area.
constexpr double kAreaLatitude = 46.95;
constexpr double kAreaLongitude = 7.45;

int tileX(double lon, int zoom)
{
    return int(std::floor(std::ldexp(1.0, zoom) * (lon + 180.0) / 360.0));
}

int tileY(double lat, int zoom)
{
    const double rad = lat * M_PI / 180.0;
    return int(std::floor(std::ldexp(1.0, zoom) * (1.0 - std::asinh(std::tan(rad)) / M_PI) / 2.0));
}

} // namespace

class OfflineMapsScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void editorEstimatesAndLimits();
    void downloadPausesAndResumes();
    void flyViewShowsTheSetOffline();
    void exportDeleteAndImport();
    void badImportShowsTheError();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    ZvtMapEngineManager *_manager() const { return ZvtMapEngineManager::instance(); }
    /// The listed set of this name, or null.
    ZvtCachedTileSet *_set(const QString &name) const;
    /// The first item of this name under the item.
    static QQuickItem *_child(QQuickItem *parent, const QString &name);
    /// The action of one listed set's row.
    QQuickItem *_rowAction(const QString &setName, const QString &action) const;
    bool _click(QQuickItem *item) const { return click(_window(), item); }
    bool _clickNamed(const QString &name) const { return _click(findVisible(_window(), name)); }
    /// Opens the settings view's "Offline Maps" page; the page, or null.
    QQuickItem *_openPage() const;
    /// Chooses the file in a file dialog of the page, as the dialog reports a user's choice.
    bool _chooseFile(const QString &dialog, const QString &path) const;
    /// Shoots the window in the dark and the light palette, after a frame of each.
    void _shots(const QString &screen);
    /// The tiles of the set's area over its zoom range, as "z/x/y".
    QSet<QString> _expectedTiles(int minZoom = kMinZoom, int maxZoom = kMaxZoom) const;
    /// Shows the set's area on the fly view, which the editor opens on.
    void _showArea();
    /// Opens the editor of a new set from the page's list; its map, or null.
    ZvtQuickMap *_openEditor() const;
    /// Sets the editor's zoom range and, once the map has drawn, takes the area it shows.
    void _chooseZoomRange(ZvtQuickMap *map, int fromZoom, int toZoom);
    /// The editor of the set over its area and this zoom range, without elevation tiles, under the set's name.
    void _prepareSet(int minZoom = kMinZoom, int maxZoom = kMaxZoom);
    /// Downloads the set over this zoom range from its editor and waits until it is complete. A case that
    /// only needs a set takes one zoom level: fewer tiles to fetch.
    void _downloadSet(int minZoom, int maxZoom);

    std::unique_ptr<ZvtTestHttpServer> _tiles;
    QTemporaryDir _files;
    QString _shotDir;
    // The area the editor showed, its corners.
    QGeoCoordinate _topLeft;
    QGeoCoordinate _bottomRight;
    // The manager's choices as the station started, which each case starts from.
    bool _fetchElevation = false;
    bool _importReplace = false;
};

ZvtCachedTileSet *OfflineMapsScreenTest::_set(const QString &name) const
{
    QmlObjectListModel *sets = _manager()->tileSets();
    for (int i = 0; i < sets->count(); i++) {
        auto *set = sets->value<ZvtCachedTileSet *>(i);
        if (set && set->name() == name) {
            return set;
        }
    }
    return nullptr;
}

QQuickItem *OfflineMapsScreenTest::_child(QQuickItem *parent, const QString &name)
{
    QList<QQuickItem *> pending{parent};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == name) {
            return item;
        }
        pending.append(item->childItems());
    }
    return nullptr;
}

QQuickItem *OfflineMapsScreenTest::_rowAction(const QString &setName, const QString &action) const
{
    QQuickItem *row = findVisible(_window(), QStringLiteral("tileSetRow_") + setName);
    return row ? _child(row, action) : nullptr;
}

QQuickItem *OfflineMapsScreenTest::_openPage() const
{
    if (!_window()->setProperty("currentView", QStringLiteral("settings"))) {
        return nullptr;
    }
    QQuickItem *entry = nullptr;
    if (!QTest::qWaitFor([&]() { return (entry = findVisible(_window(), QStringLiteral("settingsPage_Offline Maps"))); },
                         ZvtTest::scaledMs(5000))
        || !_click(entry)) {
        return nullptr;
    }
    QQuickItem *page = nullptr;
    (void)QTest::qWaitFor([&]() { return (page = findVisible(_window(), QStringLiteral("offlineMapsList"))); },
                          ZvtTest::scaledMs(5000));
    return page;
}

bool OfflineMapsScreenTest::_chooseFile(const QString &dialog, const QString &path) const
{
    // A dialog is a plain object in the data of an item.
    QObject *fileDialog = nullptr;
    for (QQuickItem *item : items(_window(), QStringLiteral("offlineMapsPage"))) {
        fileDialog = item->findChild<QObject *>(dialog, Qt::FindDirectChildrenOnly);
    }
    return chooseFile(_window(), fileDialog, path);
}

void OfflineMapsScreenTest::_shots(const QString &screen)
{
    Fact *palette = SettingsManager::instance()->appSettings()->indoorPalette();
    const QVariant before = palette->rawValue();
    for (const auto &[theme, tag] : {std::pair{1, "dark"}, std::pair{0, "light"}}) {
        palette->setRawValue(theme);
        QVERIFY(waitForFrame(_window()));
        const QImage shot = _window()->grabWindow();
        QVERIFY(shot.save(QStringLiteral("%1/%2-%3.png").arg(_shotDir, screen, QLatin1String(tag))));
    }
    palette->setRawValue(before);
}

QSet<QString> OfflineMapsScreenTest::_expectedTiles(int minZoom, int maxZoom) const
{
    QSet<QString> tiles;
    for (int z = minZoom; z <= maxZoom; z++) {
        for (int x = tileX(_topLeft.longitude(), z); x <= tileX(_bottomRight.longitude(), z); x++) {
            for (int y = tileY(_topLeft.latitude(), z); y <= tileY(_bottomRight.latitude(), z); y++) {
                tiles.insert(QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
            }
        }
    }
    return tiles;
}

void OfflineMapsScreenTest::_showArea()
{
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
    ZvtQuickMap *flightMap = nullptr;
    QTRY_VERIFY((flightMap = qobject_cast<ZvtQuickMap *>(findVisible(_window(), QStringLiteral("flightMap")))));
    QVERIFY(flightMap->setProperty("zoomLevel", 12.0));
    QVERIFY(flightMap->setProperty("center", QVariant::fromValue(QGeoCoordinate(kAreaLatitude, kAreaLongitude))));
}

ZvtQuickMap *OfflineMapsScreenTest::_openEditor() const
{
    if (!_clickNamed(QStringLiteral("addTileSetButton"))) {
        return nullptr;
    }
    auto *map = qobject_cast<ZvtQuickMap *>(findVisible(_window(), QStringLiteral("offlineMapEditorMap")));
    return map && QTest::qWaitFor([map]() { return map->mapReady(); }, ZvtTest::scaledMs(5000)) ? map : nullptr;
}

void OfflineMapsScreenTest::_chooseZoomRange(ZvtQuickMap *map, int fromZoom, int toZoom)
{
    QQuickItem *minZoom = findVisible(_window(), QStringLiteral("minZoomSlider"));
    QQuickItem *maxZoom = findVisible(_window(), QStringLiteral("maxZoomSlider"));
    QVERIFY(minZoom && maxZoom);
    QVERIFY(maxZoom->setProperty("value", toZoom));
    QVERIFY(minZoom->setProperty("value", fromZoom));
    QTRY_VERIFY(map->tiledMap() && map->tiledMap()->pendingTiles().isEmpty());
    _topLeft = map->toCoordinate(QPointF(0, 0), false);
    _bottomRight = map->toCoordinate(QPointF(map->width(), map->height()), false);
}

void OfflineMapsScreenTest::_prepareSet(int minZoom, int maxZoom)
{
    _showArea();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(_openPage());
    ZvtQuickMap *map = _openEditor();
    QVERIFY(map);
    _chooseZoomRange(map, minZoom, maxZoom);
    QVERIFY(!QTest::currentTestFailed());
    if (_manager()->fetchElevation()) {
        QVERIFY(_clickNamed(QStringLiteral("fetchElevationCheck")));
    }
    QVERIFY(!_manager()->fetchElevation());
    QTRY_COMPARE(_manager()->tileCount(), quint64(_expectedTiles(minZoom, maxZoom).size()));
    QVERIFY(typeInto(_window(), findVisible(_window(), QStringLiteral("tileSetNameField")), kSetName));
}

void OfflineMapsScreenTest::_downloadSet(int minZoom, int maxZoom)
{
    _prepareSet(minZoom, maxZoom);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(_clickNamed(QStringLiteral("downloadButton")));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("offlineMapsList")));
    ZvtCachedTileSet *set = nullptr;
    QTRY_VERIFY((set = _set(kSetName)));
    QTRY_VERIFY_WITH_TIMEOUT(set->complete() && !set->downloading(), ZvtTest::scaledMs(60000));
    QCOMPARE(set->savedTileCount(), uint(_expectedTiles(minZoom, maxZoom).size()));
}

void OfflineMapsScreenTest::initTestCase()
{
    QVERIFY(_files.isValid());
    QVERIFY(startStation());
    QVERIFY(closeStationLinks());
    FlightMapSettings *mapSettings = SettingsManager::instance()->flightMapSettings();
    mapSettings->mapProvider()->setRawValue(QStringLiteral("CustomURL"));
    mapSettings->mapType()->setRawValue(QStringLiteral("Custom"));
    _fetchElevation = _manager()->fetchElevation();
    _importReplace = _manager()->importReplace();
    _shotDir = QDir::current().absoluteFilePath(QStringLiteral("OfflineMapsScreenTest-shots"));
    QVERIFY(QDir().mkpath(_shotDir));
}

void OfflineMapsScreenTest::init()
{
    // A vehicle another program sends to the shared auto-connect port would open its messages over the screens.
    QVERIFY2(LinkManager::instance()->links().isEmpty(), "the station listens on a link");
    // After the start, which binds the map providers to the stored settings; again after a case stopped it.
    if (!_tiles) {
        _tiles = std::make_unique<ZvtTestHttpServer>();
        QVERIFY(_tiles->listen());
        MapViewTest::serveTiles(*_tiles);
    }
    _tiles->setAnswerDelayMs(0);
    _tiles->clearRequests();
}

void OfflineMapsScreenTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
    if (QQuickItem *cancel = findVisible(_window(), QStringLiteral("editorCancelButton"))) {
        QVERIFY(_click(cancel));
        QTRY_VERIFY(!findVisible(_window(), QStringLiteral("offlineMapEditor")));
    }
    // Deleting the default set empties the cache: the default set alone is listed again.
    ZvtCachedTileSet *cache = _set(QStringLiteral("Default Tile Set"));
    QVERIFY(cache);
    _manager()->deleteTileSet(cache);
    QTRY_VERIFY_WITH_TIMEOUT(_manager()->tileSets()->count() == 1 && _set(QStringLiteral("Default Tile Set"))
                                 && !_set(QStringLiteral("Default Tile Set"))->deleting(),
                             ZvtTest::scaledMs(30000));
    _manager()->resetAction();
    _manager()->setFetchElevation(_fetchElevation);
    _manager()->setImportReplace(_importReplace);
    Fact *limit = SettingsManager::instance()->offlineMapsSettings()->maxTilesForDownload();
    limit->setRawValue(limit->rawDefaultValue());
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(ZvtMapEngineManager::settingsGroup));
    settings->remove(QStringLiteral("lastMapType"));
    for (const QString &file : QDir(_files.path()).entryList(QDir::Files)) {
        QVERIFY(QFile::remove(_files.filePath(file)));
    }
}

void OfflineMapsScreenTest::editorEstimatesAndLimits()
{
    // The editor opens on the fly view's area.
    _showArea();
    QVERIFY(!QTest::currentTestFailed());
    const QGeoCoordinate area(kAreaLatitude, kAreaLongitude);

    QVERIFY(_openPage());
    // Only the default set, which holds the tiles the maps cached.
    QTRY_VERIFY(_set(QStringLiteral("Default Tile Set")));
    QVERIFY(!findVisible(_window(), QStringLiteral("tileSetResume")));
    _shots(QStringLiteral("list-default"));

    ZvtQuickMap *map = _openEditor();
    QVERIFY(map);
    QCOMPARE(map->activeMapType().name(), QStringLiteral("CustomURL Custom"));
    QVERIFY(map->center().distanceTo(area) < 1.0);
    QCOMPARE(map->zoomLevel(), 12.0);

    // The setting's zoom range first, then the one of this set; elevation tiles only while asked for.
    QQuickItem *minZoom = findVisible(_window(), QStringLiteral("minZoomSlider"));
    QQuickItem *maxZoom = findVisible(_window(), QStringLiteral("maxZoomSlider"));
    QVERIFY(minZoom && maxZoom);
    QCOMPARE(minZoom->property("value").toInt(), 13);
    QCOMPARE(maxZoom->property("value").toInt(), 19);
    QCOMPARE(minZoom->property("from").toInt(), 1);
    QCOMPARE(maxZoom->property("to").toInt(), 20);
    _chooseZoomRange(map, kMinZoom, kMaxZoom);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(_manager()->fetchElevation());
    const quint64 expected = quint64(_expectedTiles().size());
    QTRY_VERIFY2(_manager()->tileCount() > expected, qPrintable(QString::number(_manager()->tileCount())));
    QVERIFY(_clickNamed(QStringLiteral("fetchElevationCheck")));
    QVERIFY(!_manager()->fetchElevation());
    QTRY_COMPARE(_manager()->tileCount(), expected);
    QTRY_COMPARE(findVisible(_window(), QStringLiteral("tileCountText"))->property("text").toString(), _manager()->tileCountStr());
    QCOMPARE(findVisible(_window(), QStringLiteral("tileSizeText"))->property("text").toString(), _manager()->tileSizeStr());
    QVERIFY(_manager()->tileSize() > 0);

    // The limit: the count may reach it, not pass it.
    QQuickItem *download = findVisible(_window(), QStringLiteral("downloadButton"));
    QVERIFY(download);
    Fact *limit = SettingsManager::instance()->offlineMapsSettings()->maxTilesForDownload();
    limit->setRawValue(uint(expected - 1));
    QTRY_VERIFY(!download->isEnabled());
    QVERIFY(findVisible(_window(), QStringLiteral("tileLimitWarning")));
    _shots(QStringLiteral("editor-over-limit"));
    limit->setRawValue(uint(expected));
    QTRY_VERIFY(download->isEnabled());
    QVERIFY(!findVisible(_window(), QStringLiteral("tileLimitWarning")));
    limit->setRawValue(100000u);

    // A name is proposed; none or a taken one starts nothing.
    QQuickItem *name = findVisible(_window(), QStringLiteral("tileSetNameField"));
    QVERIFY(name);
    QCOMPARE(name->property("text").toString(), QStringLiteral("Tile Set 001"));
    QVERIFY(typeInto(_window(), name, QString()));
    QTRY_VERIFY(!download->isEnabled());
    QVERIFY(typeInto(_window(), name, QStringLiteral("Default Tile Set")));
    QTRY_VERIFY(download->isEnabled());
    QVERIFY(_click(download));
    QQuickItem *error = nullptr;
    QTRY_VERIFY((error = findVisible(_window(), QStringLiteral("downloadError"))));
    QVERIFY2(error->property("text").toString().contains(QStringLiteral("exists already")), qPrintable(error->property("text").toString()));
    QVERIFY(findVisible(_window(), QStringLiteral("offlineMapEditor")));
    QCOMPARE(_manager()->tileSets()->count(), 1);
    QVERIFY(typeInto(_window(), name, kSetName));
    QVERIFY(!findVisible(_window(), QStringLiteral("downloadError")));
    _shots(QStringLiteral("editor"));
}

void OfflineMapsScreenTest::downloadPausesAndResumes()
{
    _prepareSet();
    QVERIFY(!QTest::currentTestFailed());
    // Slow answers, so that the download is seen running.
    _tiles->setAnswerDelayMs(30);
    _tiles->clearRequests();
    // Tiles the maps cached already (a map fetches the zoom levels next to its own) join the new set stored.
    int cached = -1;
    const QMetaObject::Connection listed = connect(_manager(), &ZvtMapEngineManager::tileSetsChanged, this, [&]() {
        if (ZvtCachedTileSet *added = _set(kSetName); added && cached < 0) {
            cached = int(added->savedTileCount());
        }
    });
    QVERIFY(_clickNamed(QStringLiteral("downloadButton")));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("offlineMapsList")));
    ZvtCachedTileSet *set = nullptr;
    QTRY_VERIFY((set = _set(kSetName)));
    disconnect(listed);
    QVERIFY(cached >= 0);
    const QSet<QString> expected = _expectedTiles();
    QCOMPARE(set->totalTileCount(), uint(expected.size()));
    QCOMPARE(set->minZoom(), kMinZoom);
    QCOMPARE(set->maxZoom(), kMaxZoom);
    QCOMPARE(set->mapTypeStr(), QStringLiteral("CustomURL Custom"));
    QCOMPARE(ZvtMapEngineManager::loadSetting(QStringLiteral("lastMapType"), QString()), QStringLiteral("CustomURL Custom"));
    QTRY_VERIFY(set->downloading() && set->savedTileCount() >= 10);

    QVERIFY(_click(_rowAction(kSetName, QStringLiteral("tileSetPause"))));
    // The tiles already handed out still come in; then nothing more is asked for.
    QTRY_VERIFY2_WITH_TIMEOUT(!set->downloading() && _tiles->inFlight() == 0
                                  && qsizetype(set->savedTileCount()) == cached + _tiles->requests().size(),
                              qPrintable(QStringLiteral("downloading %1, in flight %2, saved %3, requested %4")
                                             .arg(set->downloading()).arg(_tiles->inFlight())
                                             .arg(set->savedTileCount()).arg(cached + _tiles->requests().size())),
                              ZvtTest::scaledMs(45000));
    QVERIFY2(set->savedTileCount() < set->totalTileCount(), qPrintable(set->savedTileCountStr()));
    QVERIFY(!set->complete());
    QQuickItem *state = _rowAction(kSetName, QStringLiteral("tileSetState"));
    QVERIFY(state);
    QTRY_VERIFY2(state->property("text").toString().startsWith(QStringLiteral("Paused at")), qPrintable(state->property("text").toString()));
    QVERIFY(_rowAction(kSetName, QStringLiteral("tileSetResume"))->isVisible());
    _shots(QStringLiteral("list-paused"));

    _tiles->setAnswerDelayMs(0);
    QVERIFY(_click(_rowAction(kSetName, QStringLiteral("tileSetResume"))));
    QTRY_VERIFY_WITH_TIMEOUT(set->complete() && !set->downloading(), ZvtTest::scaledMs(60000));
    QCOMPARE(set->savedTileCount(), uint(expected.size()));
    QCOMPARE(set->errorCount(), 0u);
    QTRY_COMPARE(state->property("text").toString(), QStringLiteral("Complete"));
    // A complete set shows its stored size alone.
    QTRY_COMPARE(_rowAction(kSetName, QStringLiteral("tileSetSize"))->property("text").toString(), set->savedTileSizeStr());
    // Every other tile of the area came from the server, once.
    QVERIFY(expected.contains(MapViewTest::requestedTiles(*_tiles)));
    QCOMPARE(cached + _tiles->requests().size(), expected.size());
    _shots(QStringLiteral("list-complete"));
}

void OfflineMapsScreenTest::flyViewShowsTheSetOffline()
{
    _downloadSet(kOfflineZoom, kOfflineZoom);
    QVERIFY(!QTest::currentTestFailed());
    // Offline: the server is gone.
    _tiles.reset();
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));
    ZvtQuickMap *map = nullptr;
    QTRY_VERIFY((map = qobject_cast<ZvtQuickMap *>(findVisible(_window(), QStringLiteral("flightMap")))));
    // A zoom of the set that the editor never drew: its tiles can only come from the set.
    const QGeoCoordinate middle((_topLeft.latitude() + _bottomRight.latitude()) / 2,
                                (_topLeft.longitude() + _bottomRight.longitude()) / 2);
    QVERIFY(map->setProperty("center", QVariant::fromValue(middle)));
    QVERIFY(map->setProperty("zoomLevel", double(kOfflineZoom)));
    QTRY_VERIFY(map->tiledMap() && map->tiledMap()->tileZoom() == kOfflineZoom);
    // The tiles around the set fail and are asked for again now and then, so the map is never done asking:
    // what counts is that the set's own tiles are drawn.

    const auto drawn = [&]() {
        const QImage shot = _window()->grabWindow();
        int matching = 0;
        int points = 0;
        for (double fx = 0.2; fx < 0.85; fx += 0.15) {
            for (double fy = 0.15; fy < 0.5; fy += 0.1) {
                const QPointF point(map->width() * fx, map->height() * fy);
                points++;
                matching += MapViewTest::sameColor(shot.pixelColor(map->mapToScene(point).toPoint()),
                                                   MapViewTest::expectedColor(map, point), 10) ? 1 : 0;
            }
        }
        return matching * 10 >= points * 8;
    };
    QTRY_VERIFY_WITH_TIMEOUT(drawn(), ZvtTest::scaledMs(30000));
    _shots(QStringLiteral("fly-offline"));
}

void OfflineMapsScreenTest::exportDeleteAndImport()
{
    _downloadSet(kMinZoom, kMinZoom);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(_openPage());
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("tileSetRow_") + kSetName));
    ZvtCachedTileSet *set = _set(kSetName);
    QVERIFY(set);
    const uint tiles = set->savedTileCount();

    // Export of the selected set.
    QQuickItem *exportButton = findVisible(_window(), QStringLiteral("exportTileSetsButton"));
    QVERIFY(exportButton && !exportButton->isEnabled());
    QVERIFY(_click(_rowAction(kSetName, QStringLiteral("tileSetSelect"))));
    QTRY_COMPARE(_manager()->selectedCount(), 1);
    QTRY_VERIFY(exportButton->isEnabled());
    const QString file = _files.filePath(QStringLiteral("lakeside.zvttiles"));
    QVERIFY(_click(exportButton));
    QVERIFY(_chooseFile(QStringLiteral("exportFileDialog"), file));
    QTRY_COMPARE_WITH_TIMEOUT(_manager()->importAction(), ZvtMapEngineManager::ActionDone, ZvtTest::scaledMs(30000));
    QVERIFY(QFile::exists(file));
    QCOMPARE(findVisible(_window(), QStringLiteral("tileSetActionText"))->property("text").toString(), QStringLiteral("Export done"));
    _shots(QStringLiteral("list-exported"));
    QVERIFY(_clickNamed(QStringLiteral("tileSetActionClose")));
    QTRY_COMPARE(_manager()->importAction(), ZvtMapEngineManager::ActionNone);

    // Deletion asks first.
    QVERIFY(_click(_rowAction(kSetName, QStringLiteral("tileSetDelete"))));
    QQuickItem *question = nullptr;
    QTRY_VERIFY((question = findVisible(_window(), QStringLiteral("deleteTileSetText"))));
    QVERIFY(question->property("text").toString().contains(kSetName));
    _shots(QStringLiteral("delete-dialog"));
    QVERIFY(_clickNamed(QStringLiteral("deleteTileSetYes")));
    QTRY_VERIFY_WITH_TIMEOUT(!_set(kSetName), ZvtTest::scaledMs(30000));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("tileSetRow_") + kSetName));

    // Added to the sets, then in their place.
    for (const bool replace : {false, true}) {
        QVERIFY(_clickNamed(QStringLiteral("importTileSetsButton")));
        QTRY_VERIFY(findVisible(_window(), QStringLiteral("importAppend")));
        // The dialog opens on the manager's choice.
        QCOMPARE(findVisible(_window(), QStringLiteral("importAppend"))->property("checked").toBool(), !_manager()->importReplace());
        QVERIFY(_clickNamed(replace ? QStringLiteral("importReplace") : QStringLiteral("importAppend")));
        QCOMPARE(findVisible(_window(), QStringLiteral("importReplaceWarning")) != nullptr, replace);
        _shots(replace ? QStringLiteral("import-dialog-replace") : QStringLiteral("import-dialog-append"));
        QVERIFY(_clickNamed(QStringLiteral("importModeOk")));
        QTRY_VERIFY(!findVisible(_window(), QStringLiteral("importAppend")));
        QCOMPARE(_manager()->importReplace(), replace);
        QVERIFY(_chooseFile(QStringLiteral("importFileDialog"), file));
        QTRY_COMPARE_WITH_TIMEOUT(_manager()->importAction(), ZvtMapEngineManager::ActionDone, ZvtTest::scaledMs(30000));
        QTRY_VERIFY_WITH_TIMEOUT(_set(kSetName) && _set(QStringLiteral("Default Tile Set")), ZvtTest::scaledMs(30000));
        QCOMPARE(_set(kSetName)->savedTileCount(), tiles);
        QVERIFY2(_set(kSetName)->complete(), qPrintable(QStringLiteral("replace %1: %2 of %3 tiles").arg(replace)
                                                            .arg(_set(kSetName)->savedTileCount())
                                                            .arg(_set(kSetName)->totalTileCount())));
        QTRY_VERIFY(findVisible(_window(), QStringLiteral("tileSetRow_") + kSetName));
        QCOMPARE(findVisible(_window(), QStringLiteral("tileSetActionText"))->property("text").toString(), QStringLiteral("Import done"));
        QVERIFY(_clickNamed(QStringLiteral("tileSetActionClose")));
    }
    QCOMPARE(_manager()->tileSets()->count(), 2);
}

void OfflineMapsScreenTest::badImportShowsTheError()
{
    _downloadSet(kMinZoom, kMinZoom);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(_openPage());
    const QString file = _files.filePath(QStringLiteral("notes.zvttiles"));
    QFile notes(file);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    QVERIFY(notes.write("not a tile set file\n") > 0);
    notes.close();
    QVERIFY(_clickNamed(QStringLiteral("importTileSetsButton")));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("importAppend")));
    QVERIFY(_clickNamed(QStringLiteral("importAppend")));
    QVERIFY(_clickNamed(QStringLiteral("importModeOk")));
    QVERIFY(_chooseFile(QStringLiteral("importFileDialog"), file));
    QQuickItem *text = nullptr;
    QTRY_VERIFY((text = findVisible(_window(), QStringLiteral("offlineMapErrorText"))));
    QVERIFY2(text->property("text").toString().startsWith(QStringLiteral("Error in task: ")), qPrintable(text->property("text").toString()));
    _shots(QStringLiteral("error-dialog"));
    QVERIFY(answerDialog(_window(), QStringLiteral("offlineMapErrorDialog"), QStringLiteral("OK")));
    // The sets are as they were.
    QTRY_COMPARE_WITH_TIMEOUT(_manager()->importAction(), ZvtMapEngineManager::ActionDone, ZvtTest::scaledMs(30000));
    QTRY_VERIFY(_set(kSetName));
}

ZVT_SCREEN_TEST_MAIN(OfflineMapsScreenTest)

#include "OfflineMapsScreenTest.moc"
