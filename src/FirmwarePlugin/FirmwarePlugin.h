#pragma once

#include "FactMetaData.h"
#include "MAVLinkLib.h"
#include "ZvtMAVLink.h"

#include <QtCore/QList>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(FirmwarePluginLog)

class QGeoCoordinate;

class Autotune;
class FactGroup;
class LinkInterface;
class MavlinkCameraControl;
class Vehicle;
struct GCSMotionReport;

// One row of a flight-mode table.
struct FirmwareFlightMode
{
    QString mode_name;
    uint8_t standard_mode = 0;
    uint32_t custom_mode = 0;
    bool canBeSet = false;
    bool advanced = false;
    bool fixedWing = false;
    bool multiRotor = false;
};

// The firmware-specific answers about a vehicle: its flight modes and their MAVLink encoding, guided actions,
// parameter metadata, mission commands, indicators and the latest-firmware check. One object serves every
// vehicle of its kind; what differs per vehicle comes in as the vehicle argument or lives in the vehicle's
// FirmwarePluginInstanceData. This base is also the generic plug-in for firmware that no factory claims.
class FirmwarePlugin : public QObject
{
    Q_OBJECT

public:
    explicit FirmwarePlugin(QObject *parent = nullptr);
    ~FirmwarePlugin() override;

    /// Bits of hasCapabilities.
    enum FirmwareCapabilities {
        SetFlightModeCapability = 1 << 0,
        PauseVehicleCapability = 1 << 1,
        GuidedModeCapability = 1 << 2,
        OrbitModeCapability = 1 << 3,
        TakeoffVehicleCapability = 1 << 4,
        ROIModeCapability = 1 << 5,
        ChangeHeadingCapability = 1 << 6,
        GuidedTakeoffCapability = 1 << 7,
    };

    /// major version -> (minor version -> (new name -> old name)).
    using ParameterRenameTable = QMap<int, QMap<int, QMap<QString, QString>>>;
    /// The outcome of a wait: true when the vehicle got there in time.
    using WaitDone = std::function<void(bool success)>;

    /// The set-up plug-in (an AutoPilotPlugin) of the vehicle, parented to it; nullptr while the set-up is not
    /// built in.
    virtual QObject *autopilotPlugin(Vehicle *vehicle);
    /// Called once by the vehicle after adopting the plug-in.
    virtual void prepareVehicle(Vehicle *vehicle);
    /// True when the firmware can do all of capabilities for the vehicle.
    virtual bool hasCapabilities(const Vehicle *vehicle, uint32_t capabilities) const;
    /// The names of the modes the user may select.
    virtual QStringList flightModes(Vehicle *vehicle) const;
    /// The mode name of a heartbeat's base and custom mode.
    virtual QString flightMode(uint8_t baseMode, uint32_t customMode) const;
    /// The base and custom mode of a mode name; false for a name the firmware does not know.
    virtual bool setFlightMode(const QString &flightMode, uint8_t *baseMode, uint32_t *customMode) const;
    /// True when a mode change goes as MAV_CMD_DO_SET_MODE, false when as a SET_MODE message.
    virtual bool setModeWithCommand() const { return false; }
    virtual QString pauseFlightMode() const { return QString(); }
    virtual QString missionFlightMode() const { return QString(); }
    virtual QString rtlFlightMode() const { return QString(); }
    virtual QString smartRTLFlightMode() const { return QString(); }
    virtual bool supportsSmartRTL() const { return false; }
    virtual QString landFlightMode() const { return QString(); }
    virtual QString takeoffFlightMode() const { return QString(); }
    virtual QString motorDetectionFlightMode() const { return QString(); }
    virtual QString stabilizedFlightMode() const { return QString(); }
    virtual QString takeControlFlightMode() const { return QString(); }
    /// True when the vehicle flies in the firmware's guided mode now.
    virtual bool isGuidedMode(const Vehicle *vehicle) const;
    virtual QString gotoFlightMode() const { return QString(); }
    virtual QString followFlightMode() const { return QString(); }

