#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <memory>

class QAmbientTemperatureSensor;

namespace ZvtDeviceInfo {

class ZvtAmbientTemperatureFilter;

// The computer's own ambient-temperature sensor. Without one it stays silent and reports 0.
class ZvtAmbientTemperature : public QObject
{
    Q_OBJECT

public:
    explicit ZvtAmbientTemperature(QObject *parent = nullptr);
    ~ZvtAmbientTemperature() override;

    qreal temperature() const { return _temperatureC; }
    /// True when a back end was found and the sensor started.
    bool isActive() const { return _active; }

signals:
    void temperatureUpdated(qreal temperature);

private slots:
    void _onReadingChanged();

private:
    bool _init();

    QAmbientTemperatureSensor *_ambientTemperature = nullptr;
    std::shared_ptr<ZvtAmbientTemperatureFilter> _ambientTemperatureFilter;
    QMetaObject::Connection _readingChangedConnection;
    qreal _temperatureC = 0;
    bool _active = false;
};

} // namespace ZvtDeviceInfo
