#include "RemoteSettings.h"

#include "FTPManager.h"
#include "LocalSettings.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

ZVT_LOGGING_CATEGORY(RemoteSettingsLog, "gcs.plugins.remotesettingsmanager.remotesettings")

namespace Mrv {

namespace {

constexpr uint8_t kComponentId = 1;
constexpr int kRetryMs = 1000;
constexpr int kMaxRetries = 3;
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
const QString kProbePath = QStringLiteral("/test-mrv.check");
const char *const kLastUpdateTime = "lastUpdateTime";

// Shared by the settings objects of every vehicle.
int s_downloadRetries = 0;
int s_uploadRetries = 0;
int s_checkRetries = 0;

bool isCardError(int code)
{
    return code == FTPManager::kErrFail || code == FTPManager::kErrFailErrno;
}

QString compact(const nlohmann::json &value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

quint64 timeMs(const QString &text)
{
    if (text.isEmpty()) {
        return 0;
    }
    const QDateTime time = QDateTime::fromString(text, kTimeFormat);
    return time.isValid() ? quint64(time.toMSecsSinceEpoch()) : 0;
}

} // namespace

RemoteSettings::RemoteSettings(Vehicle *vehicle, const QString &remotePath, QObject *parent)
    : QObject(parent)
    , _remotePath(remotePath)
    , _ftp(vehicle ? vehicle->ftpManager() : nullptr)
    , _vehicle(vehicle)
{
    _retryTimer.setSingleShot(true);
    _retryTimer.setInterval(ZvtTimerScale::ms(kRetryMs));
    if (_ftp) {
        connect(_ftp, &FTPManager::downloadComplete, this, &RemoteSettings::downloadCompleted);
        connect(_ftp, &FTPManager::uploadComplete, this, &RemoteSettings::uploadCompleted);
    }
    connect(&_retryTimer, &QTimer::timeout, this, &RemoteSettings::retryTimeout);
}

RemoteSettings::~RemoteSettings() = default;

QString RemoteSettings::temporaryDirectory()
{
    static QTemporaryDir s_directory(QDir::tempPath() + QStringLiteral("/mrv-remote-settings-XXXXXX"));
    return s_directory.isValid() ? s_directory.path() : QDir::tempPath();
}

QString RemoteSettings::downloadFileName() const
{
    return QStringLiteral(".telkaro-mrv-%1.cfg").arg(_vehicle ? _vehicle->id() : 0);
}

QString RemoteSettings::probeFileName() const
{
    return QStringLiteral("test-mrv-%1.check").arg(_vehicle ? _vehicle->id() : 0);
}

QString RemoteSettings::_serial() const
{
    return _vehicle ? _vehicle->sn() : QString();
}

void RemoteSettings::setChecking(bool checking)
{
    if (checking != _checking) {
        _checking = checking;
        emit checkingChanged();
    }
}

void RemoteSettings::setHealthy(HealthyType healthy)
{
    if (healthy != _healthy) {
        _healthy = healthy;
        emit healthyChanged();
    }
}

void RemoteSettings::_setLoading(bool loading)
{
    if (loading != _loading) {
        _loading = loading;
        emit loadingChanged();
    }
}

void RemoteSettings::_setSaving(bool saving)
{
    if (saving != _saving) {
        _saving = saving;
        emit savingChanged();
    }
}

nlohmann::json &RemoteSettings::vehicleSettings()
{
    if (!_document.is_object()) {
        _document = nlohmann::json::object();
    }
    const std::string serial = _serial().toStdString();
    auto entry = _document.find(serial);
    if (entry == _document.end() || !entry->is_object()) {
        _document[serial] = nlohmann::json::object();
    }
    return _document[serial];
}

bool RemoteSettings::hasSettings() const
{
    return !_document.is_null() && !_document.empty();
}

void RemoteSettings::_enqueue(int operation)
{
    if (!_queue.contains(operation)) {
        _queue.append(operation);
    }
}

// ---- Starting operations

bool RemoteSettings::load()
{
    if (_loading) {
        return true;
    }
    if (_saving || _checking) {
        _enqueue(QueuedLoad);
    } else {
        _startDownload();
    }
    return true;
}

bool RemoteSettings::check()
{
    if (_checking) {
        return true;
    }
    setHealthy(UnknowType);
    if (_loading || _saving) {
        _enqueue(QueuedCheck);
    } else {
        _startProbe();
    }
    return true;
}

bool RemoteSettings::save(quint64 &id)
{
    if (_loading || _saving || _checking) {
        id = _nextSaveId++;
        _enqueue(QueuedSave);
        return true;
    }
    if (_healthy != Healthy) {
        qCWarning(RemoteSettingsLog).noquote() << "SD卡故障！数据保存失败！";
        emit saveCompleted(_uploadedVersion, errorCardUnhealthy);
        return false;
    }
    id = _nextSaveId++;
    if (_synced) {
        const QString time = QDateTime::currentDateTime().toString(kTimeFormat);
        nlohmann::json &settings = vehicleSettings();
        settings[kLastUpdateTime] = time.toStdString();
        LocalSettings::instance()->save(_serial(), compact(settings).toUtf8(), time);
    }
    if (!_cardRead) {
        // The card file was not read: the change stays in the local copy until a load reads the card.
        qCWarning(RemoteSettingsLog) << "remote settings not read from the card yet, the save waits for a load";
        _saveWaitingForCard = true;
        _enqueue(QueuedSave);
        _startDownload();
        return true;
    }
    _startUpload();
    return true;
}

void RemoteSettings::_startDownload()
{
    _setLoading(true);
    if (!_ftp || !_ftp->download(kComponentId, _remotePath, temporaryDirectory(), downloadFileName(), false)) {
        _downloadFailed(errorStartFailed);
        return;
    }
    _downloadInFlight = true;
}

void RemoteSettings::_startProbe()
{
    setChecking(true);
    if (!_ftp || !_ftp->download(kComponentId, kProbePath, temporaryDirectory(), probeFileName(), false)) {
        _probeFailed(errorStartFailed);
        return;
    }
    _probeInFlight = true;
}

void RemoteSettings::_startUpload()
{
    _setSaving(true);
    _uploadedVersion = _nextSaveId > 0 ? _nextSaveId - 1 : 0;
    _uploadedOnce = true;
    const std::vector<uint8_t> bytes = nlohmann::json::to_cbor(_document);
    const QString path = temporaryDirectory() + QStringLiteral("/.mrv_")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral(".cfg");
    QFile file(path);
    bool written = false;
    if (file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        written = file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
        file.close();
    }
    if (!written || !_ftp || !_ftp->upload(kComponentId, _remotePath, path)) {
        _uploadFailed(errorStartFailed);
        return;
    }
    _uploadInFlight = true;
}

// ---- Downloads

void RemoteSettings::downloadCompleted(const QString &fileName, const QString &errorMsg)
{
    if (fileName.endsWith(probeFileName())) {
        testCompleted(fileName, errorMsg);
        return;
    }
    if (!fileName.endsWith(downloadFileName()) || !_downloadInFlight) {
        return;
    }
    _downloadInFlight = false;
    _retryTimer.stop();

    int ecode = 0;
    QByteArray data;
    bool readable = true;
    if (errorMsg.isEmpty()) {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly)) {
            data = file.readAll();
        } else {
            readable = false;
        }
    } else {
        ecode = _ftp ? _ftp->lastErrorCode() : errorStartFailed;
        if (ecode < 0) {
            qCWarning(RemoteSettingsLog) << "could not load remote settings: timeout";
            _downloadFailed(ecode);
            return;
        }
        qCWarning(RemoteSettingsLog).noquote() << "could not load remote settings: " + MavlinkFTP::errorCodeToString(uint8_t(ecode));
        if (isCardError(ecode)) {
            _downloadFailed(ecode);
            return;
        }
        // File Not Found: the card answers and holds no file yet. Another answer leaves the file unknown.
        readable = ecode == FTPManager::kErrFileNotFound;
    }
    if (readable && !data.isEmpty()) {
        readable = _readDocument(data);
    }
    _cardRead = readable;
    if (!readable && ecode == 0) {
        ecode = errorUnreadable;
    }

