#pragma once

#include <QtCore/QObject>
#include <QtCore/QThread>

class QLocalServer;

// The local server that takes a telemetry log from a second start of the station and answers whether it takes
// it. It runs in a thread of its own, so that the answer comes while the station's own thread is busy; a log it
// takes is handed on by logFileTaken, which a receiver in another thread gets queued.
class ZvtOpenFileServer : public QObject
{
    Q_OBJECT

public:
    explicit ZvtOpenFileServer(QObject *parent = nullptr);
    ~ZvtOpenFileServer() override;

    /// Removes a stale server of this name and listens on it; false with the reason in error.
    bool listen(const QString &name, QString *error);

    /// Why a hand-over line is refused; empty when it names an existing telemetry log.
    static QString refusal(const QString &logPath);

    /// The answer to a hand-over line: the accepted text, or the refused text followed by a space and the
    /// reason, then a line feed.
    static constexpr const char *acceptedAnswer = "accepted";
    static constexpr const char *refusedAnswer = "refused:";
    /// The longest hand-over line read; a longer one is refused.
    static constexpr int maxLineLength = 4096;

signals:
    /// A telemetry log was taken: the line as sent, trimmed. Emitted in the server's thread.
    void logFileTaken(const QString &logPath);

private:
    void _onNewConnection();

    QThread _thread;
    QLocalServer *_server = nullptr; ///< lives in _thread, deleted in it as it finishes
};
