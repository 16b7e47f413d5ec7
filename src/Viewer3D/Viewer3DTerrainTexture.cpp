/*
 * Keeps the ground image in line with the loaded map and the chosen map type. A change of either
 * runs loadTexture, which resets the state and starts a tile query; the query's signals then bring
 * the covered region, the progress and finally the image. A finished query is thrown away, while
 * one still running is given the new request.
 */
#include "Viewer3DTerrainTexture.h"

#include "FlightMapSettings.h"
#include "OsmParser.h"
#include "SettingsManager.h"
#include "UrlFactory.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(Viewer3DTerrainTextureLog, "zvt.viewer3d.viewer3dterraintexture")

Viewer3DTerrainTexture::Viewer3DTerrainTexture(QQuick3DObject *parent)
    : QQuick3DTextureData(parent)
{
    SettingsManager *settings = SettingsManager::instance();
    _flightMapSettings = settings ? settings->flightMapSettings() : nullptr;
    _updateMapType();
    _setTextureGeometryDone(false);
    _textureLoaded = false;
    emit textureLoadedChanged();
    setTextureDownloadProgress(100.0f);
    if (_flightMapSettings) {
        connect(_flightMapSettings->mapType(), &Fact::rawValueChanged, this, &Viewer3DTerrainTexture::_updateMapType);
    }
    // Connected after _updateMapType has run above, so the first map id does not start a load from
    // within the constructor.
    connect(this, &Viewer3DTerrainTexture::mapProviderIdChanged, this, &Viewer3DTerrainTexture::loadTexture);
}

void Viewer3DTerrainTexture::setOsmParser(OsmParser *parser)
{
    if (parser == _osmParser) {
        return;
    }
    if (_osmParser) {
        // Cuts every connection from the old parser to this object, so its map changes no longer
        // start loads here.
        disconnect(_osmParser, nullptr, this, nullptr);
    }
    _osmParser = parser;
    if (parser) {
        connect(parser, &OsmParser::mapChanged, this, &Viewer3DTerrainTexture::loadTexture);
    }
    emit osmParserChanged();
}

void Viewer3DTerrainTexture::setRoiMinCoordinate(const QGeoCoordinate &value)
{
    if (value != _roiMinCoordinate) {
        _roiMinCoordinate = value;
        emit roiMinCoordinateChanged();
    }
}

void Viewer3DTerrainTexture::setRoiMaxCoordinate(const QGeoCoordinate &value)
{
    if (value != _roiMaxCoordinate) {
        _roiMaxCoordinate = value;
        emit roiMaxCoordinateChanged();
    }
}

void Viewer3DTerrainTexture::_updateMapType()
{
    if (!_flightMapSettings) {
        return;
    }
    // The lookup key is provider and type with a space between, for example "Bing" and "Road" give
    // "Bing Road".
    _mapType = _flightMapSettings->mapProvider()->rawValue().toString() + QLatin1Char(' ')
               + _flightMapSettings->mapType()->rawValue().toString();
    const int mapId = UrlFactory::getQtMapIdFromProviderType(_mapType);
    // The signal runs loadTexture, so settings that resolve to the same id cause no new download.
    if (mapId != _mapId) {
        _mapId = mapId;
        emit mapProviderIdChanged();
    }
}

void Viewer3DTerrainTexture::setTextureDownloadProgress(float value)
{
    // The comparison is relative, so next to 0 only an exact 0 counts as equal and the first small
    // step of a download is still reported.
    if (!qFuzzyCompare(value, _textureDownloadProgress)) {
        _textureDownloadProgress = value;
        emit textureDownloadProgressChanged();
    }
}

void Viewer3DTerrainTexture::_setTextureGeometryDone(bool done)
{
    if (done != _textureGeometryDone) {
        _textureGeometryDone = done;
        emit textureGeometryDoneChanged();
    }
}

void Viewer3DTerrainTexture::loadTexture()
{
    // The state is reset before the check for a map, so the old image counts as not loaded even
    // when no new load can start.
    _textureLoaded = false;
    emit textureLoadedChanged();
    _setTextureGeometryDone(false);
    setTextureDownloadProgress(0.0f);

    if (!_osmParser || !_osmParser->mapLoaded()) {
        return;
    }
    if (!_terrainTileLoader) {
        _terrainTileLoader = new MapTileQuery(this);
        connect(_terrainTileLoader, &MapTileQuery::loadingMapCompleted, this, &Viewer3DTerrainTexture::_mapTilesLoaded);
        connect(_terrainTileLoader, &MapTileQuery::textureGeometryReady, this,
                &Viewer3DTerrainTexture::_setTextureGeometry);
    }
    // A running query is restarted with the new set; the progress connection is made once.
    connect(_terrainTileLoader, &MapTileQuery::mapTileDownloaded, this,
            &Viewer3DTerrainTexture::setTextureDownloadProgress, Qt::UniqueConnection);
    _terrainTileLoader->requestMapTiles(_mapType, _mapId, _osmParser->roiMin(), _osmParser->roiMax());
}

void Viewer3DTerrainTexture::_setTextureGeometry(MapTileQuery::TileStatistics_t info)
{
    // The corners are set before the tile count, so a handler of tileCountChanged already sees the
    // new region.
    setRoiMinCoordinate(info.roiMinCoordinate);
    setRoiMaxCoordinate(info.roiMaxCoordinate);
    if (info.tileCounts != _tileCount) {
        _tileCount = info.tileCounts;
        emit tileCountChanged();
    }
}

void Viewer3DTerrainTexture::_mapTilesLoaded()
{
    auto *query = qobject_cast<MapTileQuery *>(sender());
    if (!query) {
        return;
    }
    const QImage &image = query->image();
    setSize(image.size());
    setFormat(QQuick3DTextureData::RGBA32F);
    setHasTransparency(false);
    // The bytes go over unconverted, so the query's image has to hold four 32-bit floats per
    // pixel: 256 by 256 pixels take 1048576 bytes. This QByteArray constructor copies, so the
    // texture outlives the query.
    setTextureData(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));

    _textureLoaded = true;
    emit textureLoadedChanged();
    _setTextureGeometryDone(true);

    // No further signal of this query may change the state after the load is complete. Clearing
    // the pointer below makes the next loadTexture create a fresh query.
    query->disconnect(this);
    if (query == _terrainTileLoader) {
        _terrainTileLoader = nullptr;
    }
    setTextureDownloadProgress(100.0f);
    // This slot runs inside a signal of the query, so it is deleted later, from the event loop.
    // Until then the image reference used below stays valid.
    query->deleteLater();
    qCDebug(Viewer3DTerrainTextureLog) << "Ground texture" << image.size() << "loaded";
}
