/*
 * Turns raw MAVLink numbers into vehicle and firmware classes, texts, motor counts and sensor
 * bits. The lookups are switches and constant tables, each with a fallback for input that matches
 * no entry. Class lookups form a chain: vehicleClass() and firmwareClass() reduce a raw value to a
 * representative one, and the class-to-text functions expect that reduced value. The mutable state
 * is the per-channel status array, handed to MAVLink's C code by mavlink_get_channel_status(). QML
 * reaches the class as a singleton once registerQmlTypes() has run.
 */
#include "ZvtMAVLink.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtQml/QQmlEngine>

#include <array>
#include <utility>

ZVT_LOGGING_CATEGORY(ZvtMAVLinkLog, "zvt.mavlink.zvtmavlink")

namespace {

// One parser and sender state per MAVLink channel, for every parse and pack in the program.
mavlink_status_t s_channelStatus[MAVLINK_COMM_NUM_BUFFERS] = {};

} // namespace

// Hook that MAVLink's C helpers call to find a channel's parser and sender state; C linkage keeps
// the symbol name they look for. The pointer refers to a static array, so it stays valid for the
// whole run and must not be freed. No lock is taken here, so code sharing a channel between
// threads has to coordinate itself.
extern "C" mavlink_status_t *mavlink_get_channel_status(uint8_t chan)
{
    // Valid channels run from 0 to MAVLINK_COMM_NUM_BUFFERS - 1. Anything above yields null
    // instead of a pointer past the array, so a caller that cannot guarantee the range has to test
    // the result.
    if (chan >= MAVLINK_COMM_NUM_BUFFERS) {
        qCWarning(ZvtMAVLinkLog) << Q_FUNC_INFO << "Invalid Channel Number:" << chan;
        return nullptr;
    }
    return &s_channelStatus[chan];
}

ZvtMAVLink::ZvtMAVLink(QObject *parent)
    : QObject(parent)
{
    // Registration by name lets queued connections and string-based lookups resolve these types.
    // It happens when an instance is built, not when a static helper is called; building several
    // instances is harmless because a repeated registration returns the existing id.
    qRegisterMetaType<mavlink_message_t>("mavlink_message_t");
    qRegisterMetaType<MAV_TYPE>("MAV_TYPE");
    qRegisterMetaType<MAV_AUTOPILOT>("MAV_AUTOPILOT");
    qRegisterMetaType<GRIPPER_ACTIONS>("GRIPPER_ACTIONS");
}

// Has to run before any QML that imports the module is loaded, otherwise the import fails.
void ZvtMAVLink::registerQmlTypes()
{
    (void)qmlRegisterSingletonType<ZvtMAVLink>("MAVLink", 1, 0, "MAVLink", [](QQmlEngine *, QJSEngine *) -> QObject * {
        // The engine calls this when QML first uses the singleton and then owns the object, which
        // is why it is created without a parent. Each engine gets its own instance.
        return new ZvtMAVLink();
    });
}

// Reduces a type to the representative of its class, for example a hexarotor to
// MAV_TYPE_QUADROTOR. Each representative maps to itself, so applying the function twice changes
// nothing. The is...() helpers in the header compare against this result, so moving a case here
// changes their answers too.
ZvtMAVLink::VehicleClass_t ZvtMAVLink::vehicleClass(MAV_TYPE mavType)
{
    switch (mavType) {
    case MAV_TYPE_FIXED_WING:
        return VehicleClassFixedWing;
    case MAV_TYPE_QUADROTOR:
    case MAV_TYPE_COAXIAL:
    case MAV_TYPE_HELICOPTER:
    case MAV_TYPE_HEXAROTOR:
    case MAV_TYPE_OCTOROTOR:
    case MAV_TYPE_TRICOPTER:
    case MAV_TYPE_DODECAROTOR:
    case MAV_TYPE_DECAROTOR:
        return VehicleClassMultiRotor;
    case MAV_TYPE_AIRSHIP:
        return VehicleClassAirship;
    case MAV_TYPE_GROUND_ROVER:
    case MAV_TYPE_SURFACE_BOAT:
        return VehicleClassRoverBoat;
    case MAV_TYPE_SUBMARINE:
        return VehicleClassSub;
    default:
        break;
    }
    // The VTOL types are consecutive values, 19 to 25 in the table of mavTypeToString(), so one
    // range test covers them, both ends included. A type numbered outside that block needs its own
    // case above.
    if (mavType >= MAV_TYPE_VTOL_TAILSITTER_DUOROTOR && mavType <= MAV_TYPE_VTOL_RESERVED5) {
        return VehicleClassVTOL;
    }
    // Also the answer for numbers outside the enumeration, which can arrive through the int
    // overload.
    return VehicleClassGeneric;
}

