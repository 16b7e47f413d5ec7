#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

Q_DECLARE_METATYPE(mavlink_message_t)
Q_DECLARE_METATYPE(MAV_TYPE)
Q_DECLARE_METATYPE(MAV_AUTOPILOT)
Q_DECLARE_METATYPE(GRIPPER_ACTIONS)

// Static MAVLink helpers: vehicle and firmware classes, texts for MAVLink enumerations, motor counts, and
// the enumerations QML reads through the singleton "MAVLink".
class ZvtMAVLink : public QObject
{
    Q_OBJECT

public:
    // Names and values as QML uses them; value 4 of the battery function keeps its odd name.
    enum MAV_BATTERY_FUNCTION {
        MAV_BATTERY_FUNCTION_UNKNOWN = 0,
        MAV_BATTERY_FUNCTION_ALL = 1,
        MAV_BATTERY_FUNCTION_PROPULSION = 2,
        MAV_BATTERY_FUNCTION_AVIONICS = 3,
        MAV_BATTERY_TYPE_PAYLOAD = 4,
    };
    Q_ENUM(MAV_BATTERY_FUNCTION)

    enum MAV_BATTERY_CHARGE_STATE {
        MAV_BATTERY_CHARGE_STATE_UNDEFINED = 0,
        MAV_BATTERY_CHARGE_STATE_OK = 1,
        MAV_BATTERY_CHARGE_STATE_LOW = 2,
        MAV_BATTERY_CHARGE_STATE_CRITICAL = 3,
        MAV_BATTERY_CHARGE_STATE_EMERGENCY = 4,
        MAV_BATTERY_CHARGE_STATE_FAILED = 5,
        MAV_BATTERY_CHARGE_STATE_UNHEALTHY = 6,
        MAV_BATTERY_CHARGE_STATE_CHARGING = 7,
    };
    Q_ENUM(MAV_BATTERY_CHARGE_STATE)

    enum MavlinkSysStatus {
        SysStatusSensor3dGyro = 1,
        SysStatusSensor3dAccel = 2,
        SysStatusSensor3dMag = 4,
        SysStatusSensorAbsolutePressure = 8,
        SysStatusSensorDifferentialPressure = 16,
        SysStatusSensorGPS = 32,
        SysStatusSensorOpticalFlow = 64,
        SysStatusSensorVisionPosition = 128,
        SysStatusSensorLaserPosition = 256,
        SysStatusSensorExternalGroundTruth = 512,
        SysStatusSensorAngularRateControl = 1024,
        SysStatusSensorAttitudeStabilization = 2048,
        SysStatusSensorYawPosition = 4096,
        SysStatusSensorZAltitudeControl = 8192,
        SysStatusSensorXYPositionControl = 16384,
        SysStatusSensorMotorOutputs = 32768,
        SysStatusSensorRCReceiver = 65536,
        SysStatusSensor3dGyro2 = 131072,
        SysStatusSensor3dAccel2 = 262144,
        SysStatusSensor3dMag2 = 524288,
        SysStatusSensorGeoFence = 1048576,
        SysStatusSensorAHRS = 2097152,
        SysStatusSensorTerrain = 4194304,
        SysStatusSensorReverseMotor = 8388608,
        SysStatusSensorLogging = 16777216,
        SysStatusSensorBattery = 33554432,
    };
    Q_ENUM(MavlinkSysStatus)

    enum GRIPPER_OPTIONS {
        Gripper_release = 0,
        Gripper_grab = 1,
        Invalid_option = 2,
    };
    Q_ENUM(GRIPPER_OPTIONS)

    enum CalibrationType {
        CalibrationNone = 0,
        CalibrationRadio = 1,
        CalibrationGyro = 2,
        CalibrationMag = 3,
        CalibrationAccel = 4,
        CalibrationLevel = 5,
        CalibrationEsc = 6,
        CalibrationCopyTrims = 7,
        CalibrationAPMCompassMot = 8,
        CalibrationAPMPressureAirspeed = 9,
        CalibrationAPMPreFlight = 10,
        CalibrationPX4Airspeed = 11,
        CalibrationPX4Pressure = 12,
        CalibrationAPMAccelSimple = 13,
    };
    Q_ENUM(CalibrationType)

