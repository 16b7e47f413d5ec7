// Map-tile and elevation replies of a tile server on 127.0.0.1, through the tile fetcher's reply as the map
// asks for a tile: the image check, the elevation carpet's parsing and serialising, and the cache hand-over.
#include "AppSettings.h"
#include "FuzzInput.h"
#include "MapProviderSettings.h"
#include "QGeoFileTileCacheZvt.h"
#include "QGeoTileFetcherZvt.h"
#include "QGeoTiledMapReplyZvt.h"
#include "SettingsManager.h"
#include "UrlFactory.h"
#include "ZvtFuzz.h"
#include "ZvtMapEngine.h"
#include "ZvtServiceUrls.h"
#include "ZvtTestHttpServer.h"

#include <QtNetwork/QNetworkAccessManager>

namespace {

ZvtTestHttpServer *s_server = nullptr;
QNetworkAccessManager *s_network = nullptr;
QByteArray s_answer;
int s_status = 200;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)ZvtFuzz::startApplication(argc, argv);
    SettingsManager::instance()->init();
    // Nothing is stored: every request reaches the server.
    SettingsManager::instance()->appSettings()->disableAllPersistence()->setRawValue(true);
    s_server = new ZvtTestHttpServer;
    if (!s_server->listen()) {
        return 0;
    }
    s_server->setHandler([](const ZvtTestHttpServer::Request &) {
        return ZvtTestHttpServer::Route{s_status, "OK", s_answer};
    });
    ZvtServiceUrls::setHostOverride(QUrl(s_server->base()));
    QGeoFileTileCacheZvt cache({});
    (void)ZvtMapEngine::instance()->openCache(QGeoFileTileCacheZvt::databasePath());
    MapProviderSettings::setValue(MapProviderSettings::CustomURL,
                                  s_server->base() + QStringLiteral("/t/{z}/{x}/{y}.png"));
    s_network = new QNetworkAccessManager;
    return 0;
}

// The first byte picks the map type (bit 0: a custom URL's tiles or Copernicus elevation, both served here) and
// whether the server says 200 or 404 (bit 2); the rest is the reply's body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char16_t *const kTypes[] = {u"CustomURL Custom", u"Copernicus"};
    static int s_tile = 0;
    if (!s_network) {
        return 0;
    }
    FuzzInput input(data, size);
    const uint8_t pick = input.u8();
    s_status = (pick & 4) ? 404 : 200;
    s_answer = input.rest();
    const QString type = QString::fromUtf16(kTypes[pick % 2]);
    const int mapId = UrlFactory::getQtMapIdFromProviderType(type);
    // A tile of its own for each input.
    const int x = ++s_tile % 1000;
    const ZvtGeoTileSpec spec(QStringLiteral("zvt-maps"), mapId, 10, x, 7);
    auto *reply = new QGeoTiledMapReplyZvt(s_network, QGeoTileFetcherZvt::buildTileRequestFor(mapId, x, 7, 10), spec);
    bool finished = false;
    QObject::connect(reply, &ZvtGeoTiledMapReply::finished, [&finished]() { finished = true; });
    (void)ZvtFuzz::waitFor([&finished]() { return finished; }, 10000);
    (void)reply->mapImageData();
    delete reply;
    ZvtFuzz::processEvents();
    return 0;
}
