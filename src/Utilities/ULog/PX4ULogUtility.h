#pragma once

#include "DataHandlerInterface.h"
#include "TypedDataView.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <string>

// Reading one message type of a PX4 ULog file held in memory, and the file check of the ULog readers.
namespace PX4ULogUtility {

using MessageCallback = std::function<bool(const ulog_cpp::TypedDataView &)>;

/// True when the bytes begin with "ULog" (only these four bytes are looked at).
bool isULogFile(const uint8_t *data, qint64 size);
/// Data messages per message id (up to the highest id found; the ids past it have none), walking the messages one
/// after another from the end of the file header and stopping at the first that cannot be a message: a hint for the
/// room a reader reserves, not a reading.
QList<qint64> countDataMessages(const uint8_t *data, qint64 size);
/// Calls callback for every data message named messageName, in file order; false with the reason on failure.
bool readMessages(const uint8_t *data, qint64 size, const std::string &messageName, const MessageCallback &callback,
                  QString &errorMessage);

// Hands the data messages of one message name, viewed through its format, to a callback.
class MessageHandler : public ulog_cpp::DataHandlerInterface
{
public:
    MessageHandler(std::string messageName, MessageCallback callback, QString *errorMessage);

    void onHeaderComplete() override;
    void onError(const std::string &message, bool isRecoverable) override;
    void onFormat(const ulog_cpp::MessageFormat &format) override;
    void onSubscription(const ulog_cpp::Subscription &subscription) override;
    void onData(const ulog_cpp::DataMessage &data) override;

    bool headerComplete() const { return _headerComplete; }
    bool fatalError() const { return _fatalError; }

private:
    std::string _messageName;
    MessageCallback _callback;
    QString *_errorMessage;
    std::shared_ptr<ulog_cpp::MessageFormat> _format;
    QSet<uint16_t> _messageIds;
    bool _headerComplete = false;
    bool _fatalError = false;
};

} // namespace PX4ULogUtility
