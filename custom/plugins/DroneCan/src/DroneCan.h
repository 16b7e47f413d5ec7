#pragma once

#include "PluginsBase.h"

#include <QtCore/QMap>

class DroneCANMonitor;
class Vehicle;

// The edition's DroneCan plug-in: one remote-ID module monitor per vehicle, and the QML types of the DroneCAN
// setup page.
class DroneCan : public PluginsBase
{
    Q_OBJECT

public:
    /// The names of the remote-ID module's node and the vehicle parameters that must be 1 for a scan.
    static const QStringList targetNames;
    static const QStringList requiredParameters;

    explicit DroneCan(QObject *parent = nullptr);
    ~DroneCan() override;

    /// The first plug-in constructed, null once it is gone.
    static DroneCan *instance();
    DroneCANMonitor *monitor(Vehicle *vehicle) const;

    QString pluginName() const override { return QStringLiteral("DroneCan"); }
    QString displayName() const override { return QStringLiteral("DroneCan"); }
    QString description() const override;
    bool initialize() override;
    void cleanup() override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

signals:
    void ridMonitorAdded(Vehicle *vehicle);
    void ridMonitorRemoved(Vehicle *vehicle);

private slots:
    void _onAppInitialized();
    void _onVehicleAdded(Vehicle *vehicle);
    void _onVehicleRemoved(Vehicle *vehicle);

private:
    bool _initialized = false;
    QMap<Vehicle *, DroneCANMonitor *> _monitors;
};
