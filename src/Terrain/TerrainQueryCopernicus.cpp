/*
 * Asks the elevation web service for heights at points, along a path or over a carpet, and turns
 * its JSON replies into the height signals. Each request method records its kind and sends through
 * _sendQuery; when the reply finishes, _parseData decodes it by that recorded kind. The kind
 * therefore has to stay unchanged until the reply is in. A reply that cannot be used ends in
 * _requestFailed.
 */
#include "TerrainQueryCopernicus.h"

#include "TerrainTileCopernicus.h"
#include "Zvt.h"
#include "ZvtLoggingCategory.h"
#include "ZvtServiceUrls.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

ZVT_LOGGING_CATEGORY(TerrainQueryCopernicusLog, "zvt.terrain.terrainquerycopernicus")

namespace {

/// The "data" array of a points or path reply; an empty value (after a warning) when the reply is not one.
QJsonArray dataArray(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Text that does not parse gives an empty object, so the lookups below find nothing and the
    // reply is rejected.
    const QJsonObject root = document.object();
    if (!document.isObject() || (root.value(QLatin1String("status")).toString() != QLatin1String("success"))
        || !root.value(QLatin1String("data")).isArray()) {
        qCWarning(TerrainQueryCopernicusLog) << "reply is no successful reply with a data array";
        // An empty array is not a null value, so it passes the null check in _requestFinished and
        // is turned down in _parseData for having no heights.
        return QJsonArray();
    }
    return root.value(QLatin1String("data")).toArray();
}

/// The numbers of an array; false when an element is no number.
bool readNumbers(const QJsonValue &value, QList<double> &numbers)
{
    if (!value.isArray()) {
        return false;
    }
    // An empty array succeeds with nothing appended, so callers that need values check for that.
    // On a failure the numbers before the bad element stay in the list.
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isDouble()) {
            return false;
        }
        numbers.append(element.toDouble());
    }
    return true;
}

} // namespace

TerrainQueryCopernicus::TerrainQueryCopernicus(QObject *parent)
    : TerrainOnlineQuery(parent)
{
}

TerrainQueryCopernicus::~TerrainQueryCopernicus() = default;

QString TerrainQueryCopernicus::pointsValue(const QList<QGeoCoordinate> &coordinates)
{
    QStringList numbers;
    for (const QGeoCoordinate &coordinate : coordinates) {
        // Latitude comes first, with ten fixed decimals and never an exponent: 47.5 and 8.25 give
        // "47.5000000000,8.2500000000". Further points follow in the same flat list.
        numbers << QString::number(coordinate.latitude(), 'f', 10) << QString::number(coordinate.longitude(), 'f', 10);
    }
    return numbers.join(QLatin1Char(','));
}

void TerrainQueryCopernicus::requestCoordinateHeights(const QList<QGeoCoordinate> &coordinates)
{
    if (coordinates.isEmpty()) {
        return;
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("points"), pointsValue(coordinates));
    _requestKind = CoordinatesRequest;
    // The points request has no path of its own after the API prefix.
    _sendQuery(QString(), query);
}

void TerrainQueryCopernicus::requestPathHeights(const QGeoCoordinate &fromCoord, const QGeoCoordinate &toCoord)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("points"), pointsValue({fromCoord, toCoord}));
    _requestKind = PathRequest;
    _sendQuery(QStringLiteral("/path"), query);
}

void TerrainQueryCopernicus::requestCarpetHeights(const QGeoCoordinate &swCoord, const QGeoCoordinate &neCoord,
                                                  bool statisticsOnly)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("points"), pointsValue({swCoord, neCoord}));
    _requestKind = CarpetRequest;
    // Kept for _parseData and not sent: the request is the same either way.
    _statisticsOnly = statisticsOnly;
    _sendQuery(QStringLiteral("/carpet"), query);
}

