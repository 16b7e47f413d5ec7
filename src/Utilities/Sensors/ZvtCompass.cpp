#include "ZvtCompass.h"
#include "ZvtCompassFilter.h"
#include "ZvtDeviceInfo.h"

#include <QtCore/QDateTime>
#include <QtSensors/QCompass>

namespace ZvtDeviceInfo {

ZvtCompass::ZvtCompass(QObject *parent)
    : QObject(parent)
    , _compass(new QCompass(this))
    , _compassFilter(std::make_shared<ZvtCompassFilter>())
{
    (void) connect(_compass, &QCompass::sensorError, this, [](int error) {
        qCWarning(ZvtDeviceInfoLog) << "Compass error:" << error;
    });

    _active = _init();
    if (!_active) {
        qCWarning(ZvtDeviceInfoLog) << "Error Initializing Compass Sensor";
    }
}

ZvtCompass::~ZvtCompass()
{
    (void) disconnect(_readingChangedConnection);
    _compass->removeFilter(_compassFilter.get());
    _compassFilter.reset();
}

bool ZvtCompass::_init()
{
    return initSensor(_compass, _compassFilter.get(), "compass", [this] {
        _readingChangedConnection = connect(_compass, &QCompass::readingChanged, this, &ZvtCompass::_onReadingChanged);
    });
}

void ZvtCompass::_onReadingChanged()
{
    const QCompassReading *reading = _compass->reading();
    if (!reading) {
        return;
    }
    _calibrationLevel = reading->calibrationLevel();
    _azimuth = reading->azimuth();
    emit compassUpdated(_azimuth);

    QGeoPositionInfo update;
    update.setAttribute(QGeoPositionInfo::Direction, _azimuth);
    update.setAttribute(QGeoPositionInfo::DirectionAccuracy, _calibrationLevel);
    update.setTimestamp(QDateTime::currentDateTimeUtc());
    emit positionUpdated(update);
}

} // namespace ZvtDeviceInfo
