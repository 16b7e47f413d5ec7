#pragma once

#include <QtCore/QLineF>
#include <QtCore/QObject>
#include <QtGui/QPolygonF>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

// One zone of the no-fly-zone catalogue: its outline, what kind of zone it is (from the folders its file lies
// in) and, kept with the outline, the outline in a local frame (east, north in metres from the first vertex) and
// the zone's centre. An outline of fewer than three vertices is kept empty and matches nothing.
class NoFlyZoneData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(int type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QString typeName READ typeName NOTIFY typeNameChanged)
    Q_PROPERTY(QString subTypeName READ subTypeName WRITE setSubTypeName NOTIFY subTypeNameChanged)
    Q_PROPERTY(QString zoneName READ zoneName WRITE setZoneName NOTIFY zoneNameChanged)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(int maxHeightCanFly READ maxHeightCanFly WRITE setMaxHeightCanFly NOTIFY maxHeightCanFlyChanged)
    Q_PROPERTY(bool licenseZone READ licenseZone WRITE setLicenseZone NOTIFY licenseZoneChanged)

public:
    enum Type { Other = 0, NoFly = 1, LimitHeight = 2 };
    Q_ENUM(Type)

    explicit NoFlyZoneData(QObject *parent = nullptr);
    NoFlyZoneData(const QList<QGeoCoordinate> &path, int type, QObject *parent = nullptr);

    /// "No-Fly zone" for 1, "Limit Height" for 2, "Other" otherwise, translated.
    static QString typeNameOf(int type);

    QVariantList path() const { return _path; }
    QList<QGeoCoordinate> coordinates() const { return _coordinates; }
    int type() const { return _type; }
    QString typeName() const { return _typeName; }
    QString subTypeName() const { return _subTypeName; }
    QString zoneName() const { return _zoneName; }
    QString color() const { return _color; }
    int maxHeightCanFly() const { return _maxHeightCanFly; }
    bool licenseZone() const { return _licenseZone; }
    QGeoCoordinate center() const { return _center; }
    QGeoCoordinate firstVertex() const { return _coordinates.isEmpty() ? QGeoCoordinate() : _coordinates.first(); }
    const QPolygonF &localOutline() const { return _outline; }

    void setPath(const QVariantList &path);
    void setCoordinates(const QList<QGeoCoordinate> &coordinates);
    void setType(int type);
    void setSubTypeName(const QString &name);
    void setZoneName(const QString &name);
    void setColor(const QString &color);
    void setMaxHeightCanFly(int height);
    void setLicenseZone(bool licenseZone);

    /// The point (east, north) of the coordinate in the zone's local frame.
    QPointF toLocal(const QGeoCoordinate &coordinate) const;
    /// The coordinate lies inside the outline (odd-even rule, altitude ignored).
    bool contains(const QGeoCoordinate &coordinate) const;
    /// The local line crosses an edge of the outline or has an end inside it.
    bool intersects(const QLineF &line) const;
    /// Metres from the coordinate to the zone: 0 inside, else to the nearest point of its outline; infinite for
    /// a zone without an outline.
    double distanceTo(const QGeoCoordinate &coordinate) const;

signals:
    void pathChanged();
    void typeChanged();
    void typeNameChanged();
    void subTypeNameChanged();
    void zoneNameChanged();
    void colorChanged();
    void maxHeightCanFlyChanged();
    void licenseZoneChanged();

private:
    QVariantList _path;
    QList<QGeoCoordinate> _coordinates;
    QPolygonF _outline;
    QGeoCoordinate _center;
    int _type = Other;
    QString _typeName;
    QString _subTypeName;
    QString _zoneName;
    QString _color;
    int _maxHeightCanFly = 0;
    bool _licenseZone = false;
};
