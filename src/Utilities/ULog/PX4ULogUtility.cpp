/*
 * Feeds a ULog file from memory through the ulog_cpp stream reader and passes the data messages of
 * one name to a callback. The handler gathers what it needs in file order: first the format of
 * that name, then the message ids subscribed to it, then the data carrying one of those ids.
 * Errors collect in the caller's string, and readMessages() turns the handler's two flags into its
 * result. countDataMessages() works apart from this, on the raw bytes.
 */
#include "PX4ULogUtility.h"

#include "StreamReader.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

ZVT_LOGGING_CATEGORY(PX4ULogUtilityLog, "Utilities.PX4ULogUtility")

namespace PX4ULogUtility {

bool isULogFile(const uint8_t *data, qint64 size)
{
    // The size is tested first, so that memcmp never reads past a shorter buffer.
    return data && size > 3 && std::memcmp(data, "ULog", 4) == 0;
}

QList<qint64> countDataMessages(const uint8_t *data, qint64 size)
{
    std::vector<qint64> counts;
    constexpr qint64 kFileHeader = 16;
    qint64 p = kFileHeader;
    // Each message starts with a two-byte little-endian payload length and a type byte. Bytes 05
    // 00 44 (hex) are a 'D' message with 5 bytes of payload, so the next one starts 8 bytes
    // further on. A message cut off by the end of the data stops the walk uncounted.
    while (p + 3 <= size) {
        const qint64 payload = qint64(data[p]) | (qint64(data[p + 1]) << 8);
        const uint8_t type = data[p + 2];
        if (payload == 0 || type == 0 || p + 3 + payload > size) {
            break;
        }
        if (type == 'D' && payload >= 2) {
            const uint16_t id = uint16_t(data[p + 3] | (data[p + 4] << 8));
            // The list is indexed by id and grows as higher ids turn up, with zeros for the gaps.
            // Ids have 16 bits, so it stays within 65536 entries.
            if (id >= counts.size()) {
                counts.resize(size_t(id) + 1, 0);
            }
            counts[id]++;
        }
        p += 3 + payload;
    }
    return QList<qint64>(counts.cbegin(), counts.cend());
}

MessageHandler::MessageHandler(std::string messageName, MessageCallback callback, QString *errorMessage)
    : _messageName(std::move(messageName))
    , _callback(std::move(callback))
    , _errorMessage(errorMessage)
{
}

void MessageHandler::onHeaderComplete()
{
    _headerComplete = true;
    if (!_format) {
        return;
    }
    // Only this format is known here: fields of another format's type stay unresolved.
    const ulog_cpp::MessageFormats formats = {{_messageName, _format}};
    try {
        _format->resolveDefinition(formats);
    } catch (const ulog_cpp::ExceptionBase &error) {
        qCDebug(PX4ULogUtilityLog) << "Format" << _messageName.c_str() << "partly resolved:" << error.what();
    }
}

void MessageHandler::onError(const std::string &message, bool isRecoverable)
{
    if (!isRecoverable) {
        _fatalError = true;
    }
    // Recoverable errors only add their text, so readMessages() can return true with a message in
    // the string.
    if (_errorMessage) {
        if (!_errorMessage->isEmpty()) {
            _errorMessage->append(QStringLiteral(", "));
        }
        _errorMessage->append(QString::fromStdString(message));
    }
}

void MessageHandler::onFormat(const ulog_cpp::MessageFormat &format)
{
    if (format.name() == _messageName) {
        _format = std::make_shared<ulog_cpp::MessageFormat>(format);
    }
}

void MessageHandler::onSubscription(const ulog_cpp::Subscription &subscription)
{
    // One name can be subscribed under several ids, and all of them are collected. A subscription
    // that comes before its format is passed over.
    if (subscription.messageName == _messageName && _format) {
        _messageIds.insert(subscription.msgId);
    }
}

void MessageHandler::onData(const ulog_cpp::DataMessage &data)
{
    if (!_headerComplete || !_format || !_messageIds.contains(data.msgId)) {
        return;
    }
    // An access error costs only the message at hand, and the read goes on with the next. The
    // callback's result is not used, so returning false does not end the read.
    try {
        (void)_callback(ulog_cpp::TypedDataView(data, *_format));
    } catch (const ulog_cpp::AccessException &error) {
        qCWarning(PX4ULogUtilityLog) << "Failed to parse" << _messageName.c_str() << ":" << error.what();
        if (PX4ULogUtilityLog().isDebugEnabled()) {
            QStringList names;
            for (const auto &field : _format->fields()) {
                names.append(QString::fromStdString(field->name()));
            }
            qCDebug(PX4ULogUtilityLog) << "Available fields:" << names;
        }
    }
}

bool readMessages(const uint8_t *data, qint64 size, const std::string &messageName, const MessageCallback &callback,
                  QString &errorMessage)
{
    errorMessage.clear();
    auto handler = std::make_shared<MessageHandler>(messageName, callback, &errorMessage);
    {
        ulog_cpp::StreamReader reader(handler);
        // The length goes to feed() as a 32-bit number, so large files are handed over in pieces
        // of 1073741823 bytes: 3 GiB takes three full pieces and one of 3 bytes. Null data feeds
        // nothing and ends below as a missing header.
        constexpr qint64 kPiece = std::numeric_limits<int32_t>::max() / 2;
        try {
            for (qint64 offset = 0; data && offset < size; offset += kPiece) {
                reader.feed(data + offset, int32_t(std::min(kPiece, size - offset)));
            }
        } catch (const std::exception &error) {
            // The reader keeps its own errors; anything else ends the read.
            handler->onError(error.what(), false);
        }
    }
    // A fatal error replaces the collected texts with one general message. Callbacks made before
    // it are not undone, so the caller may already hold part of the data.
    if (handler->fatalError()) {
        errorMessage = QStringLiteral("Could not parse ULog");
        return false;
    }
    if (!handler->headerComplete()) {
        errorMessage = QStringLiteral("Could not parse ULog header");
        return false;
    }
    return true;
}

} // namespace PX4ULogUtility
