/*
 * Mutates known-good seeds and checks that the product's answer to every damaged copy equals one
 * worked out separately from the same bytes. Each test hands a seed and a check function to the
 * runner. A check returns an empty string when all agrees and a description of the mismatch
 * otherwise, and reports through accepted whether the input was taken. checkSerialized ends by
 * passing the written tile to checkTile, so serializer output is held to the same reading rules as
 * raw tile bytes.
 */
#include "BadInputRunner.h"
#include "TerrainTestSupport.h"
#include "TerrainTile.h"
#include "TerrainTileCopernicus.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

#include <cmath>

using namespace TerrainTest;

// Damaged copies of terrain tile bytes through the tile reader, and of elevation service replies through the
// tile serializer. Each ends in a refusal or in a tile that agrees with its input, within a bound.
class TerrainBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void tileBytes_data();
    void tileBytes();
    void elevationReply_data();
    void elevationReply();
};

namespace {

// Three rows of four. The fractions matter: 411.9 must be stored as 411, so rounding in place of
// truncation would show.
const QByteArray kReply = R"({"status": "success", "data": {
    "bounds": {"sw": [47.37, 8.54], "ne": [47.38, 8.55]},
    "stats": {"min": 402, "max": 431, "avg": 415.5},
    "carpet": [[402, 403.5, 404, 405], [410, 411.9, 412, 413], [420, 421, 422.2, 431]]}})";

// Covers negative corners and heights. Its -0.5 must become 0, which tells truncation toward zero
// from floor.
const QByteArray kSmallReply = R"({"status":"success","data":{"bounds":{"sw":[-0.01,-0.02],"ne":[0,0]},"stats":{"min":-5,"max":3,"avg":-1},"carpet":[[-5,3],[0,-0.5]]}})";

// NaN never equals itself, so a plain == would report a mismatch when both sides agree that there
// is no height.
bool sameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// The height the tile must give for coordinate: the sample of the cell that holds it, or NaN.
double expectedHeight(const TerrainTile &tile, const QGeoCoordinate &coordinate)
{
    const TerrainTile::TileInfo_s &info = tile.tileInfo();
    // floor, not a cast: a point a tenth of a cell south of the edge gives row -1 and falls
    // outside, where a cast would give row 0 and a wrong height.
    const double row = std::floor((coordinate.latitude() - info.swLat) / tile.cellSizeLat());
    const double column = std::floor((coordinate.longitude() - info.swLon) / tile.cellSizeLon());
    // Written as a negated range so that NaN, from an invalid coordinate or a zero cell size,
    // fails it too. It has to precede the conversion to an index, which is undefined for NaN.
    if (!(row >= 0 && row < info.gridSizeLat && column >= 0 && column < info.gridSizeLon)) {
        return std::nan("");
    }
    return tile.elevationData().at(qsizetype(row)).at(qsizetype(column));
}

