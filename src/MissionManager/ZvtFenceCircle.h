#pragma once

#include "ZvtMapCircle.h"

// A geofence circle: a map circle that keeps the vehicle inside (inclusion) or outside.
class ZvtFenceCircle : public ZvtMapCircle
{
    Q_OBJECT
    Q_PROPERTY(bool inclusion READ inclusion WRITE setInclusion NOTIFY inclusionChanged)

public:
    explicit ZvtFenceCircle(QObject *parent = nullptr);
    ZvtFenceCircle(const QGeoCoordinate &center, double radius, bool inclusion, QObject *parent = nullptr);
    ZvtFenceCircle(const ZvtFenceCircle &other, QObject *parent = nullptr);
    ZvtFenceCircle &operator=(const ZvtFenceCircle &other);

    bool inclusion() const { return _inclusion; }
    void setInclusion(bool inclusion);

signals:
    void inclusionChanged(bool inclusion);

private:
    bool _inclusion = true;
};
