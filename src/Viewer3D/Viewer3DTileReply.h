#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// One map tile of the 3D ground, fetched directly from its provider: re-requested while it does not answer, given
// up after the sixth retry. Bing's "no tile" image is reported as an empty tile.
class Viewer3DTileReply : public QObject
{
    Q_OBJECT

public:
    struct tileInfo_t
    {
        int x = 0;
        int y = 0;
        int zoomLevel = 0;
        QByteArray data;
        int mapId = -1;
    };

    Viewer3DTileReply(int zoomLevel, int x, int y, int mapId, QObject *parent = nullptr);

    const tileInfo_t &tile() const { return _tile; }

    /// The transfer timeout of each request and the interval of the retry timer, for every reply made later.
    static void setTimerIntervals(int transferTimeoutMs, int retryIntervalMs);
    static int transferTimeoutMs();
    static int retryIntervalMs();

    static constexpr int defaultTransferTimeoutMs = 9000;
    static constexpr int defaultRetryIntervalMs = 10000;
    static constexpr int maxRetries = 5;

signals:
    void tileDone(Viewer3DTileReply::tileInfo_t tile);
    void tileEmpty(Viewer3DTileReply::tileInfo_t tile);
    void tileError(Viewer3DTileReply::tileInfo_t tile);
    void tileGiveUp(Viewer3DTileReply::tileInfo_t tile);

private slots:
    void _requestFinished();
    void _requestError();
    void _timeoutTimerEvent();

private:
    void _sendRequest();
    void _dropReply();

    QNetworkAccessManager *_networkManager = nullptr;
    QPointer<QNetworkReply> _reply;
    tileInfo_t _tile;
    QTimer *_timeoutTimer = nullptr;
    int _retryCount = 0;
};

Q_DECLARE_METATYPE(Viewer3DTileReply::tileInfo_t)
