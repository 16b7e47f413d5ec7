/*
 * Fetches one file at a time, from HTTP(S) or a local path, and stores it under a new name in a
 * temporary or download directory. download() starts the request; the reply's signals then lead
 * through the size checks and _downloadFinished() to _saveReply(). Every end of a started download
 * goes through _complete(), which reports it once. The slots compare their sender with _reply, so
 * late signals of an abandoned reply cannot disturb a newer download.
 */
#include "ZvtFileDownload.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTemporaryFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>

ZVT_LOGGING_CATEGORY(ZvtFileDownloadLog, "zvt.utilities.zvtfiledownload")

namespace {
constexpr qsizetype kMaxFileNameLength = 200;
// Bounds the retries in _saveReply() when other writers keep taking the chosen name.
constexpr int kMaxUniqueTries = 10000;
} // namespace

ZvtFileDownload::ZvtFileDownload(QObject *parent)
    : QObject(parent)
    , _networkManager(new QNetworkAccessManager(this))
{
}

void ZvtFileDownload::setCache(QAbstractNetworkCache *cache)
{
    // The access manager takes ownership of the cache and deletes one set before, so a caller may
    // keep its pointer but must not delete the object.
    _networkManager->setCache(cache);
}

// Returns true once a request is running, and downloadComplete will follow. Each false return
// happens before _downloading is set, so no signal follows it.
bool ZvtFileDownload::download(const QString &remoteFile, const RequestAttributes &requestAttributes)
{
    if (_downloading) {
        // A second download would take over the names the running one reports.
        qCWarning(ZvtFileDownloadLog) << "download already in progress, refused:" << remoteFile;
        return false;
    }

    _requestAttributes = requestAttributes;
    _originalRemoteFile = remoteFile;

    if (remoteFile.isEmpty()) {
        qCWarning(ZvtFileDownloadLog) << "downloadFile empty";
        return false;
    }

    QUrl remoteUrl;
    if (remoteFile.startsWith(QLatin1String("http:")) || remoteFile.startsWith(QLatin1String("https:"))) {
        remoteUrl.setUrl(remoteFile, QUrl::TolerantMode);
    } else {
        // Anything without an HTTP scheme is taken as a local path, which the access manager reads
        // through the same reply interface.
        remoteUrl = QUrl::fromLocalFile(remoteFile);
    }
    if (!remoteUrl.isValid()) {
        qCWarning(ZvtFileDownloadLog) << "Remote URL is invalid" << remoteFile;
        return false;
    }

    QNetworkRequest networkRequest(remoteUrl);
    for (const RequestAttribute &attribute : _requestAttributes) {
        networkRequest.setAttribute(attribute.first, attribute.second);
    }

    // DefaultProxy defers to the proxy configured for the application. It is set ahead of get() so
    // that it applies to this request.
    _networkManager->setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));

    QNetworkReply *const reply = _networkManager->get(networkRequest);
    if (!reply) {
        qCWarning(ZvtFileDownloadLog) << "QNetworkAccessManager::get failed";
        return false;
    }

    _reply = reply;
    _downloading = true;
    _errorMsg.clear();
    // The checks of this reply all use this copy of the limit.
    _replyLimit = maxDownloadBytes();
    (void) connect(reply, &QNetworkReply::downloadProgress, this, &ZvtFileDownload::downloadProgress);
    (void) connect(reply, &QNetworkReply::finished, this, &ZvtFileDownload::_downloadFinished);
    (void) connect(reply, &QNetworkReply::errorOccurred, this, &ZvtFileDownload::_downloadError);
    // The size is checked as the announced length arrives and as the body grows, so that an oversized reply
    // is dropped before it is all in memory.
    (void) connect(reply, &QNetworkReply::metaDataChanged, this, &ZvtFileDownload::_checkSize);
    (void) connect(reply, &QNetworkReply::readyRead, this, &ZvtFileDownload::_checkSize);
    return true;
}

