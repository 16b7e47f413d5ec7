#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <nlohmann/json.hpp>

class FTPManager;
class Vehicle;

namespace Mrv {

// A vehicle's settings document, kept as a CBOR file on the vehicle's SD card and moved with MAVLink FTP: load
// (download), save (upload) and check (probe whether the card answers), one at a time with the others queued,
// each retried; the card's health as the last operation saw it; and a reconciliation with the station's local
// copy by last-update time after every load.
class RemoteSettings : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool checking READ checking WRITE setChecking NOTIFY checkingChanged)
    Q_PROPERTY(HealthyType healthy READ healthy WRITE setHealthy NOTIFY healthyChanged)

public:
    enum HealthyType { UnknowType = 0, Healthy = 1, Unhealthy = 2 };
    Q_ENUM(HealthyType)
    enum RefreshReason { NoneRefresh = 0, RefreshOnClear = 1 };
    Q_ENUM(RefreshReason)

    /// Codes of failures that are not the vehicle's (FTP codes are 1 to 10, a timeout is negative).
    static constexpr int errorStartFailed = -2;   ///< the transfer could not be started
    static constexpr int errorUnreadable = -3;    ///< the card file could not be decoded or is not a settings document
    static constexpr int errorCardUnhealthy = 2;  ///< a save refused because the card is not healthy

    RemoteSettings(Vehicle *vehicle, const QString &remotePath, QObject *parent = nullptr);
    ~RemoteSettings() override;

    bool loading() const { return _loading; }
    bool saving() const { return _saving; }
    bool checking() const { return _checking; }
    void setChecking(bool checking);
    HealthyType healthy() const { return _healthy; }
    void setHealthy(HealthyType healthy);

    /// Starts or queues a download; always true.
    Q_INVOKABLE bool load();
    /// Starts or queues a probe of the card; always true.
    Q_INVOKABLE bool check();
    /// Starts or queues an upload of the document; id is the save's id. False (answered at once by
    /// saveCompleted with errorCardUnhealthy) when the card is not healthy.
    bool save(quint64 &id);

    /// The object of the vehicle's serial in the document, created empty when missing. Modify it in place, then save.
    nlohmann::json &vehicleSettings();
    const nlohmann::json &document() const { return _document; }
    /// The document is neither null nor empty.
    bool hasSettings() const;
    /// A download has finished with data or with a final answer.
    bool isLoaded() const { return _loaded; }
    Vehicle *vehicle() const { return _vehicle; }
    QString remotePath() const { return _remotePath; }

    /// The names of the local files, in the process-wide temporary directory.
    static QString temporaryDirectory();
    QString downloadFileName() const;
    QString probeFileName() const;

signals:
    void loadingChanged();
    void savingChanged();
    void checkingChanged();
    void healthyChanged();
    /// A download ended: 0, an FTP error code, a negative code after a timeout, or errorUnreadable.
    void loadCompleted(int ecode);
    /// An upload ended or a save was refused; version is the newest save id the upload covered.
    void saveCompleted(quint64 version, int ecode);
    void checkCompleted(int ecode);
    /// Emitted by a user of the settings after its own save of changed data, to tell the other users.
    void refreshed(Mrv::RemoteSettings::RefreshReason reason);

protected slots:
    void downloadCompleted(const QString &fileName, const QString &errorMsg);
    void uploadCompleted(const QString &fileName, const QString &errorMsg);
    void testCompleted(const QString &fileName, const QString &errorMsg);
    void retryTimeout();

private:
    enum Operation { OperationNone = -1, OperationUpload = 0, OperationDownload = 1, OperationCheck = 2 };
    enum Queued { QueuedSave = 0, QueuedLoad = 1, QueuedCheck = 2 };

    QString _serial() const;
    void _setLoading(bool loading);
    void _setSaving(bool saving);
    void _enqueue(int operation);
    void _processQueue();
    void _startDownload();
    void _startProbe();
    void _startUpload();
    void _downloadFailed(int code);
    void _probeFailed(int code);
    void _uploadFailed(int code);
    /// Decodes the card file into the document; false (document unchanged) for bytes that are no settings document.
    bool _readDocument(const QByteArray &bytes);
    void _syncWithLocal();
    /// Answers saves that waited for a load that did not read the card.
    void _answerSavesWaitingForCard(int ecode);

    QString _remotePath;
    QPointer<FTPManager> _ftp;
    QPointer<Vehicle> _vehicle;
    nlohmann::json _document;
    bool _loading = false;
    bool _saving = false;
    bool _checking = false;
    int _operation = OperationNone;
    bool _loaded = false;
    quint64 _uploadedVersion = 0;
    quint64 _nextSaveId = 0;
    bool _uploadedOnce = false;
    QTimer _retryTimer;
    bool _synced = false;
    QList<int> _queue;
    HealthyType _healthy = UnknowType;
    /// The last load read the card file (or found none): only then may an upload replace it.
    bool _cardRead = false;
    /// A save waits for a load that reads the card.
    bool _saveWaitingForCard = false;
    // The transfers of this object now in the FTP client; its completions of other users' transfers are not ours.
    bool _downloadInFlight = false;
    bool _probeInFlight = false;
    bool _uploadInFlight = false;
};

} // namespace Mrv
