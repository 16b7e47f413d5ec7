/*
 * Checks tile arithmetic, the handling of tile bytes and elevation cells through providers that
 * UrlFactory hands out by type name. Table tests come in pairs: the slot ending in _data fills the
 * rows and its partner runs once for each. Web mercator types count rows from the north, while
 * Copernicus uses fixed cells of 0.01 degrees counted from the south-west, yet both answer the
 * same calls. The image tests draw small pictures in memory, encode them, compose them and decode
 * the result, so no tile is fetched.
 */
#include "CopernicusElevationProvider.h"
#include "TerrainTileCopernicus.h"
#include "UrlFactory.h"
#include "ZvtGeoTileSpec.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

// Tile maths, tile ranges, tile image handling and the elevation provider's cells.
class MapProviderTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds a table by name, so renaming one half of a pair leaves the other without its
    // rows.
    void webMercatorTiles_data();
    void webMercatorTiles();
    void copernicusCells_data();
    void copernicusCells();
    void tileCount_data();
    void tileCount();
    void tileCountZoomIsClamped_data();
    void tileCountZoomIsClamped();
    void imageFormat_data();
    void imageFormat();
    void composeOverlay();
    void composeWithoutSecondary();
    void composeBadSecondary();
    void composeBadPrimary();
    void composePalettePrimary();
    void language_data();
    void language();
    void serializeGivesTerrainTile();
    void tileSpec();

private:
    static QByteArray encode(const QImage &image, const char *format);
};

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();

SharedMapProvider provider(const char16_t *type)
{
    return UrlFactory::getMapProviderFromProviderType(type);
}

} // namespace

// Gives a complete image file in memory, as a tile server would send it. PNG is lossless, so the
// code under test sees exactly the colours painted.
QByteArray MapProviderTest::encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Column x is (lon + 180) / 360 * 2^zoom rounded down: Zurich at zoom 10 gives 188.5417 / 360 *
// 1024 = 536.3, so 536.
void MapProviderTest::webMercatorTiles_data()
{
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("lat");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");

    QTest::newRow("zurich z10") << 8.5417 << 47.3769 << 10 << 536 << 358;
    // Longitude 180 gives 360 / 360 * 8 = 8, one past the last column, 7; the result is neither
    // wrapped nor held back.
    QTest::newRow("lon 180 z3 is n") << 180.0 << 0.0 << 3 << 8 << 4;
    QTest::newRow("lon -180 z3") << -180.0 << 0.0 << 3 << 0 << 4;
    QTest::newRow("lat 0 z1") << 0.0 << 0.0 << 1 << 1 << 1;
    QTest::newRow("lat 0 z12") << 0.0 << 0.0 << 12 << 2048 << 2048;
    QTest::newRow("zoom 0") << 120.0 << 60.0 << 0 << 0 << 0;
    QTest::newRow("mercator north limit") << 0.0 << 85.0511 << 2 << 2 << 0;
    QTest::newRow("mercator south limit") << 0.0 << -85.0511 << 2 << 2 << 3;
    // The formula gives about -1.02 here and the answer is -2, so values are rounded down, not cut
    // towards zero.
    QTest::newRow("beyond north limit not clamped") << 0.0 << 89.0 << 2 << 2 << -2;
    // Not a number and beyond-int results stay defined.
    QTest::newRow("NaN") << qQNaN() << qQNaN() << 5 << 0 << 0;
    // 2^40 columns do not fit an int, and a plain conversion of such a double would be undefined
    // behaviour, so the result stops at the largest int.
    QTest::newRow("zoom 40 saturates") << 179.0 << -80.0 << 40 << kIntMax << kIntMax;
}

void MapProviderTest::webMercatorTiles()
{
    QFETCH(double, lon);
    QFETCH(double, lat);
    QFETCH(int, zoom);
    QFETCH(int, x);
    QFETCH(int, y);

    const SharedMapProvider osm = provider(u"Street Map");
    QCOMPARE(osm->long2tileX(lon, zoom), x);
    QCOMPARE(osm->lat2tileY(lat, zoom), y);
    QCOMPARE(UrlFactory::long2tileX(u"Bing Road", lon, zoom), x);
    QCOMPARE(UrlFactory::lat2tileY(u"Bing Road", lat, zoom), y);
}

