#include "Vehicle.h"

#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(VehicleLog, "VehicleLog")

Vehicle::Vehicle(QObject *parent)
    : FactGroup(0, parent)
{
}

void Vehicle::_offlineVehicleTypeSettingChanged(const QVariant &value)
{
    _vehicleType = value.toInt();
    emit vehicleTypeChanged();
}

void Vehicle::requestDataStream(int stream, quint16 rateHz, bool sendMultiple)
{
    Q_UNUSED(stream);
    Q_UNUSED(rateHz);
    Q_UNUSED(sendMultiple);
    // No links exist yet.
    qCDebug(VehicleLog) << "requestDataStream: primary link gone!";
}
