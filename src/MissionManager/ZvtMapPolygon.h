#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

// A polygon on the map: its vertices in order.
class ZvtMapPolygon : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QVariantList path READ path NOTIFY pathChanged)

public:
    explicit ZvtMapPolygon(QObject *parent = nullptr);
    ZvtMapPolygon(const ZvtMapPolygon &other, QObject *parent = nullptr);
    ZvtMapPolygon &operator=(const ZvtMapPolygon &other);

    int count() const { return int(_vertices.count()); }
    QVariantList path() const;
    QList<QGeoCoordinate> coordinateList() const { return _vertices; }

    void appendVertex(const QGeoCoordinate &coordinate);
    void clear();

signals:
    void countChanged(int count);
    void pathChanged();

private:
    QList<QGeoCoordinate> _vertices;
};
