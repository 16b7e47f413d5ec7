#pragma once

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <mutex>

namespace ZvtTest {

// Collects "category: text" of every message while it lives, with the debug output of the categories given
// (names, or patterns such as "zvt.firmwareplugin.*") switched on.
class MessageLog
{
public:
    explicit MessageLog(const QString &debugCategories = {})
        : _debugCategories(debugCategories)
    {
        if (!_debugCategories.isEmpty()) {
            QLoggingCategory::setFilterRules(_debugCategories + QStringLiteral(".debug=true"));
        }
        std::lock_guard<std::mutex> lock(mutex());
        active() = this;
        _previous = qInstallMessageHandler(keep);
    }
    ~MessageLog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex());
            qInstallMessageHandler(_previous);
            active() = nullptr;
        }
        if (!_debugCategories.isEmpty()) {
            QLoggingCategory::setFilterRules(_debugCategories + QStringLiteral(".debug=false"));
        }
    }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    QStringList messages() const
    {
        std::lock_guard<std::mutex> lock(mutex());
        return _messages;
    }
    /// Everything above debug and info.
    QStringList warnings() const
    {
        std::lock_guard<std::mutex> lock(mutex());
        return _warnings;
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static MessageLog *&active()
    {
        static MessageLog *log = nullptr;
        return log;
    }
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        std::lock_guard<std::mutex> lock(mutex());
        if (MessageLog *log = active()) {
            const QString line = QString::fromLatin1(context.category ? context.category : "default") + QStringLiteral(": ") + message;
            log->_messages.append(line);
            if (type != QtDebugMsg && type != QtInfoMsg) {
                log->_warnings.append(line);
            }
        }
    }

    const QString _debugCategories;
    QtMessageHandler _previous = nullptr;
    QStringList _messages;
    QStringList _warnings;
};

/// The messages that contain text.
inline QStringList matching(const QStringList &messages, const QString &text)
{
    QStringList found;
    for (const QString &message : messages) {
        if (message.contains(text)) {
            found.append(message);
        }
    }
    return found;
}

} // namespace ZvtTest
