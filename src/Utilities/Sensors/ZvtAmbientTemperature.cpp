#include "ZvtAmbientTemperature.h"
#include "ZvtAmbientTemperatureFilter.h"
#include "ZvtDeviceInfo.h"

#include <QtSensors/QAmbientTemperatureSensor>

namespace ZvtDeviceInfo {

ZvtAmbientTemperature::ZvtAmbientTemperature(QObject *parent)
    : QObject(parent)
    , _ambientTemperature(new QAmbientTemperatureSensor(this))
    , _ambientTemperatureFilter(std::make_shared<ZvtAmbientTemperatureFilter>())
{
    (void) connect(_ambientTemperature, &QAmbientTemperatureSensor::sensorError, this, [](int error) {
        qCWarning(ZvtDeviceInfoLog) << "QAmbientTemperature error:" << error;
    });

    _active = _init();
    if (!_active) {
        qCWarning(ZvtDeviceInfoLog) << "Error Initializing Ambient Temperature Sensor";
    }
}

ZvtAmbientTemperature::~ZvtAmbientTemperature()
{
    qCDebug(ZvtDeviceInfoLog) << Q_FUNC_INFO;
    (void) disconnect(_readingChangedConnection);
    _ambientTemperature->removeFilter(_ambientTemperatureFilter.get());
    _ambientTemperatureFilter.reset();
}

bool ZvtAmbientTemperature::_init()
{
    return initSensor(_ambientTemperature, _ambientTemperatureFilter.get(), "ambient temperature", [this] {
        _readingChangedConnection = connect(_ambientTemperature, &QAmbientTemperatureSensor::readingChanged, this,
                                            &ZvtAmbientTemperature::_onReadingChanged);
    });
}

void ZvtAmbientTemperature::_onReadingChanged()
{
    const QAmbientTemperatureReading *reading = _ambientTemperature->reading();
    if (!reading) {
        return;
    }
    _temperatureC = reading->temperature();
    emit temperatureUpdated(_temperatureC);
}

} // namespace ZvtDeviceInfo
