#pragma once

#include "ZvtQuickMapShapeItem.h"

#include <QtCore/QVariantList>

// A shape through a path of coordinates, which QML gives as coordinates or as objects with latitude and longitude.
class ZvtQuickMapPathItem : public ZvtQuickMapShapeItem
{
    Q_OBJECT
    Q_PROPERTY(QVariantList path READ path WRITE setPath NOTIFY pathChanged)

public:
    explicit ZvtQuickMapPathItem(bool closed, QQuickItem *parent = nullptr);

    QVariantList path() const;
    /// Entries that are no coordinate are left out.
    void setPath(const QVariantList &path);

    Q_INVOKABLE void addCoordinate(const QGeoCoordinate &coordinate);
    Q_INVOKABLE void insertCoordinate(int index, const QGeoCoordinate &coordinate);
    Q_INVOKABLE void replaceCoordinate(int index, const QGeoCoordinate &coordinate);
    Q_INVOKABLE void removeCoordinate(int index);
    Q_INVOKABLE QGeoCoordinate coordinateAt(int index) const { return _path.value(index); }
    Q_INVOKABLE int pathLength() const { return int(_path.size()); }

    static QGeoCoordinate toCoordinate(const QVariant &value);

signals:
    void pathChanged();

protected:
    QList<QGeoCoordinate> shapeCoordinates() const override { return _path; }

private:
    void _changed();

    QList<QGeoCoordinate> _path;
};
