#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

class QAbstractNetworkCache;
class QNetworkAccessManager;

// Downloads one URL (HTTP or HTTPS) or copies one local file at a time into the process temporary
// directory and reports the local copy. Connect to downloadComplete before starting.
class ZvtFileDownload : public QObject
{
    Q_OBJECT

public:
    using RequestAttribute = QPair<QNetworkRequest::Attribute, QVariant>;
    using RequestAttributes = QList<RequestAttribute>;

    explicit ZvtFileDownload(QObject *parent = nullptr);

    /// Starts a download. True when downloadComplete will follow; false when nothing was started
    /// (empty or invalid name, or a download of this object still running).
    bool download(const QString &remoteFile, const RequestAttributes &requestAttributes = {});

    void setCache(QAbstractNetworkCache *cache);
    bool isDownloading() const { return _downloading; }

    /// The most a download may bring unless the caller allows more. A reply is held in memory until it is
    /// saved; firmware images, metadata files and simulator programs are far below 256 MiB, while a server
    /// (or a compressed reply that inflates) cannot take more than that of memory and disk.
    static constexpr qint64 defaultMaxDownloadBytes = qint64(256) * 1024 * 1024;
    /// A larger download ends with an error and saves nothing; 0 or less means defaultMaxDownloadBytes.
    /// Applies to the downloads started afterwards.
    void setMaxDownloadBytes(qint64 maxBytes) { _maxDownloadBytes = maxBytes; }
    qint64 maxDownloadBytes() const { return (_maxDownloadBytes > 0) ? _maxDownloadBytes : defaultMaxDownloadBytes; }

    /// The local file name for a URL: its last path component reduced to a safe base name
    /// ("DownloadedFile" when nothing usable is left).
    static QString safeFileName(const QUrl &url);
    /// A path in directory for fileName that no existing entry uses ("name_1.ext", "name_2.ext", ...).
    static QString uniqueFilePath(const QString &directory, const QString &fileName);

signals:
    void downloadProgress(qlonglong curr, qlonglong total);
    /// Exactly one per started download; errorMsg is empty on success.
    void downloadComplete(const QString &remoteFile, const QString &localFile, const QString &errorMsg);

private slots:
    void _downloadFinished();
    void _downloadError(QNetworkReply::NetworkError code);
    void _checkSize();

private:
    void _complete(const QString &localFile, const QString &errorMsg);
    QString _saveReply(QNetworkReply *reply, QString &errorMsg);

    QNetworkAccessManager *_networkManager = nullptr;
    QString _originalRemoteFile;
    RequestAttributes _requestAttributes;
    QPointer<QNetworkReply> _reply;
    bool _downloading = false;
    qint64 _maxDownloadBytes = 0;
    qint64 _replyLimit = 0;
    QString _errorMsg;
};
