#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

class DroneCANManager;
class Fact;
class NoFlyZoneRemoteSettings;
class NoFlyZoneSettings;
class QTimer;
class Vehicle;

// Keeps rudder-stick arming off on the vehicles the no-fly-zone manager blocks: ARMING_RUDDER goes to 0 once its
// value is backed up on the vehicle's card, and the remote-ID module's GCS_ARMABLE to 0; releasing a vehicle
// writes both back. A backup left on the card by an earlier run is restored when the vehicle connects.
// A restore never waits in a nested event loop: the value goes out at once and the vehicle's PARAM_VALUE
// confirms it within restoreTimeoutMs; restoring tells whether any restore is still unconfirmed.
class NoFlyZoneRemoteParamManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool restoring READ restoring NOTIFY restoringChanged)

public:
    static constexpr const char *armingRudderName = "ARMING_RUDDER";
    static constexpr const char *gcsArmableName = "GCS_ARMABLE";
    static constexpr int restoreTimeoutMs = 1000;
    static constexpr int canForwardStopDelayMs = 1000;

    explicit NoFlyZoneRemoteParamManager(QObject *parent = nullptr);
    ~NoFlyZoneRemoteParamManager() override;

    /// Follows the vehicle manager's vehicles from now on.
    void init();
    void setNoFlyZoneSettings(NoFlyZoneSettings *settings) { _settings = settings; }

    /// Blocks arming on the disarmed vehicles whose ids (decimal) are listed, releases every other vehicle.
    void applyBlockedVehicles(const QStringList &vehicleIds);
    void backupAndDisableParam(Vehicle *vehicle);
    /// Gives the vehicle back both: ARMING_RUDDER from its backup and the remote-ID module's GCS_ARMABLE 1 (saved).
    void release(Vehicle *vehicle);
    void recoverParam(Vehicle *vehicle);
    void setGcsArmable(Vehicle *vehicle, bool armable);

    bool restoring() const { return !_pending.isEmpty(); }
    bool isInitialised(Vehicle *vehicle) const { return _initialised.value(vehicle, false); }
    NoFlyZoneRemoteSettings *remoteSettings(Vehicle *vehicle) const { return _remoteSettings.value(vehicle, nullptr); }

public slots:
    void _onVehicleAdded(Vehicle *vehicle);
    void _onVehicleRemoved(Vehicle *vehicle);
    void _recoverAndRemoveParam(Vehicle *vehicle);

signals:
    void restoringChanged();
    /// A restore of the vehicle ended: confirmed by the vehicle, or not within restoreTimeoutMs.
    void restoreFinished(Vehicle *vehicle, bool confirmed);

private:
    struct PendingRestore
    {
        QPointer<Vehicle> vehicle;
        QPointer<Fact> fact;
        int value = 0;
        QMetaObject::Connection connection;
        QTimer *timer = nullptr;
    };

    NoFlyZoneRemoteSettings *_keeper(Vehicle *vehicle);
    /// The vehicle's ARMING_RUDDER when its parameters are ready and it has one; logs why not otherwise.
    Fact *_armingRudder(Vehicle *vehicle) const;
    bool _armingAllowedBySettings() const;
    void _finishRestore(Vehicle *vehicle, bool confirmed);
    void _cancelRestore(Vehicle *vehicle);

    QMap<Vehicle *, bool> _initialised;
    QMap<Vehicle *, bool> _restored;
    QMap<Vehicle *, NoFlyZoneRemoteSettings *> _remoteSettings;
    QMap<Vehicle *, PendingRestore> _pending;
    NoFlyZoneSettings *_settings = nullptr;
};
