/*
 * Declares the QML-facing manager that ties together a vehicle, the list of its log files, one
 * recording and one upload. QML changes the report fields and switches through properties and
 * calls the invokable methods, while the private slots react to the vehicle and to the network
 * reply. Recording and uploading keep separate state, _recording and _currentLogfile, so a new log
 * can be recorded while an older one is being sent.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

// A forward declaration is enough for the unique_ptr below as long as the constructor and
// destructor are defined in the source file.
class CurrentLogRecording;
class MAVLinkLogFiles;
class QmlObjectListModel;
class QNetworkAccessManager;
class Vehicle;

// A PX4 vehicle's log streamed over MAVLink: records the LOGGING_DATA chunks into ULog files in the log
// directory, lists them, and uploads selected ones with the flight report as a multipart form.
class MAVLinkLogManager : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(QString emailAddress READ emailAddress WRITE setEmailAddress NOTIFY emailAddressChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString uploadURL READ uploadURL WRITE setUploadURL NOTIFY uploadURLChanged)
    Q_PROPERTY(QString feedback READ feedback WRITE setFeedback NOTIFY feedbackChanged)
    Q_PROPERTY(QString videoURL READ videoURL WRITE setVideoURL NOTIFY videoURLChanged)
    Q_PROPERTY(QString rating READ rating WRITE setRating NOTIFY ratingChanged)
    Q_PROPERTY(bool enableAutoUpload READ enableAutoUpload WRITE setEnableAutoUpload NOTIFY enableAutoUploadChanged)
    Q_PROPERTY(bool enableAutoStart READ enableAutoStart WRITE setEnableAutoStart NOTIFY enableAutoStartChanged)
    Q_PROPERTY(bool deleteAfterUpload READ deleteAfterUpload WRITE setDeleteAfterUpload NOTIFY deleteAfterUploadChanged)
    Q_PROPERTY(bool publicLog READ publicLog WRITE setPublicLog NOTIFY publicLogChanged)
    Q_PROPERTY(int windSpeed READ windSpeed WRITE setWindSpeed NOTIFY windSpeedChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
    Q_PROPERTY(bool logRunning READ logRunning NOTIFY logRunningChanged)
    Q_PROPERTY(bool canStartLog READ canStartLog NOTIFY canStartLogChanged)
    Q_PROPERTY(QmlObjectListModel *logFiles READ logFiles NOTIFY logFilesChanged)

public:
    // The vehicle may be null; logging then cannot start, but existing files are still listed and
    // can be uploaded.
    explicit MAVLinkLogManager(Vehicle *vehicle, QObject *parent = nullptr);
    ~MAVLinkLogManager() override;

    static constexpr const char *kSettingsGroup = "MAVLinkLogGroup";
    static constexpr const char *kDefaultDescription = "Zavolta Session";
    // Used when no address is stored and when the address is set to an empty string.
    static constexpr const char *kDefaultUploadURL = "https://logs.px4.io/upload";
    // Selects the files to list and is added back when a path is built from an entry's name.
    static constexpr const char *kLogExtension = ".ulg";

    /// The ".uploaded" marker of a log file.
    static QString uploadedMarkerPath(const QString &logPath);

    Q_INVOKABLE void startLogging();
    Q_INVOKABLE void stopLogging();
    Q_INVOKABLE void uploadLog();
    Q_INVOKABLE void deleteLog();
    // Stops the running upload and also deselects the files waiting behind it.
    Q_INVOKABLE void cancelUpload();

    QString emailAddress() const { return _emailAddress; }
    QString description() const { return _description; }
    QString uploadURL() const { return _uploadURL; }
    QString feedback() const { return _feedback; }
    QString videoURL() const { return _videoURL; }
    QString rating() const { return _rating; }
    bool enableAutoUpload() const { return _enableAutoUpload; }
    bool enableAutoStart() const { return _enableAutoStart; }
    bool deleteAfterUpload() const { return _deleteAfterUpload; }
    bool publicLog() const { return _publicLog; }
    int windSpeed() const { return _windSpeed; }
    // Follows _currentLogfile, so code that changes that pointer has to emit uploadingChanged().
    bool uploading() const { return _currentLogfile != nullptr; }
    bool logRunning() const { return _logRunning; }
    // Reflects only a denial by the vehicle. startLogging() also checks the firmware, the log
    // folder and the persistence setting.
    bool canStartLog() const { return !_loggingDenied; }
    QmlObjectListModel *logFiles() const { return _logFiles; }
    // Empty when there were no application settings at construction.
    QString logDirectory() const { return _logPath; }

    void setEmailAddress(const QString &email);
    void setDescription(const QString &description);
    void setUploadURL(const QString &url);
    void setFeedback(const QString &feedback);
    void setVideoURL(const QString &url);
    void setRating(const QString &rating);
    void setEnableAutoUpload(bool enable);
    void setEnableAutoStart(bool enable);
    void setDeleteAfterUpload(bool enable);
    void setPublicLog(bool publicLog);
    void setWindSpeed(int speed);

signals:
    void emailAddressChanged();
    void descriptionChanged();
    void uploadURLChanged();
    void feedbackChanged();
    void videoURLChanged();
    void ratingChanged();
    void enableAutoUploadChanged();
    void enableAutoStartChanged();
    void deleteAfterUploadChanged();
    void publicLogChanged();
    void windSpeedChanged();
    void uploadingChanged();
    void logRunningChanged();
    void canStartLogChanged();
    void logFilesChanged();
    // Passed on from the selectedChanged signal of the entries in the list.
    void selectedCountChanged();
    // Carries the body of the service's answer, emitted before succeed() or failed().
    void readyRead(const QByteArray &data);
    void succeed();
    // Also emitted for a cancelled upload, unlike uploadFailed(). A file that could not be opened
    // gives only uploadFailed().
    void failed();
    /// An upload of the file of this name failed, for the reason given (also kept as the file's uploadError).
    void uploadFailed(const QString &name, const QString &reason);
    // Connected to the abort() of each posted reply, so emitting it cancels the request in
    // progress.
    void abortUpload();

private slots:
    void _uploadFinished();
    void _uploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void _mavlinkLogData(Vehicle *vehicle, uint8_t target_system, uint8_t target_component, uint16_t sequence,
                         uint8_t first_message, const QByteArray &data, bool acked);
    void _armedChanged(bool armed);
    void _mavCommandResult(int vehicleId, int component, int command, int result, int failureCode);

private:
    void _insertLogFile(MAVLinkLogFiles *entry);
    void _deleteLogFile(MAVLinkLogFiles *entry);
    bool _createLogFile();
    void _discardRecording();
    bool _sendLog(const QString &logFile);
    /// Keeps why the entry's upload failed and says so.
    void _setUploadFailed(MAVLinkLogFiles *entry, const QString &reason);
    QString _makeFilename(const QString &baseName) const;
    void _store(const char *key, const QVariant &value);
    bool _isPX4() const;

    // Not owned; _isPX4() is the null check used before commands are sent to it.
    Vehicle *_vehicle = nullptr;
    QNetworkAccessManager *_networkManager = nullptr;
    // Sorted by name; _insertLogFile() keeps the order.
    QmlObjectListModel *_logFiles = nullptr;
    QString _logPath;
    bool _deleteAfterUpload = false;
    bool _enableAutoStart = false;
    bool _enableAutoUpload = true;
    // Set when there is no usable log folder; startLogging() then does nothing.
    bool _directoryFailed = false;
    // Set when the vehicle denies the start command, and not cleared again after that.
    bool _loggingDenied = false;
    bool _logRunning = false;
    bool _publicLog = false;
    // Stays at -1 until a wind speed is chosen, and is sent as -1 in the form.
    int _windSpeed = -1;
    QString _description;
    QString _emailAddress;
    QString _feedback;
    QString _rating;
    QString _uploadURL;
    QString _videoURL;
    // The entry being uploaded, or null when idle. It points at an object in _logFiles, so
    // _deleteLogFile() clears it when that entry goes.
    MAVLinkLogFiles *_currentLogfile = nullptr;
    // Set only while a file is being recorded; log data that arrives while it is null is dropped.
    std::unique_ptr<CurrentLogRecording> _recording;
};
