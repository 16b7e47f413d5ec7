/*
 * Runs the ground texture against a local HTTP server, so the tile requests can be counted and the
 * pixel colours known in advance. initTestCase starts the server, redirects the service addresses
 * to it and selects the custom map type, all before the first texture exists. The tests then
 * connect a texture to an OsmParser; parsing the small file from _writeOsm is what starts the
 * download, and the results are awaited in the event loop. The server's request list and the map
 * settings are shared, so tests clear the list before counting and put the settings back after
 * changing them.
 */
#include "FlightMapSettings.h"
#include "MapProviderSettings.h"
#include "MapViewTestSupport.h"
#include "OsmParser.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "Viewer3DTerrainTexture.h"
#include "ZvtServiceUrls.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// The ground texture over a loaded OSM map, from a local tile server: the widened region, the tile counts and
// the pixels, and when a change of the map settings loads it again.
class Viewer3DTerrainTextureTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutMapOnlyResets();
    void loadedMapGivesTexture();
    void mapTypeChangesReloadOnNewId();

private:
    QString _writeOsm();

    QTemporaryDir _dir;
    ZvtTestHttpServer _server;
};

void Viewer3DTerrainTextureTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    SettingsManager::instance()->init();
    // The server has to listen before base() is used, since the override below takes its address
    // from it.
    QVERIFY(_server.listen());
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    MapViewTest::serveTiles(_server);
    FlightMapSettings *map = SettingsManager::instance()->flightMapSettings();
    map->mapProvider()->setRawValue(QStringLiteral("CustomURL"));
    map->mapType()->setRawValue(QStringLiteral("Custom"));
}

