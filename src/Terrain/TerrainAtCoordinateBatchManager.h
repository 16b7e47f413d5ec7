#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>

class TerrainAtCoordinateQuery;
class TerrainOfflineQuery;

// Gathers the coordinate queries of a quiet period of 500 ms into one request of about 50 coordinates or more,
// with at most one request outstanding, and hands each query its own share of the answer.
class TerrainAtCoordinateBatchManager : public QObject
{
    Q_OBJECT

public:
    static TerrainAtCoordinateBatchManager *instance();
    ~TerrainAtCoordinateBatchManager() override;

    void addQuery(TerrainAtCoordinateQuery *query, const QList<QGeoCoordinate> &coordinates);

    static constexpr int batchTimeoutMsecs = 500;
    /// A batch closes once it holds more coordinates than this.
    static constexpr int maxBatchCoordinates = 50;

private slots:
    void _sendNextBatch();
    void _coordinateHeights(bool success, QList<double> heights);

private:
    enum State { Idle, Downloading };

    struct BatchQueueEntry_t
    {
        QPointer<TerrainAtCoordinateQuery> query;
        QList<QGeoCoordinate> coordinates;
    };

    struct BatchSentEntry_t
    {
        QPointer<TerrainAtCoordinateQuery> query;
        qsizetype coordinateCount = 0;
    };

    TerrainAtCoordinateBatchManager();

    QString _stateToString(State state) const;
    static void _answer(TerrainAtCoordinateQuery *query, bool success, const QList<double> &heights);

    QList<BatchQueueEntry_t> _requestQueue;
    QList<BatchSentEntry_t> _sentRequests;
    State _state = Idle;
    QTimer _batchTimer;
    TerrainOfflineQuery *_offlineQuery = nullptr;
};
