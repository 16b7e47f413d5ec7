#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslError>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The HTTPS client of the operation-management service: posts JSON text or raw bytes with the caller's headers,
// guards each request with its own time-out and reports every outcome. Each post returns an id that the
// requestFinished and requestFailed signals carry, so a caller can match an answer to its request; the plain
// responseReceived and errorOccurred carry the same outcomes without it. A time-out is reported, then the
// cancellation of the aborted request; TLS errors are reported, then the request's own failure.
class UomSpecificationHttpClient : public QObject
{
    Q_OBJECT

public:
    using Headers = QMap<QString, QString>;

    static constexpr int defaultTimeoutMs = 30000;

    explicit UomSpecificationHttpClient(QObject *parent = nullptr);
    ~UomSpecificationHttpClient() override;

    /// The request for the URL with TLS 1.2 or later, the headers as raw headers in ascending order of name and
    /// the transfer time-out.
    QNetworkRequest createRequest(const QString &url, const Headers &headers = {}) const;
    /// Posts the text as UTF-8 with the content type "application/json;charset=utf-8"; 0 when nothing was sent.
    quint64 postJson(const QString &url, const QString &body, const Headers &headers = {});
    /// Posts the bytes with the content type "application/octet-stream"; 0 when nothing was sent.
    quint64 postData(const QString &url, const QByteArray &body, const Headers &headers = {});
    /// An HTTP proxy for every later request; the user and password are used only when both are given.
    void setProxy(const QString &host, int port, const QString &user, const QString &password);
    bool proxyInUse() const { return _proxyInUse; }
    /// The time-out of every request, as this process runs it.
    int timeoutMs() const { return _timeoutMs; }
    /// Requests still waiting for their outcome.
    int pendingCount() const;

signals:
    void responseReceived(const QByteArray &data, int statusCode);
    void errorOccurred(int errorCode, const QString &error);
    void requestFinished(quint64 requestId, const QByteArray &data, int statusCode);
    void requestFailed(quint64 requestId, int errorCode, const QString &error);
    void progressChanged(qlonglong bytesReceived, qlonglong bytesTotal);

private slots:
    void onFinished(QNetworkReply *reply);
    void onSslErrors(const QList<QSslError> &errors);
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void onRequestTimeout();

private:
    struct Pending
    {
        quint64 id = 0;
        QNetworkReply *reply = nullptr;
        QTimer *timer = nullptr;
        QString url;
        bool timedOut = false; ///< the client's own time-out aborted it
    };

    quint64 setupReply(QNetworkReply *reply, const QString &url);
    void _fail(quint64 id, int errorCode, const QString &error);
    void _reportTimeout(const Pending &record);

    QNetworkAccessManager *_manager = nullptr;
    int _timeoutMs = defaultTimeoutMs;
    QNetworkProxy _proxy;
    bool _proxyInUse = false;
    mutable QMutex _mutex;
    QMap<QNetworkReply *, Pending> _pending;
    quint64 _nextId = 0;
};