QList<ZvtMAVLink::VehicleClass_t> ZvtMAVLink::allVehicleClasses()
{
    return {VehicleClassFixedWing, VehicleClassRoverBoat, VehicleClassSub,
            VehicleClassMultiRotor, VehicleClassVTOL, VehicleClassGeneric};
}

// Expects a class, not a raw type: MAV_TYPE_HEXAROTOR passed directly gives "Unknown", while
// vehicleClass() first turns it into MAV_TYPE_QUADROTOR, which gives "MultiRotor". The texts are
// not translated, so they are the same in every language.
QString ZvtMAVLink::vehicleClassToInternalString(VehicleClass_t vehicleClass)
{
    switch (vehicleClass) {
    case VehicleClassGeneric:
        return QStringLiteral("Generic");
    case VehicleClassFixedWing:
        return QStringLiteral("FixedWing");
    case VehicleClassMultiRotor:
        return QStringLiteral("MultiRotor");
    case VehicleClassAirship:
        return QStringLiteral("Airship");
    case VehicleClassRoverBoat:
        return QStringLiteral("RoverBoat");
    case VehicleClassSub:
        return QStringLiteral("Sub");
    case VehicleClassVTOL:
        return QStringLiteral("VTOL");
    default:
        return QStringLiteral("Unknown");
    }
}

// The two recognised autopilots are their own class representatives, so the input is returned
// unchanged. Every other value, including numbers outside the enumeration, becomes the generic
// class.
ZvtMAVLink::FirmwareClass_t ZvtMAVLink::firmwareClass(MAV_AUTOPILOT autopilot)
{
    switch (autopilot) {
    case MAV_AUTOPILOT_PX4:
    case MAV_AUTOPILOT_ARDUPILOTMEGA:
        return autopilot;
    default:
        return FirmwareClassGeneric;
    }
}

// A value that has passed through firmwareClass() matches one of the three cases; "Unknown"
// appears when a raw autopilot value is passed instead.
QString ZvtMAVLink::firmwareClassToString(FirmwareClass_t firmwareClass)
{
    switch (firmwareClass) {
    case FirmwareClassGeneric:
        return QStringLiteral("Generic");
    case FirmwareClassArduPilot:
        return QStringLiteral("ArduPilot");
    case FirmwareClassPX4:
        return QStringLiteral("PX4 Pro");
    default:
        return QStringLiteral("Unknown");
    }
}

QString ZvtMAVLink::firmwareVersionTypeToString(FIRMWARE_VERSION_TYPE firmwareVersionType)
{
    switch (firmwareVersionType) {
    case FIRMWARE_VERSION_TYPE_DEV:
        return QStringLiteral("dev");
    case FIRMWARE_VERSION_TYPE_ALPHA:
        return QStringLiteral("alpha");
    case FIRMWARE_VERSION_TYPE_BETA:
        return QStringLiteral("beta");
    case FIRMWARE_VERSION_TYPE_RC:
        return QStringLiteral("rc");
    // Official releases and unrecognised values give an empty string, so a caller showing a
    // version suffix has to allow for no text.
    default:
        return QString();
    }
}

QString ZvtMAVLink::mavTypeToString(MAV_TYPE mavType)
{
    // Built once, in the language active at first use.
    static const QHash<int, QString> texts = {
        {0, tr("Generic micro air vehicle")},
        {1, tr("Fixed wing aircraft")},
        {2, tr("Quadrotor")},
        {3, tr("Coaxial helicopter")},
        {4, tr("Normal helicopter with tail rotor.")},
        {5, tr("Ground installation")},
        {6, tr("Operator control unit / ground control station")},
        {7, tr("Airship")},
        {8, tr("Free balloon")},
        {9, tr("Rocket")},
        {10, tr("Ground rover")},
        {11, tr("Surface boat")},
        {12, tr("Submarine")},
        {13, tr("Hexarotor")},
        {14, tr("Octorotor")},
        {15, tr("trirotor")},
        {16, tr("Flapping wing")},
        {17, tr("Kite")},
        {18, tr("Onboard companion controller")},
        {19, tr("Two-rotor VTOL")},
        {20, tr("Quad-rotor VTOL")},
        {21, tr("Tiltrotor VTOL")},
        {22, tr("VTOL Fixedrotor")},
        {23, tr("VTOL Tailsitter")},
        {24, tr("VTOL Tiltwing")},
        {25, tr("VTOL reserved 5")},
        {26, tr("Onboard gimbal")},
        {27, tr("Onboard ADSB peripheral")},
        {29, tr("Dodecarotor")},
        {35, tr("Decarotor")},
    };
    // The keys are the numeric MAV_TYPE values, so a row must carry the exact number of its type.
    // A number without a row, such as 28, gives the untranslated fallback.
    return texts.value(static_cast<int>(mavType), QStringLiteral("MAV_TYPE_UNKNOWN"));
}

