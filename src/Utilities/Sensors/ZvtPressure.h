#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <memory>

class QPressureSensor;

namespace ZvtDeviceInfo {

class ZvtPressureFilter;

// The computer's own barometer. Without one it stays silent and reports 0.
class ZvtPressure : public QObject
{
    Q_OBJECT

public:
    explicit ZvtPressure(QObject *parent = nullptr);
    ~ZvtPressure() override;

    /// The process-wide barometer, destroyed with the application object.
    static ZvtPressure *instance();

    qreal temperature() const { return _temperatureC; }
    qreal pressure() const { return _pressurePa; }
    /// True when a back end was found and the sensor started.
    bool isActive() const { return _active; }

signals:
    void pressureUpdated(qreal pressure, qreal temperature);

private slots:
    void _onReadingChanged();

private:
    bool _init();

    QPressureSensor *_pressure = nullptr;
    std::shared_ptr<ZvtPressureFilter> _pressureFilter;
    QMetaObject::Connection _readingChangedConnection;
    qreal _temperatureC = 0;
    qreal _pressurePa = 0;
    bool _active = false;
};

} // namespace ZvtDeviceInfo
