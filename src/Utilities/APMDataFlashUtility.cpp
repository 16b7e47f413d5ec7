/*
 * Turns a DataFlash byte range into typed records and readable texts. Reading takes two passes:
 * parseFmtMessages collects the definitions, then iterateMessages walks the range again with that
 * map and hands each payload to a callback, which can have parseMessage decode it into named
 * values. Both walks search byte by byte for the two header bytes when they lose their place.
 * Payload pointers refer directly into the caller's memory, so the range must outlive the walk.
 * The only state kept between calls is the constant name tables.
 */
#include "APMDataFlashUtility.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>

#include <array>
#include <cstring>

namespace APMDataFlashUtility {

namespace {

// A text that fills its field has no terminator, so the scan is bounded by size: a 4-byte name of
// four letters yields all four.
QString latin1UpToNul(const uint8_t *p, int size)
{
    int length = 0;
    while (length < size && p[length] != 0) {
        length++;
    }
    return QString::fromLatin1(reinterpret_cast<const char *>(p), length);
}

bool hasHeader(const uint8_t *p)
{
    return p[0] == kHeaderByte1 && p[1] == kHeaderByte2;
}

// A definition shorter than its own header still moves the walk on past the header.
qint64 recordLength(const MessageFormat &format)
{
    // The floor also keeps the result above zero, so parseFmtMessages can use a zero entry to mean
    // a type not yet defined.
    return qMax<qint64>(format.length, 3);
}

// Expects the 86 bytes that follow the 3-byte header: type at 0, length at 1, name at 2, format at
// 6 and the column list from 22 to the end.
MessageFormat decodeFmt(const uint8_t *payload)
{
    MessageFormat format;
    format.type = payload[0];
    format.length = payload[1];
    format.name = latin1UpToNul(payload + 2, 4);
    format.format = latin1UpToNul(payload + 6, 16);
    // Trimming touches only the ends of the whole list, so blanks beside an inner comma stay in
    // the column name.
    format.columns = latin1UpToNul(payload + 22, 64).trimmed().split(QLatin1Char(','));
    return format;
}

const QHash<int, QString> &copterModes()
{
    static const QHash<int, QString> modes = {
        {0, "Stabilize"}, {1, "Acro"}, {2, "AltHold"}, {3, "Auto"}, {4, "Guided"}, {5, "Loiter"}, {6, "RTL"},
        {7, "Circle"}, {9, "Land"}, {11, "Drift"}, {13, "Sport"}, {14, "Flip"}, {15, "AutoTune"}, {16, "PosHold"},
        {17, "Brake"}, {18, "Throw"}, {19, "Avoid_ADSB"}, {20, "Guided_NoGPS"}, {21, "Smart_RTL"},
        {22, "FlowHold"}, {23, "Follow"}, {24, "ZigZag"}, {25, "SystemID"}, {26, "Heli_Autorotate"},
        {27, "Auto RTL"}, {28, "Turtle"},
    };
    return modes;
}

// The numbers differ from copterModes: 5 is FBWA for a plane but Loiter for a copter, so the
// vehicle type must pick the table.
const QHash<int, QString> &planeModes()
{
    static const QHash<int, QString> modes = {
        {0, "Manual"}, {1, "CIRCLE"}, {2, "STABILIZE"}, {3, "TRAINING"}, {4, "ACRO"}, {5, "FBWA"}, {6, "FBWB"},
        {7, "CRUISE"}, {8, "AUTOTUNE"}, {10, "Auto"}, {11, "RTL"}, {12, "Loiter"}, {13, "TAKEOFF"},
        {14, "AVOID_ADSB"}, {15, "Guided"}, {17, "QSTABILIZE"}, {18, "QHOVER"}, {19, "QLOITER"}, {20, "QLAND"},
        {21, "QRTL"}, {22, "QAUTOTUNE"}, {23, "QACRO"}, {24, "THERMAL"}, {25, "Loiter to QLand"}, {26, "AUTOLAND"},
    };
    return modes;
}

// Source texts, translated where they are shown.
const QHash<int, const char *> &errorSubsystems()
{
    // The macro only marks each text for the translation tools, under the context that the look-up
    // functions use by default. A caller passing another context gets the source text unless that
    // context has its own translation.
    static const QHash<int, const char *> names = {
        {1, QT_TRANSLATE_NOOP("LogFileParser", "Main")},
        {2, QT_TRANSLATE_NOOP("LogFileParser", "Radio")},
        {3, QT_TRANSLATE_NOOP("LogFileParser", "Compass")},
        {4, QT_TRANSLATE_NOOP("LogFileParser", "Optflow")},
        {5, QT_TRANSLATE_NOOP("LogFileParser", "Radio Failsafe")},
        {6, QT_TRANSLATE_NOOP("LogFileParser", "Battery Failsafe")},
        {7, QT_TRANSLATE_NOOP("LogFileParser", "GPS Failsafe")},
        {8, QT_TRANSLATE_NOOP("LogFileParser", "GCS Failsafe")},
        {9, QT_TRANSLATE_NOOP("LogFileParser", "Fence Failsafe")},
        {10, QT_TRANSLATE_NOOP("LogFileParser", "Flight mode")},
        {11, QT_TRANSLATE_NOOP("LogFileParser", "GPS")},
        {12, QT_TRANSLATE_NOOP("LogFileParser", "Crash Check")},
        {13, QT_TRANSLATE_NOOP("LogFileParser", "Flip")},
        {14, QT_TRANSLATE_NOOP("LogFileParser", "Autotune")},
        {15, QT_TRANSLATE_NOOP("LogFileParser", "Parachute")},
        {16, QT_TRANSLATE_NOOP("LogFileParser", "EKF Check")},
        {17, QT_TRANSLATE_NOOP("LogFileParser", "EKF Failsafe")},
        {18, QT_TRANSLATE_NOOP("LogFileParser", "Barometer")},
        {19, QT_TRANSLATE_NOOP("LogFileParser", "CPU Load Watchdog")},
        {20, QT_TRANSLATE_NOOP("LogFileParser", "ADSB Failsafe")},
        {21, QT_TRANSLATE_NOOP("LogFileParser", "Terrain Data")},
        {22, QT_TRANSLATE_NOOP("LogFileParser", "Navigation")},
        {23, QT_TRANSLATE_NOOP("LogFileParser", "Terrain Failsafe")},
        {24, QT_TRANSLATE_NOOP("LogFileParser", "EKF Primary")},
        {25, QT_TRANSLATE_NOOP("LogFileParser", "Thrust Loss Check")},
        {26, QT_TRANSLATE_NOOP("LogFileParser", "Sensor Failsafe")},
        {27, QT_TRANSLATE_NOOP("LogFileParser", "Leak Failsafe")},
        {28, QT_TRANSLATE_NOOP("LogFileParser", "Pilot Input")},
        {29, QT_TRANSLATE_NOOP("LogFileParser", "Vibration Failsafe")},
        {30, QT_TRANSLATE_NOOP("LogFileParser", "Internal Error")},
        {31, QT_TRANSLATE_NOOP("LogFileParser", "Deadreckon Failsafe")},
    };
    return names;
}

const QHash<int, const char *> &eventNames()
{
    static const QHash<int, const char *> names = {
        {10, QT_TRANSLATE_NOOP("LogFileParser", "Armed")},
        {11, QT_TRANSLATE_NOOP("LogFileParser", "Disarmed")},
        {15, QT_TRANSLATE_NOOP("LogFileParser", "Auto Armed")},
        {17, QT_TRANSLATE_NOOP("LogFileParser", "Land Complete Maybe")},
        {18, QT_TRANSLATE_NOOP("LogFileParser", "Land Complete")},
        {19, QT_TRANSLATE_NOOP("LogFileParser", "Lost GPS")},
        {21, QT_TRANSLATE_NOOP("LogFileParser", "Flip Start")},
        {22, QT_TRANSLATE_NOOP("LogFileParser", "Flip End")},
        {25, QT_TRANSLATE_NOOP("LogFileParser", "Set Home")},
        {26, QT_TRANSLATE_NOOP("LogFileParser", "Simple Mode Enabled")},
        {27, QT_TRANSLATE_NOOP("LogFileParser", "Simple Mode Disabled")},
        {28, QT_TRANSLATE_NOOP("LogFileParser", "Not Landed")},
        {29, QT_TRANSLATE_NOOP("LogFileParser", "Super Simple Mode Enabled")},
        {30, QT_TRANSLATE_NOOP("LogFileParser", "AutoTune Initialised")},
        {31, QT_TRANSLATE_NOOP("LogFileParser", "AutoTune Off")},
        {32, QT_TRANSLATE_NOOP("LogFileParser", "AutoTune Restart")},
        {33, QT_TRANSLATE_NOOP("LogFileParser", "AutoTune Success")},
        {34, QT_TRANSLATE_NOOP("LogFileParser", "AutoTune Failed")},
        {35, QT_TRANSLATE_NOOP("LogFileParser", "AutoTune Reached Limit")},
        {36, QT_TRANSLATE_NOOP("LogFileParser", "AutoTune Pilot Testing")},
        {37, QT_TRANSLATE_NOOP("LogFileParser", "AutoTune Saved Gains")},
        {38, QT_TRANSLATE_NOOP("LogFileParser", "Save Trim")},
        {39, QT_TRANSLATE_NOOP("LogFileParser", "Save Waypoint Add")},
        {41, QT_TRANSLATE_NOOP("LogFileParser", "Fence Enabled")},
        {42, QT_TRANSLATE_NOOP("LogFileParser", "Fence Disabled")},
        {43, QT_TRANSLATE_NOOP("LogFileParser", "Acro Trainer Off")},
        {44, QT_TRANSLATE_NOOP("LogFileParser", "Acro Trainer Leveling")},
        {45, QT_TRANSLATE_NOOP("LogFileParser", "Acro Trainer Limited")},
        {46, QT_TRANSLATE_NOOP("LogFileParser", "Gripper Grab")},
        {47, QT_TRANSLATE_NOOP("LogFileParser", "Gripper Release")},
        {49, QT_TRANSLATE_NOOP("LogFileParser", "Parachute Disabled")},
        {50, QT_TRANSLATE_NOOP("LogFileParser", "Parachute Enabled")},
        {51, QT_TRANSLATE_NOOP("LogFileParser", "Parachute Released")},
        {52, QT_TRANSLATE_NOOP("LogFileParser", "Landing Gear Deployed")},
        {53, QT_TRANSLATE_NOOP("LogFileParser", "Landing Gear Retracted")},
        {54, QT_TRANSLATE_NOOP("LogFileParser", "Motors Emergency Stopped")},
        {55, QT_TRANSLATE_NOOP("LogFileParser", "Motors Emergency Stop Cleared")},
        {56, QT_TRANSLATE_NOOP("LogFileParser", "Motors Interlock Disabled")},
        {57, QT_TRANSLATE_NOOP("LogFileParser", "Motors Interlock Enabled")},
        {58, QT_TRANSLATE_NOOP("LogFileParser", "Rotor Runup Complete")},
        {59, QT_TRANSLATE_NOOP("LogFileParser", "Rotor Speed Below Critical")},
        {60, QT_TRANSLATE_NOOP("LogFileParser", "EKF Altitude Reset")},
        {61, QT_TRANSLATE_NOOP("LogFileParser", "Land Cancelled By Pilot")},
        {62, QT_TRANSLATE_NOOP("LogFileParser", "EKF Yaw Reset")},
        {63, QT_TRANSLATE_NOOP("LogFileParser", "ADSB Avoidance Enabled")},
        {64, QT_TRANSLATE_NOOP("LogFileParser", "ADSB Avoidance Disabled")},
        {65, QT_TRANSLATE_NOOP("LogFileParser", "Proximity Avoidance Enabled")},
        {66, QT_TRANSLATE_NOOP("LogFileParser", "Proximity Avoidance Disabled")},
        {67, QT_TRANSLATE_NOOP("LogFileParser", "GPS Primary Changed")},
        {71, QT_TRANSLATE_NOOP("LogFileParser", "ZigZag Store A")},
        {72, QT_TRANSLATE_NOOP("LogFileParser", "ZigZag Store B")},
        {73, QT_TRANSLATE_NOOP("LogFileParser", "Land Repo Active")},
        {74, QT_TRANSLATE_NOOP("LogFileParser", "Standby Enabled")},
        {75, QT_TRANSLATE_NOOP("LogFileParser", "Standby Disabled")},
        {76, QT_TRANSLATE_NOOP("LogFileParser", "Fence Alt Max Enabled")},
        {77, QT_TRANSLATE_NOOP("LogFileParser", "Fence Alt Max Disabled")},
        {78, QT_TRANSLATE_NOOP("LogFileParser", "Fence Circle Enabled")},
        {79, QT_TRANSLATE_NOOP("LogFileParser", "Fence Circle Disabled")},
        {80, QT_TRANSLATE_NOOP("LogFileParser", "Fence Alt Min Enabled")},
        {81, QT_TRANSLATE_NOOP("LogFileParser", "Fence Alt Min Disabled")},
        {82, QT_TRANSLATE_NOOP("LogFileParser", "Fence Polygon Enabled")},
        {83, QT_TRANSLATE_NOOP("LogFileParser", "Fence Polygon Disabled")},
        {85, QT_TRANSLATE_NOOP("LogFileParser", "EK3 Source Set: Primary")},
        {86, QT_TRANSLATE_NOOP("LogFileParser", "EK3 Source Set: Secondary")},
        {87, QT_TRANSLATE_NOOP("LogFileParser", "EK3 Source Set: Tertiary")},
        {90, QT_TRANSLATE_NOOP("LogFileParser", "Airspeed Primary Changed")},
        {163, QT_TRANSLATE_NOOP("LogFileParser", "Surfaced")},
        {164, QT_TRANSLATE_NOOP("LogFileParser", "Not Surfaced")},
        {165, QT_TRANSLATE_NOOP("LogFileParser", "Bottomed")},
        {166, QT_TRANSLATE_NOOP("LogFileParser", "Not Bottomed")},
    };
    return names;
}

} // namespace

bool isDataFlashLog(const uint8_t *data, qint64 size)
{
    return data && size > 2 && hasHeader(data);
}

bool parseFmtMessages(const uint8_t *data, qint64 size, FormatMap &formats)
{
    // Cleared before the check, so that a refused range leaves no definitions of an earlier log
    // behind.
    formats.clear();
    if (!isDataFlashLog(data, size)) {
        return false;
    }
    // Record lengths by type id beside the map, so that the scan needs no map look-up per record.
    std::array<qint64, 256> lengths {};
    qint64 p = 0;
    while (p + 3 <= size) {
        if (!hasHeader(data + p)) {
            p++;
            continue;
        }
        const uint8_t id = data[p + 2];
        // Tested before the length table, so an FMT record is always taken as 89 bytes, whatever
        // the log's own definition of type 128 says.
        if (id == kFmtType) {
            // A definition cut off by the end of the range is dropped, as decodeFmt would read
            // past the data.
            if (p + kFmtLength > size) {
                break;
            }
            const MessageFormat format = decodeFmt(data + p + 3);
            // A type defined again replaces its earlier definition.
            formats.insert(format.type, format);
            lengths[format.type] = recordLength(format);
            p += kFmtLength;
        } else if (lengths[id] > 0) {
            // Jumping over the whole record keeps payload bytes that happen to equal the header
            // from being taken for a new record. A jump past the end just ends the loop.
            p += lengths[id];
        } else {
            p += 4;
        }
    }
    return !formats.isEmpty();
}

int iterateMessages(const uint8_t *data, qint64 size, const FormatMap &formats, const MessageHandler &handler,
                    const ProgressFunction &progress)
{
    int count = 0;
    if (!data || size < 3) {
        return 0;
    }
    // One slot for each possible type id, so the index needs no range check. The pointers refer to
    // values inside formats, which must stay unchanged until the walk ends, also by the handler.
    std::array<const MessageFormat *, 256> byId {};
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        byId[it.key()] = &*it;
    }
    qint64 p = 0;
    while (p + 3 <= size) {
        if (!hasHeader(data + p)) {
            p++;
            continue;
        }
        const uint8_t id = data[p + 2];
        const MessageFormat *format = byId[id];
        if (!format) {
            // The length of an undefined type is unknown, so only its header is skipped and the
            // search goes on inside its payload.
            p += 3;
            continue;
        }
        const qint64 end = p + recordLength(*format);
        // A record cut off by the end of the range is neither counted nor handed on, so the
        // handler can read the full payload length.
        if (end > size) {
            break;
        }
        // Counted before the call, so the record on which the handler stops the walk is included.
        count++;
        // The payload length leaves out the header: a format length of 89 gives 86, and one of 2
        // gives 0 through recordLength.
        if (!handler(id, data + p + 3, static_cast<int>(end - p - 3), *format)) {
            break;
        }
        p = end;
        // Reached only when the handler wants to go on: 2500 records report after the 1000th and
        // the 2000th, with no closing report at the end.
        if (progress && count % 1000 == 0) {
            progress(static_cast<float>(end) / static_cast<float>(size));
        }
    }
    return count;
}

