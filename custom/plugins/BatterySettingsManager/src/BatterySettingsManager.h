#pragma once

#include "PluginsBase.h"

#include <QtCore/QList>

class MrvAPMBatteryGroup;
class Vehicle;

// The edition's BatterySettingsManager plug-in: one battery group per ArduPilot vehicle whose parameters are
// ready, in that order; reached from QML as the singleton BatterySettings.
class BatterySettingsManager : public PluginsBase
{
    Q_OBJECT
    Q_MOC_INCLUDE("MrvAPMBatteryGroup.h")
    Q_MOC_INCLUDE("Vehicle.h")

public:
    explicit BatterySettingsManager(QObject *parent = nullptr);
    ~BatterySettingsManager() override;

    /// The first plug-in constructed; null before one exists and after it is gone.
    static BatterySettingsManager *instance();

    QString pluginName() const override { return QStringLiteral("BatterySettingsManager"); }
    QString displayName() const override;
    QString description() const override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    /// The vehicle's battery group; null for a vehicle without one.
    Q_INVOKABLE MrvAPMBatteryGroup *getBatteryGroup(Vehicle *vehicle) const;

public slots:
    void _onAppInitialized();
    void onVehicleAdded(Vehicle *vehicle);
    void onVehicleRemoved(Vehicle *vehicle);
    void onParametersReadyChanged(bool ready);

private:
    void _addGroup(Vehicle *vehicle);

    QList<MrvAPMBatteryGroup *> _groups;
    static BatterySettingsManager *_instance;
};