// Rebuilds the reader's decision from the raw layout: corners as doubles at 0, 8, 16 and 24, row
// and column counts as 16-bit integers at 48 and 50, samples from 56 on.
QString checkTile(const QByteArray &bytes, bool &accepted)
{
    const TerrainTile tile(bytes);
    accepted = tile.isValid();
    // The header reads below need 56 bytes, so a shorter input is settled here, and refusal is its
    // only right outcome.
    if (bytes.size() < 56) {
        return accepted ? QStringLiteral("a tile without a header was accepted") : QString();
    }
    const qint64 rows = getInt16(bytes, 48);
    const qint64 columns = getInt16(bytes, 50);
    const double swLat = getDouble(bytes, 0);
    const double swLon = getDouble(bytes, 8);
    const double neLat = getDouble(bytes, 16);
    const double neLon = getDouble(bytes, 24);
    // A 3 by 4 tile needs 56 + 24 = 80 bytes; surplus bytes at the end are allowed. The extents
    // are tested as "not negative", so zero extents and NaN corners still count as readable.
    const bool readable = rows >= 0 && columns >= 0 && bytes.size() >= 56 + 2 * rows * columns
                          && !(neLon - swLon < 0) && !(neLat - swLat < 0);
    if (accepted != readable) {
        return QStringLiteral("tile %1 by %2 in %3 bytes, extent %4,%5 to %6,%7: %8")
            .arg(rows).arg(columns).arg(bytes.size()).arg(swLat).arg(swLon).arg(neLat).arg(neLon)
            .arg(accepted ? QStringLiteral("accepted") : QStringLiteral("refused"));
    }
    // Refusal must leave nothing behind, so a caller that skips isValid() finds no half-read rows.
    if (!accepted) {
        return tile.elevationData().isEmpty() ? QString() : QStringLiteral("a refused tile kept samples");
    }
    if (tile.elevationData().size() != rows) {
        return QStringLiteral("%1 rows read of %2").arg(tile.elevationData().size()).arg(rows);
    }
    for (qint64 r = 0; r < rows; ++r) {
        const QList<qint16> &values = tile.elevationData().at(r);
        if (values.size() != columns) {
            return QStringLiteral("row %1 has %2 samples of %3").arg(r).arg(values.size()).arg(columns);
        }
        for (qint64 c = 0; c < columns; ++c) {
            // Samples lie row by row: row 1, column 2 of a four-column tile is sample 6, at byte
            // 56 + 12 = 68.
            if (values.at(c) != getInt16(bytes, 56 + 2 * (r * columns + c))) {
                return QStringLiteral("sample %1, %2 misread").arg(r).arg(c);
            }
        }
    }
    // Uses the setters because the two-argument constructor drops out-of-range values. Damaged
    // corners such as a latitude of 500 thus reach elevation() unchanged.
    const auto point = [](double latitude, double longitude) {
        QGeoCoordinate coordinate;
        coordinate.setLatitude(latitude);
        coordinate.setLongitude(longitude);
        return coordinate;
    };
    // Corners and centre of the tile itself, a point inside the bounds of each reply seed, the
    // origin, a far-off point, and a default coordinate whose NaN members must give NaN.
    const QList<QGeoCoordinate> probes = {
        point(swLat, swLon), point((swLat + neLat) / 2, (swLon + neLon) / 2), point(neLat, neLon), point(47.375, 8.545),
        point(-0.005, -0.01), point(0, 0), point(89.9, -179.9), QGeoCoordinate(),
    };
    for (const QGeoCoordinate &probe : probes) {
        const double height = tile.elevation(probe);
        const double expected = expectedHeight(tile, probe);
        if (!sameDouble(height, expected)) {
            return QStringLiteral("height %1 at %2, expected %3").arg(height).arg(probe.toString()).arg(expected);
        }
    }
    return {};
}

// What a serializer must make of a reply, worked out from the reply alone: false when it must refuse it.
bool expectedTile(const QByteArray &input, QList<double> &corners, qint64 &rows, qint64 &columns, QList<QJsonValue> &heights)
{
    // Input that doesn't parse gives a null document and so an empty root object; the missing
    // status below then refuses it.
    const QJsonDocument document = QJsonDocument::fromJson(input);
    const QJsonObject root = document.object();
    if (!root.value(QLatin1String("status")).isString() || root.value(QLatin1String("status")).toString() != QLatin1String("success")) {
        return false;
    }
    const QJsonObject data = root.value(QLatin1String("data")).toObject();
    if (!root.value(QLatin1String("data")).isObject() || !data.value(QLatin1String("bounds")).isObject()
        || !data.value(QLatin1String("stats")).isObject() || !data.value(QLatin1String("carpet")).isArray()) {
        return false;
    }
    const QJsonObject bounds = data.value(QLatin1String("bounds")).toObject();
    const QJsonArray sw = bounds.value(QLatin1String("sw")).toArray();
    const QJsonArray ne = bounds.value(QLatin1String("ne")).toArray();
    // Two entries are the minimum. Longer corner arrays pass, with only the first two values used.
    if (!bounds.value(QLatin1String("sw")).isArray() || !bounds.value(QLatin1String("ne")).isArray() || sw.size() < 2 || ne.size() < 2) {
        return false;
    }
    // Collected in the order of the tile header: south-west latitude and longitude, then
    // north-east, so corner i belongs at byte 8 * i.
    corners.clear();
    for (const QJsonValue &corner : {sw[0], sw[1], ne[0], ne[1]}) {
        if (!corner.isDouble()) {
            return false;
        }
        corners.append(corner.toDouble());
    }
    const QJsonObject stats = data.value(QLatin1String("stats")).toObject();
    for (const char *key : {"min", "max", "avg"}) {
        const QJsonValue value = stats.value(QLatin1String(key));
        // An explicit null is accepted, but a missing key is not: it reads as undefined, for which
        // isNull() is false.
        if (!value.isDouble() && !value.isNull()) {
            return false;
        }
    }
    const QJsonArray carpet = data.value(QLatin1String("carpet")).toArray();
    rows = carpet.size();
    // The first row sets the width for all rows. A first entry that is not an array counts as
    // width 0.
    columns = carpet.isEmpty() ? 0 : carpet.first().toArray().size();
    // The tile header stores both counts as signed 16-bit integers, hence 32767. The product has a
    // limit of its own, tested before any height is collected.
    if (rows > 32767 || columns > 32767 || rows * columns > TerrainTileCopernicus::maxCarpetSamples) {
        return false;
    }
    heights.clear();
    for (const QJsonValue &row : carpet) {
        const QJsonArray values = row.toArray();
        // Rows longer than the first are accepted and cut: widths 4, 5, 4 give four columns.
        if (values.size() < columns) {
            return false;
        }
        for (qint64 c = 0; c < columns; ++c) {
            if (!values[c].isDouble()) {
                return false;
            }
            heights.append(values[c]);
        }
    }
    return true;
}