// These sizes set the column offsets in forEachDecodedColumn, so they must equal the bytes that
// decodeValue and decodeNumber read for the same character. For the format QBh the offsets are 0,
// 8 and 9. Zero marks an unknown character, whose column is skipped without moving the offset.
int typeSize(char character)
{
    switch (character) {
    case 'b': case 'B': case 'M': return 1;
    case 'h': case 'H': case 'g': case 'c': case 'C': return 2;
    case 'i': case 'I': case 'f': case 'e': case 'E': case 'L': case 'n': return 4;
    case 'q': case 'Q': case 'd': return 8;
    case 'N': return 16;
    case 'Z': case 'a': return 64;
    default: return 0;
    }
}

// Makes no bounds check: buffer must hold typeSize(character) bytes, which forEachDecodedColumn
// ensures for a payload as long as its format says.
QVariant decodeValue(const uint8_t *buffer, char character)
{
    switch (character) {
    case 'b': return int(readLittleEndian<int8_t>(buffer));
    case 'B': case 'M': return int(buffer[0]);
    case 'h': return int(readLittleEndian<int16_t>(buffer));
    case 'H': return int(readLittleEndian<uint16_t>(buffer));
    case 'i': return int(readLittleEndian<int32_t>(buffer));
    case 'I': return uint(readLittleEndian<uint32_t>(buffer));
    case 'q': return qlonglong(readLittleEndian<int64_t>(buffer));
    case 'Q': return qulonglong(readLittleEndian<uint64_t>(buffer));
    // Each of these needs its own case in decodeNumber, whose default calls back here and would
    // recurse without end. Scaling happens there: raw 1234 under c becomes 12.34, raw 473977420
    // under L becomes 47.397742.
    case 'f': case 'd': case 'g': case 'c': case 'C': case 'e': case 'E': case 'L':
        return decodeNumber(buffer, character);
    case 'n': return latin1UpToNul(buffer, 4);
    case 'N': return latin1UpToNul(buffer, 16);
    case 'Z': return latin1UpToNul(buffer, 64);
    // All 64 bytes are copied, zeros included, so the value does not depend on the log memory
    // afterwards.
    case 'a': return QByteArray(reinterpret_cast<const char *>(buffer), 64);
    default: return QVariant();
    }
}

