#include "GPSRtk.h"

#include "FactGroup.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(GPSRtkLog, "zvt.gps.gpsrtk")

GPSRtk::GPSRtk(QObject *parent)
    : QObject(parent)
    , _gpsRtkFactGroup(new FactGroup(1000, this))
{
}

void GPSRtk::registerMetaTypes()
{
}

void GPSRtk::connectGPS(const QString &location, const QString &receiverType)
{
    qCDebug(GPSRtkLog) << "No RTK receiver support yet:" << location << receiverType;
}

void GPSRtk::disconnectGPS()
{
    _connected = false;
}
