/*
 * Posts JSON or binary bodies over HTTP and reports the outcome by signals, under the request id
 * that the post call returned. Each post builds its request in createRequest() and passes the
 * reply to setupReply(), which files a record with a timer under the reply pointer. onFinished()
 * takes the record out again and reports a response or a failure, while onRequestTimeout() aborts
 * a reply that runs too long. The mutex guards the record map and is released before signals are
 * emitted or replies aborted, so receivers do not run under the lock.
 */
#include "UomSpecificationHttpClient.h"

#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslConfiguration>

ZVT_LOGGING_CATEGORY(UomHttpClientLog, "gcs.plugins.uom.httpclient")

UomSpecificationHttpClient::UomSpecificationHttpClient(QObject *parent)
    : QObject(parent)
    , _manager(new QNetworkAccessManager(this))
    , _timeoutMs(ZvtTimerScale::ms(defaultTimeoutMs))
{
    // Queued: an abort inside the time-out handling never re-enters it.
    (void)connect(_manager, &QNetworkAccessManager::finished, this, &UomSpecificationHttpClient::onFinished,
                  Qt::QueuedConnection);
}

UomSpecificationHttpClient::~UomSpecificationHttpClient()
{
    QMutexLocker locker(&_mutex);
    // The records are copied out and the map emptied before any abort, so a finished signal caused
    // by the abort would find no record and report nothing.
    const QList<Pending> pending = _pending.values();
    _pending.clear();
    locker.unlock();
    for (const Pending &record : pending) {
        (void)disconnect(record.reply, nullptr, this, nullptr);
        if (record.reply->isRunning()) {
            record.reply->abort();
        }
        record.reply->deleteLater();
        delete record.timer;
    }
}

QNetworkRequest UomSpecificationHttpClient::createRequest(const QString &url, const Headers &headers) const
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Refuses TLS versions below 1.2; the other TLS settings stay those of the default
    // configuration.
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    request.setSslConfiguration(tls);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    // Counts time without transfer, so moving bytes restart it. The timer in setupReply() has the
    // same length but is not restarted, and so limits the whole request.
    request.setTransferTimeout(_timeoutMs);
    return request;
}

quint64 UomSpecificationHttpClient::postJson(const QString &url, const QString &body, const Headers &headers)
{
    QNetworkRequest request = createRequest(url, headers);
    // Set after the caller's headers, so it replaces a Content-Type given among them.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json;charset=utf-8"));
    return setupReply(_manager->post(request, body.toUtf8()), url);
}

quint64 UomSpecificationHttpClient::postData(const QString &url, const QByteArray &body, const Headers &headers)
{
    QNetworkRequest request = createRequest(url, headers);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    return setupReply(_manager->post(request, body), url);
}

void UomSpecificationHttpClient::setProxy(const QString &host, int port, const QString &user, const QString &password)
{
    _proxy = QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port));
    // Credentials are used only when both parts are given; a user name without a password is
    // ignored.
    if (!user.isEmpty() && !password.isEmpty()) {
        _proxy.setUser(user);
        _proxy.setPassword(password);
    }
    _proxyInUse = true;
    _manager->setProxy(_proxy);
}

int UomSpecificationHttpClient::pendingCount() const
{
    QMutexLocker locker(&_mutex);
    return int(_pending.size());
}

quint64 UomSpecificationHttpClient::setupReply(QNetworkReply *reply, const QString &url)
{
    if (!reply) {
        qCDebug(UomHttpClientLog) << "custom/plugins/UomSpecification/src/UomSpecificationHttpClient" << "setupReply"
                                  << "reply is null.";
        // Zero stands for a request that was not started, and no signal follows for it.
        return 0;
    }
    (void)connect(reply, &QNetworkReply::sslErrors, this, &UomSpecificationHttpClient::onSslErrors);
    (void)connect(reply, &QNetworkReply::downloadProgress, this, &UomSpecificationHttpClient::onDownloadProgress);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    (void)connect(timer, &QTimer::timeout, this, &UomSpecificationHttpClient::onRequestTimeout);
    QMutexLocker locker(&_mutex);
    const quint64 id = ++_nextId;
    // Filed before the timer starts, so a time-out can find its record. Even a reply that fails at
    // once is found, because finished is delivered queued, after this function has returned.
    _pending.insert(reply, Pending{id, reply, timer, url});
    locker.unlock();
    timer->start(_timeoutMs);
    return id;
}