// Has to be kept in step with decodeValue: n, N and Z give text, a gives raw bytes and an unknown
// character gives an invalid QVariant, so all of these are false.
bool isNumericType(char character)
{
    switch (character) {
    case 'b': case 'B': case 'M': case 'h': case 'H': case 'i': case 'I': case 'q': case 'Q':
    case 'f': case 'd': case 'g': case 'c': case 'C': case 'e': case 'E': case 'L':
        return true;
    default:
        return false;
    }
}

// The payload must hold format.length minus 3 bytes, as iterateMessages guarantees. The map is
// sorted by column name, not by position in the record, and of two columns with the same name the
// later value stays.
QVariantMap parseMessage(const uint8_t *payload, const MessageFormat &format)
{
    QVariantMap fields;
    forEachDecodedColumn(format, [&](const QString &column, int offset, char character) {
        fields.insert(column, decodeValue(payload + offset, character));
    });
    return fields;
}

// TimeUS wins when several time columns exist: 12500000 there gives 12.5, as does 12500 in TimeMS.
// Time is the last choice and is read as milliseconds.
double messageTimestamp(const QVariantMap &fields)
{
    auto it = fields.constFind(QStringLiteral("TimeUS"));
    if (it != fields.constEnd()) {
        return it->toDouble() / 1000000.0;
    }
    it = fields.constFind(QStringLiteral("TimeMS"));
    if (it == fields.constEnd()) {
        it = fields.constFind(QStringLiteral("Time"));
    }
    return it != fields.constEnd() ? it->toDouble() / 1000.0 : -1.0;
}