    _loaded = true;
    _operation = OperationNone;
    setHealthy(Healthy);
    _setLoading(false);
    _syncWithLocal();
    if (_cardRead) {
        // The queued save now uploads the document read from the card.
        _saveWaitingForCard = false;
    } else {
        _answerSavesWaitingForCard(ecode);
    }
    emit loadCompleted(ecode);
    _processQueue();
}

bool RemoteSettings::_readDocument(const QByteArray &bytes)
{
    nlohmann::json value;
    try {
        value = nlohmann::json::from_cbor(bytes.cbegin(), bytes.cend(), true /* strict */, true,
                                          nlohmann::json::cbor_tag_handler_t::error);
    } catch (const nlohmann::json::exception &error) {
        qCWarning(RemoteSettingsLog).noquote() << "could not load remote settings: " + QString::fromUtf8(error.what());
        return false;
    }
    qCInfo(RemoteSettingsLog).noquote() << "Origin remote settings: " + compact(value);
    if (!value.is_object()) {
        qCWarning(RemoteSettingsLog) << "could not load remote settings: the document is not an object";
        return false;
    }
    const std::string serial = _serial().toStdString();
    const auto entry = value.find(serial);
    if (entry == value.end() && !bytes.contains(kLastUpdateTime)) {
        // A file of the older layout: one vehicle's settings without the serial level.
        if (!_document.is_object()) {
            _document = nlohmann::json::object();
        }
        _document[serial] = value;
        return true;
    }
    if (entry != value.end()) {
        if (!entry->is_object()) {
            qCWarning(RemoteSettingsLog) << "could not load remote settings: the vehicle's entry is not an object";
            return false;
        }
        const auto time = entry->find(kLastUpdateTime);
        if (time != entry->end() && !time->is_string()) {
            qCWarning(RemoteSettingsLog) << "could not load remote settings: lastUpdateTime is not a text";
            return false;
        }
    }
    _document = std::move(value);
    return true;
}

