#include "ZvtFencePolygon.h"

ZvtFencePolygon::ZvtFencePolygon(bool inclusion, QObject *parent)
    : ZvtMapPolygon(parent)
    , _inclusion(inclusion)
{
}

ZvtFencePolygon::ZvtFencePolygon(const ZvtFencePolygon &other, QObject *parent)
    : ZvtMapPolygon(other, parent)
    , _inclusion(other._inclusion)
{
}

ZvtFencePolygon &ZvtFencePolygon::operator=(const ZvtFencePolygon &other)
{
    ZvtMapPolygon::operator=(other);
    setInclusion(other._inclusion);
    return *this;
}

void ZvtFencePolygon::setInclusion(bool inclusion)
{
    if (inclusion != _inclusion) {
        _inclusion = inclusion;
        emit inclusionChanged(inclusion);
    }
}
