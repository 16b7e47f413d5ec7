#pragma once

#include "ZvtGeoMapType.h"
#include "ZvtGeoTileSpec.h"
#include "ZvtGeoTiledMappingManagerEngine.h"
#include "ZvtMapCamera.h"

#include <QtCore/QCache>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QImage>

// One map of a mapping engine: its camera within the engine's capabilities, its active map type, and the tiles it
// shows. It asks the engine's fetcher for the tiles under the view (and the neighbour layers its prefetch style
// names), keeps what arrives in the engine's memory cache and as decoded images, and aborts the tiles that
// left the view. Lives on the GUI thread.
class ZvtGeoTiledMap : public QObject
{
    Q_OBJECT

public:
    enum Capability {
        SupportsNothing = 0x00,
        SupportsVisibleRegion = 0x01,
        SupportsSetBearing = 0x02,
        SupportsAnchoringCoordinate = 0x04,
        SupportsFittingViewportToGeoRectangle = 0x08,
        SupportsVisibleArea = 0x10
    };
    Q_DECLARE_FLAGS(Capabilities, Capability)
    Q_FLAG(Capabilities)

    explicit ZvtGeoTiledMap(ZvtGeoTiledMappingManagerEngine *engine, QObject *parent = nullptr);
    ~ZvtGeoTiledMap() override;

    virtual Capabilities capabilities() const;

    ZvtGeoTiledMappingManagerEngine *engine() const { return _engine; }
    ZvtGeoTiledMappingManagerEngine::PrefetchStyle prefetchStyle() const { return _prefetchStyle; }
    void setPrefetchStyle(ZvtGeoTiledMappingManagerEngine::PrefetchStyle style) { _prefetchStyle = style; }

    ZvtGeoMapType activeMapType() const { return _activeMapType; }
    /// Drops the tiles of the former type and asks for the new type's.
    void setActiveMapType(const ZvtGeoMapType &type);

    const ZvtMapCamera &camera() const { return _camera; }
    ZvtGeoCameraCapabilities cameraCapabilities() const;
    void setViewportSize(const QSizeF &size);
    void setCenter(const QGeoCoordinate &center);
    /// Clamped to the camera's zoom range.
    void setZoomLevel(double zoom);
    /// Ignored when the camera has no bearing.
    void setBearing(double bearing);
    void alignCoordinateToPoint(const QGeoCoordinate &coordinate, const QPointF &point);

    /// The integer zoom whose tiles cover the view.
    int tileZoom() const;
    /// The tile address of a covering tile, its column wrapped into the world.
    ZvtGeoTileSpec tileSpec(const ZvtMapCamera::Tile &tile) const;
    /// The decoded image of a tile, null when it has not arrived (or failed).
    QImage tileImage(const ZvtGeoTileSpec &spec) const;
    /// True when the tile could not be had (it is asked for again later): it is drawn as nothing, with no
    /// stand-in, until it comes.
    bool tileFailed(const ZvtGeoTileSpec &spec) const { return _failed.contains(spec); }
    int failedTileCount() const { return int(_failed.size()); }
    /// Tiles asked for and not yet arrived.
    QSet<ZvtGeoTileSpec> pendingTiles() const { return _pending; }
    /// Why the view shows no tile: the reason of the last failure while none of the view's tiles is shown and
    /// some failed; empty otherwise.
    QString tileProblem() const { return _tileProblem; }

    /// Asks for the tiles the current view needs and aborts the ones it no longer does.
    void updateTiles();

    /// A failed tile is asked for again after firstRetryMs (under the timer scale), each further failure
    /// doubling the wait up to maxRetryMs.
    static constexpr int firstRetryMs = 2000;
    static constexpr int maxRetryMs = 60000;
    /// The most failures remembered; the oldest are forgotten first (and asked for again when needed).
    static constexpr int maxFailedTiles = 1024;

signals:
    void cameraChanged();
    void activeMapTypeChanged();
    /// A tile arrived: the view may draw more of itself.
    void tilesChanged();
    void tileProblemChanged();

private:
    void _tileFinished(const ZvtGeoTileSpec &spec, const QByteArray &bytes, const QString &format, const QImage &image);
    void _tileError(const ZvtGeoTileSpec &spec, const QString &errorString);
    QList<ZvtGeoTileSpec> _layer(int zoom) const;
    bool _takeFromCache(const ZvtGeoTileSpec &spec);
    /// decoded: the bytes decoded already, or null.
    void _storeImage(const ZvtGeoTileSpec &spec, const QByteArray &bytes, const QString &format,
                     const QImage &decoded = QImage());
    void _markFailed(const ZvtGeoTileSpec &spec);
    /// Starts the retry timer for the failure that is due first.
    void _scheduleRetry();
    void _providerSettingChanged();
    void _updateTileProblem();

    struct Failure
    {
        int attempts = 0;
        qint64 retryAtMs = 0; // on _clock
    };

    QPointer<ZvtGeoTiledMappingManagerEngine> _engine;
    ZvtGeoTiledMappingManagerEngine::PrefetchStyle _prefetchStyle =
        ZvtGeoTiledMappingManagerEngine::PrefetchTwoNeighbourLayers;
    ZvtGeoMapType _activeMapType;
    ZvtMapCamera _camera;
    QSet<ZvtGeoTileSpec> _pending;
    QHash<ZvtGeoTileSpec, Failure> _failed;
    QElapsedTimer _clock;
    QTimer _retryTimer;
    QCache<ZvtGeoTileSpec, QImage> _images;
    QString _lastFailure;
    QString _tileProblem;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZvtGeoTiledMap::Capabilities)
