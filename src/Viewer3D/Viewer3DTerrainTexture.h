/*
 * Offers QML a Quick3D texture that fills itself from map tiles, together with the state of the
 * load. QML supplies the parser; region, tile count, flags and progress come back through change
 * signals as the tile query reports them. The private slots are the receiving end of that query
 * and of the map settings.
 */
#pragma once

#include "MapTileQuery.h"

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtPositioning/QGeoCoordinate>
#include <QtQuick3D/QQuick3DTextureData>

class FlightMapSettings;
class OsmParser;

// The texture of the 3D ground: the flight map's tiles over the loaded OSM map's region, painted into one image.
// It reports the region it covers, in whole tiles, and the tile counts, from which the ground mesh is built.
class Viewer3DTerrainTexture : public QQuick3DTextureData
{
    Q_OBJECT

    Q_MOC_INCLUDE("OsmParser.h")
    Q_PROPERTY(OsmParser *osmParser READ osmParser WRITE setOsmParser NOTIFY osmParserChanged)
    Q_PROPERTY(QGeoCoordinate roiMinCoordinate READ roiMinCoordinate WRITE setRoiMinCoordinate NOTIFY roiMinCoordinateChanged)
    Q_PROPERTY(QGeoCoordinate roiMaxCoordinate READ roiMaxCoordinate WRITE setRoiMaxCoordinate NOTIFY roiMaxCoordinateChanged)
    Q_PROPERTY(QSize tileCount READ tileCount NOTIFY tileCountChanged)
    Q_PROPERTY(bool textureLoaded READ textureLoaded NOTIFY textureLoadedChanged)
    Q_PROPERTY(bool textureGeometryDone READ textureGeometryDone NOTIFY textureGeometryDoneChanged)
    Q_PROPERTY(float textureDownloadProgress READ textureDownloadProgress NOTIFY textureDownloadProgressChanged)

public:
    explicit Viewer3DTerrainTexture(QQuick3DObject *parent = nullptr);

    OsmParser *osmParser() const { return _osmParser; }
    void setOsmParser(OsmParser *parser);
    QGeoCoordinate roiMinCoordinate() const { return _roiMinCoordinate; }
    void setRoiMinCoordinate(const QGeoCoordinate &value);
    QGeoCoordinate roiMaxCoordinate() const { return _roiMaxCoordinate; }
    void setRoiMaxCoordinate(const QGeoCoordinate &value);
    QSize tileCount() const { return _tileCount; }
    bool textureLoaded() const { return _textureLoaded; }
    bool textureGeometryDone() const { return _textureGeometryDone; }
    float textureDownloadProgress() const { return _textureDownloadProgress; }

    QString mapType() const { return _mapType; }
    int mapId() const { return _mapId; }

    // Can be called at any time. Without a loaded map it only resets the flags and the progress.
    Q_INVOKABLE void loadTexture();

signals:
    void osmParserChanged();
    void roiMinCoordinateChanged();
    void roiMaxCoordinateChanged();
    void tileCountChanged();
    void textureLoadedChanged();
    void textureGeometryDoneChanged();
    void textureDownloadProgressChanged();
    // Belongs to no property: it connects a changed map id to loadTexture.
    void mapProviderIdChanged();

private slots:
    void _updateMapType();
    // A slot because the query's progress signal is connected straight to it. The value is a
    // percentage.
    void setTextureDownloadProgress(float value);
    void _setTextureGeometry(MapTileQuery::TileStatistics_t info);
    void _mapTilesLoaded();

private:
    void _setTextureGeometryDone(bool done);

    // Becomes null by itself when the parser is destroyed, which loadTexture checks for.
    QPointer<OsmParser> _osmParser;
    QGeoCoordinate _roiMinCoordinate;
    QGeoCoordinate _roiMaxCoordinate;
    // Starts as QSize's invalid (-1, -1) until a query reports its counts.
    QSize _tileCount;
    bool _textureLoaded = false;
    // Raised together with the finished image, after textureLoaded, and not when the region and
    // the tile counts arrive.
    bool _textureGeometryDone = false;
    float _textureDownloadProgress = 100.0f;
    // A child of this object, and null whenever no query has been started or the last one has
    // finished.
    MapTileQuery *_terrainTileLoader = nullptr;
    QString _mapType;
    int _mapId = -1;
    // Null when there is no settings manager; the map type then stays empty and the map id -1.
    FlightMapSettings *_flightMapSettings = nullptr;
};
