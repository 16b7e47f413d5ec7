/*
 * Declares a QObject that QML reads through properties without setters and drives through
 * invokable methods, with the three state flags announcing their changes by notify signals. The
 * model property is CONSTANT, so bindings keep one list object: its contents may change but its
 * pointer must not. The text conversion is a static member working on two paths alone, so it runs
 * without a controller and touches none of the transfer state in the private fields.
 */
#pragma once

#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>

#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(LogDownloadControllerLog)

class QmlObjectListModel;
class Vehicle;
class ZvtLogEntry;
struct LogTransfer;
// Repeats the MAVLink typedef so that _sendMessage can name the type without including the
// library's headers here. It must stay identical to the library's own, or a source file that sees
// both will not compile.
typedef struct __mavlink_message mavlink_message_t;

// Lists the active vehicle's onboard logs, downloads the selected ones chunk by chunk (re-requesting the gaps),
// optionally converts DataFlash logs to text, and erases every onboard log.
class LogDownloadController : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(QmlObjectListModel *model READ model CONSTANT)
    Q_PROPERTY(bool requestingList READ requestingList NOTIFY requestingListChanged)
    Q_PROPERTY(bool downloadingLogs READ downloadingLogs NOTIFY downloadingLogsChanged)
    Q_PROPERTY(bool convertingLogs READ convertingLogs NOTIFY convertingLogsChanged)

public:
    explicit LogDownloadController(QObject *parent = nullptr);
    // Define this where LogTransfer is a complete type: the unique_ptr member cannot delete a type
    // that is only forward declared.
    ~LogDownloadController() override;

    /// The process-wide controller, created on first use; deleted with the application object.
    static LogDownloadController *instance();

    QmlObjectListModel *model() const { return _model; }
    bool requestingList() const { return _requestingList; }
    bool downloadingLogs() const { return _downloadingLogs; }
    bool convertingLogs() const { return _convertingLogs; }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void download(const QString &path = QString());
    Q_INVOKABLE void downloadAndConvert(const QString &path = QString());
    Q_INVOKABLE void eraseAll();
    Q_INVOKABLE void cancel();

    /// Writes the DataFlash log at binaryPath as text to textPath; false when either file fails or the log is
    /// empty.
    static bool _convertBinaryLog(const QString &binaryPath, const QString &textPath);

signals:
    void requestingListChanged();
    void downloadingLogsChanged();
    void convertingLogsChanged();
    void selectionChanged();
    void logDownloaded(const QString &filePath);

private slots:
    void _setActiveVehicle(Vehicle *vehicle);
    void _logEntry(uint32_t time_utc, uint32_t size, uint16_t id, uint16_t num_logs, uint16_t last_log_num);
    // count is eight bits wide, so one call carries at most 255 bytes from data.
    void _logData(uint32_t ofs, uint16_t id, uint8_t count, const uint8_t *data);
    void _processDownload();

private:
    bool _sendMessage(const std::function<void(uint8_t sysid, uint8_t channel, mavlink_message_t *)> &pack);
    void _sendListRequest(uint16_t start, uint16_t end);
    void _sendDataRequest(uint id, uint32_t offset, uint32_t count, int retryCount);
    void _sendEndRequest();
    void _endListing();
    void _retryMissingEntries();
    void _retryMissingData();
    void _beginDownload(const QString &directory);
    bool _openNextLog();
    void _finishCurrentLog();
    void _completeTransfer();
    void _requestNextLog();
    void _requestCurrentChunk();
    void _updateRateStatus();
    void _dropSelection(bool canceled);
    void _setRequestingList(bool requesting);
    void _setDownloadingLogs(bool downloading);
    void _setConverting(bool converting, const QString &directory);
    void _startTimer(int productMs);
    ZvtLogEntry *_entry(int index) const;

    QTimer _timer;
    QmlObjectListModel *_model = nullptr;
    bool _requestingList = false;
    bool _downloadingLogs = false;
    bool _convertingLogs = false;
    int _apmOneBased = 0;
    int _retries = 0;
    std::unique_ptr<LogTransfer> _transfer;
    QString _downloadPath;
    QString _conversionPath;
    // A set, so adding an id twice still leaves one entry to remove.
    QSet<uint> _pendingIds;
    // Turns null by itself when the vehicle is destroyed, so test it before use.
    QPointer<Vehicle> _vehicle;
};