void ZvtFileDownload::_checkSize()
{
    QNetworkReply *const reply = _reply.data();
    // Ignores signals from a reply that has already been completed or replaced.
    if (!reply || sender() != reply) {
        return;
    }
    bool lengthKnown = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
    // The body is not read before _saveReply(), so bytesAvailable() is the whole amount received
    // so far. It also catches replies that announce no length or too small a one.
    if ((lengthKnown && announced > _replyLimit) || reply->bytesAvailable() > _replyLimit) {
        qCWarning(ZvtFileDownloadLog) << "download of" << reply->url() << "is larger than" << _replyLimit << "bytes; dropped";
        // Completion comes before abort(), which emits error and finished signals itself. By then
        // _reply no longer points to this reply, so those signals do not replace the size message
        // with "Download cancelled". The local pointer is needed because _complete() clears
        // _reply.
        _complete(QString(), tr("The download is larger than the limit of %1 bytes").arg(_replyLimit));
        reply->abort();
    }
}

void ZvtFileDownload::_complete(const QString &localFile, const QString &errorMsg)
{
    if (!_downloading) {
        return;
    }
    // The state is reset before the signal because a receiver may start the next download from its
    // slot, as the retry in ZvtCachedFileDownload does; download() would refuse it otherwise.
    // Nothing may touch the members after the emit, since they may already belong to that
    // download.
    _downloading = false;
    _reply.clear();
    emit downloadComplete(_originalRemoteFile, localFile, errorMsg);
}

void ZvtFileDownload::_downloadError(QNetworkReply::NetworkError code)
{
    if (sender() != _reply) {
        return;
    }
    QString errorMsg;
    if (code == QNetworkReply::OperationCanceledError) {
        errorMsg = tr("Download cancelled");
    } else if (code == QNetworkReply::ContentNotFoundError) {
        errorMsg = tr("Error: File Not Found");
    } else {
        errorMsg = tr("Error during download. Error: %1").arg(code);
    }
    qCDebug(ZvtFileDownloadLog) << "download error" << _originalRemoteFile << code;
    // Reported once the reply has finished: a retry started earlier would share the network cache with a
    // reply that is still writing its error body.
    _errorMsg = errorMsg;
}

void ZvtFileDownload::_downloadFinished()
{
    QNetworkReply *const reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        return;
    }
    // Scheduled before the comparison, so that an aborted reply is freed too. Deletion waits for
    // the event loop because the reply is still emitting.
    reply->deleteLater();
    if (reply != _reply) {
        return;
    }

    if (reply->error() != QNetworkReply::NoError || !reply->isOpen()) {
        // The conditional yields a copy of _errorMsg, so a retry that clears the member inside the
        // slot does not empty the text being delivered.
        _complete(QString(), _errorMsg.isEmpty() ? tr("Error during download. Error: %1").arg(reply->error()) : _errorMsg);
        return;
    }

    if (!reply->url().isLocalFile()) {
        const QVariant statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusCode.toInt();
        // A missing status converts to 0 and is refused, as is a redirect answer that was not
        // followed. Local files carry no status and skip this test.
        if (status < 200 || status > 299) {
            qCWarning(ZvtFileDownloadLog) << "download of" << reply->url() << "ended with HTTP status" << statusCode;
            _complete(QString(), tr("Error during download. HTTP status: %1").arg(statusCode.toString()));
            return;
        }
    }

    if (reply->bytesAvailable() > _replyLimit) {
        _complete(QString(), tr("The download is larger than the limit of %1 bytes").arg(_replyLimit));
        return;
    }

    // A copy from the network cache must be as long as its stored headers say: a refresh that the server
    // refused has been served as the cached copy with the error body in front of it.
    bool lengthKnown = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
    // With 1000 bytes announced and a 200-byte error body in front, 1200 bytes are available and
    // the copy is refused. Encoded replies are exempt, because their length header counts the
    // compressed bytes while the body is read decompressed.
    if (reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool() && lengthKnown
        && !reply->hasRawHeader("Content-Encoding") && reply->bytesAvailable() != announced) {
        qCWarning(ZvtFileDownloadLog) << "cached copy of" << reply->url() << "has" << reply->bytesAvailable()
                                      << "bytes instead of" << announced;
        _complete(QString(), tr("Error during download. The cached copy is damaged."));
        return;
    }

    QString errorMsg;
    const QString localFile = _saveReply(reply, errorMsg);
    _complete(localFile, errorMsg);
}

