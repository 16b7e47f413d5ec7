/*
 * Turns the elevation service's JSON replies into checked data and into terrain tile bytes. A
 * reply is first parsed and its envelope checked for status and for the types of its sections; a
 * carpet reply then has its corners, statistics and grid shape checked before the tile is
 * allocated and filled. Any failure is logged and ends the conversion with a null or empty result,
 * so callers never get a partly filled tile. Nothing is kept between calls.
 */
#include "TerrainTileCopernicus.h"

#include "JsonHelper.h"
#include "TerrainTile.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cmath>
#include <limits>

ZVT_LOGGING_CATEGORY(TerrainTileCopernicusLog, "zvt.terrain.terraintilecopernicus")

namespace {

// Logs the reason under the name of the calling function, so the callers only have to return their
// own empty result.
bool checkKeys(const QJsonObject &object, const QList<JsonHelper::KeyValidateInfo> &keys, const char *function)
{
    QString errorString;
    if (!JsonHelper::validateKeys(object, keys, errorString)) {
        qCWarning(TerrainTileCopernicusLog).noquote() << function << QStringLiteral("Error in reading json: ") + errorString;
        return false;
    }
    return true;
}

// The low 16 bits of an integer, read as signed.
qint16 low16(qint64 value)
{
    // Values outside the 16-bit range wrap instead of being clamped: 40000 becomes 40000 - 65536 =
    // -25536, while -5 stays -5.
    return static_cast<qint16>(static_cast<quint16>(static_cast<quint64>(value) & 0xFFFFu));
}

// A height truncated toward zero, as its low 16 bits; false for anything but a finite number.
bool heightSample(const QJsonValue &value, qint16 &sample)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        return false;
    }
    // fmod keeps the low bits exact for numbers of any size.
    const double wrapped = std::fmod(std::trunc(value.toDouble()), 65536.0);
    // For 70000.9 the truncation gives 70000, fmod leaves 4464 and the sample is 4464. The
    // remainder is always below 65536 in magnitude, so the cast to qint64 can't overflow.
    sample = low16(static_cast<qint64>(wrapped));
    return true;
}

} // namespace

QString TerrainTileCopernicus::serviceBaseUrl()
{
    return QStringLiteral("https://elevation.zavolta.org");
}

QJsonValue TerrainTileCopernicus::getJsonFromData(const QByteArray &input)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(input, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCWarning(TerrainTileCopernicusLog) << Q_FUNC_INFO << "Terrain tile json doc parse error" << parseError.errorString();
        return QJsonValue();
    }
    // A valid JSON document may also be an array, which has no keys to check.
    if (!document.isObject()) {
        qCWarning(TerrainTileCopernicusLog) << Q_FUNC_INFO << "Terrain tile json doc is no object";
        return QJsonValue();
    }

    const QJsonObject root = document.object();
    if (!checkKeys(root, {{"status", QJsonValue::String, true}, {"data", QJsonValue::Object, true}}, Q_FUNC_INFO)) {
        return QJsonValue();
    }
    // The status is compared exactly, including case; any other text makes the whole reply
    // unusable, even if it carries data.
    if (root.value(QLatin1String("status")).toString() != QLatin1String("success")) {
        qCWarning(TerrainTileCopernicusLog) << Q_FUNC_INFO << "Invalid terrain tile.";
        return QJsonValue();
    }

    const QJsonValue data = root.value(QLatin1String("data"));
    // These types are settled here so that serializeFromData can convert the three sections
    // without testing them again.
    if (!checkKeys(data.toObject(),
                   {{"bounds", QJsonValue::Object, true}, {"stats", QJsonValue::Object, true}, {"carpet", QJsonValue::Array, true}},
                   Q_FUNC_INFO)) {
        return QJsonValue();
    }
    return data;
}

