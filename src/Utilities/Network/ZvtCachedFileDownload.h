#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class QNetworkDiskCache;
class ZvtFileDownload;

// A file download with a disk cache in front: a file fetched before is served from the cache while it is
// younger than the caller's maximum age, and fetched again from the network when it is older.
class ZvtCachedFileDownload : public QObject
{
    Q_OBJECT

public:
    explicit ZvtCachedFileDownload(const QString &cacheDirectory, QObject *parent = nullptr);

    /// Starts a download. True when downloadComplete will follow; false when nothing was started
    /// (see ZvtFileDownload::download, which also refuses while a download is running).
    bool download(const QString &url, int maxCacheAgeSec);

    bool isDownloading() const;

    /// See ZvtFileDownload::setMaxDownloadBytes; an oversized reply is not kept in the cache either.
    void setMaxDownloadBytes(qint64 maxBytes);
    qint64 maxDownloadBytes() const;

signals:
    void downloadProgress(qlonglong curr, qlonglong total);
    void downloadComplete(const QString &remoteFile, const QString &localFile, const QString &errorMsg);

private slots:
    void _onDownloadCompleted(const QString &remoteFile, const QString &localFile, const QString &errorMsg);

private:
    ZvtFileDownload *_fileDownload = nullptr;
    QNetworkDiskCache *_diskCache = nullptr;
    bool _downloadFromNetwork = false;
    bool _downloadFromCache = false;
};
