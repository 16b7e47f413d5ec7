#include "ZvtMapCircle.h"

#include "Fact.h"
#include "FactMetaData.h"

namespace {

const QString kRadiusFactName = QStringLiteral("Radius");

} // namespace

ZvtMapCircle::ZvtMapCircle(QObject *parent)
    : QObject(parent)
    , _radius(new Fact(this))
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