    // Guided operations; the base tells the user that guided mode is not supported.
    virtual void setGuidedMode(Vehicle *vehicle, bool guidedMode);
    virtual void pauseVehicle(Vehicle *vehicle);
    virtual void guidedModeRTL(Vehicle *vehicle, bool smartRTL);
    virtual void guidedModeLand(Vehicle *vehicle);
    virtual void guidedModeTakeoff(Vehicle *vehicle, double altitudeRelative);
    virtual void guidedModeChangeHeading(Vehicle *vehicle, const QGeoCoordinate &headingCoord);

    virtual double minimumTakeoffAltitudeMeters(Vehicle *vehicle) const;
    virtual double maximumHorizontalSpeedMultirotor(Vehicle *vehicle) const;
    virtual double maximumEquivalentAirspeed(Vehicle *vehicle) const;
    virtual double minimumEquivalentAirspeed(Vehicle *vehicle) const;
    virtual bool hasGripper(const Vehicle *vehicle) const;
    virtual bool haveMRSpeedLimits(Vehicle *vehicle) const;
    virtual bool haveFWSpeedLimits(Vehicle *vehicle) const;

    virtual void startTakeoff(Vehicle *vehicle);
    virtual void startMission(Vehicle *vehicle);
    /// forwardFlightLoiterRadius in metres, for vehicles in forward flight.
    virtual void guidedModeGotoLocation(Vehicle *vehicle, const QGeoCoordinate &gotoCoord,
                                        double forwardFlightLoiterRadius);
    virtual void guidedModeChangeAltitude(Vehicle *vehicle, double altitudeChange, bool pauseVehicle);
    virtual void guidedModeChangeGroundSpeedMetersSecond(Vehicle *vehicle, double groundspeed);
    virtual void guidedModeChangeEquivalentAirspeedMetersSecond(Vehicle *vehicle, double airspeed);

    /// The default of the joystick's transmitter-mode setting.
    virtual int defaultJoystickMode() const { return 2; }
    virtual bool supportsThrottleModeCenterZero() const { return true; }
    virtual bool supportsNegativeThrust(Vehicle *vehicle) const;
    virtual bool supportsRadio() const { return true; }
    virtual bool supportsJSButton() const { return false; }
    virtual bool supportsMotorInterference() const { return true; }

    /// Every received message of the vehicle, before the vehicle handles it; false drops it.
    virtual bool adjustIncomingMessage(Vehicle *vehicle, mavlink_message_t *message);
    /// Every message the vehicle sends, just before it is serialised.
    virtual void adjustOutgoingMessage(Vehicle *vehicle, LinkInterface *link, mavlink_message_t *message);
    /// True when the vehicle's mission list holds the home position, so sequence numbers go unchanged.
    virtual bool missionIncludesHome() const { return false; }
    /// The frame in which the autopilot reads the position and altitude of a command that comes as COMMAND_LONG,
    /// which carries none: MAV_FRAME_GLOBAL, MAVLink's own.
    virtual int commandLongFrame(int command) const;
    /// The flight mode a MAV_CMD_DO_SET_MODE with these parameters asks for, as the autopilot reads them: its name;
    /// empty when they ask for no mode change; none when they cannot be read.
    virtual std::optional<QString> flightModeOfSetModeCommand(double param1, double param2, double param3) const;
    /// True when MAV_CMD_MISSION_START's param1 chooses the item the mission starts at.
    virtual bool missionStartReadsFirstItem() const { return false; }
    /// The radius in metres of an orbit or loiter that gives none; NaN when unknown.
    virtual double defaultOrbitRadius(const Vehicle *vehicle) const;

    /// The version of a parameter metadata file; -1 and -1 when unknown.
    virtual void parameterMetaDataVersion(const QString &metaDataFile, int &majorVersion, int &minorVersion);
    /// The built-in parameter metadata file for the vehicle; empty when there is none.
    virtual QString _internalParameterMetaDataFile(const Vehicle *vehicle) const;
    /// A metadata object read from the file, owned by the plug-in; nullptr when the firmware has none.
    virtual QObject *loadParameterMetaData(const QString &metaDataFile);
    /// The metadata of one parameter from an object made by loadParameterMetaData.
    virtual FactMetaData *getMetaDataForFact(QObject *parameterMetaData, const QString &name,
                                             FactMetaData::ValueType_t type, MAV_TYPE vehicleType);

