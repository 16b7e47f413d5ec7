#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

class QGeoCoordinate;

class Autotune;
class FactGroup;
class FactMetaData;
class LinkInterface;
class Vehicle;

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

// The firmware-specific answers about a vehicle. One object serves every vehicle of its kind; what differs
// per vehicle comes in as the vehicle argument. This base is also the generic plug-in for firmware that no
// factory claims. So far only the operations the vehicle core calls.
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

    /// True when the firmware can do all of capabilities for the vehicle.
    virtual bool hasCapabilities(const Vehicle *vehicle, uint32_t capabilities) const;
    /// The names of the modes the user may select.
    virtual QStringList flightModes(Vehicle *vehicle) const;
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
    virtual QString gotoFlightMode() const { return QString(); }
    virtual QString followFlightMode() const { return QString(); }
    /// True when the vehicle flies in the firmware's guided mode now.
    virtual bool isGuidedMode(const Vehicle *vehicle) const;

    // Guided operations; the base tells the user that guided mode is not supported.
    virtual void setGuidedMode(Vehicle *vehicle, bool guidedMode);
    virtual void pauseVehicle(Vehicle *vehicle);
    virtual void guidedModeRTL(Vehicle *vehicle, bool smartRTL);
    virtual void guidedModeLand(Vehicle *vehicle);
    virtual void guidedModeTakeoff(Vehicle *vehicle, double altitudeRelative);
    virtual void guidedModeChangeHeading(Vehicle *vehicle, const QGeoCoordinate &headingCoord);
    virtual void startTakeoff(Vehicle *vehicle);
    virtual void startMission(Vehicle *vehicle);
    virtual void guidedModeGotoLocation(Vehicle *vehicle, const QGeoCoordinate &gotoCoord,
                                        double forwardFlightLoiterRadius);
    virtual void guidedModeChangeAltitude(Vehicle *vehicle, double altitudeChange, bool pauseVehicle);
    virtual void guidedModeChangeGroundSpeedMetersSecond(Vehicle *vehicle, double groundspeed);
    virtual void guidedModeChangeEquivalentAirspeedMetersSecond(Vehicle *vehicle, double airspeed);

    virtual double minimumTakeoffAltitudeMeters(Vehicle *vehicle) const;
    virtual double maximumHorizontalSpeedMultirotor(Vehicle *vehicle) const;
    virtual double maximumEquivalentAirspeed(Vehicle *vehicle) const;
    virtual double minimumEquivalentAirspeed(Vehicle *vehicle) const;

    /// True when the vehicle's mission list holds the home position, so sequence numbers go unchanged.
    virtual bool missionIncludesHome() const { return false; }
    /// The mission commands of a vehicle class; empty means all.
    virtual QList<MAV_CMD> supportedMissionCommands(int vehicleClass) const;
    /// The vehicle's flight time text.
    virtual QString hobbsMeter(Vehicle *vehicle) const;

    /// Called once by the vehicle after adopting the plug-in.
    virtual void prepareVehicle(Vehicle *vehicle);
    /// The mode name of a heartbeat's base and custom mode.
    virtual QString flightMode(uint8_t baseMode, uint32_t customMode) const;
    /// Every received message of the vehicle, before the vehicle handles it; false drops it.
    virtual bool adjustIncomingMessage(Vehicle *vehicle, mavlink_message_t *message);
    /// Every message the vehicle sends, just before it is serialised.
    virtual void adjustOutgoingMessage(Vehicle *vehicle, LinkInterface *link, mavlink_message_t *message);
    virtual bool haveMRSpeedLimits(Vehicle *vehicle) const;
    virtual bool haveFWSpeedLimits(Vehicle *vehicle) const;
    /// Firmware-specific telemetry groups by name; nullptr for none.
    virtual const QMap<QString, FactGroup *> *firmwareFactGroups();
    /// The parameter that disarms the vehicle by itself; empty when the firmware has none.
    virtual QString autoDisarmParameter(Vehicle *vehicle);
    /// Looks for a newer stable firmware for the vehicle; no result to the caller.
    virtual void checkLatestStableVersion(Vehicle *vehicle);
    /// Adjusts the metadata of one of the vehicle's own facts for the vehicle type.
    virtual void adjustParameterMetaData(MAV_TYPE vehicleType, FactMetaData *metaData);
    /// Replaces the flight-mode table with the modes the vehicle reported itself.
    virtual void setAvailableFlightModes(const QList<FirmwareFlightMode> &modeList);
    /// The heartbeat's 32-bit custom mode for the 16-bit one of HIGH_LATENCY2; the base keeps the value.
    virtual uint32_t highLatencyCustomModeTo32Bits(uint16_t highLatencyCustomMode) const;
    /// A new autotune object for the vehicle, owned by it.
    virtual Autotune *createAutotune(Vehicle *vehicle);

    const QList<FirmwareFlightMode> &flightModeList() const { return _flightModeList; }

    // ---- Per-vehicle answers and presentation read by the vehicle's QML interface
    virtual bool supportsThrottleModeCenterZero() const { return true; }
    virtual bool supportsNegativeThrust(const Vehicle * /*vehicle*/) const { return false; }
    virtual bool supportsRadio() const { return true; }
    virtual bool supportsJSButton() const { return false; }
    virtual bool supportsMotorInterference() const { return true; }
    virtual bool hasGripper(const Vehicle * /*vehicle*/) const { return false; }
    virtual bool coaxialMotors(const Vehicle * /*vehicle*/) const { return false; }
    virtual bool xConfigMotors(const Vehicle * /*vehicle*/) const { return false; }
    virtual QString brandImageIndoor(const Vehicle * /*vehicle*/) const { return QString(); }
    virtual QString brandImageOutdoor(const Vehicle * /*vehicle*/) const { return QString(); }
    virtual QString vehicleImageOpaque(const Vehicle *vehicle) const;
    virtual QString vehicleImageOutline(const Vehicle *vehicle) const;
    virtual QVariant mainStatusIndicatorContentItem(const Vehicle * /*vehicle*/) const { return QVariant(); }
    /// The toolbar and mode indicator QML files; built on first use and kept for every vehicle.
    virtual const QVariantList &toolIndicators(const Vehicle *vehicle);
    virtual const QVariantList &modeIndicators(const Vehicle *vehicle);
    /// The vehicle's firmware version against major.minor.patch: 1 newer, -1 older, 0 equal.
    int versionCompare(const Vehicle *vehicle, int major, int minor, int patch) const;
    /// The same against a "major.minor.patch" text; -1 with a warning for a text of another form.
    int versionCompare(const Vehicle *vehicle, const QString &compare) const;

signals:
    void toolIndicatorsChanged();
    void modeIndicatorsChanged();

protected:
    /// Looks a mode name up in the flight-mode table: custom mode enabled with the row's custom mode.
    bool _setFlightModeFromTable(const QString &flightMode, uint8_t *baseMode, uint32_t *customMode) const;
    /// The settable mode names of the flight-mode table.
    QStringList _flightModesFromTable() const;
    static void _guidedModeNotSupported();

    virtual QString _getLatestVersionFileUrl(Vehicle *vehicle);
    void _updateFlightModeList(const QList<FirmwareFlightMode> &modeList);
    void _addNewFlightMode(const FirmwareFlightMode &mode);

    QList<FirmwareFlightMode> _flightModeList;
    QMap<uint32_t, QString> _modeNameByCustomMode;

private:
    QVariantList _toolIndicatorList;
    QVariantList _modeIndicatorList;
};
