#pragma once

#include <QtSensors/QAmbientTemperatureSensor>

namespace ZvtDeviceInfo {

// Passes temperature readings from -40 to 85 °C.
class ZvtAmbientTemperatureFilter : public QAmbientTemperatureFilter
{
public:
    ZvtAmbientTemperatureFilter() = default;
    ~ZvtAmbientTemperatureFilter();

    bool filter(QAmbientTemperatureReading *reading) override;

    static constexpr qreal s_minValidTemperatureC = -40.0;
    static constexpr qreal s_maxValidTemperatureC = 85.0;
};

} // namespace ZvtDeviceInfo
