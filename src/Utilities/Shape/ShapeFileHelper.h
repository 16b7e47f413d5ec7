#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtPositioning/QGeoCoordinate>

// The one entry point for loading polygons and polylines from KML or ESRI shape files.
class ShapeFileHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList fileDialogKMLFilters READ fileDialogKMLFilters CONSTANT)
    Q_PROPERTY(QStringList fileDialogKMLOrSHPFilters READ fileDialogKMLOrSHPFilters CONSTANT)

public:
    /// What a KML or shape file holds.
    enum ShapeType {
        Polygon = 0,
        Polyline = 1,
        Error = 2,
    };
    Q_ENUM(ShapeType)

    /// The reader a path is given to, decided by its ending.
    enum class ShapeFileType {
        Unsupported,
        KML,
        SHP,
    };

    explicit ShapeFileHelper(QObject *parent = nullptr);

    QStringList fileDialogKMLFilters() const;
    QStringList fileDialogKMLOrSHPFilters() const;

    static ShapeType determineShapeType(const QString &file, QString &errorString);
    static bool loadPolygonFromFile(const QString &file, QList<QGeoCoordinate> &vertices, QString &errorString);
    static bool loadPolylineFromFile(const QString &file, QList<QGeoCoordinate> &vertices, QString &errorString);
    static ShapeFileType getShapeFileType(const QString &file, QString &errorString);

    /// Vertices closer than this (metres) count as the same point.
    static constexpr double duplicateVertexDistance = 5.0;
    /// Drops the closing vertices of a ring: while more than three vertices remain and the last one lies
    /// within duplicateVertexDistance of the first, the last one goes.
    static void removeClosingVertices(QList<QGeoCoordinate> &vertices);

    static constexpr const char *kmlFileExtension = "kml";
    static constexpr const char *shpFileExtension = "shp";
};