void MapProviderTest::copernicusCells_data()
{
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("lat");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");

    QTest::newRow("zurich") << 8.5417 << 47.3769 << 18854 << 13737;
    QTest::newRow("south-west corner of the world") << -180.0 << -90.0 << 0 << 0;
    // Half a cell outside the grid: -0.005 / 0.01 = -0.5, rounded down to -1. Cutting towards zero
    // would place it in cell 0.
    QTest::newRow("just below the origin") << -180.005 << -90.005 << -1 << -1;
    QTest::newRow("east and north edge") << 179.995 << 89.995 << 35999 << 17999;
}

void MapProviderTest::copernicusCells()
{
    QFETCH(double, lon);
    QFETCH(double, lat);
    QFETCH(int, x);
    QFETCH(int, y);

    const SharedMapProvider copernicus = provider(u"Copernicus");
    // The cells have one size, so the zoom must make no difference.
    for (const int zoom : {1, 7, 23}) {
        QCOMPARE(copernicus->long2tileX(lon, zoom), x);
        QCOMPARE(copernicus->lat2tileY(lat, zoom), y);
    }
}

// size is the count times a fixed figure for the type, for example 6 * 13652 for six Street Map
// tiles.
void MapProviderTest::tileCount_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QList<double>>("rect");  // top-left lon, lat, bottom-right lon, lat
    QTest::addColumn<QList<int>>("range");    // x0, x1, y0, y1
    QTest::addColumn<quint64>("count");
    QTest::addColumn<quint64>("size");

    QTest::newRow("one tile") << "Bing Road" << 10 << QList<double>{8.54, 47.38, 8.541, 47.379} << QList<int>{536, 536, 358, 358}
                              << quint64(1) << quint64(1297);
    QTest::newRow("whole world z2") << "Google Hybrid" << 2 << QList<double>{-180.0, 85.0, 179.9, -85.0}
                                    << QList<int>{0, 3, 0, 3} << quint64(16) << quint64(16 * 56887);
    QTest::newRow("2 by 3") << "Street Map" << 3 << QList<double>{-180.0, 0.0, -100.0, -70.0} << QList<int>{0, 1, 4, 6}
                            << quint64(6) << quint64(6 * 13652);
    // A rectangle given the wrong way round holds no tiles.
    QTest::newRow("reversed") << "Street Map" << 3 << QList<double>{-100.0, -70.0, -180.0, 0.0} << QList<int>{1, 0, 6, 4}
                              << quint64(0) << quint64(0);
    // Elevation cells: rows grow northwards, so the bottom edge gives the first row.
    QTest::newRow("Copernicus 3 by 3") << "Copernicus" << 12 << QList<double>{8.545, 47.385, 8.565, 47.365}
                                       << QList<int>{18854, 18856, 13736, 13738} << quint64(9) << quint64(9 * 2786);
    // Both corners lie in one cell: 18854.1 and 18854.2 across, 13737.9 and 13737.8 up. First and
    // last are inclusive, so equal ends count as one tile.
    QTest::newRow("Copernicus one cell") << "Copernicus" << 3 << QList<double>{8.541, 47.379, 8.542, 47.378}
                                         << QList<int>{18854, 18854, 13737, 13737} << quint64(1) << quint64(2786);
}

void MapProviderTest::tileCount()
{
    QFETCH(QString, type);
    QFETCH(int, zoom);
    QFETCH(QList<double>, rect);
    QFETCH(QList<int>, range);
    QFETCH(quint64, count);
    QFETCH(quint64, size);

    // Longitude comes before latitude and the top-left corner before the bottom-right; swapped
    // corners give a count of 0, not an error.
    const ZvtTileSet set = UrlFactory::getTileCount(zoom, rect[0], rect[1], rect[2], rect[3], type);
    QCOMPARE(set.tileX0, range[0]);
    QCOMPARE(set.tileX1, range[1]);
    QCOMPARE(set.tileY0, range[2]);
    QCOMPARE(set.tileY1, range[3]);
    QCOMPARE(set.tileCount, count);
    QCOMPARE(set.tileSize, size);
}

void MapProviderTest::tileCountZoomIsClamped_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("effectiveZoom");

    QTest::newRow("0 becomes 1") << 0 << 1;
    QTest::newRow("-5 becomes 1") << -5 << 1;
    QTest::newRow("30 becomes 23") << 30 << 23;
    QTest::newRow("23 stays") << 23 << 23;
    QTest::newRow("12 stays") << 12 << 12;
}

