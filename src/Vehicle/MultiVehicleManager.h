#pragma once

#include "LinkConfiguration.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

class LinkInterface;
class QmlObjectListModel;
class Vehicle;

// The process-wide owner of every vehicle: makes a vehicle from the first autopilot heartbeat of a new system
// id, tracks the active vehicle, deletes a vehicle in two phases once its last link is gone, sends the
// station's own heartbeat once a second, owns the offline-editing vehicle and reconnects to a vehicle that
// was rebooted.
class MultiVehicleManager : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(bool activeVehicleAvailable READ activeVehicleAvailable NOTIFY activeVehicleAvailableChanged)
    Q_PROPERTY(bool parameterReadyVehicleAvailable READ parameterReadyVehicleAvailable
                   NOTIFY parameterReadyVehicleAvailableChanged)
    Q_PROPERTY(Vehicle *activeVehicle READ activeVehicle WRITE setActiveVehicle NOTIFY activeVehicleChanged)
    Q_PROPERTY(bool reconnectDialogVisible READ reconnectDialogVisible NOTIFY reconnectStateChanged)
    Q_PROPERTY(bool reconnectInProgress READ reconnectInProgress NOTIFY reconnectStateChanged)
    Q_PROPERTY(bool reconnectTimedOut READ reconnectTimedOut NOTIFY reconnectStateChanged)
    Q_PROPERTY(QString reconnectDialogTitle READ reconnectDialogTitle NOTIFY reconnectStateChanged)
    Q_PROPERTY(QString reconnectDialogMessage READ reconnectDialogMessage NOTIFY reconnectStateChanged)
    Q_PROPERTY(QmlObjectListModel *vehicles READ vehicles CONSTANT)
    Q_PROPERTY(QmlObjectListModel *selectedVehicles READ selectedVehicles CONSTANT)
    Q_PROPERTY(Vehicle *offlineEditingVehicle READ offlineEditingVehicle CONSTANT)

public:
    static MultiVehicleManager *instance();
    static void registerQmlTypes();

    static constexpr int gcsHeartbeatRateMSecs = 1000;
    static constexpr int autoReconnectAttemptMSecs = 3000;
    static constexpr int autoReconnectTimeoutMSecs = 120000;
    /// The delay between the two phases of an active-vehicle change or a deletion.
    static constexpr int phaseDelayMSecs = 20;

    /// Creates the offline-editing vehicle, follows the heartbeats and starts the station's heartbeat; once.
    void init();

    /// The vehicle the user works with; nullptr when none is connected.
    Vehicle *activeVehicle() const { return _activeVehicle; }
    /// Changes it in two phases 20 ms apart, so that QML first sees that none is available.
    void setActiveVehicle(Vehicle *vehicle);
    /// The vehicle used for planning without a connection; always present.
    Vehicle *offlineEditingVehicle();
    /// The connected vehicles, in creation order.
    QmlObjectListModel *vehicles();
    QmlObjectListModel *selectedVehicles();
    bool activeVehicleAvailable() const { return _activeVehicleAvailable; }
    bool parameterReadyVehicleAvailable() const { return _parameterReadyVehicleAvailable; }
    /// The timer of the station's heartbeat: every timeout sends one on each connected link.
    const QTimer *gcsHeartbeatTimer() const { return &_gcsHeartbeatTimer; }

    bool reconnectInProgress() const { return _reconnectInProgress; }
    bool reconnectTimedOut() const { return _reconnectTimedOut; }
    bool reconnectDialogVisible() const { return _reconnectInProgress || _reconnectTimedOut; }
    QString reconnectDialogTitle() const;
    QString reconnectDialogMessage() const;

    Q_INVOKABLE Vehicle *getVehicleById(int vehicleId) const;
    Q_INVOKABLE void selectVehicle(int vehicleId);
    Q_INVOKABLE void deselectVehicle(int vehicleId);
    Q_INVOKABLE void deselectAllVehicles();
    Q_INVOKABLE void cancelAutoReconnect();
    /// Waits for the vehicle to come back on its links after a reboot.
    void startAutoReconnect(Vehicle *vehicle);

signals:
    void vehicleAdded(Vehicle *vehicle);
    void vehicleRemoved(Vehicle *vehicle);
    void activeVehicleAvailableChanged(bool activeVehicleAvailable);
    void parameterReadyVehicleAvailableChanged(bool parameterReadyVehicleAvailable);
    void activeVehicleChanged(Vehicle *activeVehicle);
    void reconnectStateChanged();

public slots:
    void _deleteVehiclePhase1(Vehicle *vehicle);
    void _deleteVehiclePhase2(Vehicle *vehicle);
    void _setActiveVehiclePhase2(Vehicle *vehicle);
    void _vehicleParametersReadyChanged(bool parametersReady);
    void _sendGCSHeartbeat();
    void _vehicleHeartbeatInfo(LinkInterface *link, int vehicleId, int componentId, int vehicleFirmwareType,
                               int vehicleType);
    void _requestProtocolVersion(unsigned version);
    void _attemptAutoReconnect();
    void _handleAutoReconnectTimeout();

private:
    MultiVehicleManager();

    void _setActiveVehicleAvailable(bool available);
    void _setParameterReadyVehicleAvailable(bool available);
    void _makeAvailable(Vehicle *vehicle);
    void _stopAutoReconnect(bool timedOut);
    /// Every link carrying vehicles sends the highest MAVLink version that all of them speak.
    void _applyLinkProtocolVersions();

    QTimer _gcsHeartbeatTimer;
    QTimer _autoReconnectAttemptTimer;
    QTimer _autoReconnectTimeoutTimer;
    QmlObjectListModel *_vehicles = nullptr;
    QmlObjectListModel *_selectedVehicles = nullptr;
    Vehicle *_offlineEditingVehicle = nullptr;
    bool _activeVehicleAvailable = false;
    bool _parameterReadyVehicleAvailable = false;
    Vehicle *_activeVehicle = nullptr;
    QList<Vehicle *> _deletingVehicles; ///< between deletion phase 1 and 2
    QList<SharedLinkConfigurationPtr> _reconnectLinkConfigs;
    int _reconnectVehicleId = -1;
    bool _reconnectInProgress = false;
    bool _reconnectTimedOut = false;
    bool _initialized = false;
};
