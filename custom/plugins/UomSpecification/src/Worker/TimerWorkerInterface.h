#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

class UomSettings;
class UomSpecificationHttpClient;

// The base of the workers that send one vehicle's data to the operation-management service at every tick of an
// 800 ms timer while the vehicle's reporting is enabled: it owns the timer, the HTTP client whose answers become
// its last error, and the record file of what the worker sends. Record files lie below recordRootPath(), one
// folder per vehicle; a folder keeps at most maxRecordHours of recorded time, and files older than
// maxRecordDays go at program start.
class TimerWorkerInterface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    static constexpr int intervalMs = 800;
    static constexpr int defaultMaxRecordHours = 121;
    static constexpr int maxRecordDays = 90;
    static constexpr int streamVersion = 19;

    TimerWorkerInterface(UomSettings *settings, QObject *parent = nullptr);
    ~TimerWorkerInterface() override;

    QString lastError() const { return _lastError; }
    int lastErrorType() const { return _lastErrorType; }
    bool sending() const { return _sending; }
    bool isRunning() const { return _timer.isActive(); }
    int timerInterval() const { return _timer.interval(); }
    int maxRecordHours() const { return _maxRecordHours; }
    QString recordFileName() const { return _recordFile.fileName(); }
    UomSettings *settings() const { return _settings; }

    /// The folder of the record files below the generic data location.
    static QString recordRootPath();
    /// The record folder for a generic data location.
    static QString recordRootPathFor(const QString &dataLocation);
    /// Appends the regular files of folder (not hidden, no symbolic links) and, when recursive, those of every
    /// sub-folder that is not a symbolic link, depth first.
    static void collectFiles(const QString &folder, QStringList &files, bool recursive);
    /// Removes the record files whose birth or modification time is maxRecordDays or more days ago.
    static void removeExpiredRecordFiles();
    /// Path lies inside the record folder (resolved where it exists, so not through a link; never the folder
    /// itself).
    static bool isBelowRecordRoot(const QString &path);

public slots:
    void start();
    void stop();

signals:
    void lastErrorChanged();
    void stopWorkChanged();
    void sendingChanged();

protected:
    virtual void doWork() = 0;

    /// Appends one text to the record file as a data stream string; false when the file cannot be opened.
    bool writeRecord(const QString &text);
    /// Makes path the record file and keeps its folder within the hour budget.
    void setRecordFile(const QString &path);
    void setSending(bool sending);
    UomSpecificationHttpClient *client() const { return _client; }

private slots:
    void _onTimeout();
    void _onClientResponseReceived(const QByteArray &data, int statusCode);
    void _onClientErrorOccurred(int errorCode, const QString &error);

private:
    void _setLastError(const QString &error);
    void _stopTimer();
    void _applyHourBudget(const QString &folder);

    QPointer<UomSettings> _settings;
    QTimer _timer;
    int _intervalAfterError = intervalMs;
    int _intervalAfterResponse = intervalMs;
    QString _lastError;
    int _lastErrorType = 0;
    bool _sending = false;
    UomSpecificationHttpClient *_client = nullptr;
    QFile _recordFile;
    int _maxRecordHours = defaultMaxRecordHours;
};
