#pragma once

#include "TerrainQueryInterface.h"

#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslError>

class QNetworkAccessManager;

// The base of answerers that ask a web service directly: its own network access and the handling of reply
// errors, TLS errors and finished replies that the subclass connects to each reply it sends.
class TerrainOnlineQuery : public TerrainQueryInterface
{
    Q_OBJECT

public:
    explicit TerrainOnlineQuery(QObject *parent = nullptr);
    ~TerrainOnlineQuery() override;

protected slots:
    virtual void _requestFinished();
    virtual void _requestError(QNetworkReply::NetworkError code);
    virtual void _sslErrors(const QList<QSslError> &errors);

protected:
    /// The finished reply that sent the signal; nullptr (after the warning) for any other sender. A failed reply
    /// is disposed of and the failure signalled: nullptr too, with failed set.
    QNetworkReply *_finishedReply(bool &failed);

    QNetworkAccessManager *_networkAccess = nullptr;
};
