#pragma once

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "ZvtTestSupport.h"

#include <mutex>

namespace ZvtTest {

// Collects "category: text" of every message while it lives (they are not printed), with the debug and info output
// of the categories given (names or patterns such as "zvt.firmwareplugin.*", separated by commas) switched on, or of
// every category when none is given; outside its life the test logs warnings and above.
class MessageLog
{
public:
    explicit MessageLog(const QString &debugCategories = {})
    {
        QString rules;
        const QStringList categories = debugCategories.isEmpty() ? QStringList{QStringLiteral("*")}
                                                                 : debugCategories.split(QLatin1Char(','));
        for (const QString &category : categories) {
            rules += category.trimmed() + QStringLiteral(".debug=true\n") + category.trimmed() + QStringLiteral(".info=true\n");
        }
        if (debugCategories.isEmpty()) {
            rules += QStringLiteral("qt.*.debug=false\nqt.*.info=false\n"); // Qt's own stay as by default
        }
        ZvtTest::useLogRules(rules);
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
        ZvtTest::useLogRules();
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