void RemoteSettings::_downloadFailed(int code)
{
    _downloadInFlight = false;
    const int n = _operation == OperationDownload ? s_downloadRetries + 1 : 0;
    s_downloadRetries = n;
    qCDebug(RemoteSettingsLog) << "retry download timece:" << n;
    if (n < kMaxRetries) {
        _operation = OperationDownload;
        _retryTimer.start();
        return;
    }
    _operation = OperationNone;
    setHealthy(isCardError(code) ? Unhealthy : Healthy);
    _cardRead = false;
    _setLoading(false);
    _syncWithLocal();
    _answerSavesWaitingForCard(code);
    emit loadCompleted(code);
}

void RemoteSettings::_answerSavesWaitingForCard(int ecode)
{
    if (!_saveWaitingForCard) {
        return;
    }
    _saveWaitingForCard = false;
    _queue.removeAll(QueuedSave);
    emit saveCompleted(_nextSaveId > 0 ? _nextSaveId - 1 : 0, ecode != 0 ? ecode : errorUnreadable);
}

// ---- Probes

void RemoteSettings::testCompleted(const QString &fileName, const QString &errorMsg)
{
    Q_UNUSED(fileName);
    if (!_probeInFlight) {
        return;
    }
    _probeInFlight = false;
    _retryTimer.stop();
    int ecode = 0;
    if (!errorMsg.isEmpty()) {
        ecode = _ftp ? _ftp->lastErrorCode() : errorStartFailed;
        if (ecode < 0) {
            qCWarning(RemoteSettingsLog) << "could not check remote settings: timeout";
            _probeFailed(ecode);
            return;
        }
        if (isCardError(ecode)) {
            qCWarning(RemoteSettingsLog).noquote() << "could not check remote settings: " + MavlinkFTP::errorCodeToString(uint8_t(ecode));
        } else {
            // An absent probe file proves that the card answers.
            ecode = 0;
        }
    }
    setHealthy(ecode == 0 ? Healthy : Unhealthy);
    _operation = OperationNone;
    setChecking(false);
    emit checkCompleted(ecode);
    _processQueue();
}

void RemoteSettings::_probeFailed(int code)
{
    _probeInFlight = false;
    const int n = _operation == OperationCheck ? s_checkRetries + 1 : 0;
    s_checkRetries = n;
    qCDebug(RemoteSettingsLog) << "retry check timece:" << n;
    if (n < kMaxRetries) {
        _operation = OperationCheck;
        _retryTimer.start();
        return;
    }
    _operation = OperationNone;
    setChecking(false);
    emit checkCompleted(code);
}

// ---- Uploads

void RemoteSettings::uploadCompleted(const QString &fileName, const QString &errorMsg)
{
    // The client reports the vehicle path: only our own upload in flight ends our save.
    if (!_saving || !_uploadInFlight || !fileName.endsWith(_remotePath)) {
        return;
    }
    _uploadInFlight = false;
    _retryTimer.stop();
    int ecode = 0;
    if (!errorMsg.isEmpty()) {
        ecode = _ftp ? _ftp->lastErrorCode() : errorStartFailed;
        if (ecode < 0) {
            qCWarning(RemoteSettingsLog) << "could not save remote settings: timeout";
            _uploadFailed(ecode);
            return;
        }
        qCWarning(RemoteSettingsLog).noquote() << "could not save remote settings: " + MavlinkFTP::errorCodeToString(uint8_t(ecode));
        if (ecode == FTPManager::kErrFileNotFound) {
            _uploadFailed(ecode);
            return;
        }
        if (ecode == 0) {
            // An error the vehicle did not name.
            ecode = errorStartFailed;
        }
    }
    _operation = OperationNone;
    _setSaving(false);
    emit saveCompleted(_uploadedVersion, ecode);
    _processQueue();
}

