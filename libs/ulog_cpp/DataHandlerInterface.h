#pragma once

#include "MessageFormat.h"
#include "Messages.h"

#include <string>

namespace ulog_cpp {

// What the stream reader calls, in file order. Handlers are owned through a shared pointer of their own class.
class DataHandlerInterface
{
public:
    virtual void onHeaderComplete() {}
    virtual void onError(const std::string &message, bool isRecoverable) { (void)message; (void)isRecoverable; }
    virtual void onFileHeader(const LogFileHeader &header) { (void)header; }
    virtual void onInfo(const InfoMessage &info) { (void)info; }
    virtual void onFormat(const MessageFormat &format) { (void)format; }
    /// The format of an 'F' message for a handler to keep without a copy; by default onFormat.
    virtual void onFormatTaken(MessageFormat &&format) { onFormat(format); }
    virtual void onParameter(const InfoMessage &parameter) { (void)parameter; }
    virtual void onParameterDefault(const ParameterDefaultMessage &parameter) { (void)parameter; }
    virtual void onSubscription(const Subscription &subscription) { (void)subscription; }
    virtual void onLogging(const LoggingMessage &logging) { (void)logging; }
    virtual void onData(const DataMessage &data) { (void)data; }
    virtual void onDropout(const DropoutMessage &dropout) { (void)dropout; }
    virtual void onSync(const SyncMessage &sync) { (void)sync; }

protected:
    ~DataHandlerInterface() = default;
};

} // namespace ulog_cpp
