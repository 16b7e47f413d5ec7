#pragma once

#include "FirmwarePlugin.h"

#include <QtCore/QMutex>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(APMFirmwarePluginLog)

class QTcpSocket;

// The generic modes of the common ArduPilot code; each family maps them to its own custom-mode number.
struct APMCustomMode
{
    enum Mode : uint32_t {
        AUTO = 3,
        GUIDED = 4,
        RTL = 6,
        SMART_RTL = 21,
    };
    /// What customModeFor answers for a mode the family does not have.
    static constexpr uint32_t None = UINT32_MAX;
};

// What the ArduPilot vehicle families share: mode naming and selection, capabilities by vehicle class, answers
// from vehicle parameters, the parameter-metadata file by family and version, mission commands, toolbar
// indicators, the guided actions, the adjustment of ArduPilot's MAVLink traffic and the telemetry stream
// requests. Only the family subclasses are ever made; one object serves every vehicle of its family.
class APMFirmwarePlugin : public FirmwarePlugin
{
    Q_OBJECT

public:
    explicit APMFirmwarePlugin(QObject *parent = nullptr);
    ~APMFirmwarePlugin() override;

    /// A battery or home report older than this asks the vehicle for its streams again.
    static constexpr qint64 streamWatchdogMsecs = 10000;

    virtual QString guidedFlightMode() const;
    /// Asks the vehicle for its telemetry streams and makes its instance data when it has none.
    virtual void requestDataStreams(Vehicle *vehicle);

    QObject *autopilotPlugin(Vehicle *vehicle) override;
    void prepareVehicle(Vehicle *vehicle) override;
    bool hasCapabilities(const Vehicle *vehicle, uint32_t capabilities) const override;
    QStringList flightModes(Vehicle *vehicle) const override;
    QString flightMode(uint8_t baseMode, uint32_t customMode) const override;
    bool setFlightMode(const QString &flightMode, uint8_t *baseMode, uint32_t *customMode) const override;
    bool setModeWithCommand() const override { return true; }
    QString missionFlightMode() const override;
    QString rtlFlightMode() const override;
    QString smartRTLFlightMode() const override;
    QString gotoFlightMode() const override { return guidedFlightMode(); }
    /// The family's custom mode of an APMCustomMode; APMCustomMode::None when it has no such mode.
    uint32_t customModeFor(uint32_t code) const override;
    /// The highest minor version of that major version with renames in the family's table; -1 for none.
    int parameterRenameLastMinor(int majorVersion) const override;
    /// Installs the reported modes with the family's fixedWing and multiRotor flags.
    void setAvailableFlightModes(const QList<FirmwareFlightMode> &modeList) override;
    bool isGuidedMode(const Vehicle *vehicle) const override;

    double minimumTakeoffAltitudeMeters(Vehicle *vehicle) const override;
    double maximumHorizontalSpeedMultirotor(Vehicle *vehicle) const override;
    double maximumEquivalentAirspeed(Vehicle *vehicle) const override;
    double minimumEquivalentAirspeed(Vehicle *vehicle) const override;
    bool hasGripper(const Vehicle *vehicle) const override;
    bool haveMRSpeedLimits(Vehicle *vehicle) const override;
    bool haveFWSpeedLimits(Vehicle *vehicle) const override;
    QString hobbsMeter(Vehicle *vehicle) const override;
    bool supportsNegativeThrust(Vehicle *vehicle) const override;
    bool missionIncludesHome() const override { return true; }
    /// ArduPilot reads a COMMAND_LONG's altitudes above home.
    int commandLongFrame(int /*command*/) const override { return MAV_FRAME_GLOBAL_RELATIVE_ALT; }
    double defaultOrbitRadius(const Vehicle *vehicle) const override;

    void parameterMetaDataVersion(const QString &metaDataFile, int &majorVersion, int &minorVersion) override;
    QString _internalParameterMetaDataFile(const Vehicle *vehicle) const override;
    QObject *loadParameterMetaData(const QString &metaDataFile) override;
    FactMetaData *getMetaDataForFact(QObject *parameterMetaData, const QString &name, FactMetaData::ValueType_t type,
                                     MAV_TYPE vehicleType) override;

    QList<MAV_CMD> supportedMissionCommands(ZvtMAVLink::VehicleClass_t vehicleClass) const override;
    QString missionCommandOverrides(ZvtMAVLink::VehicleClass_t vehicleClass) const override;
    QString brandImageIndoor(const Vehicle *vehicle) const override;
    QString brandImageOutdoor(const Vehicle *vehicle) const override;
    QVariant mainStatusIndicatorContentItem(const Vehicle *vehicle) const override;
    const QVariantList &toolIndicators(const Vehicle *vehicle) override;
    QString _getLatestVersionFileUrl(Vehicle *vehicle) override;
    QString versionRegex() const override;

