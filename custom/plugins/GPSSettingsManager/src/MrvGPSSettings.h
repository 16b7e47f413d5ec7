#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

class MrvDBCANGPSProvider;
class MrvGPS;
class MrvGPSConfigurator;
class MrvParameterWriter;
class Rebooter;
class Vehicle;

// The GPS configuration of one ArduPilot vehicle: its two slot configurators driven in order (slot 1, slot 2,
// then the dual-antenna yaw source), the rule that two serial-port receivers share the flight controller only
// with the second one on port 1, the vehicle's dual-antenna state, the table of which GPS instance uses which
// GPS serial port (port 0: SERIAL3_PROTOCOL, port 1: SERIAL4_PROTOCOL), the pending two-receiver CAN
// configuration, and the block on vehicle reboots while anything writes.
class MrvGPSSettings : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("MrvDBCANGPSProvider.h")
    Q_MOC_INCLUDE("MrvGPS.h")
    Q_MOC_INCLUDE("MrvGPSConfigurator.h")
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(MrvGPSConfigurator *gps1 READ gps1 CONSTANT)
    Q_PROPERTY(MrvGPSConfigurator *gps2 READ gps2 CONSTANT)
    Q_PROPERTY(Vehicle *vehicle READ vehicle CONSTANT)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool gps2Enabled READ gps2Enabled WRITE setGps2Enabled NOTIFY gps2EnabledChanged)
    Q_PROPERTY(bool dualAntennaEnabled READ dualAntennaEnabled WRITE setDualAntennaEnabled NOTIFY dualAntennaEnableChanged)
    Q_PROPERTY(bool dualAntennaSupported READ dualAntennaSupported WRITE setDualAntennaSupported NOTIFY dualAntennaSupportChanged)
    Q_PROPERTY(SourceYaw dualAntennaSrcYaw READ dualAntennaSrcYaw WRITE setDualAntennaSrcYaw NOTIFY dualAntennaSrcYawChanged)
    Q_PROPERTY(ConfigState configState READ configState WRITE setConfigState NOTIFY configStateChanged)
    Q_PROPERTY(MrvDBCANGPSProvider *dbcanGPSProvider READ dbcanGPSProvider CONSTANT)
    Q_PROPERTY(bool requestToSetup READ requestToSetup WRITE setRequestToSetup NOTIFY requestToSetupChanged)
    Q_PROPERTY(bool showGPS2 READ showGPS2 NOTIFY showGPS2Changed)

public:
    enum SourceYaw {
        SourceYawUnknow = 0,
        SourceYawGPSOnly = 1,
        SourceYawGPSWithCompass = 2,
    };
    Q_ENUM(SourceYaw)
    enum ConfigState {
        ConfigStateNone = 0,
        ConfigStateConfigured = 1,
    };
    Q_ENUM(ConfigState)

    static constexpr int portCount = 2;
    /// The time the yaw-source write may take.
    static constexpr int yawWriteTimeoutMs = 10000;
    /// GPS types of the base and the rover of a moving-baseline pair.
    static constexpr int movingBaselineBaseType = 17;
    static constexpr int movingBaselineRoverType = 18;

    MrvGPSSettings(Vehicle *vehicle, QObject *parent = nullptr);
    ~MrvGPSSettings() override;

    MrvGPSConfigurator *gps1() const { return _gps1; }
    MrvGPSConfigurator *gps2() const { return _gps2; }
    Vehicle *vehicle() const { return _vehicle; }
    bool running() const { return _running; }
    bool gps2Enabled() const { return _gps2Enabled; }
    /// Ignored while anything writes.
    void setGps2Enabled(bool enabled);
    bool dualAntennaEnabled() const { return _dualAntennaEnabled; }
    /// Reads the state from the vehicle again (the value is not used), then applies the pending yaw source.
    void setDualAntennaEnabled(bool enabled);
    bool dualAntennaSupported() const { return _dualAntennaSupported; }
    void setDualAntennaSupported(bool supported);
    /// The vehicle's yaw source as read.
    SourceYaw dualAntennaSrcYaw() const { return _dualAntennaSrcYaw; }
    /// Writes the yaw source (the value follows the vehicle); unknown only completes the configuration.
    void setDualAntennaSrcYaw(SourceYaw yaw);
    ConfigState configState() const { return _configState; }
    void setConfigState(ConfigState state);
    MrvDBCANGPSProvider *dbcanGPSProvider() const { return _dbcanGPSProvider; }
    bool requestToSetup() const { return _requestToSetup; }
    void setRequestToSetup(bool request);
    bool showGPS2() const { return _showGPS2; }

    /// Records that the GPS instance (-1: none) uses the port; a port outside the table is ignored.
    void setPortOwner(int instance, int port);
    /// The GPS instance that uses the port; -1 when it is free or outside the table.
    int portOwner(int port) const;

    /// Whether the two serial-port receivers cannot share the flight controller in these slots.
    Q_INVOKABLE bool isGPSConflicting(MrvGPS *gpsItem1, MrvGPS *gpsItem2) const;
    /// Sets slot 1, then slot 2, then the yaw source up; either item may be null (no receiver).
    Q_INVOKABLE void setupGPS(MrvGPS *gpsItem1, MrvGPS *gpsItem2, SourceYaw dualAntennaSrcYaw);
    Q_INVOKABLE void checkRemoteConfig();
    /// The GPS type parameter of the instance on this vehicle's firmware.
    Q_INVOKABLE QString typeParameterName(int instance) const;
    /// The product names of the configured receivers joined by ","; "Unknown" when there is none.
    Q_INVOKABLE QString productNames() const;

