#pragma once

#include "PluginsBase.h"

class LinkInterface;
class Vehicle;

// The edition's no-fly-zone manager. Optional: callers test instance() for null first. So far only what the
// links need (it registers itself as their disconnect hook) and its place in the plug-in registry.
class NoFlyZoneManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit NoFlyZoneManager(QObject *parent = nullptr);
    ~NoFlyZoneManager() override;

    QString pluginName() const override { return QStringLiteral("NoFlyZoneManager"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    /// The manager, or nullptr when none exists.
    static NoFlyZoneManager *instance() { return _instance; }

    /// A link (or, for null, every link) goes away: restores what the manager changed on its vehicle.
    void vehicleDisconnect(LinkInterface *link);

private:
    static NoFlyZoneManager *_instance;
};
