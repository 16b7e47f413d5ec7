#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtPositioning/QGeoCoordinate>

class OsmParserThread;
class Viewer3DSettings;

// The GUI-thread face of the OSM worker: starts loads, publishes the loaded map's reference point and region,
// keeps the storey height from the settings and turns the building outlines into one triangle mesh.
class OsmParser : public QObject
{
    Q_OBJECT

public:
    explicit OsmParser(QObject *parent = nullptr);
    /// Ends the worker: a load under way stops, its thread is joined.
    ~OsmParser() override;

    /// Starts a load: the reference is reported as not set until the file's bounds are in.
    void parseOsmFile(const QString &filePath);
    /// Roof, floor and two-sided walls of every building, as x, y, z floats of a triangle list.
    QByteArray buildingToMesh();

    bool mapLoaded() const { return _mapLoaded; }
    QGeoCoordinate gpsRef() const { return _gpsRef; }
    QGeoCoordinate roiMin() const { return _roiMin; }
    QGeoCoordinate roiMax() const { return _roiMax; }
    float buildingLevelHeight() const { return _buildingLevelHeight; }
    OsmParserThread *osmParserThread() const { return _osmParserThread; }

signals:
    void gpsRefChanged(QGeoCoordinate newGpsRef, bool isRefSet);
    void mapChanged();
    void buildingLevelHeightChanged();

private slots:
    void setBuildingLevelHeight(QVariant value);
    void osmParserFinished(bool isValid);

private:
    OsmParserThread *_osmParserThread = nullptr;
    Viewer3DSettings *_viewer3DSettings = nullptr;
    QGeoCoordinate _gpsRef;
    QGeoCoordinate _roiMin;
    QGeoCoordinate _roiMax;
    bool _gpsRefSet = false;
    bool _mapLoaded = false;
    float _buildingLevelHeight = 3;
    quint64 _finishedRequest = 0;
};
