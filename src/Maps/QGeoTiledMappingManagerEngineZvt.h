#pragma once

#include "ZvtGeoServiceProvider.h"
#include "ZvtGeoTiledMappingManagerEngine.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <QtNetwork/QNetworkAccessManager>

// The station's mapping engine: one map type per map provider, the tile cache front, the offline map engine
// (opened once per process) and the tile fetcher.
class QGeoTiledMappingManagerEngineZvt : public ZvtGeoTiledMappingManagerEngine
{
    Q_OBJECT

public:
    QGeoTiledMappingManagerEngineZvt(const QVariantMap &parameters, ZvtGeoServiceProvider::Error *error,
                                     QString *errorString, QNetworkAccessManager *networkManager,
                                     QObject *parent = nullptr);
    ~QGeoTiledMappingManagerEngineZvt() override;

    ZvtGeoTiledMap *createMap() override;

    /// The manager the tiles go through: the one given, else the engine's own.
    QNetworkAccessManager *networkManager() const { return _networkManager; }

    static constexpr int transferTimeoutMsecs = 10000;
    static constexpr qint64 diskCacheBytes = 50LL * 1024 * 1024;

    /// The camera of every map type of the engine.
    static ZvtGeoCameraCapabilities zvtCameraCapabilities();

private:
    QPointer<QNetworkAccessManager> _networkManager;
    PrefetchStyle _prefetchStyle = NoPrefetching;
};
