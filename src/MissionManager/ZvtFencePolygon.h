#pragma once

#include "ZvtMapPolygon.h"

// A geofence polygon: a map polygon that keeps the vehicle inside (inclusion) or outside.
class ZvtFencePolygon : public ZvtMapPolygon
{
    Q_OBJECT
    Q_PROPERTY(bool inclusion READ inclusion WRITE setInclusion NOTIFY inclusionChanged)

public:
    explicit ZvtFencePolygon(bool inclusion = true, QObject *parent = nullptr);
    ZvtFencePolygon(const ZvtFencePolygon &other, QObject *parent = nullptr);
    ZvtFencePolygon &operator=(const ZvtFencePolygon &other);

    bool inclusion() const { return _inclusion; }
    void setInclusion(bool inclusion);

signals:
    void inclusionChanged(bool inclusion);

private:
    bool _inclusion = true;
};
