/*
 * Lets a pressure reading through only if both its temperature and its pressure lie within the
 * limits, ends included; a NaN in either fails the comparisons and is dropped.
 */
#include "ZvtPressureFilter.h"
#include "ZvtDeviceInfo.h"

namespace ZvtDeviceInfo {

ZvtPressureFilter::~ZvtPressureFilter()
{
    qCDebug(ZvtDeviceInfoLog) << Q_FUNC_INFO;
}

bool ZvtPressureFilter::filter(QPressureReading *reading)
{
    if (!reading) {
        return false;
    }
    const qreal temperature = reading->temperature();
    const qreal pressure = reading->pressure();
    return temperature >= s_minValidTemperatureC && temperature <= s_maxValidTemperatureC
           && pressure >= s_minValidPressurePa && pressure <= s_maxValidPressurePa;
}

} // namespace ZvtDeviceInfo
