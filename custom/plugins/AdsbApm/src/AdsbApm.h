#pragma once

#include "PluginsBase.h"
#include "VehicleCommandExecutor.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

class Vehicle;

// Asks every ArduPilot vehicle to forward the ADS-B traffic it hears (ADSB_VEHICLE) at the chosen rate: when
// the vehicle arrives and whenever the rate changes, with MAV_CMD_SET_MESSAGE_INTERVAL through a retrying
// command executor per vehicle. A newer request for a vehicle ends its older one.
class AdsbApm : public PluginsBase
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(uint frequency READ frequency WRITE setFrequency NOTIFY frequencyChanged)

public:
    explicit AdsbApm(QObject *parent = nullptr);
    ~AdsbApm() override;

    QString pluginName() const override { return QStringLiteral("AdsbApm"); }
    QString displayName() const override { return QStringLiteral("ADSB APM"); }
    QString description() const override
    {
        return QStringLiteral("提供 ADSB APM 功能，设置消息间隔频率接收 ADSB 车辆信息");
    }
    bool initialize() override;
    void cleanup() override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    /// The requested ADSB_VEHICLE rate in Hz.
    uint frequency() const { return _frequency; }
    /// 0 and the current value are ignored.
    void setFrequency(uint frequency);

    /// The executor of the vehicle's latest request while it runs; null otherwise.
    VehicleCommandExecutor *executor(Vehicle *vehicle) const { return _executors.value(vehicle); }

    static constexpr uint defaultFrequency = 50;

signals:
    void frequencyChanged();

public slots:
    void onVehicleAdded(Vehicle *vehicle);
    void onFrequencyChanged();

private:
    void _request(Vehicle *vehicle);

    uint _frequency = defaultFrequency;
    bool _initialized = false;
    QHash<Vehicle *, QPointer<VehicleCommandExecutor>> _executors;
};