void MapProviderTest::tileCountZoomIsClamped()
{
    QFETCH(int, zoom);
    QFETCH(int, effectiveZoom);

    const SharedMapProvider osm = provider(u"Street Map");
    const ZvtTileSet expected = osm->getTileCount(effectiveZoom, -10.0, 10.0, 10.0, -10.0);
    QCOMPARE(UrlFactory::getTileCount(zoom, -10.0, 10.0, 10.0, -10.0, u"Street Map"), expected);
    // Two empty sets would compare equal too, so the count must not be 0.
    QVERIFY(expected.tileCount > 0);
}

void MapProviderTest::imageFormat_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");

    const QByteArray png("\x89PNG\r\n\x1a\n....", 12);
    // Two bytes are too few to decide on and give no format, not even the provider's own. With the
    // third byte of the JPEG mark the same start is a jpg.
    QTest::newRow("two bytes") << "Bing Road" << QByteArray("\xFF\xD8", 2) << "";
    QTest::newRow("empty") << "Bing Road" << QByteArray() << "";
    QTest::newRow("png") << "Bing Satellite" << png << "png";
    QTest::newRow("jpeg three bytes") << "Bing Road" << QByteArray("\xFF\xD8\xFF", 3) << "jpg";
    QTest::newRow("gif89a") << "Bing Road" << QByteArray("GIF89a....") << "gif";
    QTest::newRow("gif87a") << "Bing Road" << QByteArray("GIF87a....") << "gif";
    // Four of the eight signature bytes are not enough, so the provider's own format, jpg, is
    // answered; png here would mean that the comparison stopped early.
    QTest::newRow("png signature cut") << "Bing Satellite" << QByteArray("\x89PNG", 4) << "jpg";
    QTest::newRow("unknown falls back") << "Bing Road" << QByteArray("hello") << "png";
    QTest::newRow("unknown on jpeg provider") << "VWorld Satellite Map" << QByteArray("hello") << "jpeg";
    QTest::newRow("unknown, no fallback") << "Esri World Street" << QByteArray("hello") << "";
    QTest::newRow("terrain tile") << "Copernicus" << QByteArray(56, '\0') << "bin";
}

void MapProviderTest::imageFormat()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QCOMPARE(UrlFactory::getMapProviderFromProviderType(type)->getImageFormat(bytes), format);
}

void MapProviderTest::composeOverlay()
{
    QImage primary(256, 256, QImage::Format_RGB32);
    primary.fill(Qt::red);
    QImage secondary(256, 256, QImage::Format_ARGB32);
    secondary.fill(Qt::transparent);
    {
        QPainter painter(&secondary);
        painter.fillRect(QRect(100, 100, 50, 50), Qt::blue);
    }

    const QByteArray composed = MapProvider::composeTileImages(encode(primary, "PNG"), encode(secondary, "PNG"));
    // This type has no format of its own to fall back on, so jpg can only come from the composed
    // bytes.
    QCOMPARE(provider(u"Esri World Street")->getImageFormat(composed), QStringLiteral("jpg"));
    const QImage result = QImage::fromData(composed);
    QCOMPARE(result.size(), QSize(256, 256));
    // JPEG is lossy, so colours are tested against limits, at one point well inside the blue
    // square and one well outside it.
    const QColor overlay = result.pixelColor(125, 125);
    const QColor base = result.pixelColor(10, 10);
    QVERIFY2(overlay.blue() > 200 && overlay.red() < 60, qPrintable(overlay.name()));
    QVERIFY2(base.red() > 200 && base.blue() < 60, qPrintable(base.name()));
}

void MapProviderTest::composeWithoutSecondary()
{
    QImage primary(64, 64, QImage::Format_ARGB32);
    primary.fill(QColor(0, 255, 0, 255));
    // A tile without an overlay is a normal case: an empty second image must pass without a
    // warning, unlike the unreadable one in composeBadSecondary().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const QByteArray composed = MapProvider::composeTileImages(encode(primary, "PNG"), QByteArray());
    QVERIFY(composed.startsWith("\xFF\xD8\xFF"));
    const QColor color = QImage::fromData(composed).pixelColor(32, 32);
    QVERIFY2(color.green() > 200 && color.red() < 60, qPrintable(color.name()));
}

void MapProviderTest::composeBadSecondary()
{
    QImage primary(64, 64, QImage::Format_RGB32);
    primary.fill(Qt::red);
    // Has to stand before the call, and also fails the test when the warning does not come. The
    // base tile alone is still returned.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("composeTileImages.*failed to load secondary tile image")));
    const QByteArray composed = MapProvider::composeTileImages(encode(primary, "PNG"), QByteArray("not an image"));
    QVERIFY(composed.startsWith("\xFF\xD8\xFF"));
    QVERIFY(QImage::fromData(composed).pixelColor(32, 32).red() > 200);
}

