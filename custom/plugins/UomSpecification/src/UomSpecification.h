#pragma once

#include "NetworkClockHTTP.h"
#include "PluginsBase.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class UomSpecificationSettings;
class Vehicle;

// The edition's link to the national UAV operation-management service: owns the service settings while the
// remote-ID region is CN (2), lists the vehicles the service applies to, refuses arming an aircraft that is not
// registered or not activated, and keeps the network clock of the flight-data records.
class UomSpecification : public PluginsBase
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_MOC_INCLUDE("UomSpecificationSettings.h")
    Q_PROPERTY(UomSpecificationSettings *settings READ settings NOTIFY settingsChanged)
    Q_PROPERTY(QStringList vehicles READ vehicles NOTIFY vehiclesChanged)
    Q_PROPERTY(int activeVehicleIndex READ activeVehicleIndex WRITE setActiveVehicleIndex NOTIFY activeVehicleIndexChanged)
    Q_PROPERTY(Vehicle *activeVehicle READ activeVehicle NOTIFY activeVehicleIndexChanged)

public:
    static constexpr int regionCN = 2;
    static constexpr int clockPeriodMs = 600000;

    explicit UomSpecification(QObject *parent = nullptr);
    ~UomSpecification() override;

    /// The plug-in, null before it is constructed and once it is gone.
    static UomSpecification *instance();

    QString pluginName() const override { return QStringLiteral("UomSpecification"); }
    QString displayName() const override { return QStringLiteral("UOM规范插件"); }
    QString description() const override { return QStringLiteral("这是一个UOM规范插件"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;
    /// Stops the network clock while the application is whole, so that no request of it outlives the application.
    void cleanup() override;

    UomSpecificationSettings *settings() const;
    QStringList vehicles() const;
    int activeVehicleIndex() const { return _activeVehicleIndex; }
    void setActiveVehicleIndex(int activeVehicleIndex);
    Vehicle *activeVehicle() const;

    /// False, after telling the user, when the CN region's registration check refuses arming the vehicle.
    bool isArmAllowed(Vehicle *vehicle);
    /// The network clock's time, for the flight-data records.
    QDateTime currentDateTime() const { return _clock.currentDateTime(); }
    NetworkClockHTTP *networkClock() { return &_clock; }
    /// The user manual copied from the resources into a temporary folder; empty when that fails.
    Q_INVOKABLE QString getUserManualFileName();

signals:
    void settingsChanged();
    void vehiclesChanged(int count);
    void activeVehicleIndexChanged();

private slots:
    void _onApplicationInit();
    void _activeVehicleChanged(Vehicle *activeVehicle);
    void _onIsCNRegionChanged(const QVariant &value);

private:
    bool _isEligible(Vehicle *vehicle) const;
    QList<Vehicle *> _eligibleVehicles() const;

    QPointer<UomSpecificationSettings> _settings;
    int _activeVehicleIndex = -1;
    QString _userManualPath;
    NetworkClockHTTP _clock;
};