// An empty result is how the serializer refuses. Otherwise size, counts, corners and heights are
// compared in turn, and the tile is then read back.
QString checkSerialized(const QByteArray &input, bool &accepted)
{
    const QByteArray tile = TerrainTileCopernicus::serializeFromData(input);
    accepted = !tile.isEmpty();
    QList<double> corners;
    qint64 rows = 0;
    qint64 columns = 0;
    QList<QJsonValue> heights;
    const bool usable = expectedTile(input, corners, rows, columns, heights);
    if (accepted != usable) {
        return accepted ? QStringLiteral("an unusable reply made a tile") : QStringLiteral("a usable reply was refused");
    }
    if (!accepted) {
        return {};
    }
    if (tile.size() != 56 + 2 * rows * columns || getInt16(tile, 48) != rows || getInt16(tile, 50) != columns) {
        return QStringLiteral("tile of %1 bytes for %2 by %3").arg(tile.size()).arg(rows).arg(columns);
    }
    for (int i = 0; i < 4; ++i) {
        if (getDouble(tile, 8 * i) != corners[i]) {
            return QStringLiteral("corner value %1 written as %2").arg(corners[i]).arg(getDouble(tile, 8 * i));
        }
    }
    for (qsizetype i = 0; i < heights.size(); ++i) {
        const double truncated = std::trunc(heights[i].toDouble());
        // Heights outside the 16-bit range are not compared, because converting them to qint16
        // here would be undefined. The strict bound leaves out -32768 as well.
        const bool inRange = std::fabs(truncated) < 32768;
        if (inRange && getInt16(tile, 56 + 2 * i) != qint16(truncated)) {
            return QStringLiteral("height %1 written as %2").arg(heights[i].toDouble()).arg(getInt16(tile, 56 + 2 * i));
        }
    }
    bool readable = false;
    const QString readProblem = checkTile(tile, readable);
    if (!readProblem.isEmpty()) {
        return QStringLiteral("written tile: ") + readProblem;
    }
    // A reply with its corners the wrong way round still serializes, but the reader must refuse
    // the result. Both outcomes are therefore checked against the sign of the extents.
    const bool feasible = !(corners[3] - corners[1] < 0) && !(corners[2] - corners[0] < 0);
    if (readable != feasible) {
        return QStringLiteral("the written tile does not read back");
    }
    return {};
}

} // namespace

void TerrainBadInputTest::tileBytes_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("randomSeed");
    // The namespace is spelled out because tileBytes alone would name the test slot inside this
    // class. The values must have exactly the column types, hence the u suffix.
    QTest::newRow("3 by 4 grid") << TerrainTest::tileBytes(gridHeader(), gridSamples()) << 2000 << 0x7e7a0001u;
    // Starts from the serializer's own output, so the reader also meets damaged copies of what the
    // product writes.
    QTest::newRow("serialized reply") << TerrainTileCopernicus::serializeFromData(kReply) << 2000 << 0x7e7a0002u;
}

void TerrainBadInputTest::tileBytes()
{
    QFETCH(QByteArray, seed);
    QFETCH(int, count);
    QFETCH(uint, randomSeed);

    // The seed goes into the name in hexadecimal, as in terrain-tile-7e7a0001, which keeps the
    // runners of different rows apart.
    ZvtTest::BadInputRunner runner(QStringLiteral("terrain-tile-%1").arg(randomSeed, 0, 16));
    const QString failure = runner.runMutations(seed, count, randomSeed, checkTile);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TerrainBadInputTest::elevationReply_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("randomSeed");
    QTest::newRow("3 by 4 carpet") << kReply << 2000 << 0x7e7a0003u;
    QTest::newRow("compact 2 by 2 carpet") << kSmallReply << 2000 << 0x7e7a0004u;
}

void TerrainBadInputTest::elevationReply()
{
    QFETCH(QByteArray, seed);
    QFETCH(int, count);
    QFETCH(uint, randomSeed);

    // Named apart from the tile runs, for example elevation-reply-7e7a0003.
    ZvtTest::BadInputRunner runner(QStringLiteral("elevation-reply-%1").arg(randomSeed, 0, 16));
    const QString failure = runner.runMutations(seed, count, randomSeed, checkSerialized);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TerrainBadInputTest)
#include "TerrainBadInputTest.moc"
