#pragma once

#include "TerrainOnlineQuery.h"

#include <QtCore/QUrlQuery>

// Asks the elevation service directly for heights at points, along a path or over a carpet.
class TerrainQueryCopernicus : public TerrainOnlineQuery
{
    Q_OBJECT

public:
    explicit TerrainQueryCopernicus(QObject *parent = nullptr);
    ~TerrainQueryCopernicus() override;

    void requestCoordinateHeights(const QList<QGeoCoordinate> &coordinates) override;
    void requestPathHeights(const QGeoCoordinate &fromCoord, const QGeoCoordinate &toCoord) override;
    void requestCarpetHeights(const QGeoCoordinate &swCoord, const QGeoCoordinate &neCoord,
                              bool statisticsOnly) override;

    /// The "points" query value: latitude,longitude pairs with 10 decimals, joined by commas.
    static QString pointsValue(const QList<QGeoCoordinate> &coordinates);

protected slots:
    void _requestFinished() override;

private:
    void _sendQuery(const QString &path, const QUrlQuery &query);
    /// Emits the answer of the request kind from the reply's data section; false when it has the wrong shape.
    bool _parseData(const QJsonValue &data);

    bool _statisticsOnly = false;
};
