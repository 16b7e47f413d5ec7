/*
 * Builds tile bytes with the TerrainTest helpers, constructs a TerrainTile from them and checks
 * what it makes of them. The construction tests settle which bytes are valid and how the grid is
 * stored, and the lookup tests ask valid tiles for the height at a coordinate. Log output is part
 * of the contract throughout: a refused tile or a point outside the bounds must warn, while good
 * input must stay silent. Expected messages are registered before the call that logs them.
 */
#include "TerrainTestSupport.h"
#include "TerrainTile.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using namespace TerrainTest;

// Reading terrain tile bytes: which inputs make a tile, and the height of each point.
class TerrainTileTest : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void gridLayout();
    void lookup_data();
    void lookup();
    void sampleOutsideStatistics();
    void invalidTileLookup();
};

namespace {

// Serves two purposes in the lookup table: as a height it means that no height may be returned, as
// a coordinate part it means that the part is missing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The parts are set one at a time so that one can be NaN while the other keeps its value.
QGeoCoordinate point(double latitude, double longitude)
{
    QGeoCoordinate coordinate;
    coordinate.setLatitude(latitude);
    coordinate.setLongitude(longitude);
    return coordinate;
}

} // namespace

// An empty warning column means that construction must log no warning at all.
void TerrainTileTest::construction_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("warning");

    const Header grid = gridHeader();
    QTest::newRow("3 by 4") << tileBytes(grid, gridSamples()) << true << "";
    // Surplus bytes after the last sample are tolerated, so the size check is a minimum and not an
    // exact match.
    QTest::newRow("trailing bytes") << tileBytes(grid, gridSamples(), 7) << true << "";
    // One byte short of the 56-byte header.
    QTest::newRow("55 bytes") << tileBytes(grid, {}).left(55) << false << "Terrain tile binary data too small for TileInfo_s header";
    QTest::newRow("empty") << QByteArray() << false << "Terrain tile binary data too small for TileInfo_s header";

    Header twoByTwo = grid;
    twoByTwo.gridSizeLat = 2;
    twoByTwo.gridSizeLon = 2;
    // The grid needs 56 + 2 * 4 = 64 bytes. The header is whole, so the second size check has to
    // catch this one.
    QTest::newRow("2 by 2 in 59 bytes") << tileBytes(twoByTwo, {1, 2}).left(59) << false
                                        << "Terrain tile binary data too small for tile data";

    Header none = grid;
    none.gridSizeLat = 0;
    none.gridSizeLon = 0;
    // A grid without samples is valid, and the header alone is then enough.
    QTest::newRow("0 by 0 in 56 bytes") << tileBytes(none, {}) << true << "";

    Header huge = grid;
    huge.gridSizeLat = 32767;
    huge.gridSizeLon = 32767;
    // The samples would take 2 * 32767 * 32767 = 2147352578 bytes, just within a 32-bit int, while
    // only 6 are present.
    QTest::newRow("largest grid, no data") << tileBytes(huge, {1, 2, 3}) << false
                                           << "Terrain tile binary data too small for tile data";

    Header negative = grid;
    negative.gridSizeLat = -1;
    negative.gridSizeLon = 5;
    // The product is -5, so a minimum size computed from it would fall below the 56 bytes present
    // and let the tile pass.
    QTest::newRow("negative rows") << tileBytes(negative, {}) << false << "grid size is negative";
    negative.gridSizeLat = -2;
    negative.gridSizeLon = -2;
    // Here the product is +4 and the 8 sample bytes match it exactly, so only a check on the sign
    // of each dimension can refuse the tile.
    QTest::newRow("negative rows and columns") << tileBytes(negative, {1, 2, 3, 4}) << false << "grid size is negative";
    negative.gridSizeLat = 2;
    negative.gridSizeLon = -32768;
    QTest::newRow("most negative columns") << tileBytes(negative, {}) << false << "grid size is negative";

    Header southOfNorth = grid;
    southOfNorth.neLat = 9.0;
    QTest::newRow("north below south") << tileBytes(southOfNorth, gridSamples()) << false << "Tile extent is infeasible";
    Header eastOfWest = grid;
    eastOfWest.neLon = 19.0;
    QTest::newRow("east before west") << tileBytes(eastOfWest, gridSamples()) << false << "Tile extent is infeasible";
    // This local hides the point() function for the rest of the slot. Equal corners are accepted;
    // only a north-east corner below or before the south-west one is infeasible.
    Header point = grid;
    point.neLat = point.swLat;
    point.neLon = point.swLon;
    QTest::newRow("zero extent") << tileBytes(point, gridSamples()) << true << "";
}

