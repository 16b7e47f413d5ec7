#pragma once

#include "FirmwarePlugin.h"

// The PX4 autopilot: its flight modes and their custom-mode encoding (main mode << 16 | sub mode << 24), guided
// actions by MAV_CMD_DO_REPOSITION and mode changes, the PX4 mission commands and parameter metadata, its
// toolbar indicators, and the warning about firmware older than 1.4.1. One object serves every PX4 vehicle.
class PX4FirmwarePlugin : public FirmwarePlugin
{
    Q_OBJECT

public:
    explicit PX4FirmwarePlugin(QObject *parent = nullptr);
    ~PX4FirmwarePlugin() override;
    uint32_t highLatencyCustomModeTo32Bits(uint16_t highLatencyCustomMode) const override;

    /// The built-in flight-mode table with the airframe rule applied; built once per process.
    static const QList<FirmwareFlightMode> &builtInFlightModes();
    /// Sets fixedWing and multiRotor of each row with a known PX4 custom mode.
    static void applyAirframeRule(QList<FirmwareFlightMode> &modeList);

    QObject *autopilotPlugin(Vehicle *vehicle) override;
    void prepareVehicle(Vehicle *vehicle) override;
    bool hasCapabilities(const Vehicle *vehicle, uint32_t capabilities) const override;
    QStringList flightModes(Vehicle *vehicle) const override;
    QString flightMode(uint8_t baseMode, uint32_t customMode) const override;
    bool setFlightMode(const QString &flightMode, uint8_t *baseMode, uint32_t *customMode) const override;
    QString pauseFlightMode() const override;
    QString missionFlightMode() const override;
    QString rtlFlightMode() const override;
    QString landFlightMode() const override;
    QString takeoffFlightMode() const override;
    QString stabilizedFlightMode() const override;
    QString takeControlFlightMode() const override;
    bool isGuidedMode(const Vehicle *vehicle) const override;
    QString gotoFlightMode() const override;
    QString followFlightMode() const override;

    void setGuidedMode(Vehicle *vehicle, bool guidedMode) override;
    void pauseVehicle(Vehicle *vehicle) override;
    void guidedModeRTL(Vehicle *vehicle, bool smartRTL) override;
    void guidedModeLand(Vehicle *vehicle) override;
    void guidedModeTakeoff(Vehicle *vehicle, double altitudeRelative) override;
    void guidedModeChangeHeading(Vehicle *vehicle, const QGeoCoordinate &headingCoord) override;

    double maximumHorizontalSpeedMultirotor(Vehicle *vehicle) const override;
    double maximumEquivalentAirspeed(Vehicle *vehicle) const override;
    double minimumEquivalentAirspeed(Vehicle *vehicle) const override;
    bool hasGripper(const Vehicle *vehicle) const override;
    bool haveMRSpeedLimits(Vehicle *vehicle) const override;
    bool haveFWSpeedLimits(Vehicle *vehicle) const override;

    void startTakeoff(Vehicle *vehicle) override;
    void startMission(Vehicle *vehicle) override;
    void guidedModeGotoLocation(Vehicle *vehicle, const QGeoCoordinate &gotoCoord,
                                double forwardFlightLoiterRadius) override;
    void guidedModeChangeAltitude(Vehicle *vehicle, double altitudeChange, bool pauseVehicle) override;
    void guidedModeChangeGroundSpeedMetersSecond(Vehicle *vehicle, double groundspeed) override;
    void guidedModeChangeEquivalentAirspeedMetersSecond(Vehicle *vehicle, double airspeed) override;

    bool supportsNegativeThrust(Vehicle *vehicle) const override;
    std::optional<QString> flightModeOfSetModeCommand(double param1, double param2, double param3) const override;
    bool missionStartReadsFirstItem() const override { return true; }
    double defaultOrbitRadius(const Vehicle *vehicle) const override;
    bool adjustIncomingMessage(Vehicle *vehicle, mavlink_message_t *message) override;

    void parameterMetaDataVersion(const QString &metaDataFile, int &majorVersion, int &minorVersion) override;
    QString _internalParameterMetaDataFile(const Vehicle *vehicle) const override;
    QObject *loadParameterMetaData(const QString &metaDataFile) override;
    FactMetaData *getMetaDataForFact(QObject *parameterMetaData, const QString &name, FactMetaData::ValueType_t type,
                                     MAV_TYPE vehicleType) override;

    QList<MAV_CMD> supportedMissionCommands(ZvtMAVLink::VehicleClass_t vehicleClass) const override;
    QString missionCommandOverrides(ZvtMAVLink::VehicleClass_t vehicleClass) const override;
    QString offlineEditingParameterFile(Vehicle *vehicle) const override;
    QString brandImageIndoor(const Vehicle *vehicle) const override;
    QString brandImageOutdoor(const Vehicle *vehicle) const override;
    QVariant mainStatusIndicatorContentItem(const Vehicle *vehicle) const override;
    const QVariantList &toolIndicators(const Vehicle *vehicle) override;
    QString autoDisarmParameter(Vehicle *vehicle) override;
    uint32_t customModeFromHighLatency(uint16_t highLatencyCustomMode) const override;
    QString hobbsMeter(Vehicle *vehicle) const override;
    void setAvailableFlightModes(const QList<FirmwareFlightMode> &modeList) override;
    QString _getLatestVersionFileUrl(Vehicle *vehicle) override;
    QString versionRegex() const override;

protected:
    /// A take-off that is not accepted yet no longer arms the vehicle once it is.
    void _cancelGuidedSteps(Vehicle *vehicle) override;

private slots:
    /// Arms the vehicle once its take-off command is accepted.
    void _mavCommandResult(int vehicleId, int targetComponent, int command, int ackResult, int failureCode);

private:
    /// The name of a custom mode in the table; empty when there is none.
    QString _modeName(uint32_t customMode) const;
    /// The value of a parameter of the default component as double; NaN when it does not exist.
    static double _parameterDouble(const Vehicle *vehicle, const QString &name);
    static bool _parameterExists(const Vehicle *vehicle, const QString &name);
    static void _sendReposition(Vehicle *vehicle, float param4, float param5, float param6, float param7);
    /// Checks the old-firmware warning on an AUTOPILOT_VERSION message.
    void _handleAutopilotVersion(Vehicle *vehicle, const mavlink_message_t *message);
};