QByteArray TerrainTileCopernicus::serializeFromData(const QByteArray &input)
{
    const QJsonValue data = getJsonFromData(input);
    // Null is how getJsonFromData reports each of its failures, and it has already logged the
    // cause.
    if (data.isNull()) {
        return QByteArray();
    }
    const QJsonObject dataObject = data.toObject();

    const QJsonObject bounds = dataObject.value(QLatin1String("bounds")).toObject();
    if (!checkKeys(bounds, {{"sw", QJsonValue::Array, true}, {"ne", QJsonValue::Array, true}}, Q_FUNC_INFO)) {
        return QByteArray();
    }
    const QJsonArray sw = bounds.value(QLatin1String("sw")).toArray();
    const QJsonArray ne = bounds.value(QLatin1String("ne")).toArray();
    if (sw.size() < 2 || ne.size() < 2) {
        qCWarning(TerrainTileCopernicusLog) << Q_FUNC_INFO << "Incomplete bounding location";
        return QByteArray();
    }
    // A corner that is not a number would put the tile somewhere else.
    for (const QJsonValue &corner : {sw[0], sw[1], ne[0], ne[1]}) {
        if (!corner.isDouble()) {
            qCWarning(TerrainTileCopernicusLog) << Q_FUNC_INFO << "Bounding location is not a number:" << corner;
            return QByteArray();
        }
    }

    const QJsonObject stats = dataObject.value(QLatin1String("stats")).toObject();
    if (!checkKeys(stats, {{"min", QJsonValue::Double, true}, {"max", QJsonValue::Double, true}, {"avg", QJsonValue::Double, true}},
                   Q_FUNC_INFO)) {
        return QByteArray();
    }

    const QJsonArray carpet = dataObject.value(QLatin1String("carpet")).toArray();
    const qsizetype rows = carpet.size();
    // The first row sets the width of the grid. A first element that is not an array converts to
    // an empty one and gives a width of 0.
    const qsizetype columns = carpet.isEmpty() ? 0 : carpet.first().toArray().size();
    constexpr qsizetype maxGridSize = std::numeric_limits<qint16>::max();
    // The header stores each side as a signed 16-bit number, hence the limit of 32767. The product
    // has its own limit: 2000 by 600 fits on both sides but is 1200000 samples, over the 1048576
    // allowed. Testing the sides first also keeps the product from overflowing.
    if (rows > maxGridSize || columns > maxGridSize || rows * columns > maxCarpetSamples) {
        qCWarning(TerrainTileCopernicusLog) << Q_FUNC_INFO << "Carpet too large for a terrain tile:" << rows << "by" << columns;
        return QByteArray();
    }
    // Every row is checked before the grid is allocated: a long first row must not size a grid the reply
    // does not fill.
    for (qsizetype row = 0; row < rows; ++row) {
        const qsizetype length = carpet[row].toArray().size();
        // Only shorter rows are refused. A longer row is accepted and its values beyond the width
        // are ignored.
        if (length < columns) {
            qCDebug(TerrainTileCopernicusLog) << "Expected row array of" << columns << ", instead got" << length;
            return QByteArray();
        }
    }

    TerrainTile::TileInfo_s info{};
    // Each corner is a latitude followed by a longitude.
    info.swLat = sw[0].toDouble();
    info.swLon = sw[1].toDouble();
    info.neLat = ne[0].toDouble();
    info.neLon = ne[1].toDouble();
    info.minElevation = low16(stats.value(QLatin1String("min")).toInteger());
    info.maxElevation = low16(stats.value(QLatin1String("max")).toInteger());
    info.avgElevation = stats.value(QLatin1String("avg")).toDouble();
    // The limits checked above make these narrowing casts exact.
    info.gridSizeLat = static_cast<qint16>(rows);
    info.gridSizeLon = static_cast<qint16>(columns);

    qCDebug(TerrainTileCopernicusLog) << "Serialize: TileInfo: south west:" << info.swLat << info.swLon;
    qCDebug(TerrainTileCopernicusLog) << "Serialize: TileInfo: north east:" << info.neLat << info.neLon;

    // An empty carpet still yields a result: the 56 header bytes with a 0 by 0 grid, which is
    // different from the empty array that means failure.
    QByteArray bytes = TerrainTile::emptyTileBytes(info);
    for (qsizetype row = 0; row < rows; ++row) {
        const QJsonArray rowValues = carpet[row].toArray();
        for (qsizetype column = 0; column < columns; ++column) {
            qint16 sample = 0;
            // One unusable value discards the whole tile, because a skipped sample would remain 0
            // and read as a real height.
            if (!heightSample(rowValues[column], sample)) {
                qCWarning(TerrainTileCopernicusLog) << Q_FUNC_INFO << "Carpet value is not a number: row" << row << "column"
                                                    << column << rowValues[column];
                return QByteArray();
            }
            TerrainTile::writeSample(bytes, row, column, columns, sample);
        }
    }
    return bytes;
}