// Failure is signalled by errorMsg, not by the return value: when opening or writing fails, the
// attempted path is still returned.
QString ZvtFileDownload::_saveReply(QNetworkReply *reply, QString &errorMsg)
{
    const QString fileName = safeFileName(reply->url());

    QString downloadDir = sharedTempDirPath();
    if (downloadDir.isEmpty()) {
        downloadDir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    }
    if (downloadDir.isEmpty()) {
        errorMsg = tr("Unabled to find writable download location. Tried downloads and temp directory.");
        return QString();
    }

    // Claim a name no other file has, atomically.
    QFile file;
    QString localFile;
    for (int attempt = 0; attempt < kMaxUniqueTries; attempt++) {
        localFile = uniqueFilePath(downloadDir, fileName);
        file.setFileName(localFile);
        // Another process can take the name between uniqueFilePath() and this call. NewOnly then
        // makes the open fail instead of overwriting, and the loop picks another name. If the file
        // does not exist after a failure, the cause is something else, such as a missing
        // permission, and trying again would not help.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            break;
        }
        if (QFileInfo::exists(localFile)) {
            continue;
        }
        break;
    }
    if (!file.isOpen()) {
        errorMsg = tr("Could not save downloaded file to %1. Error: %2").arg(localFile, file.errorString());
        return localFile;
    }

    const QByteArray body = reply->readAll();
    // flush() brings out write errors, such as a full disk, that buffering would hide until
    // close(). The message is built before close() and remove(), which can change the error text,
    // and the partial file is deleted.
    if (file.write(body) != body.size() || !file.flush()) {
        errorMsg = tr("Could not save downloaded file to %1. Error: %2").arg(localFile, file.errorString());
        file.close();
        file.remove();
        return localFile;
    }
    file.close();
    return localFile;
}

QString ZvtFileDownload::safeFileName(const QUrl &url)
{
    QString name = url.fileName(QUrl::FullyDecoded);
    if (name.isEmpty()) {
        qCWarning(ZvtFileDownloadLog) << "Unabled to parse filename from remote url" << url.toString();
    }
    // A decoded name can contain a question mark that was percent-encoded in the path; "a.bin?x=1"
    // becomes "a.bin".
    const qsizetype queryIndex = name.indexOf(QLatin1Char('?'));
    if (queryIndex >= 0) {
        name.truncate(queryIndex);
    }

    // Keep letters, digits and a few punctuation marks; no separators, control characters or leading dots.
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : std::as_const(name)) {
        // Each other character becomes one underscore: "my file(1).bin" turns into
        // "my_file_1_.bin".
        if (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')
            || c == QLatin1Char('+')) {
            safe.append(c);
        } else {
            safe.append(QLatin1Char('_'));
        }
    }
    while (safe.startsWith(QLatin1Char('.'))) {
        safe.remove(0, 1);
    }
    if (safe.length() > kMaxFileNameLength) {
        const QString suffix = QFileInfo(safe).suffix().left(16);
        // Shortens to exactly 200 characters and keeps the extension: a 250-character name ending
        // in ".json" keeps its first 195, then the dot and 4 more.
        safe = safe.left(kMaxFileNameLength - suffix.length() - 1) + QLatin1Char('.') + suffix;
    }
    bool onlyUnderscores = true;
    for (const QChar c : std::as_const(safe)) {
        if (c != QLatin1Char('_') && c != QLatin1Char('.')) {
            onlyUnderscores = false;
            break;
        }
    }
    if (safe.isEmpty() || onlyUnderscores) {
        safe = QStringLiteral("DownloadedFile");
    }
    return safe;
}

// Only proposes a path and creates nothing, so the caller still has to claim it.
QString ZvtFileDownload::uniqueFilePath(const QString &directory, const QString &fileName)
{
    const QDir dir(directory);
    QString candidate = dir.filePath(fileName);
    if (!QFileInfo::exists(candidate)) {
        return candidate;
    }
    // Splits at the first dot, so compound extensions survive: "a.tar.gz" becomes "a_1.tar.gz". A
    // dot in first position does not count as the start of a suffix.
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    const QString base = (dot > 0) ? fileName.left(dot) : fileName;
    const QString suffix = (dot > 0) ? fileName.mid(dot) : QString();
    for (int i = 1;; i++) {
        // Chained arg() calls also scan text already inserted, so fileName must not contain
        // markers such as "%2". Names from safeFileName() have every percent sign replaced.
        candidate = dir.filePath(QStringLiteral("%1_%2%3").arg(base).arg(i).arg(suffix));
        if (!QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
}