// Writes a map with fixed bounds and one closed triangular building, and returns its path, or an
// empty string if the file can't be opened. Each call overwrites the same file. The QFile closes
// and flushes on return, before the caller gets to parse it.
QString Viewer3DTerrainTextureTest::_writeOsm()
{
    const QString path = _dir.filePath(QStringLiteral("region.osm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n"
               " <bounds minlat=\"47.0\" minlon=\"8.0\" maxlat=\"47.01\" maxlon=\"8.01\"/>\n"
               " <node id=\"1\" lat=\"47.004\" lon=\"8.004\"/>\n <node id=\"2\" lat=\"47.004\" lon=\"8.005\"/>\n"
               " <node id=\"3\" lat=\"47.005\" lon=\"8.005\"/>\n"
               " <way id=\"10\"><nd ref=\"1\"/><nd ref=\"2\"/><nd ref=\"3\"/><nd ref=\"1\"/>"
               "<tag k=\"building\" v=\"yes\"/></way>\n</osm>\n");
    return path;
}

void Viewer3DTerrainTextureTest::withoutMapOnlyResets()
{
    Viewer3DTerrainTexture texture;
    // A texture that has never loaded reports full progress, not zero, so progress alone doesn't
    // tell that there is a texture; textureLoaded does.
    QCOMPARE(texture.textureDownloadProgress(), 100.0f);
    QVERIFY(!texture.textureLoaded());
    QVERIFY(!texture.tileCount().isValid());
    // The map type is the provider and the type setting joined by a space.
    QCOMPARE(texture.mapType(), QStringLiteral("CustomURL Custom"));
    _server.clearRequests();
    texture.loadTexture();
    // Asking for a load without a map still resets the progress from 100 to 0, and it stays there
    // because no download follows.
    QCOMPARE(texture.textureDownloadProgress(), 0.0f);
    QVERIFY(!texture.textureGeometryDone());
    OsmParser parser;
    // A parser that has parsed nothing counts as no map too, so the second call must not request
    // tiles either.
    texture.setOsmParser(&parser);
    texture.loadTexture();
    // Gives a wrongly started download time to reach the server; without the wait the count would
    // be zero in any case.
    QTest::qWait(300);
    QCOMPARE(_server.requests().size(), 0);
}

void Viewer3DTerrainTextureTest::loadedMapGivesTexture()
{
    Viewer3DTerrainTexture texture;
    OsmParser parser;
    texture.setOsmParser(&parser);
    QSignalSpy geometryDone(&texture, &Viewer3DTerrainTexture::textureGeometryDoneChanged);
    _server.clearRequests();
    parser.parseOsmFile(_writeOsm());
    // Parsing and downloading go on in the event loop, which this macro keeps running while it
    // polls.
    QTRY_VERIFY_WITH_TIMEOUT(texture.textureGeometryDone(), ZvtTest::scaledMs(60000));
    QVERIFY(texture.textureLoaded());
    QCOMPARE(texture.textureDownloadProgress(), 100.0f);
    // The bounds are widened to whole tiles at zoom 18. Longitude 8.0 falls in column 136897 and
    // 8.01 in column 136904, which makes 8 columns; rows 92192 to 92202 make 11.
    QCOMPARE(texture.tileCount(), QSize(8, 11));
    // The corners are the outer edges of those tiles: the west edge of column 136897 is at
    // 7.99942, a little west of the file's 8.0.
    QVERIFY(qAbs(texture.roiMinCoordinate().latitude() - 46.99993) < 1e-5);
    QVERIFY(qAbs(texture.roiMinCoordinate().longitude() - 7.99942) < 1e-5);
    QVERIFY(qAbs(texture.roiMaxCoordinate().latitude() - 47.01023) < 1e-5);
    QVERIFY(qAbs(texture.roiMaxCoordinate().longitude() - 8.01041) < 1e-5);
    QCOMPARE(texture.size(), QSize(8 * 256, 11 * 256));
    QCOMPARE(texture.format(), QQuick3DTextureData::RGBA32F);
    QVERIFY(!texture.hasTransparency());
    const QByteArray data = texture.textureData();
    // Four floats of 4 bytes make 16 bytes per pixel: 2048 x 2816 x 16 = 92274688 bytes.
    QCOMPARE(data.size(), qsizetype(8 * 256) * 11 * 256 * 16);
    // 8 columns x 11 rows = 88 tiles; the list was cleared before parsing, so requests of earlier
    // tests don't count.
    QCOMPARE(MapViewTest::requestedTiles(_server).size(), 88);

    // The north-west pixel is that of tile (136897, 92192) at zoom 18.
    const float *pixel = reinterpret_cast<const float *>(data.constData());
    const QColor expected = MapViewTest::tileColor(18, 136897, 92192);
    // Channels are stored as fractions from 0 to 1. One step of an 8-bit colour is about 0.004, so
    // the tolerance allows for rounding but not for another colour that differs clearly.
    QVERIFY(qAbs(pixel[0] - expected.redF()) < 0.01f);
    QVERIFY(qAbs(pixel[1] - expected.greenF()) < 0.01f);
    QVERIFY(qAbs(pixel[2] - expected.blueF()) < 0.01f);
    // Index of the last pixel times four floats. Rows run from north to south, so the last pixel
    // belongs to the south-east tile.
    const float *southEast = pixel + (qsizetype(8 * 256) * 11 * 256 - 1) * 4;
    const QColor last = MapViewTest::tileColor(18, 136904, 92202);
    QVERIFY(qAbs(southEast[0] - last.redF()) < 0.01f);
}

void Viewer3DTerrainTextureTest::mapTypeChangesReloadOnNewId()
{
    FlightMapSettings *map = SettingsManager::instance()->flightMapSettings();
    Viewer3DTerrainTexture texture;
    OsmParser parser;
    texture.setOsmParser(&parser);
    parser.parseOsmFile(_writeOsm());
    QTRY_VERIFY_WITH_TIMEOUT(texture.textureLoaded(), ZvtTest::scaledMs(60000));
    // The spies start after the first load, so they count what the setting changes below cause and
    // nothing else.
    QSignalSpy loaded(&texture, &Viewer3DTerrainTexture::textureLoadedChanged);
    QSignalSpy provider(&texture, &Viewer3DTerrainTexture::mapProviderIdChanged);

    // Only the map type setting is watched.
    map->mapProvider()->setRawValue(QStringLiteral("Bing"));
    QCOMPARE(provider.size(), 0);
    QVERIFY(texture.textureLoaded());
    // The provider goes back first, so that the later return to the type Custom names the same map
    // as at the start.
    map->mapProvider()->setRawValue(QStringLiteral("CustomURL"));

    // Two types that name no provider share the id -1: only the first change reloads.
    map->mapType()->setRawValue(QStringLiteral("NoSuchType"));
    QCOMPARE(provider.size(), 1);
    QCOMPARE(texture.mapId(), -1);
    const int afterFirst = loaded.size();
    // The reload has already signalled when setRawValue returns; the count is kept to show that
    // the next change adds nothing.
    QVERIFY(afterFirst > 0);
    map->mapType()->setRawValue(QStringLiteral("OtherMissingType"));
    QCOMPARE(provider.size(), 1);
    QCOMPARE(loaded.size(), afterFirst);

    // The id moves from -1 back to a real one, which is the second id change and starts a full
    // load again.
    map->mapType()->setRawValue(QStringLiteral("Custom"));
    QCOMPARE(provider.size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(texture.textureLoaded(), ZvtTest::scaledMs(60000));
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    Viewer3DTerrainTextureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "Viewer3DTerrainTextureTest.moc"
