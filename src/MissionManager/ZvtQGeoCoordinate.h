#pragma once

#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

// One coordinate as an object for QML lists (map vertices, camera trigger points), with a dirty flag that
// any change of the coordinate sets. QML never deletes it.
class ZvtQGeoCoordinate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)

public:
    ZvtQGeoCoordinate(const QGeoCoordinate &coordinate, QObject *parent = nullptr);

    QGeoCoordinate coordinate() const { return _coordinate; }
    void setCoordinate(const QGeoCoordinate &coordinate);
    bool dirty() const { return _dirty; }
    void setDirty(bool dirty);

signals:
    void coordinateChanged(const QGeoCoordinate &coordinate);
    void dirtyChanged(bool dirty);

private:
    QGeoCoordinate _coordinate;
    bool _dirty = false;
};
