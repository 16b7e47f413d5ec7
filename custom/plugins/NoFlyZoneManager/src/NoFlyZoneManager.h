#pragma once

#include <QtCore/QObject>

class LinkInterface;
class Vehicle;

// The edition's no-fly-zone manager. Optional: callers test instance() for null first. So far only what the
// links need: it registers itself as their disconnect hook; no manager is made yet, so instance() stays null.
class NoFlyZoneManager : public QObject
{
    Q_OBJECT

public:
    explicit NoFlyZoneManager(QObject *parent = nullptr);
    ~NoFlyZoneManager() override;

    /// The manager, or nullptr when none exists.
    static NoFlyZoneManager *instance() { return _instance; }

    /// A link (or, for null, every link) goes away: restores what the manager changed on its vehicle.
    void vehicleDisconnect(LinkInterface *link);

private:
    static NoFlyZoneManager *_instance;
};
