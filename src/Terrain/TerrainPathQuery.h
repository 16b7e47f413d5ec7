#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class TerrainOfflineQuery;

// Heights sampled at most 30 m apart along the straight line between two coordinates. When every tile is in
// memory the answer comes inside requestData: connect first. With autoDelete it deletes itself once answered, and
// one made with no parent is the terrain tile manager's child until then.
class TerrainPathQuery : public QObject
{
    Q_OBJECT

public:
    struct PathHeightInfo_t
    {
        double distanceBetween = 0;      ///< metres between the first two samples
        double finalDistanceBetween = 0; ///< metres between the last two samples
        QList<double> heights;           ///< one per sample, from the start to the end inclusive
    };

    explicit TerrainPathQuery(bool autoDelete, QObject *parent = nullptr);
    ~TerrainPathQuery() override;

    void requestData(const QGeoCoordinate &fromCoord, const QGeoCoordinate &toCoord);
    TerrainOfflineQuery *offlineQuery() const { return _offlineQuery; }

signals:
    void terrainDataReceived(bool success, const TerrainPathQuery::PathHeightInfo_t &pathHeightInfo);

private slots:
    void _pathHeights(bool success, double distanceBetween, double finalDistanceBetween, QList<double> heights);

private:
    const bool _autoDelete;
    TerrainOfflineQuery *_offlineQuery = nullptr;
};

Q_DECLARE_METATYPE(TerrainPathQuery::PathHeightInfo_t)
Q_DECLARE_METATYPE(QList<TerrainPathQuery::PathHeightInfo_t>)