    /// A vehicle class is named by one representative MAV_TYPE, a firmware class by one MAV_AUTOPILOT.
    using VehicleClass_t = MAV_TYPE;
    using FirmwareClass_t = MAV_AUTOPILOT;

    static constexpr VehicleClass_t VehicleClassGeneric = MAV_TYPE_GENERIC;
    static constexpr VehicleClass_t VehicleClassFixedWing = MAV_TYPE_FIXED_WING;
    static constexpr VehicleClass_t VehicleClassMultiRotor = MAV_TYPE_QUADROTOR;
    static constexpr VehicleClass_t VehicleClassAirship = MAV_TYPE_AIRSHIP;
    static constexpr VehicleClass_t VehicleClassRoverBoat = MAV_TYPE_GROUND_ROVER;
    static constexpr VehicleClass_t VehicleClassSub = MAV_TYPE_SUBMARINE;
    static constexpr VehicleClass_t VehicleClassVTOL = MAV_TYPE_VTOL_TAILSITTER_QUADROTOR;

    static constexpr FirmwareClass_t FirmwareClassGeneric = MAV_AUTOPILOT_GENERIC;
    static constexpr FirmwareClass_t FirmwareClassArduPilot = MAV_AUTOPILOT_ARDUPILOTMEGA;
    static constexpr FirmwareClass_t FirmwareClassPX4 = MAV_AUTOPILOT_PX4;

    explicit ZvtMAVLink(QObject *parent = nullptr);

    /// Registers the singleton "MAVLink" in the QML module "MAVLink" 1.0.
    static void registerQmlTypes();

    // Vehicle classes
    static VehicleClass_t vehicleClass(MAV_TYPE mavType);
    static int vehicleClass(int mavType) { return vehicleClass(static_cast<MAV_TYPE>(mavType)); }
    static bool isFixedWing(MAV_TYPE mavType) { return vehicleClass(mavType) == VehicleClassFixedWing; }
    static bool isMultiRotor(MAV_TYPE mavType) { return vehicleClass(mavType) == VehicleClassMultiRotor; }
    static bool isAirship(MAV_TYPE mavType) { return vehicleClass(mavType) == VehicleClassAirship; }
    static bool isRoverBoat(MAV_TYPE mavType) { return vehicleClass(mavType) == VehicleClassRoverBoat; }
    static bool isRover(MAV_TYPE mavType) { return isRoverBoat(mavType); }
    static bool isSub(MAV_TYPE mavType) { return vehicleClass(mavType) == VehicleClassSub; }
    static bool isVTOL(MAV_TYPE mavType) { return vehicleClass(mavType) == VehicleClassVTOL; }
    static QList<VehicleClass_t> allVehicleClasses();
    static QString vehicleClassToInternalString(VehicleClass_t vehicleClass);

    // Firmware classes
    static FirmwareClass_t firmwareClass(MAV_AUTOPILOT autopilot);
    static int firmwareClass(int autopilot) { return firmwareClass(static_cast<MAV_AUTOPILOT>(autopilot)); }
    static QString firmwareClassToString(FirmwareClass_t firmwareClass);
    static QString firmwareVersionTypeToString(FIRMWARE_VERSION_TYPE firmwareVersionType);

    // Texts
    static QString mavTypeToString(MAV_TYPE mavType);
    static QString mavResultToString(MAV_RESULT result);
    static QString mavResultToString(uint8_t result) { return mavResultToString(static_cast<MAV_RESULT>(result)); }
    /// The name of one sensor bit (exactly one bit set).
    static QString mavSysStatusSensorToString(MAV_SYS_STATUS_SENSOR sysStatusSensor);

    /// Number of motors of a frame, or -1 when the type's motor count is not known.
    static int motorCount(MAV_TYPE mavType, uint8_t frameType = 0);

    /// SYS_STATUS sensor bits for the failure flags of a HIGH_LATENCY2 message.
    static uint32_t highLatencyFailureToMavSysStatus(const mavlink_high_latency2_t &highLatency2);
};

// Names of the MAVLink FTP opcodes and error codes for the FTP clients' texts.
namespace MavlinkFTP {

QString opCodeToString(uint8_t opCode);
QString errorCodeToString(uint8_t errorCode);

} // namespace MavlinkFTP
