/*
 * Drops null and poorly calibrated compass readings before the sensor publishes them; a level
 * exactly at the limit passes.
 */
#include "ZvtCompassFilter.h"
#include "ZvtDeviceInfo.h"

namespace ZvtDeviceInfo {

ZvtCompassFilter::~ZvtCompassFilter()
{
    qCDebug(ZvtDeviceInfoLog) << Q_FUNC_INFO;
}

bool ZvtCompassFilter::filter(QCompassReading *reading)
{
    return reading && reading->calibrationLevel() >= s_minCompassCalibrationLevel;
}

} // namespace ZvtDeviceInfo
