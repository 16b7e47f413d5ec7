#pragma once

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QStringListModel>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

#include <atomic>
#include <functional>
#include <memory>

// The station's message handler and the console: a list model of formatted log lines (the console view)
// which is also written to a console log file, flushed once a second.
class ZvtLogging : public QStringListModel
{
    Q_OBJECT

public:
    /// The process-wide console, created on first use once the application object exists; nullptr before
    /// that and after it has been destroyed.
    static ZvtLogging *instance();

    /// Sets the message pattern and installs messageHandler, keeping the previous handler.
    static void installMessageHandler();
    static void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    /// Directory of the console log files ("ConsoleLogs" under the save directory).
    static QString consoleSavePath();
    /// The application settings' console log directory (empty while it cannot be had), asked on the GUI
    /// thread; registered by the application settings once they exist.
    static void setConsoleSavePathSource(std::function<QString()> source);
    /// The application settings' file logging switch and level; kept until the console exists.
    static void setFileLogging(bool enabled, const QString &level);
    /// A new console log file path named after the current local time.
    static QString consoleLogFilePath();
    /// Deletes the console log files of all but the newest maxLogDays days in directory.
    static void removeOldConsoleLogs(const QString &directory);

    /// Whether a message of type passes the level (debug < info < warning < critical < fatal).
    static bool levelPasses(const QString &level, QtMsgType type);
    /// The message with the registered secret texts, and access tokens, keys and passwords in URLs, replaced by
    /// "<redacted>".
    static QString redactSecrets(const QString &message);
    /// Registers the current value of a secret under key (a setting's name, say), so that no message shows it;
    /// a later call replaces the value, an empty one forgets it. Safe from any thread.
    static void setSecretText(const QString &key, const QString &text);
    /// Shorter secret texts are not redacted: they would blank out ordinary words of every message.
    static constexpr int minSecretTextLength = 4;

    /// Saves the current rows to fileName on the global thread pool (writeStarted, writeFinished). The task
    /// works on a copy of the rows: it still writes the file when the console is gone before it runs or ends,
    /// and then only leaves out the signals.
    Q_INVOKABLE void writeMessages(const QString &fileName);

    bool log2FileEnabled() const { return _log2FileEnabled; }
    QString log2FileLevel() const;
    /// True while the console log file is failing (open or write error); retried at later flushes.
    bool ioError() const { return _ioError.load(); }
    /// Path of the console log file being written; empty when none is open.
    QString currentLogFilePath() const { return _logFile.isOpen() ? _logFile.fileName() : QString(); }

    static constexpr int maxModelRows = 104857;
    static constexpr int flushIntervalMs = 1000;
    static constexpr qint64 maxLogFileSize = 10485759; ///< a larger file is replaced by a new one
    static constexpr int maxLogDays = 10;
    static constexpr const char *messagePattern =
        "%{time yyyy-MM-dd h:mm:ss.zzz} - %{type}: %{message} (%{category}:%{function}:%{line})";

signals:
    void emitLog(const QString &message);
    void writeStarted();
    void writeFinished(bool success);

private slots:
    void _threadsafeLog(const QString &message);
    void _flushToDisk();
    void _onLog2FileValueChanged(const QVariant &value);
    void _onLog2FileLevelValueChanged(const QVariant &value);
    void _attachToApplication();

private:
    struct SaveTarget;

    ZvtLogging();
    ~ZvtLogging() override;

    bool _openLogFile(const QString &path, QString &errorString);
    void _reportFileError(const QString &message, bool toUser);
    void _setLevel(const QString &level);

    QFile _logFile;
    QTimer _flushTimer;
    QStringList _pendingLines;
    std::atomic<bool> _ioError{false};
    bool _ioErrorReported = false;
    bool _log2FileEnabled = true;
    QString _log2FileLevel = QStringLiteral("warning");
    std::atomic<int> _levelRank{2};
    /// Shared with the console save tasks, which reach the console only through it.
    std::shared_ptr<SaveTarget> _saveTarget;
};
