#pragma once

#include "FactGroup.h"

// One vehicle: its own facts form the fact group "Vehicle", its telemetry groups are the child fact groups.
// So far only what the settings and the value grid call.
class Vehicle : public FactGroup
{
    Q_OBJECT
    Q_PROPERTY(int vehicleType READ vehicleType NOTIFY vehicleTypeChanged)

public:
    explicit Vehicle(QObject *parent = nullptr);

    /// Asks the vehicle to send a MAVLink data stream at rateHz (REQUEST_DATA_STREAM on its primary link).
    void requestDataStream(int stream, quint16 rateHz, bool sendMultiple = true);

    /// The MAV_TYPE of the vehicle.
    int vehicleType() const { return _vehicleType; }

signals:
    void vehicleTypeChanged();

public slots:
    /// The offline-editing vehicle follows the vehicle class setting with it.
    void _offlineVehicleTypeSettingChanged(const QVariant &value);

private:
    int _vehicleType = 0;
};