void TerrainTileTest::construction()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, warning);

    if (warning.isEmpty()) {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    } else {
        // The message is a plain text fragment, so it is escaped before it becomes a pattern. The
        // expectation has to stand before the constructor runs, since that is what logs.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    }
    const TerrainTile tile(bytes);
    QCOMPARE(tile.isValid(), valid);
    if (!valid) {
        // A refused tile must not expose partly read rows.
        QVERIFY(tile.elevationData().isEmpty());
        return;
    }
    const TerrainTile::TileInfo_s &info = tile.tileInfo();
    QCOMPARE(tile.elevationData().size(), info.gridSizeLat);
    // The outer list runs over latitude and the inner one over longitude. For a 0 by 0 grid the
    // loop body never runs.
    for (const QList<qint16> &row : tile.elevationData()) {
        QCOMPARE(row.size(), info.gridSizeLon);
    }
}

void TerrainTileTest::gridLayout()
{
    const QByteArray bytes = tileBytes(gridHeader(), gridSamples());
    QCOMPARE(bytes.size(), 80);
    // Row 1, column 2 lies at 56 + 2 * (1 * 4 + 2).
    QCOMPARE(getInt16(bytes, 68), qint16(102));

    const TerrainTile tile(bytes);
    QVERIFY(tile.isValid());
    const TerrainTile::TileInfo_s &info = tile.tileInfo();
    QCOMPARE(info.swLat, 10.0);
    QCOMPARE(info.swLon, 20.0);
    QCOMPARE(info.neLat, 10.75);
    QCOMPARE(info.neLon, 21.0);
    QCOMPARE(info.minElevation, qint16(0));
    QCOMPARE(info.maxElevation, qint16(203));
    QCOMPARE(info.avgElevation, 101.5);
    // 0.75 degrees over 3 rows; the longitude cell is 1 degree over 4 columns.
    QCOMPARE(tile.cellSizeLat(), 0.25);
    QCOMPARE(tile.cellSizeLon(), 0.25);
    QCOMPARE(tile.elevationData().at(1).at(2), qint16(102));
    QCOMPARE(tile.elevationData().at(2).at(3), qint16(203));
}

