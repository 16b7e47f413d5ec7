#pragma once

#include "ZvtGeoCameraCapabilities.h"
#include "ZvtGeoMapType.h"

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>

class ZvtGeoFileTileCache;
#include "ZvtGeoTileFetcher.h"
class ZvtGeoTiledMap;

// The mapping engine of a geo-service plug-in: its camera, map types and tile size, and the tile fetcher and cache
// that every map it creates shares.
class ZvtGeoTiledMappingManagerEngine : public QObject
{
    Q_OBJECT

public:
    enum CacheArea { NoCache = 0x00, DiskCache = 0x01, MemoryCache = 0x02, TextureCache = 0x04,
                     AllCaches = DiskCache | MemoryCache | TextureCache };
    Q_DECLARE_FLAGS(CacheAreas, CacheArea)
    Q_FLAG(CacheAreas)

    /// Which tiles beyond the view a map asks for ahead.
    enum PrefetchStyle { NoPrefetching, PrefetchNeighbourLayer, PrefetchTwoNeighbourLayers };
    Q_ENUM(PrefetchStyle)

    explicit ZvtGeoTiledMappingManagerEngine(QObject *parent = nullptr);
    ~ZvtGeoTiledMappingManagerEngine() override;

    /// A new map of this engine; the engine is its parent.
    virtual ZvtGeoTiledMap *createMap() = 0;

    ZvtGeoCameraCapabilities cameraCapabilities() const { return _cameraCapabilities; }
    QList<ZvtGeoMapType> supportedMapTypes() const { return _supportedMapTypes; }
    int tileVersion() const { return _tileVersion; }
    QSize tileSize() const { return _tileSize; }
    CacheAreas cacheHint() const { return _cacheHint; }
    QLocale locale() const { return _locale; }
    ZvtGeoTileFetcher *tileFetcher() const { return _tileFetcher; }
    ZvtGeoFileTileCache *tileCache() const { return _tileCache; }

protected:
    void setCameraCapabilities(const ZvtGeoCameraCapabilities &capabilities) { _cameraCapabilities = capabilities; }
    void setSupportedMapTypes(const QList<ZvtGeoMapType> &mapTypes) { _supportedMapTypes = mapTypes; }
    void setTileVersion(int version) { _tileVersion = version; }
    void setTileSize(const QSize &size) { _tileSize = size; }
    void setCacheHint(CacheAreas hint) { _cacheHint = hint; }
    void setLocale(const QLocale &locale) { _locale = locale; }
    /// The engine becomes the fetcher's parent.
    void setTileFetcher(ZvtGeoTileFetcher *fetcher);
    /// The engine owns the cache from now on.
    void setTileCache(ZvtGeoFileTileCache *cache);

private:
    ZvtGeoCameraCapabilities _cameraCapabilities;
    QList<ZvtGeoMapType> _supportedMapTypes;
    int _tileVersion = -1;
    QSize _tileSize = QSize(256, 256);
    CacheAreas _cacheHint = AllCaches;
    QLocale _locale;
    QPointer<ZvtGeoTileFetcher> _tileFetcher;
    ZvtGeoFileTileCache *_tileCache = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZvtGeoTiledMappingManagerEngine::CacheAreas)
