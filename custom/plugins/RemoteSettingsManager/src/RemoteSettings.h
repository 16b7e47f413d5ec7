#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <nlohmann/json.hpp>

#include <memory>

class FTPManager;
class QTemporaryFile;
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
    /// A card file larger than this, or nested deeper, is refused unread.
    static constexpr int maxFileBytes = 256 * 1024;
    static constexpr int maxDepth = 64;

    /// Decodes card file bytes strictly: one CBOR item, no tags, within maxFileBytes and maxDepth. False, with
    /// the reason, for anything else.
    static bool decodeCard(const QByteArray &bytes, nlohmann::json &value, QString &reason);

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
    /// Where an upload goes first on the card; it is renamed over remotePath once complete.
    QString stagingPath() const { return _remotePath + QStringLiteral(".new"); }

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
    void renameCompleted(const QString &fromPath, const QString &toPath, const QString &errorMsg);
    void deleteCompleted(const QString &path, const QString &errorMsg);
    void retryTimeout();

private:
    enum Operation { OperationNone = -1, OperationUpload = 0, OperationDownload = 1, OperationCheck = 2 };
    enum Queued { QueuedSave = 0, QueuedLoad = 1, QueuedCheck = 2 };
    /// What the last load made of the card file.
    enum CardFile { CardNotRead, CardRead, CardUnreadable };

    QString _serial() const;
    void _setLoading(bool loading);
    void _setSaving(bool saving);
    void _enqueue(int operation);
    void _processQueue();
    void _startDownload();
    void _startProbe();
    /// Stamps the vehicle's object and keeps it in the local copy (once reconciled), then uploads.
    void _commitAndUpload();
    void _startUpload();
    void _startRename();
    void _finishUpload(int ecode);
    void _downloadFailed(int code);
    void _probeFailed(int code);
    void _uploadFailed(int code);
    /// Decodes the card file into the document; false (document unchanged, reason set) for bytes that are no
    /// settings document.
    bool _readDocument(const QByteArray &bytes, QString &reason);
    void _syncWithLocal();
    /// The groups of the vehicle's object changed since the last load or upload, while a save waits.
    nlohmann::json _pendingChanges();
    /// Puts the changes into the vehicle's object after a load; the object is the new baseline.
    void _applyChanges(const nlohmann::json &changes);
    /// Answers waiting saves after a load that did not read the card; their change stays in the local copy.
    void _answerPendingSaves(int ecode);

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
    /// The last health a load, probe or upload found: a probe that gets no answer leaves it so.
    HealthyType _knownHealth = UnknowType;
    /// An upload replaces the card file only once a load read it, found none or told the user it is unreadable.
    CardFile _cardFile = CardNotRead;
    /// The vehicle's object as the last load or upload left it: what a waiting save changed is measured from it.
    nlohmann::json _baseline = nlohmann::json::object();
    /// The local file of the upload in flight, one per upload.
    std::unique_ptr<QTemporaryFile> _uploadFile;
    /// The old card file was removed because the card's rename keeps an existing target.
    bool _replaceTried = false;
    // The transfers of this object now in the FTP client; its completions of other users' transfers are not ours.
    bool _downloadInFlight = false;
    bool _probeInFlight = false;
    bool _uploadInFlight = false;
    bool _renameInFlight = false;
    bool _deleteInFlight = false;
};

} // namespace Mrv