QString ZvtMAVLink::mavResultToString(MAV_RESULT result)
{
    switch (result) {
    case MAV_RESULT_ACCEPTED:
        return QStringLiteral("MAV_RESULT_ACCEPTED");
    case MAV_RESULT_TEMPORARILY_REJECTED:
        return QStringLiteral("MAV_RESULT_TEMPORARILY_REJECTED");
    case MAV_RESULT_DENIED:
        return QStringLiteral("MAV_RESULT_DENIED");
    case MAV_RESULT_UNSUPPORTED:
        return QStringLiteral("MAV_RESULT_UNSUPPORTED");
    case MAV_RESULT_FAILED:
        return QStringLiteral("MAV_RESULT_FAILED");
    case MAV_RESULT_IN_PROGRESS:
        return QStringLiteral("MAV_RESULT_IN_PROGRESS");
    default:
        // Keeps the number visible for values without a case: 42 becomes "MAV_RESULT unknown 42".
        // The uint8_t overload casts a raw message field, so such values can get here.
        return QStringLiteral("MAV_RESULT unknown %1").arg(static_cast<int>(result));
    }
}

QString ZvtMAVLink::mavSysStatusSensorToString(MAV_SYS_STATUS_SENSOR sysStatusSensor)
{
    struct SensorName {
        uint32_t bit;
        const char *name;
    };
    // One row per bit from 0 to 30. The array size is written out, so a new row needs a larger
    // size to compile, while a size above the row count would leave an entry with a null name.
    // QT_TRANSLATE_NOOP only marks the text for extraction; the table holds the source strings.
    static constexpr std::array<SensorName, 31> names = {{
        {1u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Gyro")},
        {2u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Accelerometer")},
        {4u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Magnetometer")},
        {8u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Absolute pressure")},
        {16u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Differential pressure")},
        {32u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "GPS")},
        {64u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Optical flow")},
        {128u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Computer vision position")},
        {256u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Laser based position")},
        {512u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "External ground truth")},
        {1024u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Angular rate control")},
        {2048u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Attitude stabilization")},
        {4096u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Yaw position")},
        {8192u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Z/altitude control")},
        {16384u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "X/Y position control")},
        {32768u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Motor outputs / control")},
        {65536u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "RC receiver")},
        {131072u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Gyro 2")},
        {262144u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Accelerometer 2")},
        {524288u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Magnetometer 2")},
        {1048576u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "GeoFence")},
        {2097152u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "AHRS")},
        {4194304u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Terrain")},
        {8388608u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Motors reversed")},
        {16777216u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Logging")},
        {33554432u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Battery")},
        {67108864u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Proximity")},
        {134217728u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Satellite Communication")},
        {268435456u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Pre-Arm Check")},
        {536870912u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Avoidance/collision prevention")},
        {1073741824u, QT_TRANSLATE_NOOP("MAVLink SYS_STATUS_SENSOR value", "Propulsion")},
    }};

    const uint32_t value = static_cast<uint32_t>(sysStatusSensor);
    // Compares whole values instead of testing bits, so the input must be a single bit: 32 gives
    // "GPS", but 33 (GPS and gyro together) matches no row.
    for (const SensorName &entry : names) {
        if (entry.bit == value) {
            // Translated on each call, so a language change takes effect at once. The context
            // string must equal the one in the table, or the lookup finds no translation and
            // returns the source text.
            return QCoreApplication::translate("MAVLink SYS_STATUS_SENSOR value", entry.name);
        }
    }
    // Reached for 0, for several bits at once and for bit 31, which has no row.
    qCWarning(ZvtMAVLinkLog) << "ZvtMAVLink::mavSysStatusSensorToString: Unknown sensor" << value;
    return QCoreApplication::translate("MAVLink unknown SYS_STATUS_SENSOR value", "Unknown sensor");
}

// The frame type matters for submarines alone. Callers must check for -1 before using the result
// as a count or loop bound.
int ZvtMAVLink::motorCount(MAV_TYPE mavType, uint8_t frameType)
{
    switch (mavType) {
    case MAV_TYPE_QUADROTOR:
        return 4;
    case MAV_TYPE_HELICOPTER:
        return 1;
    case MAV_TYPE_HEXAROTOR:
        return 6;
    case MAV_TYPE_OCTOROTOR:
        return 8;
    case MAV_TYPE_TRICOPTER:
        return 3;
    case MAV_TYPE_VTOL_TAILSITTER_DUOROTOR:
        return 2;
    case MAV_TYPE_VTOL_TAILSITTER_QUADROTOR:
        return 4;
    case MAV_TYPE_DODECAROTOR:
        return 12;
    case MAV_TYPE_DECAROTOR:
        return 10;
    case MAV_TYPE_SUBMARINE:
        // A submarine's type does not fix its thruster count, so the frame decides: frame 4 gives
        // 3 and frame 7 gives 8. The default argument 0 gives 6, and frames from 8 up give -1.
        switch (frameType) {
        case 0:
        case 1:
            return 6;
        case 2:
        case 3:
        case 7:
            return 8;
        case 4:
            return 3;
        case 5:
            return 4;
        case 6:
            return 5;
        default:
            return -1;
        }
    default:
        return -1;
    }
}

// The two enumerations number the same sensors differently, so the flags cannot be copied over as
// they are. GPS and gyro failures together give 32 | 1 = 33. Split such a result into single bits
// before passing it to mavSysStatusSensorToString().
uint32_t ZvtMAVLink::highLatencyFailureToMavSysStatus(const mavlink_high_latency2_t &highLatency2)
{
    static constexpr std::pair<uint16_t, uint32_t> map[] = {
        {HL_FAILURE_FLAG_GPS, MAV_SYS_STATUS_SENSOR_GPS},
        {HL_FAILURE_FLAG_DIFFERENTIAL_PRESSURE, MAV_SYS_STATUS_SENSOR_DIFFERENTIAL_PRESSURE},
        {HL_FAILURE_FLAG_ABSOLUTE_PRESSURE, MAV_SYS_STATUS_SENSOR_ABSOLUTE_PRESSURE},
        {HL_FAILURE_FLAG_3D_ACCEL, MAV_SYS_STATUS_SENSOR_3D_ACCEL},
        {HL_FAILURE_FLAG_3D_GYRO, MAV_SYS_STATUS_SENSOR_3D_GYRO},
        {HL_FAILURE_FLAG_3D_MAG, MAV_SYS_STATUS_SENSOR_3D_MAG},
    };
    uint32_t result = 0;
    // Flags without a row in the map are dropped, so a result of 0 means that none of these six
    // sensors was reported as failed.
    for (const auto &[failure, sensor] : map) {
        if (highLatency2.failure_flags & failure) {
            result |= sensor;
        }
    }
    return result;
}

namespace MavlinkFTP {

// Requests use the low numbers and the two replies start at 128, so one function can name both
// directions of the traffic.
QString opCodeToString(uint8_t opCode)
{
    switch (opCode) {
    case 0: return QStringLiteral("None");
    case 1: return QStringLiteral("Terminate Session");
    case 2: return QStringLiteral("Reset Sessions");
    case 3: return QStringLiteral("List Directory");
    case 4: return QStringLiteral("Open File RO");
    case 5: return QStringLiteral("Read File");
    case 6: return QStringLiteral("Create File");
    case 7: return QStringLiteral("Write File");
    case 8: return QStringLiteral("Remove File");
    case 9: return QStringLiteral("Create Directory");
    case 10: return QStringLiteral("Remove Directory");
    case 11: return QStringLiteral("Open File WO");
    case 12: return QStringLiteral("Truncate File");
    case 13: return QStringLiteral("Rename");
    case 14: return QStringLiteral("Calc File CRC32");
    case 15: return QStringLiteral("Burst Read File");
    case 128: return QStringLiteral("Ack");
    case 129: return QStringLiteral("Nak");
    default: return QStringLiteral("Unknown OpCode");
    }
}

// Covers the error code carried by a Nak. Code 6 is also how a server marks the normal end of a
// read or listing, so its text does not always describe a failure.
QString errorCodeToString(uint8_t errorCode)
{
    switch (errorCode) {
    case 0: return QStringLiteral("None");
    case 1: return QStringLiteral("Fail");
    case 2: return QStringLiteral("Fail Errorno");
    case 3: return QStringLiteral("Invalid Data Size");
    case 4: return QStringLiteral("Invalid Session");
    case 5: return QStringLiteral("No Sessions Available");
    case 6: return QStringLiteral("EOF");
    case 7: return QStringLiteral("Unknown Command");
    case 8: return QStringLiteral("File Already Exists");
    case 9: return QStringLiteral("File Protected");
    case 10: return QStringLiteral("File Not Found");
    default: return QStringLiteral("Unknown Error");
    }
}

} // namespace MavlinkFTP
