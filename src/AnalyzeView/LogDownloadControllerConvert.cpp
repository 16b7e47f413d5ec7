// The DataFlash-to-text conversion of LogDownloadController.
#include "LogDownloadController.h"

#include <QtCore/QFile>
#include <QtCore/QMap>

#include <array>
#include <cstring>

namespace {

constexpr uint8_t kHeader1 = 0xA3;
constexpr uint8_t kHeader2 = 0x95;
constexpr uint8_t kFmtType = 128;
// Bytes of a FMT message after its type byte: type 1, length 1, name 4, format 16 and labels 64,
// together 86.
constexpr int kFmtBodySize = 86;

struct Format
{
    // Size of a whole message, the two header bytes and the type byte included; 0 marks a type
    // that has no definition yet.
    int length = 0;
    QByteArray name;
    QByteArray format;
};

// A padded text field: up to the first NUL or its full width, Latin-1, trimmed.
QByteArray textField(const char *data, int width)
{
    const void *nul = std::memchr(data, 0, size_t(width));
    const int size = nul ? int(static_cast<const char *>(nul) - data) : width;
    return QByteArray(data, size).trimmed();
}

// Copies the bytes instead of casting the pointer, because fields are packed back to back and may
// start at an address that is not aligned for T. The bytes are taken in the host's order.
template <typename T>
T readValue(const char *data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// Width in bytes of one field. It has to agree with what fieldText reads for the same letter,
// since the converter checks bounds and moves on by this width alone.
int fieldSize(char c)
{
    switch (c) {
    case 'b': case 'B': case 'M': return 1;
    case 'h': case 'H': case 'c': case 'C': return 2;
    case 'i': case 'I': case 'f': case 'e': case 'E': case 'L': case 'n': return 4;
    case 'q': case 'Q': case 'd': return 8;
    case 'N': return 16;
    case 'Z': return 64;
    default: return 0;
    }
}

QByteArray fieldText(char c, const char *p)
{
    switch (c) {
    case 'b': return QByteArray::number(readValue<int8_t>(p));
    case 'B': case 'M': return QByteArray::number(readValue<uint8_t>(p));
    case 'h': return QByteArray::number(readValue<int16_t>(p));
    case 'H': return QByteArray::number(readValue<uint16_t>(p));
    case 'i': return QByteArray::number(readValue<int32_t>(p));
    case 'I': return QByteArray::number(readValue<uint32_t>(p));
    case 'q': return QByteArray::number(qint64(readValue<int64_t>(p)));
    case 'Q': return QByteArray::number(quint64(readValue<uint64_t>(p)));
    case 'f': return QString::number(double(readValue<float>(p)), 'g', 7).toLatin1();
    case 'd': return QString::number(readValue<double>(p), 'g', 15).toLatin1();
    // The letters c, C, e and E hold hundredths as integers, so a raw 1234 is written as 12.34.
    case 'c': return QString::number(readValue<int16_t>(p) / 100.0, 'f', 2).toLatin1();
    case 'C': return QString::number(readValue<uint16_t>(p) / 100.0, 'f', 2).toLatin1();
    case 'e': return QString::number(readValue<int32_t>(p) / 100.0, 'f', 2).toLatin1();
    case 'E': return QString::number(readValue<uint32_t>(p) / 100.0, 'f', 2).toLatin1();
    // Integers of 1e-7 degrees: a raw 473977420 becomes 47.3977420, and the seven decimals keep
    // each raw step visible.
    case 'L': return QString::number(readValue<int32_t>(p) / 10000000.0, 'f', 7).toLatin1();
    case 'n': return textField(p, 4);
    case 'N': return textField(p, 16);
    case 'Z': return textField(p, 64);
    default: return QByteArray();
    }
}

Format formatFromBody(const char *body)
{
    Format format;
    format.length = uint8_t(body[1]);
    format.name = textField(body + 2, 4);
    format.format = textField(body + 6, 16);
    return format;
}

} // namespace

// Scans the whole log in memory for messages, learns their layouts from the FMT messages met on
// the way, and writes one comma-separated line per message. A message is decoded only with a
// definition that came before it.
bool LogDownloadController::_convertBinaryLog(const QString &binaryPath, const QString &textPath)
{
    QFile binary(binaryPath);
    if (!binary.open(QIODevice::ReadOnly)) {
        qCWarning(LogDownloadControllerLog) << "Failed to open binary log:" << binaryPath;
        return false;
    }
    QFile text(textPath);
    // Truncates before the log is read, so an earlier text at this path is gone even when the call
    // then returns false.
    if (!text.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(LogDownloadControllerLog) << "Failed to create log file:" << textPath;
        return false;
    }
    const QByteArray image = binary.readAll();
    binary.close();
    if (image.isEmpty()) {
        return false;
    }

    // One slot for each value of the type byte, so indexing with a uint8_t cannot leave the array.
    std::array<Format, 256> table;
    QMap<QByteArray, QByteArray> definitions;
    QByteArray out;
    out.reserve(1 << 20);
    qint64 lines = 0;
    bool writeFailed = false;
    // Collects output until it reaches 1 MiB, or writes whatever is there when always is set. A
    // short write is remembered in writeFailed and makes the call return false at the end, though
    // the scan itself goes on.
    const auto flush = [&](bool always) {
        if ((always || out.size() >= (1 << 20)) && !out.isEmpty()) {
            writeFailed |= text.write(out) != out.size();
            out.clear();
        }
    };

    const char *data = image.constData();
    const qsizetype size = image.size();
    // 0 looks for the first header byte, 1 expects the second, and 2 means that the current byte
    // is the message type.
    int state = 0;
    qsizetype pos = 0;
    while (pos < size) {
        const uint8_t byte = uint8_t(data[pos]);
        if (state == 0) {
            state = byte == kHeader1 ? 1 : 0;
            pos++;
            continue;
        }
        if (state == 1) {
            state = byte == kHeader2 ? 2 : 0;
            pos++;
            continue;
        }
        // Cleared before the type is examined, so that each path below resumes the search for a
        // header.
        state = 0;
        const qsizetype bodyStart = pos + 1;
        const qsizetype remaining = size - bodyStart;
        if (byte == kFmtType) {
            // A FMT cut off by the end of the file is not decoded; the scan goes on with the byte
            // after its type.
            if (remaining < kFmtBodySize) {
                pos = bodyStart;
                continue;
            }
            const char *body = data + bodyStart;
            const Format format = formatFromBody(body);
            definitions.insert(format.name, QByteArray(body, kFmtBodySize));
            // A later FMT for the same type replaces the layout for the messages that follow it.
            table[uint8_t(body[0])] = format;
            out += "FMT, " + QByteArray::number(uint8_t(body[0])) + ", " + QByteArray::number(format.length) + ", "
                   + format.name + ", " + format.format + ", " + textField(body + 22, 64) + "\r\n";
            lines++;
            pos = bodyStart + kFmtBodySize;
            flush(false);
            continue;
        }
        Format &format = table[byte];
        if (format.length == 0) {
            for (const QByteArray &stored : std::as_const(definitions)) {
                if (uint8_t(stored.at(0)) == byte) {
                    format = formatFromBody(stored.constData());
                    break;
                }
            }
        }
        // The declared length counts the three bytes already consumed: a length of 15 leaves 12
        // for the body, enough for the format QHH (8 + 2 + 2).
        const int bodySize = format.length - 3;
        // An undefined type has length 0 and so gives -3 here. Such a message, like one running
        // past the end of the file, is skipped by its header and type only, and its body is
        // searched for the next header.
        if (bodySize <= 0 || remaining < bodySize) {
            pos = bodyStart;
            continue;
        }
        const char *body = data + bodyStart;
        out += format.name;
        int offset = 0;
        for (const char c : std::as_const(format.format)) {
            out += ", ";
            const int width = fieldSize(c);
            // A field reaching past the body is not read: it and every later field stay empty.
            if (offset + width > bodySize) {
                offset = bodySize + 1;
                continue;
            }
            out += fieldText(c, body + offset);
            offset += width;
        }
        out += "\r\n";
        lines++;
        pos = bodyStart + bodySize;
        flush(false);
    }
    // Writes the remainder that never reached the threshold.
    flush(true);
    text.close();
    if (writeFailed) {
        qCWarning(LogDownloadControllerLog) << "Failed to write log file:" << textPath;
        return false;
    }
    qCDebug(LogDownloadControllerLog) << "Converted" << binaryPath << "to" << textPath << "-" << lines << "lines";
    return true;
}