void addEvent(QVariantList &events, double time, const QString &type, const QString &description)
{
    // Drops the -1 that messageTimestamp returns for a record without a time, so callers can pass
    // its result straight in; a time of 0 is kept.
    if (time < 0 || description.isEmpty()) {
        return;
    }
    events.append(QVariantMap {{QStringLiteral("time"), time}, {QStringLiteral("type"), type},
                               {QStringLiteral("description"), description}});
}

// Finds the name anywhere in the text, in any case, and the first table entry that matches wins.
// The spelling returned is the one arduPilotModeName compares with exactly; a text without a match
// gives a null string.
QString detectVehicleType(const QString &text)
{
    const QString lower = text.toLower();
    static const char *const kinds[][2] = {{"arducopter", "ArduCopter"}, {"arduplane", "ArduPlane"},
                                           {"ardurover", "ArduRover"}, {"ardusub", "ArduSub"}};
    for (const auto &kind : kinds) {
        if (lower.contains(QLatin1String(kind[0]))) {
            return QString::fromLatin1(kind[1]);
        }
    }
    return QString();
}

// Only copters and planes have a table. Mode 5 is Loiter for ArduCopter but "Mode 5" for
// ArduRover, and a number missing from a table, such as 8 for a copter, gives "Mode 8".
QString arduPilotModeName(const QString &vehicleType, int mode)
{
    const QHash<int, QString> *table = nullptr;
    if (vehicleType == QLatin1String("ArduCopter")) {
        table = &copterModes();
    } else if (vehicleType == QLatin1String("ArduPlane")) {
        table = &planeModes();
    }
    if (table && table->contains(mode)) {
        return table->value(mode);
    }
    return QStringLiteral("Mode %1").arg(mode);
}

// The number is filled in after translation, so one translated pattern serves every subsystem
// without a name: 99 gives "Subsystem 99" where no translation is loaded.
QString arduPilotErrorSubsystemName(int subsystem, const char *context)
{
    const char *name = errorSubsystems().value(subsystem, nullptr);
    return name ? QCoreApplication::translate(context, name)
                : QCoreApplication::translate(context, "Subsystem %1").arg(subsystem);
}

// The number stays beside the name, so the subsystem can be identified in any language: 6 with
// code 2 gives "Battery Failsafe (6): Code 2" when untranslated.
QString arduPilotErrorText(int subsystem, int code, const char *context)
{
    return QStringLiteral("%1 (%2): Code %3").arg(arduPilotErrorSubsystemName(subsystem, context)).arg(subsystem).arg(code);
}

// Works like arduPilotErrorSubsystemName: untranslated, 10 gives "Armed", while 12 has no entry
// and gives "Event 12".
QString arduPilotEventName(int id, const char *context)
{
    const char *name = eventNames().value(id, nullptr);
    return name ? QCoreApplication::translate(context, name)
                : QCoreApplication::translate(context, "Event %1").arg(id);
}

} // namespace APMDataFlashUtility
