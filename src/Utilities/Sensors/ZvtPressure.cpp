/*
 * Runs the computer's pressure sensor and republishes its readings as pressureUpdated. The
 * constructor does the whole start-up through initSensor; after that a reading passes the filter,
 * reaches _onReadingChanged, is stored and then signalled. A mutex guards creation and deletion of
 * the shared instance.
 */
#include "ZvtPressure.h"
#include "ZvtDeviceInfo.h"
#include "ZvtPressureFilter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtSensors/QPressureSensor>

namespace ZvtDeviceInfo {

namespace {
QMutex s_pressureMutex;
ZvtPressure *s_pressure = nullptr;
} // namespace

ZvtPressure *ZvtPressure::instance()
{
    QMutexLocker locker(&s_pressureMutex);
    if (!s_pressure) {
        s_pressure = new ZvtPressure();
        // Deletion is tied to the application's destroyed signal; clearing the pointer under the
        // same lock keeps instance() from handing out a deleted object.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            (void) connect(app, &QObject::destroyed, [] {
                QMutexLocker destroyLocker(&s_pressureMutex);
                delete s_pressure;
                s_pressure = nullptr;
            });
        }
    }
    return s_pressure;
}

ZvtPressure::ZvtPressure(QObject *parent)
    : QObject(parent)
    , _pressure(new QPressureSensor(this))
    , _pressureFilter(std::make_shared<ZvtPressureFilter>())
{
    (void) connect(_pressure, &QPressureSensor::sensorError, this, [](int error) {
        qCWarning(ZvtDeviceInfoLog) << "QPressure error:" << error;
    });

    _active = _init();
    if (!_active) {
        qCWarning(ZvtDeviceInfoLog) << "Error Initializing Pressure Sensor";
    }
}

ZvtPressure::~ZvtPressure()
{
    qCDebug(ZvtDeviceInfoLog) << Q_FUNC_INFO;
    (void) disconnect(_readingChangedConnection);
    // The sensor is a child object and is deleted only after this body, so the filter is detached
    // before its reference is dropped.
    _pressure->removeFilter(_pressureFilter.get());
    _pressureFilter.reset();
}

bool ZvtPressure::_init()
{
    return initSensor(_pressure, _pressureFilter.get(), "pressure", [this] {
        _readingChangedConnection = connect(_pressure, &QPressureSensor::readingChanged, this, &ZvtPressure::_onReadingChanged);
    });
}

void ZvtPressure::_onReadingChanged()
{
    const QPressureReading *reading = _pressure->reading();
    if (!reading) {
        return;
    }
    // Both values are stored before the signal, so a slot that calls pressure() or temperature()
    // sees the new pair.
    _temperatureC = reading->temperature();
    _pressurePa = reading->pressure();
    emit pressureUpdated(_pressurePa, _temperatureC);
}

} // namespace ZvtDeviceInfo
