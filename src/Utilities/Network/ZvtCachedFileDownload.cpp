#include "ZvtCachedFileDownload.h"
#include "ZvtFileDownload.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QDateTime>
#include <QtNetwork/QNetworkDiskCache>

ZVT_LOGGING_CATEGORY(ZvtCachedFileDownloadLog, "zvt.utilities.zvtcachedfiledownload")

namespace {
// Metadata attribute holding the local time at which an entry was first seen after a download.
constexpr QNetworkRequest::Attribute kTimestampAttribute = QNetworkRequest::User;
} // namespace

ZvtCachedFileDownload::ZvtCachedFileDownload(const QString &cacheDirectory, QObject *parent)
    : QObject(parent)
    , _fileDownload(new ZvtFileDownload(this))
    , _diskCache(new QNetworkDiskCache(this))
{
    _diskCache->setCacheDirectory(cacheDirectory);
    _fileDownload->setCache(_diskCache);

    (void) connect(_fileDownload, &ZvtFileDownload::downloadProgress, this, &ZvtCachedFileDownload::downloadProgress);
    (void) connect(_fileDownload, &ZvtFileDownload::downloadComplete, this, &ZvtCachedFileDownload::_onDownloadCompleted);
}

bool ZvtCachedFileDownload::isDownloading() const
{
    return _fileDownload->isDownloading();
}

void ZvtCachedFileDownload::setMaxDownloadBytes(qint64 maxBytes)
{
    _fileDownload->setMaxDownloadBytes(maxBytes);
}

qint64 ZvtCachedFileDownload::maxDownloadBytes() const
{
    return _fileDownload->maxDownloadBytes();
}

bool ZvtCachedFileDownload::download(const QString &url, int maxCacheAgeSec)
{
    if (_fileDownload->isDownloading()) {
        qCWarning(ZvtCachedFileDownloadLog) << "download already in progress, refused:" << url;
        return false;
    }
    _downloadFromNetwork = false;
    _downloadFromCache = false;

    const QNetworkCacheMetaData metaData = _diskCache->metaData(QUrl::fromUserInput(url));
    if (metaData.isValid() && metaData.attributes().contains(kTimestampAttribute)) {
        const QDateTime cacheTime = metaData.attributes().value(kTimestampAttribute).toDateTime();
        const bool expired = cacheTime.addSecs(maxCacheAgeSec) < QDateTime::currentDateTime();
        qCDebug(ZvtCachedFileDownloadLog) << "cache entry of" << url << "from" << cacheTime << (expired ? "expired" : "fresh");
        if (expired) {
            _downloadFromNetwork = true;
            return _fileDownload->download(url, {{QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork}});
        }
        // Fresh by our own stamp: load it from the cache whatever its HTTP headers say about freshness
        // (prefer-cache would still revalidate an entry the server sent without expiry information).
        _downloadFromCache = true;
        return _fileDownload->download(url, {{QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache}});
    }
    return _fileDownload->download(url);
}

void ZvtCachedFileDownload::_onDownloadCompleted(const QString &remoteFile, const QString &localFile, const QString &errorMsg)
{
    const QUrl url = QUrl::fromUserInput(remoteFile);
    QNetworkCacheMetaData metaData = _diskCache->metaData(url);
    if (metaData.isValid() && !metaData.attributes().contains(kTimestampAttribute)) {
        QNetworkCacheMetaData::AttributesMap attributes = metaData.attributes();
        attributes.insert(kTimestampAttribute, QDateTime::currentDateTime());
        metaData.setAttributes(attributes);
        _diskCache->updateMetaData(metaData);
    }

    if ((_downloadFromNetwork || _downloadFromCache) && !errorMsg.isEmpty()) {
        // Refreshing a stale entry failed, or the fresh entry could not be read from the cache:
        // one more attempt with the default cache handling.
        _downloadFromNetwork = false;
        _downloadFromCache = false;
        qCDebug(ZvtCachedFileDownloadLog) << "download of" << remoteFile << "failed:" << errorMsg << "- retrying";
        if (_fileDownload->download(remoteFile)) {
            return;
        }
    }
    emit downloadComplete(remoteFile, localFile, errorMsg);
}