void MapProviderTest::composeBadPrimary()
{
    QImage secondary(64, 64, QImage::Format_RGB32);
    secondary.fill(Qt::red);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("composeTileImages.*failed to load primary tile image")));
    QCOMPARE(MapProvider::composeTileImages(QByteArray("\x89PNG broken"), encode(secondary, "PNG")), QByteArray());
    // Each ignoreMessage() covers one message, so the second call needs its own. An empty primary
    // counts as a failed load even when there is no secondary.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed to load primary tile image")));
    QCOMPARE(MapProvider::composeTileImages(QByteArray(), QByteArray()), QByteArray());
}

void MapProviderTest::composePalettePrimary()
{
    // Palette tiles (common for street maps) cannot be painted on directly.
    QImage primary(64, 64, QImage::Format_Indexed8);
    primary.setColorTable({qRgb(255, 255, 0)});
    primary.fill(0);
    QImage secondary(64, 64, QImage::Format_ARGB32);
    secondary.fill(Qt::transparent);
    {
        QPainter painter(&secondary);
        painter.fillRect(QRect(0, 0, 32, 64), Qt::blue);
    }
    const QImage result = QImage::fromData(MapProvider::composeTileImages(encode(primary, "PNG"), encode(secondary, "PNG")));
    QVERIFY(!result.isNull());
    // x 10 lies under the blue half and x 50 in the half where the yellow of the base must show
    // through; the border is at 32.
    QVERIFY(result.pixelColor(10, 32).blue() > 200);
    QVERIFY(result.pixelColor(50, 32).red() > 200 && result.pixelColor(50, 32).green() > 200);
}

void MapProviderTest::language_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("language");

    // Where a row has two entries, the first one is the answer. An underscore becomes a hyphen,
    // and C or an empty entry gives en, like an empty list.
    QTest::newRow("none") << QStringList() << "en";
    QTest::newRow("hyphen") << QStringList{"en-US", "en"} << "en-US";
    QTest::newRow("underscore") << QStringList{"de_CH", "de"} << "de-CH";
    QTest::newRow("script") << QStringList{"zh-Hans-CN"} << "zh-Hans-CN";
    QTest::newRow("C locale") << QStringList{"C"} << "en";
    QTest::newRow("empty entry") << QStringList{""} << "en";
}

void MapProviderTest::language()
{
    QFETCH(QStringList, uiLanguages);
    QTEST(MapProvider::languageFromUiLanguages(uiLanguages), "language");
}

void MapProviderTest::serializeGivesTerrainTile()
{
    // serialize() is reached through ElevationProvider, not through the type the factory hands
    // out, hence the cast and the check for null.
    const auto copernicus = std::dynamic_pointer_cast<const ElevationProvider>(provider(u"Copernicus"));
    QVERIFY(copernicus);
    const QByteArray reply = R"({"status": "success", "data": {"bounds": {"sw": [47.37, 8.54], "ne": [47.38, 8.55]},
        "stats": {"min": 400, "max": 410, "avg": 405.5}, "carpet": [[400, 401], [409, 410]]}})";
    const QByteArray tile = copernicus->serialize(reply);
    // 56 bytes come before the heights, then 2 bytes for each of the 2 by 2 carpet values: 64.
    QCOMPARE(tile.size(), 56 + 2 * 4);
    QCOMPARE(tile, TerrainTileCopernicus::serializeFromData(reply));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid terrain tile.")));
    QCOMPARE(copernicus->serialize(QByteArray(R"({"status": "error", "data": {}})")), QByteArray());
}

void MapProviderTest::tileSpec()
{
    const ZvtGeoTileSpec a(QStringLiteral("Zavolta"), 7, 3, 5, 6);
    ZvtGeoTileSpec b = a;
    QCOMPARE(a, b);
    QCOMPARE(qHash(a), qHash(b));
    b.setX(4);
    QVERIFY(a != b);
    // Only x differs, so the order must fall back on x once the other parts are equal. The version
    // was never set and reads -1.
    QVERIFY(b < a);
    QCOMPARE(a.version(), -1);
}

QTEST_MAIN(MapProviderTest)
#include "MapProviderTest.moc"