    /// The mission commands of a vehicle class; empty means all.
    virtual QList<MAV_CMD> supportedMissionCommands(ZvtMAVLink::VehicleClass_t vehicleClass) const;
    /// The resource that overrides the command descriptions for the vehicle class; empty for a bad class.
    virtual QString missionCommandOverrides(ZvtMAVLink::VehicleClass_t vehicleClass) const;
    virtual const ParameterRenameTable &parameterRenameTable() const;
    virtual int parameterRenameLastMinor(int majorVersion) const;
    virtual bool coaxialMotors(Vehicle *vehicle) const;
    virtual bool xConfigMotors(Vehicle *vehicle) const;
    /// The parameter file of the offline-editing vehicle; empty when there is none.
    virtual QString offlineEditingParameterFile(Vehicle *vehicle) const;
    virtual QString brandImageIndoor(const Vehicle *vehicle) const;
    virtual QString brandImageOutdoor(const Vehicle *vehicle) const;
    virtual QString vehicleImageOpaque(const Vehicle *vehicle) const;
    virtual QString vehicleImageOutline(const Vehicle *vehicle) const;
    virtual QVariant mainStatusIndicatorContentItem(const Vehicle *vehicle) const;
    /// The toolbar indicators (QUrl each); the first call fixes the list for every vehicle.
    virtual const QVariantList &toolIndicators(const Vehicle *vehicle);
    virtual const QVariantList &modeIndicators(const Vehicle *vehicle);
    /// The vehicle's camera manager (a ZvtCameraManager), owned by the vehicle; nullptr when the camera
    /// subsystem is not built in. The control of a camera that sent CAMERA_INFORMATION comes from
    /// createCameraControl.
    virtual QObject *createCameraManager(Vehicle *vehicle);
    virtual MavlinkCameraControl *createCameraControl(const mavlink_camera_information_t *info, Vehicle *vehicle,
                                                      int compID, QObject *parent = nullptr);
    /// The vehicle's own firmware-specific telemetry groups by name, new ones parented to the vehicle; empty for
    /// none. Called once per vehicle.
    virtual QMap<QString, FactGroup *> firmwareFactGroups(Vehicle *vehicle);
    virtual void batteryUseEstimates(Vehicle *vehicle, int &mAhBattery, double &hoverAmps, double &cruiseAmps) const;
    /// The parameter that disarms the vehicle by itself; empty when the firmware has none.
    virtual QString autoDisarmParameter(Vehicle *vehicle);
    /// The gimbal axes the vehicle can move; false when it has no gimbal the firmware knows of.
    virtual bool gimbalAxes(Vehicle *vehicle, bool &rollSupported, bool &pitchSupported, bool &yawSupported) const;
    /// The custom mode of a HIGH_LATENCY or HIGH_LATENCY2 message.
    virtual uint32_t customModeFromHighLatency(uint16_t highLatencyCustomMode) const;
    /// Looks for a newer stable firmware for the vehicle; a newer one lands in its newerFirmwareVersion.
    virtual void checkLatestStableVersion(Vehicle *vehicle);
    /// Adjusts the metadata of one of the vehicle's own facts for the vehicle type.
    virtual void adjustParameterMetaData(MAV_TYPE vehicleType, FactMetaData *metaData);
    /// Sends the ground station's position as FOLLOW_TARGET on the vehicle's primary link.
    virtual void sendGCSMotionReport(Vehicle *vehicle, const GCSMotionReport &motionReport,
                                     uint8_t estimationCapabilities);
    /// The vehicle's flight time text.
    virtual QString hobbsMeter(Vehicle *vehicle) const;
    /// The vehicle's autotune command object, parented to it.
    virtual Autotune *createAutotune(Vehicle *vehicle);
    /// The 32-bit custom mode of a high-latency message's 16-bit one.
    virtual uint32_t highLatencyCustomModeTo32Bits(uint16_t highLatencyCustomMode) const;
    /// Replaces the flight-mode table with the modes the vehicle reported itself.
    virtual void setAvailableFlightModes(const QList<FirmwareFlightMode> &modeList);
    /// Where the latest firmware versions are listed; empty when the firmware has no such list.
    virtual QString _getLatestVersionFileUrl(Vehicle *vehicle);
    /// Reads the downloaded version file and marks the vehicle when it runs an older official firmware.
    virtual void versionFileDownloaded(const QString &remoteFile, const QString &localFile, Vehicle *vehicle);
    /// The pattern whose first group is the latest stable version in the downloaded file.
    virtual QString versionRegex() const;
    /// The firmware's own number for a mode code; the ArduPilot plug-ins map codes there.
    virtual uint32_t customModeFor(uint32_t code) const;

