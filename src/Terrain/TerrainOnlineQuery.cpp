/*
 * Shared reply handling for queries that go to a web service. A subclass sends through
 * _networkAccess and connects the slots; on an error Qt emits errorOccurred and then finished, so
 * _requestError just logs, while _finishedReply signals the failure. That way a failed request is
 * reported once.
 */
#include "TerrainOnlineQuery.h"

#include "ZvtLoggingCategory.h"
#include "ZvtServiceUrls.h"

#include <QtCore/QMetaEnum>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QSslSocket>

ZVT_LOGGING_CATEGORY(TerrainOnlineQueryLog, "zvt.terrain.terrainonlinequery")

namespace {

const char *errorName(QNetworkReply::NetworkError code)
{
    return QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
}

} // namespace

TerrainOnlineQuery::TerrainOnlineQuery(QObject *parent)
    : TerrainQueryInterface(parent)
    , _networkAccess(new QNetworkAccessManager(this))
{
    qCDebug(TerrainOnlineQueryLog) << "supportsSsl" << QSslSocket::supportsSsl() << "sslLibraryBuildVersionString"
                                   << QSslSocket::sslLibraryBuildVersionString();
}

TerrainOnlineQuery::~TerrainOnlineQuery() = default;

QNetworkReply *TerrainOnlineQuery::_finishedReply(bool &failed)
{
    failed = false;
    // sender() is set only while a slot runs for a signal, so this has to be called from a slot
    // connected to the reply.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        qCWarning(TerrainOnlineQueryLog) << "null reply";
        return nullptr;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(TerrainOnlineQueryLog) << "error:url:data" << errorName(reply->error())
                                         << ZvtServiceUrls::redacted(reply->url()) << reply->readAll();
        // The reply is still emitting its signal, so it is deleted later, from the event loop.
        reply->deleteLater();
        failed = true;
        _requestFailed();
        return nullptr;
    }
    return reply;
}

void TerrainOnlineQuery::_requestFinished()
{
    bool failed = false;
    QNetworkReply *reply = _finishedReply(failed);
    if (!reply) {
        return;
    }
    (void)reply->readAll();
    reply->deleteLater();
    qCDebug(TerrainOnlineQueryLog) << "success";
}

void TerrainOnlineQuery::_requestError(QNetworkReply::NetworkError code)
{
    if (code == QNetworkReply::NoError) {
        return;
    }
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    // peek leaves the body in the reply for _finishedReply, which reads it when finished follows.
    qCWarning(TerrainOnlineQueryLog) << "error:url:data" << errorName(code)
                                     << (reply ? ZvtServiceUrls::redacted(reply->url()) : QString())
                                     << (reply ? reply->peek(reply->bytesAvailable()) : QByteArray());
}

void TerrainOnlineQuery::_sslErrors(const QList<QSslError> &errors)
{
    // The errors are logged and not ignored here; unless ignored elsewhere, Qt fails the request.
    for (const QSslError &error : errors) {
        qCWarning(TerrainOnlineQueryLog) << "SSL error:" << error.errorString();
        if (!error.certificate().isNull()) {
            qCWarning(TerrainOnlineQueryLog) << "SSL Certificate problem:" << error.certificate().toText();
        }
    }
}
