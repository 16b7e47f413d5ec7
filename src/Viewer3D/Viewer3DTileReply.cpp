/*
 * Fetches one tile over the network, with a repeating timer driving the retries. The constructor
 * sends the first request at once. An answer stops the timer and ends in tileDone or tileEmpty; an
 * error is only reported, and the timer's next tick sends the request again until the retries run
 * out and tileGiveUp ends the work. So tileError can come several times and is not final.
 */
#include "Viewer3DTileReply.h"

#include "MapProvider.h"
#include "QGeoTileFetcherZvt.h"
#include "UrlFactory.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <atomic>
#include <mutex>

ZVT_LOGGING_CATEGORY(Viewer3DTileReplyLog, "zvt.viewer3d.viewer3dtilereply")

namespace {

constexpr const char *bingNoTileFile = ":/res/BingNoTileBytes.dat";

// Atomic, so one thread can set them while another constructs a reply. They are stored one after
// the other, so such a reply may see one new and one old value.
std::atomic<int> transferTimeout{Viewer3DTileReply::defaultTransferTimeoutMs};
std::atomic<int> retryInterval{Viewer3DTileReply::defaultRetryIntervalMs};

// Read once per process. If the file cannot be opened, the array stays empty for good and no tile
// is recognised as Bing's placeholder.
const QByteArray &bingNoTileBytes()
{
    static QByteArray bytes;
    static std::once_flag once;
    std::call_once(once, [] {
        QFile file(QString::fromLatin1(bingNoTileFile));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(Viewer3DTileReplyLog) << "Error opening file" << file.fileName();
            return;
        }
        bytes = file.readAll();
    });
    return bytes;
}

} // namespace

void Viewer3DTileReply::setTimerIntervals(int transferTimeoutMs, int retryIntervalMs)
{
    transferTimeout = transferTimeoutMs;
    retryInterval = retryIntervalMs;
}

int Viewer3DTileReply::transferTimeoutMs()
{
    return transferTimeout;
}

int Viewer3DTileReply::retryIntervalMs()
{
    return retryInterval;
}

Viewer3DTileReply::Viewer3DTileReply(int zoomLevel, int x, int y, int mapId, QObject *parent)
    : QObject(parent)
    , _networkManager(new QNetworkAccessManager(this))
    , _timeoutTimer(new QTimer(this))
{
    // Lets tileInfo_t travel through queued connections; the static makes the registration run
    // once.
    static const int metaTypeId = qRegisterMetaType<Viewer3DTileReply::tileInfo_t>();
    Q_UNUSED(metaTypeId)
    (void)bingNoTileBytes();
    // With the defaults, a request that transfers nothing is aborted after 9000 ms, before the
    // retry timer's tick at 10000 ms.
    _networkManager->setTransferTimeout(transferTimeout);
    _tile.x = x;
    _tile.y = y;
    _tile.zoomLevel = zoomLevel;
    _tile.mapId = mapId;

    // The network reply signals from the event loop, so a caller that connects right after
    // construction misses nothing.
    _sendRequest();
    _timeoutTimer->setInterval(retryInterval);
    _timeoutTimer->setSingleShot(false);
    connect(_timeoutTimer, &QTimer::timeout, this, &Viewer3DTileReply::_timeoutTimerEvent);
    _timeoutTimer->start();
}

void Viewer3DTileReply::_sendRequest()
{
    _dropReply();
    const QNetworkRequest request = QGeoTileFetcherZvt::buildTileRequestFor(_tile.mapId, _tile.x, _tile.y, _tile.zoomLevel);
    _reply = _networkManager->get(request);
    connect(_reply, &QNetworkReply::finished, this, &Viewer3DTileReply::_requestFinished);
    connect(_reply, &QNetworkReply::errorOccurred, this, &Viewer3DTileReply::_requestError);
}

void Viewer3DTileReply::_dropReply()
{
    if (_reply) {
        // Has to come before abort(), which emits finished at once: _requestFinished would take
        // the aborted request for an answer and stop the retries.
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
        _reply = nullptr;
    }
}

void Viewer3DTileReply::_requestError()
{
    qCDebug(Viewer3DTileReplyLog) << "Tile" << _tile.x << _tile.y << _tile.zoomLevel << "failed:"
                                  << (_reply ? _reply->errorString() : QString());
    emit tileError(_tile);
    if (_reply) {
        // After an error QNetworkReply also emits finished. Without this, _requestFinished would
        // stop the timer and report the failed tile as done.
        _reply->disconnect(this);
    }
}

void Viewer3DTileReply::_requestFinished()
{
    if (!_reply) {
        return;
    }
    _tile.data = _reply->readAll();
    const SharedMapProvider provider = UrlFactory::getMapProviderFromQtMapId(_tile.mapId);
    _timeoutTimer->stop();
    _reply->disconnect(this);
    _timeoutTimer->disconnect(this);

    // The placeholder is recognised by comparing all its bytes. Its data is cleared, so receivers
    // of tileEmpty never get the placeholder image.
    if (provider && provider->isBingProvider() && !_tile.data.isEmpty() && _tile.data == bingNoTileBytes()) {
        _tile.data.clear();
        emit tileEmpty(_tile);
        return;
    }
    emit tileDone(_tile);
}

void Viewer3DTileReply::_timeoutTimerEvent()
{
    // Ticks 1 to 6 see counts 0 to 5 and send a retry each; tick 7 sees 6 and gives up. With the
    // default interval that is about 70 seconds after construction.
    if (_retryCount > maxRetries) {
        if (_reply) {
            _reply->disconnect(this);
        }
        _timeoutTimer->disconnect(this);
        _timeoutTimer->stop();
        emit tileGiveUp(_tile);
        return;
    }
    if (_tile.data.isEmpty()) {
        // Also sent when the request is merely unanswered. One that failed has already been
        // reported by _requestError, so it is announced twice.
        emit tileError(_tile);
        _sendRequest();
        _retryCount++;
    }
}
