#include "ZvtFenceCircle.h"

#include "Fact.h"

ZvtFenceCircle::ZvtFenceCircle(QObject *parent)
    : ZvtMapCircle(parent)
{
}

ZvtFenceCircle::ZvtFenceCircle(const QGeoCoordinate &center, double radius, bool inclusion, QObject *parent)
    : ZvtMapCircle(parent)
    , _inclusion(inclusion)
{
    setCenter(center);
    this->radius()->setRawValue(radius);
}

ZvtFenceCircle::ZvtFenceCircle(const ZvtFenceCircle &other, QObject *parent)
    : ZvtMapCircle(parent)
    , _inclusion(other._inclusion)
{
    setCenter(other.center());
    radius()->setRawValue(other.radius()->rawValue());
}

ZvtFenceCircle &ZvtFenceCircle::operator=(const ZvtFenceCircle &other)
{
    setCenter(other.center());
    radius()->setRawValue(other.radius()->rawValue());
    setInclusion(other._inclusion);
    return *this;
}

void ZvtFenceCircle::setInclusion(bool inclusion)
{
    if (inclusion != _inclusion) {
        _inclusion = inclusion;
        emit inclusionChanged(inclusion);
    }
}
