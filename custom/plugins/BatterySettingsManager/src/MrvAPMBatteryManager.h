#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <nlohmann/json.hpp>

class MrvAPMNoneBattery;
class MrvAPMOtherBattery;
class MrvBattery;
class QmlObjectListModel;
class Vehicle;

namespace Mrv {
class RemoteSettingsProxy;
}

// Configures one battery monitor (battery 1 or 2) of one ArduPilot vehicle for a power module of the catalogue:
// works out which row the vehicle is configured for, writes the parameters of the row the user picks (a second
// stage after a reboot for analog modules), and keeps the choice in the vehicle's settings under "powers" (element
// 0 for battery 1, element 1 for battery 2). Messages to the operator are banners.
class MrvAPMBatteryManager : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("MrvBattery.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(QmlObjectListModel *supportedBatteryList READ supportedBatteryList CONSTANT)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY activeIndexChanged)
    Q_PROPERTY(SetupState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(int instance READ instance CONSTANT)

public:
    enum SetupState {
        SetupStateNone = 0,
        SetupStateRunning = 1,
        SetupStateTimeout = 2,
        SetupStateError = 3,
    };
    Q_ENUM(SetupState)

    /// The time a setup or tear-down of a module may take.
    static constexpr int setupTimeoutMs = 20000;
    static constexpr const char *powersKey = "powers";
    static constexpr const char *nameKey = "name";
    static constexpr const char *rebootKey = "reboot";

    MrvAPMBatteryManager(int instance, Vehicle *vehicle, QObject *parent = nullptr);
    ~MrvAPMBatteryManager() override;

    QmlObjectListModel *supportedBatteryList() const { return _list; }
    bool running() const { return _running; }
    int activeIndex() const { return _activeIndex; }
    SetupState state() const { return _state; }
    bool expanded() const { return _expanded; }
    void setExpanded(bool expanded);
    int instance() const { return _instance; }
    Vehicle *vehicle() const { return _vehicle; }
    MrvBattery *noneBattery() const;
    MrvBattery *otherBattery() const;

    /// Configures the vehicle for this kind (a row of the list or the None kind); ignored while a run is on.
    Q_INVOKABLE void setBattery(MrvBattery *battery);
    /// Switches to the Other row unless it is already active.
    Q_INVOKABLE void setCustomBattery();
    /// With a row active: switches the monitor off and clears the stored entry.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void refreshAllParameters();

signals:
    void runningChanged();
    void activeIndexChanged();
    void stateChanged();
    void expandedChanged();
    /// A reset has been stored.
    void resetCompleted();
    void loadCompleted();

protected slots:
    void onPowerRunningChanged();
    void onStateChanged();
    void onRemoteLoadCompleted(int ecode);
    void onRemoteSaveCompleted(int ecode);
    /// The stored configuration was cleared: matched again without it.
    void onRemoteCleared();
    void onPowerRequestWriteRemote();
    void onPowerSetupCompleted();
    void onPowerSetupFailed(bool timeout);
    void onPowerTeardownCompleted();
    void onPowerTeardownFailed(bool timeout);
    void onParametersReadyChanged(bool parametersReady);
    void onMonitorValueChanged(QVariant value);

private:
    void _buildCatalogue();
    void _addBattery(MrvBattery *battery, bool listed);
    void _setState(SetupState state);
    void _setActiveIndex(int index);
    void _setRunning(bool running);
    MrvBattery *_row(int index) const;
    QString _parameterName(const QString &suffix) const;
    /// The parameter's raw value; invalid when the vehicle lacks it.
    QVariant _parameterValue(const QString &name) const;
    bool _parameterExists(const QString &name) const;

    void _showPowerMessage(const QString &text) const;
    void _reportConfigMissing() const;
    void _reportSetupFailed();
    void _reportSetupTimedOut();

    void _checkRemoteAvailable();
    void _settleAfterLoad();
    bool _matchVehicleConfig();
    MrvBattery *_autoDetect(int monitor) const;
    /// The stored entry of this battery, or null (nothing stored, or no usable document).
    const nlohmann::json *_remoteEntry() const;
    void _writeRemoteEntry();
    void _clearRemoteEntry();
    void _startTargetSetup();

    QmlObjectListModel *_list;
    bool _running = false;
    int _activeIndex = -1;
    SetupState _state = SetupStateNone;
    bool _expanded = false;
    QPointer<Vehicle> _vehicle;
    int _instance;
    MrvBattery *_target = nullptr;
    bool _savePending = false;
    MrvAPMOtherBattery *_other = nullptr;
    MrvAPMNoneBattery *_none = nullptr;
    bool _refreshPending = false;
    Mrv::RemoteSettingsProxy *_remote = nullptr;
    /// The first settling after the remote settings were read (or found missing) has run.
    bool _loadSettled = false;
};