void TerrainQueryCopernicus::_sendQuery(const QString &path, const QUrlQuery &query)
{
    QUrl url(TerrainTileCopernicus::serviceBaseUrl() + QStringLiteral("/api/v1") + path);
    url.setQuery(query);
    // Redirected before the request is built, so the log and the request use the same final
    // address.
    url = ZvtServiceUrls::redirect(url);
    qCDebug(TerrainQueryCopernicusLog) << Q_FUNC_INFO << ZvtServiceUrls::redacted(url);

    QNetworkRequest request(url);
    QNetworkReply *reply = _networkAccess->get(request);
    if (!reply) {
        qCWarning(TerrainQueryCopernicusLog) << "QNetworkManager::Get did not return QNetworkReply";
        _requestFailed();
        return;
    }
    // Qt delivers the reply's signals from the event loop, so the handlers connected after get()
    // miss none.
    Zvt::ignoreSslErrorsIfNeeded(reply);
    (void)connect(reply, &QNetworkReply::finished, this, &TerrainQueryCopernicus::_requestFinished);
    (void)connect(reply, &QNetworkReply::sslErrors, this, &TerrainQueryCopernicus::_sslErrors);
    (void)connect(reply, &QNetworkReply::errorOccurred, this, &TerrainQueryCopernicus::_requestError);
}

void TerrainQueryCopernicus::_requestFinished()
{
    bool failed = false;
    QNetworkReply *reply = _finishedReply(failed);
    if (!reply) {
        return;
    }
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    // Carpet replies go through the tile class's own check, the other two through dataArray. Only
    // the carpet branch can yield a null value.
    const QJsonValue data = (_requestKind == CarpetRequest) ? TerrainTileCopernicus::getJsonFromData(body)
                                                            : QJsonValue(dataArray(body));
    if (data.isNull() || !_parseData(data)) {
        _requestFailed();
    }
}

// Each false return comes before any emit, so the caller can signal the failure and the request
// still gets one answer.
bool TerrainQueryCopernicus::_parseData(const QJsonValue &data)
{
    switch (_requestKind) {
    case CoordinatesRequest: {
        QList<double> heights;
        if (!readNumbers(data, heights) || heights.isEmpty()) {
            qCWarning(TerrainQueryCopernicusLog) << "points reply without heights";
            return false;
        }
        qCDebug(TerrainQueryCopernicusLog) << "success";
        emit coordinateHeightsReceived(true, heights);
        return true;
    }
    case PathRequest: {
        // The path is the first element of the data array; a missing element becomes an empty
        // object and fails the step check.
        const QJsonObject path = data.toArray().at(0).toObject();
        QList<double> steps;
        QList<double> heights;
        if (!readNumbers(path.value(QLatin1String("step")), steps) || (steps.count() < 2)
            || !readNumbers(path.value(QLatin1String("profile")), heights) || heights.isEmpty()) {
            qCWarning(TerrainQueryCopernicusLog) << "path reply without step and profile";
            return false;
        }
        qCDebug(TerrainQueryCopernicusLog) << "success";
        // The step pair holds the regular spacing and then the last one: step [30, 12] with
        // profile [400, 402, 405] is emitted as 30, 12 and the three heights.
        emit pathHeightsReceived(true, steps[0], steps[1], heights);
        return true;
    }
    case CarpetRequest: {
        // The carpet reply's data section, already checked for its bounds, stats and carpet.
        const QJsonObject carpetData = data.toObject();
        const QJsonObject stats = carpetData.value(QLatin1String("stats")).toObject();
        const QJsonValue minimum = stats.value(QLatin1String("min"));
        const QJsonValue maximum = stats.value(QLatin1String("max"));
        // Both extremes are required, even when the rows are wanted as well, because they are part
        // of the signal.
        if (!minimum.isDouble() || !maximum.isDouble()) {
            qCWarning(TerrainQueryCopernicusLog) << "carpet reply without min and max";
            return false;
        }
        QList<QList<double>> carpet;
        // With statistics only, the rows are left unread and the signal carries an empty carpet.
        if (!_statisticsOnly) {
            for (const QJsonValue &row : carpetData.value(QLatin1String("carpet")).toArray()) {
                QList<double> heights;
                // One bad row rejects the whole carpet; the rows read before it are discarded.
                if (!readNumbers(row, heights)) {
                    qCWarning(TerrainQueryCopernicusLog) << "carpet row is no list of heights";
                    return false;
                }
                carpet.append(heights);
            }
        }
        qCDebug(TerrainQueryCopernicusLog) << "success";
        emit carpetHeightsReceived(true, minimum.toDouble(), maximum.toDouble(), carpet);
        return true;
    }
    case NoRequest:
        // Leads to the true return below: nothing is emitted and no failure is signalled.
        break;
    }
    return true;
}
