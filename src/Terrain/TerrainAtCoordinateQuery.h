#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

// Heights at a list of coordinates, gathered with every other caller's into the next 500 ms batch. Answers once
// with terrainDataReceived, never inside requestData; with autoDelete it then deletes itself, and one made with no
// parent is the batch manager's child until then.
class TerrainAtCoordinateQuery : public QObject
{
    Q_OBJECT

public:
    explicit TerrainAtCoordinateQuery(bool autoDelete, QObject *parent = nullptr);
    ~TerrainAtCoordinateQuery() override;

    /// An empty list is ignored.
    void requestData(const QList<QGeoCoordinate> &coordinates);
    bool autoDelete() const { return _autoDelete; }

    /// The synchronous lookup of the terrain tile manager, which starts the fetch of a missing tile.
    static bool getAltitudesForCoordinates(const QList<QGeoCoordinate> &coordinates, QList<double> &altitudes,
                                           bool &error);

signals:
    void terrainDataReceived(bool success, QList<double> heights);

private:
    const bool _autoDelete;
};