    // Guided actions
    void setGuidedMode(Vehicle *vehicle, bool guidedMode) override;
    void pauseVehicle(Vehicle *vehicle) override;
    void guidedModeRTL(Vehicle *vehicle, bool smartRTL) override;
    void guidedModeTakeoff(Vehicle *vehicle, double altitudeRelative) override;
    void guidedModeChangeHeading(Vehicle *vehicle, const QGeoCoordinate &headingCoord) override;
    void startTakeoff(Vehicle *vehicle) override;
    void startMission(Vehicle *vehicle) override;
    void guidedModeGotoLocation(Vehicle *vehicle, const QGeoCoordinate &gotoCoord,
                                double forwardFlightLoiterRadius) override;
    void guidedModeChangeAltitude(Vehicle *vehicle, double altitudeChange, bool pauseVehicle) override;
    void guidedModeChangeGroundSpeedMetersSecond(Vehicle *vehicle, double groundspeed) override;
    void guidedModeChangeEquivalentAirspeedMetersSecond(Vehicle *vehicle, double airspeed) override;
    void sendGCSMotionReport(Vehicle *vehicle, const GCSMotionReport &motionReport,
                             uint8_t estimationCapabilities) override;

    // Message adjustment
    bool adjustIncomingMessage(Vehicle *vehicle, mavlink_message_t *message) override;
    void adjustOutgoingMessage(Vehicle *vehicle, LinkInterface *link, mavlink_message_t *message) override;

    /// The family word of the metadata file names: "Plane", "Copter", "Rover" or "Sub"; empty for other classes.
    static QString _vehicleClassToString(ZvtMAVLink::VehicleClass_t vehicleClass);
    /// The metadata resource for a family and firmware version among those that `exists` finds; empty when
    /// none fits.
    static QString metaDataFileFor(const QString &family, int majorVersion, int minorVersion,
                                   const QString &versionType, const std::function<bool(const QString &)> &exists);

    /// True when the component of that system said in its heartbeat that it runs ArduPilot.
    bool isArduPilotComponent(int systemId, int componentId) const;
    bool coaxialFrame() const { return _coaxialFrame; }

    /// Writes a new payload into a message and renews its checksum for the header it has; sequence, ids,
    /// framing and signature block stay as they are.
    static void rewritePayload(mavlink_message_t *message, const void *payload, uint8_t length, uint8_t crcExtra);

protected:
    /// The name of a custom mode in the installed table; `fallback` when it is not there.
    QString _modeNameOr(uint32_t customMode, const QString &fallback) const;
    /// Table rows of (custom mode, name), every one settable and advanced.
    static QList<FirmwareFlightMode> _modeTable(const QList<QPair<uint32_t, QString>> &table);
    /// Installs a family table with its fixedWing and multiRotor flags forced; later tables get the same flags.
    void _installFlightModes(QList<FirmwareFlightMode> modeList, bool fixedWing, bool multiRotor);
    /// The family's custom modes of the generic ones (APMCustomMode to custom mode).
    void _setGenericModes(const QMap<uint32_t, uint32_t> &genericModes) { _genericModes = genericModes; }

    static bool _parameterExists(const Vehicle *vehicle, const QString &name);
    /// The value of a parameter of the default component; NaN when it does not exist.
    static double _parameterDouble(const Vehicle *vehicle, const QString &name);
    /// Sends the guided-mode item through the vehicle's mission manager.
    static void _writeGuidedMissionItem(Vehicle *vehicle, const QGeoCoordinate &coordinate, bool altChangeOnly);

private slots:
    void _artooSocketError(int socketError);

private:
    void _handleHeartbeat(Vehicle *vehicle, const mavlink_message_t &message);
    void _handleParamValue(mavlink_message_t *message);
    void _handleRCChannels(Vehicle *vehicle, mavlink_message_t *message);
    void _handleStatusText(mavlink_message_t *message);
    void _sendSetPositionTargetLocal(Vehicle *vehicle, double altitudeChange);

    const QString _guidedName;
    const QString _rtlName;
    const QString _smartRtlName;
    const QString _autoName;

    QMap<uint32_t, uint32_t> _genericModes;
    bool _familyFixedWing = false;
    bool _familyMultiRotor = true;
    QMap<int, QMap<int, bool>> _arduPilotComponents;
    bool _coaxialFrame = false;
    QMutex _outgoingMutex;
};
