#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <functional>

// Reading ArduPilot DataFlash logs held in memory as one byte range: FMT definitions, the record walk, record
// decoding, and the name tables the DataFlash readers share.
namespace APMDataFlashUtility {

constexpr uint8_t kHeaderByte1 = 0xA3;
constexpr uint8_t kHeaderByte2 = 0x95;
constexpr uint8_t kFmtType = 128;
constexpr int kFmtLength = 89;

struct MessageFormat
{
    uint8_t type = 0;
    uint8_t length = 0;
    QString name;
    QString format;
    QStringList columns;
};

using FormatMap = QMap<uint8_t, MessageFormat>;
/// (type id, payload, payload length, format) -> false stops the walk.
using MessageHandler = std::function<bool(uint8_t, const uint8_t *, int, const MessageFormat &)>;
using ProgressFunction = std::function<void(float)>;

bool isDataFlashLog(const uint8_t *data, qint64 size);
/// Fills formats (cleared first) from every FMT record of the range; true when one was found.
bool parseFmtMessages(const uint8_t *data, qint64 size, FormatMap &formats);
/// Hands every record of a defined type to handler; returns the number handed on.
int iterateMessages(const uint8_t *data, qint64 size, const FormatMap &formats, const MessageHandler &handler,
                    const ProgressFunction &progress = {});
/// Column name -> decoded value; fields that do not fit inside the record's length are left out.
QVariantMap parseMessage(const uint8_t *payload, const MessageFormat &format);
QVariant decodeValue(const uint8_t *buffer, char character);
int typeSize(char character);

/// Record time in seconds from "TimeUS", "TimeMS" or "Time"; -1 without one.
double messageTimestamp(const QVariantMap &fields);
void addEvent(QVariantList &events, double time, const QString &type, const QString &description);
QString detectVehicleType(const QString &text);
QString arduPilotModeName(const QString &vehicleType, int mode);
QString arduPilotErrorSubsystemName(int subsystem, const char *context = "LogFileParser");
QString arduPilotErrorText(int subsystem, int code, const char *context = "LogFileParser");
QString arduPilotEventName(int id, const char *context = "LogFileParser");

} // namespace APMDataFlashUtility