signals:
    void runningChanged();
    void gps2EnabledChanged();
    void dualAntennaEnableChanged();
    void dualAntennaSupportChanged();
    void dualAntennaSrcYawChanged();
    void configStateChanged();
    void requestToSetupChanged();
    void showGPS2Changed();
    void configCompleted();

public slots:
    void onGpsSetupStateChanged();
    void onGPS2EnabledChanged();
    void onGPS2Disbaled();
    void onGPS1Initialized();
    void onGPS2Initialized();
    void onGPSSetupCompleted();
    void onSourceYawWriteDone(int succeeded, int failed);
    void onSourceYawWriteTimeout();
    void onGPS1TypeChanged(const QVariant &value);
    void onGPS2TypeChanged(const QVariant &value);
    void onSettingsLoadCompleted(int ecode);
    void updateSourceYaw(const QVariant &value);
    void onRunningChanged();
    void onRawValueChanged(const QVariant &value);

private:
    void _setRunning(bool running);
    void _setGps2Enabled(bool enabled);
    void _setShowGPS2(bool show);
    void _updateDualAntennaEnabled();
    void _updateDualAntennaSupported();
    void _onGPSTypeChanged();
    /// The integer value of the vehicle's parameter; 0 when it has none.
    int _intParameter(const QString &name) const;
    void _showVehicleMessage(const QString &text) const;
    Rebooter *_rebooter() const;

    QList<int> _portOwners{-1, -1};
    MrvGPSConfigurator *_gps1 = nullptr;
    MrvGPSConfigurator *_gps2 = nullptr;
    QPointer<Vehicle> _vehicle;
    bool _running = false;
    bool _gps2Enabled = false;
    bool _dualAntennaEnabled = false;
    bool _dualAntennaSupported = false;
    SourceYaw _dualAntennaSrcYaw = SourceYawUnknow;
    QPointer<MrvGPS> _pendingGPS1;
    QPointer<MrvGPS> _pendingGPS2;
    SourceYaw _pendingSrcYaw = SourceYawUnknow;
    /// Slot 1 of a setupGPS chain is being set up: slot 2 follows it.
    bool _chainAtSlot1 = false;
    ConfigState _configState = ConfigStateNone;
    MrvDBCANGPSProvider *_dbcanGPSProvider = nullptr;
    bool _requestToSetup = false;
    bool _showGPS2 = false;
    MrvParameterWriter *_yawWriter = nullptr;
    bool _rebootDisabled = false;
};
