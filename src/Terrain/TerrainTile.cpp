/*
 * Converts between the binary tile layout and heights that can be looked up by coordinate.
 * Building a tile reads the header, checks sizes and extent, then copies the grid into rows, and
 * the tile counts as valid only when all of that has succeeded. A lookup turns latitude and
 * longitude into a row and a column with the cell sizes computed during construction. The writing
 * half makes zero-filled bytes behind a header and then takes samples one at a time. Both halves
 * share the same offsets, so a layout change affects reading and writing together.
 */
#include "TerrainTile.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QtEndian>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

ZVT_LOGGING_CATEGORY(TerrainTileLog, "zvt.terrain.terraintile")

static_assert(sizeof(TerrainTile::TileInfo_s) == TerrainTile::headerSize, "the header is 56 bytes");
// Reading and writing use offsetof as the byte position in the stored tile, so these positions are
// the format itself. Bytes 36 to 39 and 52 to 55 are padding. A struct laid out differently stops
// the build here instead of misreading tiles.
static_assert(offsetof(TerrainTile::TileInfo_s, minElevation) == 32);
static_assert(offsetof(TerrainTile::TileInfo_s, maxElevation) == 34);
static_assert(offsetof(TerrainTile::TileInfo_s, avgElevation) == 40);
static_assert(offsetof(TerrainTile::TileInfo_s, gridSizeLat) == 48);
static_assert(offsetof(TerrainTile::TileInfo_s, gridSizeLon) == 50);

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double readDouble(const char *data, std::size_t offset)
{
    // The byte order is settled on a 64-bit integer, and memcpy then carries the bits over to the
    // double without breaking the aliasing rules. The source needs no particular alignment.
    const quint64 bits = qFromLittleEndian<quint64>(data + offset);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void writeDouble(char *data, std::size_t offset, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    qToLittleEndian<quint64>(bits, data + offset);
}

qint16 readInt16(const char *data, qint64 offset)
{
    return qFromLittleEndian<qint16>(data + offset);
}

void writeInt16(char *data, qint64 offset, qint16 value)
{
    qToLittleEndian<qint16>(value, data + offset);
}

// The grid index of value in cells of cellSize starting at origin, or -1 when it is not finite or outside count.
qint64 gridIndex(double value, double origin, double cellSize, qint64 count)
{
    // With origin 10, cell size 0.25 and 4 cells, 10.6 gives floor(2.4) = 2, while 11.0 gives 4
    // and so -1: the upper edge belongs to no cell. A cell size of zero or NaN gives an infinite
    // or NaN quotient, which is refused before the cast to an integer.
    const double index = std::floor((value - origin) / cellSize);
    if (!std::isfinite(index) || index < 0.0 || index >= static_cast<double>(count)) {
        return -1;
    }
    return static_cast<qint64>(index);
}

} // namespace

