#pragma once

#include "MapProvider.h"
#include "ZvtGeoTileFetcher.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtNetwork/QNetworkRequest>

class QNetworkAccessManager;

// The map plug-in's tile fetcher: one tile reply per tile, and the request builders that give every tile request
// of the station the same headers and limits.
class QGeoTileFetcherZvt : public ZvtGeoTileFetcher
{
    Q_OBJECT

public:
    QGeoTileFetcherZvt(QNetworkAccessManager *networkManager, const QVariantMap &parameters, QObject *engine);
    ~QGeoTileFetcherZvt() override;

    bool initialized() const override;
    bool fetchingEnabled() const override;

    static QNetworkRequest buildTileRequest(const QUrl &url, const MapProvider &provider);
    /// The request of the tile of a map id; a request without URL when there is no provider or URL.
    static QNetworkRequest buildTileRequestFor(int mapId, int x, int y, int zoom);

    static constexpr int transferTimeoutMsecs = 10000;
    static constexpr const char *userAgent =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:100.0) Gecko/20100101 Firefox/112.0";

protected:
    ZvtGeoTiledMapReply *getTileImage(const ZvtGeoTileSpec &spec) override;
    void handleReply(ZvtGeoTiledMapReply *reply, const ZvtGeoTileSpec &spec) override;

private:
    QPointer<QNetworkAccessManager> _networkManager;
};
