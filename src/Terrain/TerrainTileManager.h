#pragma once

#include "TerrainQueryInterface.h"
#include "TerrainTileSource.h"
#include "ZvtFailureBackoff.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtPositioning/QGeoCoordinate>

class QNetworkAccessManager;
class TerrainTile;

// The process-wide keeper of elevation tiles: answers coordinate and path requests from the tiles in memory,
// fetches the missing tiles one at a time and answers the waiting requests as they arrive.
class TerrainTileManager : public QObject
{
    Q_OBJECT

public:
    static TerrainTileManager *instance();
    ~TerrainTileManager() override;

    /// Answers with the query's coordinateHeightsReceived, at once when every tile is in memory.
    void addCoordinateQuery(TerrainQueryInterface *query, const QList<QGeoCoordinate> &coordinates);
    /// Answers with the query's pathHeightsReceived: heights at most 30 m apart from one end to the other.
    void addPathQuery(TerrainQueryInterface *query, const QGeoCoordinate &startPoint, const QGeoCoordinate &endPoint);
    /// True with one height per coordinate when every tile is in memory (error: some height is NaN); false when a
    /// tile is missing (its fetch is started unless one runs) or the elevation provider is unknown (error set).
    bool getAltitudesForCoordinates(const QList<QGeoCoordinate> &coordinates, QList<double> &altitudes, bool &error);

    /// The samples of a path and the distances between its first two and its last two samples.
    static QList<QGeoCoordinate> pathQueryToCoords(const QGeoCoordinate &fromCoord, const QGeoCoordinate &toCoord,
                                                   double &distanceBetween, double &finalDistanceBetween);

    /// A tile that arrives invalid this many times in a row fails the waiting requests.
    static constexpr int maxInvalidArrivals = 3;

private slots:
    void _terrainDone();

private:
    enum State { Idle, Downloading };

    struct PendingRequest_t
    {
        QPointer<TerrainQueryInterface> query;
        TerrainQueryInterface::RequestKind kind = TerrainQueryInterface::NoRequest;
        double distanceBetween = 0;
        double finalDistanceBetween = 0;
        QList<QGeoCoordinate> coordinates;
    };

    TerrainTileManager();

    void _addRequest(const PendingRequest_t &request);
    /// Emits the request's signal with the heights, or its failure when error is set.
    static void _answer(const PendingRequest_t &request, bool error, const QList<double> &heights);
    void _failAllQueued();

    QList<PendingRequest_t> _requestQueue;
    State _state = Idle;
    QMutex _tileCacheMutex;
    QHash<QString, TerrainTile *> _tileCache;
    QHash<QString, int> _invalidArrivals;
    /// Tiles whose fetch failed: not asked for again until their wait has run.
    ZvtFailureBackoff _fetchFailures;
    QNetworkAccessManager *_networkAccess = nullptr;
};