void RemoteSettings::_uploadFailed(int code)
{
    _uploadInFlight = false;
    const int n = _operation == OperationUpload ? s_uploadRetries + 1 : 0;
    s_uploadRetries = n;
    qCDebug(RemoteSettingsLog) << "retry upload timece:" << n;
    if (n < kMaxRetries) {
        _operation = OperationUpload;
        _retryTimer.start();
        return;
    }
    _operation = OperationNone;
    setHealthy(isCardError(code) ? Unhealthy : Healthy);
    _setSaving(false);
    emit saveCompleted(_uploadedVersion, code != 0 ? code : errorStartFailed);
}

// ---- Retries and the queue

void RemoteSettings::retryTimeout()
{
    switch (_operation) {
    case OperationDownload:
        qCDebug(RemoteSettingsLog) << "load remote settings retry";
        _startDownload();
        break;
    case OperationUpload:
        qCDebug(RemoteSettingsLog) << "save remote settings retry";
        _startUpload();
        break;
    case OperationCheck:
        qCDebug(RemoteSettingsLog) << "check remote settings retry";
        _startProbe();
        break;
    default:
        break;
    }
}

void RemoteSettings::_processQueue()
{
    if (_loading || _saving || _checking) {
        return;
    }
    while (!_queue.isEmpty()) {
        const int next = _queue.takeFirst();
        switch (next) {
        case QueuedSave:
            if (!_cardRead) {
                // Saved after a probe, before any load read the card.
                _saveWaitingForCard = true;
                _enqueue(QueuedSave);
                _startDownload();
            } else if (!_uploadedOnce || (_nextSaveId > 0 && _nextSaveId - 1 > _uploadedVersion)) {
                _startUpload();
            }
            return;
        case QueuedLoad:
            _startDownload();
            return;
        case QueuedCheck:
            _startProbe();
            return;
        default:
            break;
        }
    }
}

// ---- Reconciliation with the local copy

void RemoteSettings::_syncWithLocal()
{
    _synced = false;
    const QString serial = _serial();
    const std::shared_ptr<LocalSettings> local = LocalSettings::instance();
    const QByteArray localJson = local->queryJson(serial);
    const QString localTime = QString::fromUtf8(local->queryLastUpdateTime(serial));
    nlohmann::json localObject = localJson.isEmpty() ? nlohmann::json() : nlohmann::json::parse(localJson.cbegin(), localJson.cend(), nullptr, false);

    nlohmann::json &remote = vehicleSettings();
    const QString remoteJson = compact(remote);
    QString remoteTime;
    const auto time = remote.find(kLastUpdateTime);
    if (time != remote.end() && time->is_string()) {
        remoteTime = QString::fromStdString(time->get<std::string>());
    }
    qCDebug(RemoteSettingsLog).noquote() << "Local:" << QString::fromUtf8(localJson) << localTime;
    qCDebug(RemoteSettingsLog).noquote() << "Remote:" << remoteJson << remoteTime;

    if (localTime.isEmpty() && remoteTime.isEmpty()) {
        if (!remote.empty()) {
            qCInfo(RemoteSettingsLog).noquote() << "数据同步到本地数据库！";
            local->save(serial, remoteJson.toUtf8(), QString());
        }
        _synced = true;
        return;
    }
    const quint64 localMs = timeMs(localTime);
    const quint64 remoteMs = timeMs(remoteTime);
    if (localMs > remoteMs) {
        if (!localObject.is_object()) {
            qCWarning(RemoteSettingsLog) << "the local copy is not a settings object, kept as it is";
        } else {
            localObject[kLastUpdateTime] = localTime.toStdString();
            remote = localObject;
            if (_healthy != Healthy) {
                qCWarning(RemoteSettingsLog).noquote() << "SD卡故障！数据同步到SD卡失败！";
            } else if (!_cardRead) {
                qCWarning(RemoteSettingsLog).noquote() << "数据同步到SD卡失败！" << "(the card file was not read)";
            } else {
                quint64 id = 0;
                if (save(id)) {
                    qCInfo(RemoteSettingsLog).noquote() << "数据同步到SD卡成功！";
                } else {
                    qCWarning(RemoteSettingsLog).noquote() << "数据同步到SD卡失败！";
                }
            }
        }
    } else if (remoteMs > localMs) {
        qCInfo(RemoteSettingsLog).noquote() << "数据同步到本地数据库！";
        local->save(serial, remoteJson.toUtf8(), remoteTime);
    } else {
        qCInfo(RemoteSettingsLog).noquote() << "无需同步配置！";
    }
    _synced = true;
}

} // namespace Mrv
