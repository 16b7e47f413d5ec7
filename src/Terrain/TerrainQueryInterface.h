#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

// The common shape of every terrain answerer: heights at coordinates, along a path and over a rectangle, each
// request answered by one emission of its signal. The base supports none of them.
class TerrainQueryInterface : public QObject
{
    Q_OBJECT

public:
    enum RequestKind { NoRequest = 0, CoordinatesRequest = 1, PathRequest = 2, CarpetRequest = 3 };
    Q_ENUM(RequestKind)

    explicit TerrainQueryInterface(QObject *parent = nullptr);
    ~TerrainQueryInterface() override;

    virtual void requestCoordinateHeights(const QList<QGeoCoordinate> &coordinates);
    virtual void requestPathHeights(const QGeoCoordinate &fromCoord, const QGeoCoordinate &toCoord);
    virtual void requestCarpetHeights(const QGeoCoordinate &swCoord, const QGeoCoordinate &neCoord,
                                      bool statisticsOnly);

    RequestKind requestKind() const { return _requestKind; }

signals:
    void coordinateHeightsReceived(bool success, QList<double> heights);
    void pathHeightsReceived(bool success, double distanceBetween, double finalDistanceBetween, QList<double> heights);
    void carpetHeightsReceived(bool success, double minHeight, double maxHeight, QList<QList<double>> carpet);

protected:
    /// Emits the failure signal of the request kind.
    virtual void _requestFailed();

    RequestKind _requestKind = NoRequest;
};
