#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QtGlobal>
#include <QtPositioning/QGeoCoordinate>

// One elevation tile: a 56-byte header with the tile's extent, statistics and grid size, followed by
// gridSizeLat rows of gridSizeLon little-endian signed 16-bit heights in whole metres, south to north and west
// to east. Bytes after the grid are ignored. A tile is immutable once built, so lookups may run on any thread.
class TerrainTile
{
public:
    /// The header as stored; its two padding gaps are those of natural alignment.
    struct TileInfo_s
    {
        double swLat;
        double swLon;
        double neLat;
        double neLon;
        qint16 minElevation;
        qint16 maxElevation;
        double avgElevation;
        qint16 gridSizeLat;
        qint16 gridSizeLon;
    };

    static constexpr qsizetype headerSize = 56;

    explicit TerrainTile(const QByteArray &bytes);
    virtual ~TerrainTile();

    bool isValid() const { return _isValid; }

    /// Height in metres of the grid cell holding coordinate; NaN outside the grid or for an invalid tile.
    double elevation(const QGeoCoordinate &coordinate) const;

    const TileInfo_s &tileInfo() const { return _tileInfo; }
    const QList<QList<qint16>> &elevationData() const { return _elevationData; }
    double cellSizeLat() const { return _cellSizeLat; }
    double cellSizeLon() const { return _cellSizeLon; }

    /// Size of a tile holding a grid of gridSizeLat by gridSizeLon samples.
    static qint64 tileByteSize(qint64 gridSizeLat, qint64 gridSizeLon);
    /// Byte offset of the sample of row, column in a grid gridSizeLon wide.
    static qint64 sampleOffset(qint64 row, qint64 column, qint64 gridSizeLon);
    /// A tile of tileByteSize bytes carrying info, its grid zero-filled (the caller writes the samples).
    static QByteArray emptyTileBytes(const TileInfo_s &info);
    /// Writes one sample into tile bytes made by emptyTileBytes.
    static void writeSample(QByteArray &bytes, qint64 row, qint64 column, qint64 gridSizeLon, qint16 value);

private:
    static TileInfo_s _readHeader(const char *data);

    TileInfo_s _tileInfo{};
    QList<QList<qint16>> _elevationData;
    double _cellSizeLat = 0.0;
    double _cellSizeLon = 0.0;
    bool _isValid = false;
};
