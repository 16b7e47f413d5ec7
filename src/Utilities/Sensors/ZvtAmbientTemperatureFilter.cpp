#include "ZvtAmbientTemperatureFilter.h"
#include "ZvtDeviceInfo.h"

namespace ZvtDeviceInfo {

ZvtAmbientTemperatureFilter::~ZvtAmbientTemperatureFilter()
{
    qCDebug(ZvtDeviceInfoLog) << Q_FUNC_INFO;
}

bool ZvtAmbientTemperatureFilter::filter(QAmbientTemperatureReading *reading)
{
    if (!reading) {
        return false;
    }
    const qreal temperature = reading->temperature();
    return temperature >= s_minValidTemperatureC && temperature <= s_maxValidTemperatureC;
}

} // namespace ZvtDeviceInfo
