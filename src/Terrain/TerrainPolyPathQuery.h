#pragma once

#include "TerrainPathQuery.h"

// Heights along each leg of a polyline, leg after leg; one answer with every leg's heights, or one failure at the
// first leg that fails. With autoDelete it deletes itself once answered, and one made with no parent is the terrain
// tile manager's child until then.
class TerrainPolyPathQuery : public QObject
{
    Q_OBJECT

public:
    explicit TerrainPolyPathQuery(bool autoDelete, QObject *parent = nullptr);
    ~TerrainPolyPathQuery() override;

    /// The polyline needs two points at least; a shorter one is answered with a failure.
    void requestData(const QList<QGeoCoordinate> &polyPath);

signals:
    void terrainDataReceived(bool success, const QList<TerrainPathQuery::PathHeightInfo_t> &rgPathHeightInfo);

private slots:
    void _terrainDataReceived(bool success, const TerrainPathQuery::PathHeightInfo_t &pathHeightInfo);

private:
    void _finish(bool success);

    const bool _autoDelete;
    int _curIndex = 0;
    QList<QGeoCoordinate> _pathCoordinates;
    QList<TerrainPathQuery::PathHeightInfo_t> _rgPathHeightInfo;
    TerrainPathQuery *_pathQuery = nullptr;
};