TerrainTile::TerrainTile(const QByteArray &bytes)
{
    // The header is read only after this check, because _readHeader doesn't know the length of its
    // input.
    if (bytes.size() < headerSize) {
        qCWarning(TerrainTileLog) << "Terrain tile binary data too small for TileInfo_s header";
        return;
    }
    _tileInfo = _readHeader(bytes.constData());

    // Must come before the size check: a grid of -1 by 100 would need 56 - 200 = -144 bytes, which
    // any input satisfies, and two negative sizes would multiply to a positive one.
    if (_tileInfo.gridSizeLat < 0 || _tileInfo.gridSizeLon < 0) {
        qCWarning(TerrainTileLog) << "Terrain tile grid size is negative:" << _tileInfo.gridSizeLat << _tileInfo.gridSizeLon;
        return;
    }
    if (bytes.size() < tileByteSize(_tileInfo.gridSizeLat, _tileInfo.gridSizeLon)) {
        qCWarning(TerrainTileLog) << "Terrain tile binary data too small for tile data";
        return;
    }
    if ((_tileInfo.neLon - _tileInfo.swLon < 0) || (_tileInfo.neLat - _tileInfo.swLat < 0)) {
        qCWarning(TerrainTileLog) << "Tile extent is infeasible";
        return;
    }

    // A grid size of 0 passes the checks above. The floating-point division then gives infinity or
    // NaN, and gridIndex answers -1 for every coordinate of such a tile.
    _cellSizeLat = (_tileInfo.neLat - _tileInfo.swLat) / _tileInfo.gridSizeLat;
    _cellSizeLon = (_tileInfo.neLon - _tileInfo.swLon) / _tileInfo.gridSizeLon;

    qCDebug(TerrainTileLog) << "TileInfo: south west:" << _tileInfo.swLat << _tileInfo.swLon;
    qCDebug(TerrainTileLog) << "TileInfo: north east:" << _tileInfo.neLat << _tileInfo.neLon;
    qCDebug(TerrainTileLog) << "TileInfo: dimensions:" << _tileInfo.gridSizeLat << "by" << _tileInfo.gridSizeLon;
    qCDebug(TerrainTileLog) << "TileInfo: min, max, avg:" << _tileInfo.minElevation << _tileInfo.maxElevation
                            << _tileInfo.avgElevation;
    qCDebug(TerrainTileLog) << "TileInfo: cell size:" << _cellSizeLat << _cellSizeLon;

    const char *data = bytes.constData();
    _elevationData.reserve(_tileInfo.gridSizeLat);
    for (qint64 row = 0; row < _tileInfo.gridSizeLat; ++row) {
        QList<qint16> values;
        values.reserve(_tileInfo.gridSizeLon);
        for (qint64 column = 0; column < _tileInfo.gridSizeLon; ++column) {
            values.append(readInt16(data, sampleOffset(row, column, _tileInfo.gridSizeLon)));
        }
        _elevationData.append(values);
    }
    // Set last, so each early return above leaves the tile invalid with an empty grid. The header
    // fields may be filled in by then, so tileInfo() alone doesn't show that a tile is usable.
    _isValid = true;
}

TerrainTile::~TerrainTile() = default;

// Returns the stored height of the one cell that holds the coordinate, without interpolating
// between neighbours, so heights change in steps at cell borders.
double TerrainTile::elevation(const QGeoCoordinate &coordinate) const
{
    if (!_isValid) {
        qCWarning(TerrainTileLog) << "Request for elevation, but tile is invalid.";
        return kNaN;
    }

    const qint64 latIndex = gridIndex(coordinate.latitude(), _tileInfo.swLat, _cellSizeLat, _tileInfo.gridSizeLat);
    const qint64 lonIndex = gridIndex(coordinate.longitude(), _tileInfo.swLon, _cellSizeLon, _tileInfo.gridSizeLon);
    if (latIndex < 0 || lonIndex < 0) {
        qCWarning(TerrainTileLog) << "Internal error: coordinate" << coordinate << "outside tile bounds";
        return kNaN;
    }
    // The constructor fills exactly the grid the header announces, so this guards the indexing
    // below against the two drifting apart.
    if (latIndex >= _elevationData.size() || lonIndex >= _elevationData[latIndex].size()) {
        qCWarning(TerrainTileLog) << "Internal error: _elevationData size inconsistent _tileInfo << coordinate" << coordinate
                                  << "\n\t_tillIndo.gridSizeLat:" << _tileInfo.gridSizeLat
                                  << "_tileInfo.gridSizeLon:" << _tileInfo.gridSizeLon
                                  << "\n\t_data.size():" << _elevationData.size()
                                  << "_elevationData[latIndex].size():"
                                  << (latIndex < _elevationData.size() ? _elevationData[latIndex].size() : 0);
        return kNaN;
    }

    const qint16 value = _elevationData[latIndex][lonIndex];
    // A height outside the header's statistics is only logged; the sample itself is still
    // returned.
    if (value < _tileInfo.minElevation) {
        qCWarning(TerrainTileLog) << "Warning: elevation read is below min elevation in tile:" << value << "<"
                                  << _tileInfo.minElevation;
    } else if (value > _tileInfo.maxElevation) {
        qCWarning(TerrainTileLog) << "Warning: elevation read is above max elevation in tile:" << value << ">"
                                  << _tileInfo.maxElevation;
    }
    qCDebug(TerrainTileLog) << "latIndex, lonIndex:" << latIndex << lonIndex << "elevation:" << value;
    return static_cast<double>(value);
}

