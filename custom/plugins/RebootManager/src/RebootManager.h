#pragma once

#include "PluginsBase.h"

#include <QtCore/QList>

class Rebooter;
class Vehicle;

// The edition's reboot manager: one Rebooter per connected vehicle.
class RebootManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit RebootManager(QObject *parent = nullptr);
    ~RebootManager() override;

    QString pluginName() const override { return QStringLiteral("RebootManager"); }
    QString displayName() const override;
    QString description() const override;

    /// The process-wide manager, or null when there is none.
    static RebootManager *instance();

    /// The vehicle's rebooter, created when missing; null for a vehicle the vehicle manager does not hold.
    Q_INVOKABLE Rebooter *getRebooter(Vehicle *vehicle);

public slots:
    void _onAppInitialized();
    void onVehicleAdded(Vehicle *vehicle);
    void onVehicleRemoved(Vehicle *vehicle);

private:
    Rebooter *_getOrCreate(Vehicle *vehicle);

    QList<Rebooter *> _rebooters;
    static RebootManager *_instance;
};
