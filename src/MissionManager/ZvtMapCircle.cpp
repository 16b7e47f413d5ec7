#include "ZvtMapCircle.h"

#include "Fact.h"
#include "FactMetaData.h"
#include "JsonHelper.h"
#include "ZvtMapPolygon.h"

#include <QtCore/QJsonValue>

namespace {

const QString kRadiusFactName = QStringLiteral("Radius");

} // namespace

ZvtMapCircle::ZvtMapCircle(QObject *parent)
    : QObject(parent)
    , _radius(new Fact(this))
{
    _init();
}

ZvtMapCircle::ZvtMapCircle(const QGeoCoordinate &center, double radius, bool showRotation, bool clockwiseRotation,
                           QObject *parent)
    : QObject(parent)
    , _center(center)
    , _radius(new Fact(-1, kRadiusFactName, FactMetaData::valueTypeDouble, this))
    , _showRotation(showRotation)
    , _clockwiseRotation(clockwiseRotation)
{
    _radius->setRawValue(radius);
    _init();
}

ZvtMapCircle::ZvtMapCircle(const ZvtMapCircle &other, QObject *parent)
    : QObject(parent)
    , _center(other._center)
    , _radius(new Fact(-1, kRadiusFactName, FactMetaData::valueTypeDouble, this))
    , _showRotation(other._showRotation)
    , _clockwiseRotation(other._clockwiseRotation)
{
    _radius->setRawValue(other._radius->rawValue());
    _init();
}

ZvtMapCircle &ZvtMapCircle::operator=(const ZvtMapCircle &other)
{
    setCenter(other._center);
    _radius->setRawValue(other._radius->rawValue());
    setDirty(true);
    return *this;
}

void ZvtMapCircle::_init()
{
    _nameToFactMetaDataMap =
        FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/ZvtMapCircle.Facts.json"), this);
    _radius->setMetaData(_nameToFactMetaDataMap.value(kRadiusFactName, nullptr));
    (void)connect(this, &ZvtMapCircle::centerChanged, this, &ZvtMapCircle::_setDirty);
    (void)connect(_radius, &Fact::rawValueChanged, this, &ZvtMapCircle::_setDirty);
}

void ZvtMapCircle::setDirty(bool dirty)
{
    if (dirty != _dirty) {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
}

void ZvtMapCircle::_setDirty()
{
    setDirty(true);
}

void ZvtMapCircle::setCenter(const QGeoCoordinate &center)
{
    if (center != _center) {
        _center = center;
        setDirty(true);
        emit centerChanged(center);
    }
}

void ZvtMapCircle::setInteractive(bool interactive)
{
    if (interactive != _interactive) {
        _interactive = interactive;
        emit interactiveChanged(interactive);
    }
}

void ZvtMapCircle::setShowRotation(bool showRotation)
{
    if (showRotation != _showRotation) {
        _showRotation = showRotation;
        emit showRotationChanged(showRotation);
    }
}

void ZvtMapCircle::setClockwiseRotation(bool clockwiseRotation)
{
    if (clockwiseRotation != _clockwiseRotation) {
        _clockwiseRotation = clockwiseRotation;
        emit clockwiseRotationChanged(clockwiseRotation);
    }
}

bool ZvtMapCircle::loadFromJson(const QJsonObject &json, QString &errorString)
{
    errorString.clear();
    const QList<JsonHelper::KeyValidateInfo> circleKeyInfo = {
        {jsonCircleKey, QJsonValue::Object, true},
    };
    if (!JsonHelper::validateKeys(json, circleKeyInfo, errorString)) {
        return false;
    }
    const QJsonObject circleObject = json[QLatin1String(jsonCircleKey)].toObject();
    const QList<JsonHelper::KeyValidateInfo> circleValueKeyInfo = {
        {jsonCenterKey, QJsonValue::Array, true},
        {jsonRadiusKey, QJsonValue::Double, true},
    };
    if (!JsonHelper::validateKeys(circleObject, circleValueKeyInfo, errorString)) {
        return false;
    }
    QGeoCoordinate center;
    if (!JsonHelper::loadGeoCoordinate(circleObject[QLatin1String(jsonCenterKey)], false /* altitudeRequired */, center,
                                       errorString) ||
        !ZvtMapPolygon::checkCoordinateRanges({center}, errorString)) {
        return false;
    }
    setCenter(center);
    _radius->setRawValue(circleObject[QLatin1String(jsonRadiusKey)].toDouble());
    _interactive = false;
    _showRotation = false;
    _clockwiseRotation = true;
    return true;
}

void ZvtMapCircle::saveToJson(QJsonObject &json) const
{
    QJsonValue centerValue;
    JsonHelper::saveGeoCoordinate(_center, false /* writeAltitude */, centerValue);
    QJsonObject circleObject;
    circleObject.insert(QLatin1String(jsonCenterKey), centerValue);
    circleObject.insert(QLatin1String(jsonRadiusKey), _radius->rawValue().toDouble());
    json.insert(QLatin1String(jsonCircleKey), circleObject);
}