qint64 TerrainTile::tileByteSize(qint64 gridSizeLat, qint64 gridSizeLon)
{
    // A grid of 3 by 4 takes 56 + 2 * 12 = 80 bytes.
    return headerSize + 2 * gridSizeLat * gridSizeLon;
}

qint64 TerrainTile::sampleOffset(qint64 row, qint64 column, qint64 gridSizeLon)
{
    // Rows are stored one after another: in a grid 4 wide, row 1, column 2 is sample 6 and starts
    // at byte 56 + 12 = 68.
    return headerSize + 2 * (row * gridSizeLon + column);
}

TerrainTile::TileInfo_s TerrainTile::_readHeader(const char *data)
{
    // Copies field by field instead of the whole struct, so the stored little-endian order is
    // honoured on any host.
    TileInfo_s info{};
    info.swLat = readDouble(data, offsetof(TileInfo_s, swLat));
    info.swLon = readDouble(data, offsetof(TileInfo_s, swLon));
    info.neLat = readDouble(data, offsetof(TileInfo_s, neLat));
    info.neLon = readDouble(data, offsetof(TileInfo_s, neLon));
    info.minElevation = readInt16(data, offsetof(TileInfo_s, minElevation));
    info.maxElevation = readInt16(data, offsetof(TileInfo_s, maxElevation));
    info.avgElevation = readDouble(data, offsetof(TileInfo_s, avgElevation));
    info.gridSizeLat = readInt16(data, offsetof(TileInfo_s, gridSizeLat));
    info.gridSizeLon = readInt16(data, offsetof(TileInfo_s, gridSizeLon));
    return info;
}

QByteArray TerrainTile::emptyTileBytes(const TileInfo_s &info)
{
    // Negative sizes count as 0 for the allocation but are written to the header unchanged, and
    // the constructor refuses such a tile. The zero fill also gives the padding bytes a fixed
    // value.
    QByteArray bytes(tileByteSize(qMax<qint16>(0, info.gridSizeLat), qMax<qint16>(0, info.gridSizeLon)), '\0');
    char *data = bytes.data();
    writeDouble(data, offsetof(TileInfo_s, swLat), info.swLat);
    writeDouble(data, offsetof(TileInfo_s, swLon), info.swLon);
    writeDouble(data, offsetof(TileInfo_s, neLat), info.neLat);
    writeDouble(data, offsetof(TileInfo_s, neLon), info.neLon);
    writeInt16(data, offsetof(TileInfo_s, minElevation), info.minElevation);
    writeInt16(data, offsetof(TileInfo_s, maxElevation), info.maxElevation);
    writeDouble(data, offsetof(TileInfo_s, avgElevation), info.avgElevation);
    writeInt16(data, offsetof(TileInfo_s, gridSizeLat), info.gridSizeLat);
    writeInt16(data, offsetof(TileInfo_s, gridSizeLon), info.gridSizeLon);
    return bytes;
}

// Row and column must lie inside the grid the bytes were sized for, and gridSizeLon must equal the
// width in the header, or samples land in the wrong cells.
void TerrainTile::writeSample(QByteArray &bytes, qint64 row, qint64 column, qint64 gridSizeLon, qint16 value)
{
    writeInt16(bytes.data(), sampleOffset(row, column, gridSizeLon), value);
}
