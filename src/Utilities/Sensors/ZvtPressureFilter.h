#pragma once

#include <QtSensors/QPressureSensor>

namespace ZvtDeviceInfo {

// Passes pressure readings taken from -40 to 85 °C with a pressure from 45000 to 110000 Pa.
class ZvtPressureFilter : public QPressureFilter
{
public:
    ZvtPressureFilter() = default;
    ~ZvtPressureFilter();

    bool filter(QPressureReading *reading) override;

    static constexpr qreal s_minValidTemperatureC = -40.0;
    static constexpr qreal s_maxValidTemperatureC = 85.0;
    static constexpr qreal s_minValidPressurePa = 45000.0;
    static constexpr qreal s_maxValidPressurePa = 110000.0;
};

} // namespace ZvtDeviceInfo