void UomSpecificationHttpClient::_fail(quint64 id, int errorCode, const QString &error)
{
    // Each failure goes out twice: first without the id for general listeners, then with it for
    // whoever made the request.
    emit errorOccurred(errorCode, error);
    emit requestFailed(id, errorCode, error);
}

void UomSpecificationHttpClient::onFinished(QNetworkReply *reply)
{
    QMutexLocker locker(&_mutex);
    const auto it = _pending.find(reply);
    // No record means the reply is not, or no longer, one that this client tracks.
    if (it == _pending.end()) {
        return;
    }
    const Pending record = it.value();
    _pending.erase(it);
    locker.unlock();
    // Stopped at once, since deleteLater() leaves the timer alive until the event loop runs and it
    // could still fire.
    record.timer->stop();
    record.timer->deleteLater();
    // Cancelled by its transfer time-out, of the same length, before the client's own timer: a time-out too.
    if (reply->error() == QNetworkReply::OperationCanceledError && !record.timedOut) {
        // A transfer time-out thus gives the same pair of failures as the client's own timer:
        // TimeoutError first, then OperationCanceledError below. Receivers must expect two
        // requestFailed signals for one id.
        _reportTimeout(record);
    }
    // Qt also maps HTTP error statuses to reply errors, so a 404 lands here: its body is not read
    // and requestFinished is not emitted.
    if (reply->error() != QNetworkReply::NoError) {
        _fail(record.id, int(reply->error()),
              QStringLiteral("Error %1: %2").arg(int(reply->error())).arg(reply->errorString()));
    } else {
        const QByteArray data = reply->readAll();
        const int statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        emit responseReceived(data, statusCode);
        emit requestFinished(record.id, data, statusCode);
    }
    reply->deleteLater();
}

void UomSpecificationHttpClient::onSslErrors(const QList<QSslError> &errors)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    QStringList texts;
    for (const QSslError &error : errors) {
        texts << error.errorString();
    }
    const QString joined = texts.join(QStringLiteral(", "));
    qCWarning(UomHttpClientLog) << "SSL errors:" << joined;
    QMutexLocker locker(&_mutex);
    // An untracked reply yields a default record here, so the lookup does not fail.
    const quint64 id = _pending.value(reply).id;
    locker.unlock();
    // The errors are not ignored, so the handshake fails and the reply still ends through
    // onFinished(), which reports its own error for the same id.
    _fail(id, int(QNetworkReply::SslHandshakeFailedError), QStringLiteral("SSL Error: ") + joined);
}

void UomSpecificationHttpClient::onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    // Carries no request id, so parallel downloads cannot be told apart here. Qt gives a total of
    // -1 when the size is unknown.
    emit progressChanged(bytesReceived, bytesTotal);
}

void UomSpecificationHttpClient::onRequestTimeout()
{
    auto *timer = qobject_cast<QTimer *>(sender());
    if (!timer) {
        return;
    }
    QMutexLocker locker(&_mutex);
    Pending record;
    for (Pending &pending : _pending) {
        // A reply that has finished, but whose queued onFinished() is still waiting, is not
        // running any more; it is left to complete normally and no time-out is reported.
        if (pending.timer == timer && pending.reply->isRunning()) {
            // Set through the reference, so the mark is in the map when onFinished() reads it and
            // the time-out is not reported a second time.
            pending.timedOut = true;
            record = pending;
            break;
        }
    }
    locker.unlock();
    // The record stays: the aborted reply finishes through onFinished, which reports its cancellation.
    if (!record.reply) {
        return;
    }
    // Aborted after the lock is released, using the copied record.
    record.reply->abort();
    _reportTimeout(record);
}

void UomSpecificationHttpClient::_reportTimeout(const Pending &record)
{
    qCDebug(UomHttpClientLog) << "Request timeout:" << record.url;
    _fail(record.id, int(QNetworkReply::TimeoutError), QStringLiteral("Request timeout for URL: %1").arg(record.url));
}
