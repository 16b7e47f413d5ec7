#pragma once

#include "PluginsBase.h"

#include <QtCore/QList>
#include <QtCore/QPair>

class Vehicle;

namespace Mrv {
class RemoteSettings;
}

// The edition's keeper of the vehicle-kept settings: one Mrv::RemoteSettings per vehicle, the first load of an
// ArduPilot vehicle's settings as soon as its serial and parameters are known, and the settings handed to
// plug-ins, QML and the core.
class RemoteSettingsManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit RemoteSettingsManager(QObject *parent = nullptr);
    ~RemoteSettingsManager() override;

    QString pluginName() const override { return QStringLiteral("RemoteSettingsManager"); }
    QString displayName() const override;
    QString description() const override;

    /// The process-wide manager, or null when there is none.
    static RemoteSettingsManager *instance();

    /// The vehicle's settings, created when missing; null for a vehicle the vehicle manager does not hold.
    Q_INVOKABLE Mrv::RemoteSettings *getRemoteSettings(Vehicle *vehicle);

    /// The settings file on the vehicle.
    QString remotePath() const { return _remotePath; }

signals:
    void remoteSettingsAdded(Vehicle *vehicle, Mrv::RemoteSettings *settings);
    void remoteSettingsRemoved(Vehicle *vehicle, Mrv::RemoteSettings *settings);

public slots:
    void _onAppInitialized();
    void onVehicleAdded(Vehicle *vehicle);
    void onVehicleRemoved(Vehicle *vehicle);

private:
    Mrv::RemoteSettings *_getOrCreate(Vehicle *vehicle);

    QString _remotePath;
    QList<QPair<Vehicle *, Mrv::RemoteSettings *>> _entries;
    static RemoteSettingsManager *_instance;
};
