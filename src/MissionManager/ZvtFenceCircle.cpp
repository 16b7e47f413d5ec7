#include "ZvtFenceCircle.h"

#include "JsonHelper.h"
#include "ZvtFencePolygon.h"

ZvtFenceCircle::ZvtFenceCircle(QObject *parent)
    : ZvtMapCircle(parent)
{
    (void)connect(this, &ZvtFenceCircle::inclusionChanged, this, &ZvtFenceCircle::_setDirty);
}

ZvtFenceCircle::ZvtFenceCircle(const QGeoCoordinate &center, double radius, bool inclusion, QObject *parent)
    : ZvtMapCircle(center, radius, false /* showRotation */, true /* clockwiseRotation */, parent)
    , _inclusion(inclusion)
{
    (void)connect(this, &ZvtFenceCircle::inclusionChanged, this, &ZvtFenceCircle::_setDirty);
}

ZvtFenceCircle::ZvtFenceCircle(const ZvtFenceCircle &other, QObject *parent)
    : ZvtMapCircle(other, parent)
    , _inclusion(other._inclusion)
{
    (void)connect(this, &ZvtFenceCircle::inclusionChanged, this, &ZvtFenceCircle::_setDirty);
}

ZvtFenceCircle &ZvtFenceCircle::operator=(const ZvtFenceCircle &other)
{
    ZvtMapCircle::operator=(other);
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

void ZvtFenceCircle::_setDirty()
{
    setDirty(true);
}

bool ZvtFenceCircle::loadFromJson(const QJsonObject &json, QString &errorString)
{
    if (!ZvtFencePolygon::validateFenceKeys(json, tr("GeoFence Circle only supports version %1"), errorString)) {
        return false;
    }
    if (!ZvtMapCircle::loadFromJson(json, errorString)) {
        return false;
    }
    setInclusion(json[QLatin1String(jsonInclusionKey)].toBool());
    return true;
}

void ZvtFenceCircle::saveToJson(QJsonObject &json) const
{
    json.insert(QLatin1String(JsonHelper::jsonVersionKey), jsonCurrentVersion);
    json.insert(QLatin1String(jsonInclusionKey), _inclusion);
    ZvtMapCircle::saveToJson(json);
}
