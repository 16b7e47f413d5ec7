#include "ZvtFencePolygon.h"

#include "JsonHelper.h"

ZvtFencePolygon::ZvtFencePolygon(bool inclusion, QObject *parent)
    : ZvtMapPolygon(parent)
    , _inclusion(inclusion)
{
    (void)connect(this, &ZvtFencePolygon::inclusionChanged, this, &ZvtFencePolygon::_setDirty);
}

ZvtFencePolygon::ZvtFencePolygon(const ZvtFencePolygon &other, QObject *parent)
    : ZvtMapPolygon(other, parent)
    , _inclusion(other._inclusion)
{
    (void)connect(this, &ZvtFencePolygon::inclusionChanged, this, &ZvtFencePolygon::_setDirty);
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

void ZvtFencePolygon::_setDirty()
{
    setDirty(true);
}

bool ZvtFencePolygon::validateFenceKeys(const QJsonObject &json, const QString &versionError, QString &errorString)
{
    errorString.clear();
    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        {JsonHelper::jsonVersionKey, QJsonValue::Double, true},
        {jsonInclusionKey, QJsonValue::Bool, true},
    };
    if (!JsonHelper::validateKeys(json, keyInfo, errorString)) {
        return false;
    }
    if (json[QLatin1String(JsonHelper::jsonVersionKey)].toInt() != jsonCurrentVersion) {
        errorString = versionError.arg(jsonCurrentVersion);
        return false;
    }
    return true;
}

bool ZvtFencePolygon::loadFromJson(const QJsonObject &json, bool required, QString &errorString)
{
    if (!validateFenceKeys(json, tr("GeoFence Polygon only supports version %1"), errorString)) {
        return false;
    }
    if (!ZvtMapPolygon::loadFromJson(json, required, errorString)) {
        return false;
    }
    setInclusion(json[QLatin1String(jsonInclusionKey)].toBool());
    return true;
}

void ZvtFencePolygon::saveToJson(QJsonObject &json)
{
    json.insert(QLatin1String(JsonHelper::jsonVersionKey), jsonCurrentVersion);
    json.insert(QLatin1String(jsonInclusionKey), _inclusion);
    ZvtMapPolygon::saveToJson(json);
}