    const QList<FirmwareFlightMode> &flightModeList() const { return _flightModeList; }

    /// 1 when the vehicle's firmware is newer than major.minor.patch, -1 when older, 0 when the same.
    static int versionCompare(const Vehicle *vehicle, int major, int minor, int patch);
    /// The same for a "major.minor.patch" text; -1 with a warning when it has not three parts.
    static int versionCompare(const Vehicle *vehicle, const QString &compare);

    /// Arms the vehicle unless it is armed, then reports within about 1.5 s whether it is. Waits without
    /// blocking: done runs later from the event loop (at once when the vehicle is armed already), and never
    /// when the vehicle goes away first.
    static void armAndWait(Vehicle *vehicle, const WaitDone &done = {});
    /// Asks for the flight mode up to three times, about 1.3 s apart, and reports whether the vehicle got
    /// there; at once when it is in that mode already. Like armAndWait, without blocking.
    static void setFlightModeAndWait(Vehicle *vehicle, const QString &flightMode, const WaitDone &done = {});
    /// The operator chose another action, flight mode or a disarm: every wait and step of an earlier guided
    /// action of the vehicle still pending ends without going on (nothing while a wait asks for its own mode
    /// or arming).
    void cancelGuidedWaits(Vehicle *vehicle);

signals:
    void toolIndicatorsChanged();
    void modeIndicatorsChanged();

protected:
    /// Drops the plug-in's own pending steps of the vehicle's guided actions; the base has none.
    virtual void _cancelGuidedSteps(Vehicle *vehicle);
    static void _guidedModeNotSupported();
    /// Looks a mode name up in the table rows, in order and ignoring case: custom mode enabled with the row's
    /// custom mode. Both outputs are 0 when the name is not there.
    bool _setFlightModeFromTable(const QString &flightMode, uint8_t *baseMode, uint32_t *customMode) const;
    /// ":/json/<prefix>MavCmdInfo<class>.json" for the vehicle class; empty for a class without one.
    static QString _missionCommandOverrideFile(ZvtMAVLink::VehicleClass_t vehicleClass, const QString &prefix);
    /// The vehicle's own "altitudeAMSL" and "altitudeRelative" facts, NaN while unknown.
    static double _vehicleAltitudeAMSL(Vehicle *vehicle);
    static double _vehicleAltitudeRelative(Vehicle *vehicle);

    /// A flight time as "hhhh:mm:ss", logged in debug.
    static QString _hobbsMeterText(uint64_t seconds);
    /// Replaces the first toolbar indicator whose URL contains `contained`; none when there is no such entry.
    void _replaceFirstToolIndicator(const QString &contained, const QString &replacement);

    void _updateFlightModeList(const QList<FirmwareFlightMode> &modeList);
    void _addNewFlightMode(const FirmwareFlightMode &mode);

    QList<FirmwareFlightMode> _flightModeList;
    QMap<uint32_t, QString> _modeNameByCustomMode;
    QVariantList _toolIndicatorList;
    QVariantList _modeIndicatorList;
};