// Covers each edge of the 3 by 4 grid, then tiles whose cell sizes or counts are unusual. All
// these tiles are valid, so a NaN height is down to the point and the grid, not to refused bytes.
void TerrainTileTest::lookup_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QGeoCoordinate>("coordinate");
    QTest::addColumn<double>("height");

    const QByteArray grid = tileBytes(gridHeader(), gridSamples());
    QTest::newRow("south-west corner") << grid << point(10.0, 20.0) << 0.0;
    QTest::newRow("row 1, column 2") << grid << point(10.3, 20.6) << 102.0;
    // 0.25 / 0.25 is exactly 1, so a point on the line between two cells belongs to the northern,
    // or eastern, one.
    QTest::newRow("cell start is inclusive") << grid << point(10.25, 20.5) << 102.0;
    // 0.7499 / 0.25 = 2.9996 and 0.9999 / 0.25 = 3.9996 still fall in row 2, column 3.
    QTest::newRow("just inside north-east") << grid << point(10.7499, 20.9999) << 203.0;
    // 0.75 / 0.25 = 3 is one past the last row, so the north and east edges lie outside the tile.
    QTest::newRow("north edge") << grid << point(10.75, 20.1) << kNaN;
    QTest::newRow("east edge") << grid << point(10.1, 21.0) << kNaN;
    // The offset is -0.04 cells, which truncation to an integer would turn into row 0. Points to
    // the south and west must therefore be refused before that.
    QTest::newRow("south of tile") << grid << point(9.99, 20.1) << kNaN;
    QTest::newRow("west of tile") << grid << point(10.1, 19.99) << kNaN;
    QTest::newRow("no latitude") << grid << point(kNaN, 20.1) << kNaN;
    QTest::newRow("no longitude") << grid << point(10.1, kNaN) << kNaN;

    // Cells of 0.0001 degrees: 6.5537 degrees north is row 65537, which must not wrap round to row 1.
    Header fine;
    fine.neLat = 0.0002;
    fine.neLon = 0.0002;
    fine.maxElevation = 100;
    fine.gridSizeLat = 2;
    fine.gridSizeLon = 2;
    const QByteArray fineTile = tileBytes(fine, {10, 11, 20, 21});
    // 0.00015 / 0.0001 = 1.5 gives row 1, and 0.5 gives column 0.
    QTest::newRow("fine grid, inside") << fineTile << point(0.00015, 0.00005) << 20.0;
    // 6.55375 / 0.0001 is about 65537.5. Cut to 16 bits, row 65537 would become row 1 and return a
    // height from inside the tile.
    QTest::newRow("row far beyond the grid") << fineTile << point(6.55375, 0.00005) << kNaN;
    QTest::newRow("column far beyond the grid") << fineTile << point(0.00005, 6.55375) << kNaN;

    Header empty = gridHeader();
    empty.gridSizeLat = 0;
    empty.gridSizeLon = 0;
    QTest::newRow("0 by 0") << tileBytes(empty, {}) << point(10.1, 20.1) << kNaN;

    Header flat = gridHeader();
    flat.neLat = flat.swLat;
    flat.neLon = flat.swLon;
    // With equal corners the cells have no extent, so even the corner itself yields no height,
    // although the samples are present.
    QTest::newRow("zero extent, at its corner") << tileBytes(flat, gridSamples()) << point(10.0, 20.0) << kNaN;
}

// A row with a NaN height must return NaN and also warn; a row with a real height must return it
// without any warning.
void TerrainTileTest::lookup()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QGeoCoordinate, coordinate);
    QFETCH(double, height);

    const TerrainTile tile(bytes);
    QVERIFY(tile.isValid());
    if (std::isnan(height)) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside tile bounds")));
        QVERIFY(std::isnan(tile.elevation(coordinate)));
    } else {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QCOMPARE(tile.elevation(coordinate), height);
    }
}

// The header's minimum and maximum are narrowed to 50 and 150 while the samples still run from 0
// to 203. A sample outside the statistics is reported but returned as it is, neither clamped nor
// replaced by NaN.
void TerrainTileTest::sampleOutsideStatistics()
{
    Header header = gridHeader();
    header.minElevation = 50;
    header.maxElevation = 150;
    const TerrainTile tile(tileBytes(header, gridSamples()));
    QVERIFY(tile.isValid());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("below min elevation in tile: 1 < 50")));
    // Row 0, column 1 holds 1; the second lookup hits row 2, column 3, which holds 203.
    QCOMPARE(tile.elevation(point(10.1, 20.3)), 1.0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("above max elevation in tile: 203 > 150")));
    QCOMPARE(tile.elevation(point(10.6, 20.9)), 203.0);
}

void TerrainTileTest::invalidTileLookup()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("too small for TileInfo_s header")));
    const TerrainTile tile(QByteArray(10, '\0'));
    // The string form of ignoreMessage needs the whole text to match, unlike the patterns used
    // elsewhere in these tests.
    QTest::ignoreMessage(QtWarningMsg, "Request for elevation, but tile is invalid.");
    QVERIFY(std::isnan(tile.elevation(point(10.1, 20.1))));
}

QTEST_GUILESS_MAIN(TerrainTileTest)
#include "TerrainTileTest.moc"
