#pragma once

#include <QtSensors/QCompass>

namespace ZvtDeviceInfo {

// Passes compass readings with a calibration level of at least 0.65.
class ZvtCompassFilter : public QCompassFilter
{
public:
    ZvtCompassFilter() = default;
    ~ZvtCompassFilter();

    bool filter(QCompassReading *reading) override;

    static constexpr qreal s_minCompassCalibrationLevel = 0.65;
};

} // namespace ZvtDeviceInfo
