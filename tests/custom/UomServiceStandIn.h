#pragma once

// The operation-management service as the tests stand it up: the tests' HTTPS server of a test CA answering the
// registration endpoints and the remote-ID data receiver per case (or not at all), recording what it got and
// deciphering every registration body with openssl under the aircraft's key and the deployment's IV when the test
// reads it (not while the station waits for the answer).

#include "UomDeployment.h"
#include "ZvtTestHttpsServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QQueue>
#include <QtCore/QVariantMap>

#include <algorithm>

class UomServiceStandIn
{
public:
    static constexpr const char *verifyPath = "/api/uom/openapi/uavreg/gqb/verifyRegisterFactory";
    static constexpr const char *activePath = "/api/uom/openapi/uavreg/gqb/reportActiveStateFactory";
    static constexpr const char *cancelPath = "/api/uom/openapi/uavreg/gqb/cancelRegisterFactory";
    static constexpr const char *ridPath = "/ridData";

    struct Received
    {
        QByteArray path;
        QByteArray contentType;
        QMap<QByteArray, QByteArray> headers; ///< names in lower case
        QByteArray raw;        ///< the body as sent
        QJsonObject envelope;  ///< {"id", "body"}
        QByteArray plain;      ///< "body" deciphered
        QJsonObject body;      ///< the plain text as JSON
        qint64 atMs = 0;       ///< since the stand-in was made
    };

    explicit UomServiceStandIn(const QString &keyText)
        : _key(QByteArray::fromHex(QString(keyText).remove(QLatin1Char('-')).toLatin1()))
    {
        _clock.start();
        _server.setHandler([this](const ZvtTestHttpServer::Request &request) { return _handle(request); });
        setAnswer(ridPath, R"({"code":200,"msg":"ok"})");
    }

    bool listen() { return ZvtTestHttpsServer::trustTestCa() && _server.listen(); }
    QString url(const char *path) const { return _server.base() + QLatin1String(path); }
    /// Down (connections refused), or up again on the same port.
    bool setDown(bool down)
    {
        if (down) {
            _server.close();
            return true;
        }
        return _server.isListening() || _server.listen(_server.port());
    }
    /// The settings file keys that point the station's service settings at the stand-in.
    QVariantMap settingsKeys() const
    {
        return {{QStringLiteral("UomSpecification/verifyRegisterUrl"), url(verifyPath)},
                {QStringLiteral("UomSpecification/reportActiveStateUrl"), url(activePath)},
                {QStringLiteral("UomSpecification/cancelRegisterUrl"), url(cancelPath)},
                {QStringLiteral("UomSpecification/ridDataSendUrl"), url(ridPath)},
                {QStringLiteral("UomSpecification/networkClockUrl"), QStringLiteral("https://127.0.0.1:1/")}};
    }

    /// The answer to every later request of the path.
    void setAnswer(const char *path, const QByteArray &json, int delayMs = -1)
    {
        _answers[path] = ZvtTestHttpServer::Route{200, "OK", json, {}, false, delayMs};
    }
    /// An HTTP error status (no JSON) for the path's later requests.
    void setHttpStatus(const char *path, int status, const QByteArray &body = {})
    {
        _answers[path] = ZvtTestHttpServer::Route{status, "Error", body};
    }
    /// No answer at all to the path's later requests.
    void setSilent(const char *path) { _answers[path] = ZvtTestHttpServer::Route{200, "OK", {}, {}, true}; }
    /// The answer to the path's next request only, before the standing one.
    void queueAnswer(const char *path, const QByteArray &json, int delayMs = -1)
    {
        _queued[path].enqueue(ZvtTestHttpServer::Route{200, "OK", json, {}, false, delayMs});
    }

    QList<Received> received(const char *path = nullptr) const
    {
        QList<Received> list;
        for (Entry &entry : _received) {
            if (!path || entry.request.path == path) {
                if (entry.ciphered) {
                    entry.request.plain = _decipher(entry.request.envelope.value(QStringLiteral("body")).toString());
                    entry.request.body = QJsonDocument::fromJson(entry.request.plain).object();
                    entry.ciphered = false;
                }
                list << entry.request;
            }
        }
        return list;
    }
    int count(const char *path = nullptr) const
    {
        return int(std::count_if(_received.cbegin(), _received.cend(),
                                 [path](const Entry &entry) { return !path || entry.request.path == path; }));
    }
    void clear() { _received.clear(); }
    qint64 elapsed() const { return _clock.elapsed(); }

private:
    ZvtTestHttpServer::Route _handle(const ZvtTestHttpServer::Request &request)
    {
        Received received;
        received.path = request.path;
        received.contentType = request.headers.value("content-type");
        received.headers = request.headers;
        received.raw = request.body;
        received.atMs = _clock.elapsed();
        const bool registration = request.path != ridPath;
        if (registration) {
            received.envelope = QJsonDocument::fromJson(request.body).object();
        }
        _received << Entry{received, registration};
        return _answerOf(request.path);
    }

    ZvtTestHttpServer::Route _answerOf(const QByteArray &path)
    {
        if (!_queued.value(path).isEmpty()) {
            return _queued[path].dequeue();
        }
        return _answers.value(path, ZvtTestHttpServer::Route{404, "Not Found", {}});
    }

    QByteArray _decipher(const QString &hex) const
    {
        QByteArray iv = QByteArray(MRV_UOM_SM4_IV_TEXT).left(16);
        iv.append(QByteArray(16 - iv.size(), '\0'));
        QByteArray out;
        if (ZvtTest::runProgram(QStringLiteral("openssl"),
                                {QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-sm4-cbc"), QStringLiteral("-K"),
                                 QString::fromLatin1(_key.toHex()), QStringLiteral("-iv"), QString::fromLatin1(iv.toHex())},
                                &out, nullptr, 30000, QByteArray::fromHex(hex.toLatin1()))
            != 0) {
            return QByteArray();
        }
        return out;
    }

    QByteArray _key;
    ZvtTestHttpsServer _server;
    QElapsedTimer _clock;
    QHash<QByteArray, ZvtTestHttpServer::Route> _answers;
    QHash<QByteArray, QQueue<ZvtTestHttpServer::Route>> _queued;
    struct Entry
    {
        Received request;
        bool ciphered = false; ///< a registration body not deciphered yet
    };
    mutable QList<Entry> _received;
};
