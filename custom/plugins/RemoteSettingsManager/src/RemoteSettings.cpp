/*
 * Keeps the settings document on a vehicle's SD card, a CBOR object with one entry per vehicle
 * serial, in step with memory and the station's database over MAVLink FTP. A load downloads and
 * decodes the file, reconciles the vehicle's entry with the local copy by time stamp, then lays
 * the changes of a waiting save on top. A save stamps the entry, stores it locally, uploads the
 * whole document to a staging path and renames it over the old file. A check downloads a probe
 * path only to learn whether the card answers. One operation runs at a time: requests made
 * meanwhile wait in the queue, and failed transfers are repeated by one shared timer.
 */
#include "RemoteSettings.h"

#include "FTPManager.h"
#include "LocalSettings.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>

ZVT_LOGGING_CATEGORY(RemoteSettingsLog, "gcs.plugins.remotesettingsmanager.remotesettings")

namespace Mrv {

namespace {

constexpr uint8_t kComponentId = 1;
constexpr int kRetryMs = 1000;
// Counts repeats, not attempts. The first failure sets the counter to 0 and later ones give 1, 2
// and 3; the value 3 gives up, so an operation is tried four times in all.
constexpr int kMaxRetries = 3;
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
const QString kProbePath = QStringLiteral("/test-mrv.check");
const char *const kLastUpdateTime = "lastUpdateTime";

// Shared by the settings objects of every vehicle.
int s_downloadRetries = 0;
int s_uploadRetries = 0;
int s_checkRetries = 0;

// Only these two codes are taken as a fault of the card itself. File Not Found is not among them,
// because a card that reports a missing file has answered.
bool isCardError(int code)
{
    return code == FTPManager::kErrFail || code == FTPManager::kErrFailErrno;
}

QString compact(const nlohmann::json &value)
{
    // A string from the card may hold invalid UTF-8, on which dump() throws by default; the
    // replace handler puts a replacement character there instead. The indent of -1 gives a single
    // line.
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The service keys of the operation-management settings: never in the log.
bool isSecretKey(const std::string &key)
{
    return key == "appKey" || key == "keyId";
}

// Works in place and at any depth; a secret key's value is replaced whole, whatever its type.
// forLog() takes its argument by value so that the masking touches a copy and not the live
// document.
void maskSecrets(nlohmann::json &value)
{
    if (value.is_object()) {
        for (auto entry = value.begin(); entry != value.end(); ++entry) {
            if (isSecretKey(entry.key())) {
                entry.value() = "***";
            } else {
                maskSecrets(entry.value());
            }
        }
    } else if (value.is_array()) {
        for (nlohmann::json &element : value) {
            maskSecrets(element);
        }
    }
}

// The document as the log shows it.
QString forLog(nlohmann::json value)
{
    maskSecrets(value);
    return compact(value);
}

// An empty or unparsable time gives 0, so it counts as older than a valid present-day stamp when
// the two sides are compared.
quint64 timeMs(const QString &text)
{
    if (text.isEmpty()) {
        return 0;
    }
    const QDateTime time = QDateTime::fromString(text, kTimeFormat);
    return time.isValid() ? quint64(time.toMSecsSinceEpoch()) : 0;
}

// The library's document builder behind a nesting bound: the reader recurses per level, so a deep file would
// run the stack out; refusing the level past the bound stops it there.
class BoundedCborSax
{
public:
    using Json = nlohmann::json;
    // The false turns off the builder's exceptions: it reports an error by returning false, which
    // ends the parse.
    BoundedCborSax(Json &value, int maxDepth) : _dom(value, false), _maxDepth(maxDepth) {}

    bool null() { return _dom.null(); }
    bool boolean(bool value) { return _dom.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return _dom.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return _dom.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t &text) { return _dom.number_float(value, text); }
    bool string(Json::string_t &value) { return _dom.string(value); }
    bool binary(Json::binary_t &value) { return _dom.binary(value); }
    bool key(Json::string_t &value) { return _dom.key(value); }
    bool start_object(std::size_t size) { return _enter() && _dom.start_object(size); }
    // Leaving a container gives its level back, so the bound is on nesting and not on the number
    // of containers: [[],[]] reaches depth 2, not 3.
    bool end_object() { _depth--; return _dom.end_object(); }
    bool start_array(std::size_t size) { return _enter() && _dom.start_array(size); }
    bool end_array() { _depth--; return _dom.end_array(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error)
    {
        _reason = QString::fromUtf8(error.what());
        return false;
    }
    QString reason() const { return _reason; }

private:
    bool _enter()
    {
        // The level equal to the bound is still accepted. With a bound of 2, [[1]] passes and
        // [[[1]]] is refused at its third opening. Returning false stops the reader without a call
        // of parse_error(), so the reason is set here.
        if (++_depth > _maxDepth) {
            _reason = QStringLiteral("the document is nested deeper than %1 levels").arg(_maxDepth);
            return false;
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> _dom;
    int _maxDepth;
    int _depth = 0;
    QString _reason;
};

} // namespace

RemoteSettings::RemoteSettings(Vehicle *vehicle, const QString &remotePath, QObject *parent)
    : QObject(parent)
    , _remotePath(remotePath)
    , _ftp(vehicle ? vehicle->ftpManager() : nullptr)
    , _vehicle(vehicle)
{
    // A named child, so that its schedule can be read.
    _retryTimer.setParent(this);
    _retryTimer.setObjectName(QStringLiteral("retryTimer"));
    _retryTimer.setSingleShot(true);
    _retryTimer.setInterval(ZvtTimerScale::ms(kRetryMs));
    // Without an FTP manager no signal is connected; each start then takes its failure path, with
    // the usual repeats, and ends in an error code.
    if (_ftp) {
        connect(_ftp, &FTPManager::downloadComplete, this, &RemoteSettings::downloadCompleted);
        connect(_ftp, &FTPManager::uploadComplete, this, &RemoteSettings::uploadCompleted);
        connect(_ftp, &FTPManager::renameComplete, this, &RemoteSettings::renameCompleted);
        connect(_ftp, &FTPManager::deleteComplete, this, &RemoteSettings::deleteCompleted);
    }
    connect(&_retryTimer, &QTimer::timeout, this, &RemoteSettings::retryTimeout);
}

RemoteSettings::~RemoteSettings() = default;

QString RemoteSettings::temporaryDirectory()
{
    // Created on the first call, shared by all the vehicles' objects and removed with its contents
    // when the program ends normally. If it cannot be created, the system's temporary directory
    // serves.
    static QTemporaryDir s_directory(QDir::tempPath() + QStringLiteral("/mrv-remote-settings-XXXXXX"));
    return s_directory.isValid() ? s_directory.path() : QDir::tempPath();
}

QString RemoteSettings::downloadFileName() const
{
    // The vehicle id keeps the downloads of several vehicles apart in the shared directory, and
    // downloadCompleted() recognises its own file by this name.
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
    // The last definite result is kept apart, so that a probe which gets no answer can put it back
    // after check() has set the health to unknown.
    if (healthy != UnknowType) {
        _knownHealth = healthy;
    }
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

// Makes the entry if it is absent or not an object, so even a read may add an empty one. The
// reference points into _document: do not keep it across a load, which can replace the whole
// document.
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
    // Looks at the document as a whole, not at this vehicle's entry: an empty entry under a serial
    // is enough for true.
    return !_document.is_null() && !_document.empty();
}

void RemoteSettings::_enqueue(int operation)
{
    // One waiting entry per kind is enough: an upload writes the whole document, so it covers all
    // the saves requested before it.
    if (!_queue.contains(operation)) {
        _queue.append(operation);
    }
}

// ---- Starting operations

bool RemoteSettings::load()
{
    // The running load answers this request too; its loadCompleted serves both callers.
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
    // Unknown until the probe answers. A save() during the probe is queued before the health is
    // looked at, so it is not refused for this.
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
    // The busy test stands before the health test because the health is unknown during a probe.
    // The id is given out at once; the result comes later through saveCompleted.
    if (_loading || _saving || _checking) {
        id = _nextSaveId++;
        _enqueue(QueuedSave);
        return true;
    }
    // Unknown health refuses a save as well as a bad card does, and id is then left unchanged.
    if (_healthy != Healthy) {
        qCWarning(RemoteSettingsLog).noquote() << "SD卡故障！数据保存失败！";
        emit saveCompleted(_uploadedVersion, errorCardUnhealthy);
        return false;
    }
    id = _nextSaveId++;
    if (_cardFile == CardNotRead) {
        // The card file was not read: a load reads it first, and the change goes onto what it holds.
        qCWarning(RemoteSettingsLog) << "remote settings not read from the card yet, the save waits for a load";
        // The save has to be in the queue before the download ends: _pendingChanges() measures the
        // edits only if it finds one there, and otherwise the card's document would replace them.
        _enqueue(QueuedSave);
        _startDownload();
        return true;
    }
    _commitAndUpload();
    return true;
}

void RemoteSettings::_commitAndUpload()
{
    // _synced is false only while _syncWithLocal() sends the station's copy to the card. That copy
    // keeps its own time: a copy of 10:05 goes up as 10:05, so the next load finds both sides
    // equal.
    if (_synced) {
        const QString time = QDateTime::currentDateTime().toString(kTimeFormat);
        nlohmann::json &settings = vehicleSettings();
        settings[kLastUpdateTime] = time.toStdString();
        LocalSettings::instance()->save(_serial(), compact(settings).toUtf8(), time);
    }
    _startUpload();
}

void RemoteSettings::_startDownload()
{
    // The flag stays set through the waits between repeats, so other requests queue up. The
    // in-flight mark is set only after the FTP manager has accepted the transfer.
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
    // The newest id given out. As the whole document goes up, it stands for the earlier ids too:
    // with _nextSaveId at 5 the upload reports 4 and also covers a waiting 3. A repeat runs
    // through here again and so takes along changes made in between.
    _uploadedVersion = _nextSaveId > 0 ? _nextSaveId - 1 : 0;
    _uploadedOnce = true;
    _replaceTried = false;
    // What is on its way to the card, against which _pendingChanges() later measures newer edits.
    _baseline = vehicleSettings();
    const std::vector<uint8_t> bytes = nlohmann::json::to_cbor(_document);
    // A file of its own per upload: the FTP client reads it while the upload runs.
    _uploadFile = std::make_unique<QTemporaryFile>(temporaryDirectory() + QStringLiteral("/.mrv_XXXXXX.cfg"));
    bool written = false;
    if (_uploadFile->open()) {
        // A short write counts as a failed start. Closing flushes the bytes before the FTP client
        // reads the file by name; the file itself lives until _uploadFile is reset or replaced.
        written = _uploadFile->write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
        _uploadFile->close();
    }
    // The card file is replaced only by a complete upload: the bytes go beside it first.
    if (!written || !_ftp || !_ftp->upload(kComponentId, stagingPath(), _uploadFile->fileName())) {
        _uploadFailed(errorStartFailed);
        return;
    }
    _uploadInFlight = true;
}

void RemoteSettings::_startRename()
{
    // Until this rename succeeds, the card's settings file is still the previous one. If the
    // request is refused, the whole upload is repeated, not the rename alone.
    if (!_ftp || !_ftp->rename(kComponentId, stagingPath(), _remotePath)) {
        _uploadFailed(errorStartFailed);
        return;
    }
    _renameInFlight = true;
}

// ---- Downloads

void RemoteSettings::downloadCompleted(const QString &fileName, const QString &errorMsg)
{
    // Probes and loads end in the same signal of the FTP manager, so the file name decides whose
    // answer this is.
    if (fileName.endsWith(probeFileName())) {
        testCompleted(fileName, errorMsg);
        return;
    }
    if (!fileName.endsWith(downloadFileName()) || !_downloadInFlight) {
        return;
    }
    _downloadInFlight = false;
    _retryTimer.stop();

    // The changes of a waiting save, measured before the card's document replaces the one in memory.
    const nlohmann::json changes = _pendingChanges();
    int ecode = 0;
    QByteArray data;
    bool readable = true;
    QString reason;
    if (errorMsg.isEmpty()) {
        QFile file(fileName);
        // Tested before reading, so that an oversized file is not taken into memory.
        if (file.size() > maxFileBytes) {
            reason = QStringLiteral("the file has %1 bytes, more than %2").arg(file.size()).arg(maxFileBytes);
            readable = false;
        } else if (file.open(QIODevice::ReadOnly)) {
            data = file.readAll();
        } else {
            reason = file.errorString();
            readable = false;
        }
    } else {
        ecode = _ftp ? _ftp->lastErrorCode() : errorStartFailed;
        // Codes below zero are treated as a timeout, and they are repeated like card errors. Other
        // answers end the load here.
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
        if (ecode != FTPManager::kErrFileNotFound) {
            _cardFile = CardNotRead;
        }
    }
    // An absent or empty file counts as read: it holds nothing that a save could lose. The
    // document in memory then stays as it was.
    if (ecode == 0 || ecode == FTPManager::kErrFileNotFound) {
        if (readable && !data.isEmpty()) {
            readable = _readDocument(data, reason);
        } else if (!readable) {
            qCWarning(RemoteSettingsLog).noquote() << "could not load remote settings: " + reason;
        }
        _cardFile = readable ? CardRead : CardUnreadable;
    }
    if (_cardFile == CardUnreadable) {
        // The load still completes, but with this code. CardUnreadable lets a waiting save go
        // ahead, while _syncWithLocal() starts an upload of its own only for CardRead.
        ecode = errorUnreadable;
        ZvtAppServices::instance()->showAppMessage(
            tr("The settings file on the SD card of vehicle %1 could not be read (%2). It is left as it is; the next "
               "save replaces it with this station's copy of the settings.")
                .arg(_vehicle ? _vehicle->id() : 0)
                .arg(reason));
    }

    _loaded = true;
    _operation = OperationNone;
    // Health and loading are settled before _syncWithLocal(), because it may call save(), which
    // would queue the upload while loading and refuse it on a card not known to be healthy.
    setHealthy(Healthy);
    _setLoading(false);
    _syncWithLocal();
    // After the reconciliation, which may have replaced the whole entry with the station's copy;
    // the waiting edits must end on top of whichever side won.
    _applyChanges(changes);
    // With the card's content still unknown, _processQueue() would start another download for the
    // waiting save, and do so again after each such answer. The save is answered here instead.
    if (_cardFile == CardNotRead) {
        _answerPendingSaves(ecode);
    }
    emit loadCompleted(ecode);
    _processQueue();
}

bool RemoteSettings::decodeCard(const QByteArray &bytes, nlohmann::json &value, QString &reason)
{
    if (bytes.size() > maxFileBytes) {
        reason = QStringLiteral("the file has %1 bytes, more than %2").arg(bytes.size()).arg(maxFileBytes);
        return false;
    }
    BoundedCborSax sax(value, maxDepth);
    bool decoded = false;
    try {
        // Strict mode also refuses bytes left over after the document. On false, value may be
        // partly filled and must not be used.
        decoded = nlohmann::json::sax_parse(bytes.cbegin(), bytes.cend(), &sax, nlohmann::json::input_format_t::cbor, true /* strict */);
    } catch (const nlohmann::json::exception &error) {
        reason = QString::fromUtf8(error.what());
        return false;
    }
    if (!decoded) {
        reason = sax.reason().isEmpty() ? QStringLiteral("not a CBOR document") : sax.reason();
    }
    return decoded;
}

bool RemoteSettings::_readDocument(const QByteArray &bytes, QString &reason)
{
    nlohmann::json value;
    if (!decodeCard(bytes, value, reason)) {
        qCWarning(RemoteSettingsLog).noquote() << "could not load remote settings: " + reason;
        return false;
    }
    qCInfo(RemoteSettingsLog).noquote() << "Origin remote settings: " + forLog(value);
    // From here on the reason is also the verdict: if it is not empty, the document is refused.
    reason.clear();
    if (!value.is_object()) {
        reason = QStringLiteral("the document is not an object");
    } else {
        const auto entry = value.find(_serial().toStdString());
        // CBOR stores a key's text as plain bytes, so the search finds a time stamp at any level
        // without walking the document. A file that holds only other vehicles' stamped entries
        // therefore does not pass as the older layout and is taken whole below.
        if (entry == value.end() && !bytes.contains(kLastUpdateTime)) {
            // A file of the older layout: one vehicle's settings without the serial level.
            if (!_document.is_object()) {
                _document = nlohmann::json::object();
            }
            _document[_serial().toStdString()] = value;
            return true;
        }
        // Refused here because vehicleSettings() would put an empty object in place of such an
        // entry, and the next upload would carry that to the card.
        if (entry != value.end() && !entry->is_object()) {
            reason = QStringLiteral("the vehicle's entry is not an object");
        } else if (entry != value.end() && entry->contains(kLastUpdateTime) && !entry->at(kLastUpdateTime).is_string()) {
            reason = QStringLiteral("lastUpdateTime is not a text");
        }
    }
    if (!reason.isEmpty()) {
        qCWarning(RemoteSettingsLog).noquote() << "could not load remote settings: " + reason;
        return false;
    }
    // The document in memory is replaced only after all the tests; a refused file leaves it
    // untouched.
    _document = std::move(value);
    return true;
}

// Compares the vehicle's entry with _baseline, but only for a save in the queue; edits not yet
// handed to save() are not measured. With a baseline of {a:1, b:2} and {a:5, c:3} in memory, "set"
// becomes {a:5, c:3} and "removed" [b]. The time stamp is left out, as the reconciliation decides
// it.
nlohmann::json RemoteSettings::_pendingChanges()
{
    nlohmann::json changes = {{"set", nlohmann::json::object()}, {"removed", nlohmann::json::array()}};
    if (!_queue.contains(QueuedSave)) {
        return changes;
    }
    const nlohmann::json &current = vehicleSettings();
    for (auto it = current.begin(); it != current.end(); ++it) {
        const auto before = _baseline.find(it.key());
        if (it.key() != kLastUpdateTime && (before == _baseline.end() || *before != it.value())) {
            changes["set"][it.key()] = it.value();
        }
    }
    for (auto it = _baseline.begin(); it != _baseline.end(); ++it) {
        if (it.key() != kLastUpdateTime && !current.contains(it.key())) {
            changes["removed"].push_back(it.key());
        }
    }
    return changes;
}

// Both keys must be present in the argument, as _pendingChanges() builds them. If the card now
// holds {a:1, b:3} and "set" is {a:5}, the result is {a:5, b:3}: another station's change to b
// survives.
void RemoteSettings::_applyChanges(const nlohmann::json &changes)
{
    nlohmann::json &settings = vehicleSettings();
    for (auto it = changes["set"].begin(); it != changes["set"].end(); ++it) {
        settings[it.key()] = it.value();
    }
    for (const nlohmann::json &key : changes["removed"]) {
        settings.erase(key.get<std::string>());
    }
    _baseline = settings;
}

void RemoteSettings::_downloadFailed(int code)
{
    _downloadInFlight = false;
    // _operation names the download only after a first failure, so a new load starts its count at
    // 0 and a repeat goes on counting.
    const int n = _operation == OperationDownload ? s_downloadRetries + 1 : 0;
    s_downloadRetries = n;
    qCDebug(RemoteSettingsLog) << "retry download timece:" << n;
    if (n < kMaxRetries) {
        _operation = OperationDownload;
        _retryTimer.start();
        return;
    }
    // Measured first, since _syncWithLocal() may replace the entry and _answerPendingSaves() takes
    // away the queue mark that the measurement depends on.
    const nlohmann::json changes = _pendingChanges();
    _operation = OperationNone;
    setHealthy(isCardError(code) ? Unhealthy : Healthy);
    _cardFile = CardNotRead;
    _setLoading(false);
    _syncWithLocal();
    _applyChanges(changes);
    // Comes after _applyChanges(), so that the copy it stores in the database already holds the
    // waiting edits.
    _answerPendingSaves(code);
    emit loadCompleted(code);
}

void RemoteSettings::_answerPendingSaves(int ecode)
{
    if (!_queue.contains(QueuedSave)) {
        return;
    }
    _queue.removeAll(QueuedSave);
    // Not on the card: the change is kept in the station's copy, and the next load's reconciliation uploads it.
    if (_synced) {
        const QString time = QDateTime::currentDateTime().toString(kTimeFormat);
        nlohmann::json &settings = vehicleSettings();
        settings[kLastUpdateTime] = time.toStdString();
        LocalSettings::instance()->save(_serial(), compact(settings).toUtf8(), time);
    }
    // One signal with the newest id answers all the waiting saves. A code of 0 is exchanged for an
    // error, as nothing reached the card.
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
        // A card error is an answer, so it is not repeated: it makes the card unhealthy at once.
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
    // No answer says nothing about the card: its health stays as it was, and what waited goes on.
    _operation = OperationNone;
    setHealthy(_knownHealth);
    setChecking(false);
    emit checkCompleted(code);
    _processQueue();
}

// ---- Uploads

void RemoteSettings::uploadCompleted(const QString &fileName, const QString &errorMsg)
{
    // The client reports the vehicle path: only our own upload in flight ends our save.
    if (!_saving || !_uploadInFlight || !fileName.endsWith(stagingPath())) {
        return;
    }
    _uploadInFlight = false;
    _retryTimer.stop();
    // The bytes are only at the staging path now; the save ends after the rename.
    if (errorMsg.isEmpty()) {
        _startRename();
        return;
    }
    int ecode = _ftp ? _ftp->lastErrorCode() : errorStartFailed;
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
    // An error the vehicle did not name.
    _finishUpload(ecode == 0 ? errorStartFailed : ecode);
}

void RemoteSettings::renameCompleted(const QString &fromPath, const QString &toPath, const QString &errorMsg)
{
    if (!_renameInFlight || !fromPath.endsWith(stagingPath()) || !toPath.endsWith(_remotePath)) {
        return;
    }
    _renameInFlight = false;
    if (errorMsg.isEmpty()) {
        _finishUpload(0);
        return;
    }
    const int ecode = _ftp ? _ftp->lastErrorCode() : errorStartFailed;
    if (ecode < 0) {
        qCWarning(RemoteSettingsLog) << "could not save remote settings: rename timeout";
        _uploadFailed(ecode);
        return;
    }
    // Rename, delete and rename again happens once per upload: _replaceTried blocks a second round
    // and is cleared by _startUpload(). A second refusal ends the save with its code.
    if (!_replaceTried && (ecode == FTPManager::kErrFailFileExists || isCardError(ecode))) {
        // A card whose rename keeps an existing target: the old file goes first.
        _replaceTried = true;
        if (!_ftp || !_ftp->deleteFile(kComponentId, _remotePath)) {
            _uploadFailed(errorStartFailed);
            return;
        }
        _deleteInFlight = true;
        return;
    }
    qCWarning(RemoteSettingsLog).noquote() << "could not save remote settings: rename: " + MavlinkFTP::errorCodeToString(uint8_t(ecode));
    if (ecode == FTPManager::kErrFileNotFound) {
        // The uploaded file is gone: a repeated rename whose first answer was lost finds it moved already.
        // The whole save goes again, as for an upload the card did not find.
        _uploadFailed(ecode);
        return;
    }
    _finishUpload(ecode == 0 ? errorStartFailed : ecode);
}

void RemoteSettings::deleteCompleted(const QString &path, const QString &errorMsg)
{
    if (!_deleteInFlight || !path.endsWith(_remotePath)) {
        return;
    }
    _deleteInFlight = false;
    const int ecode = errorMsg.isEmpty() ? 0 : (_ftp ? _ftp->lastErrorCode() : errorStartFailed);
    if (ecode < 0) {
        // No answer to the delete leaves the card's state unknown, so the save starts again from
        // the upload.
        _uploadFailed(ecode);
    } else if (ecode != 0 && ecode != FTPManager::kErrFileNotFound) {
        qCWarning(RemoteSettingsLog).noquote() << "could not save remote settings: remove: " + MavlinkFTP::errorCodeToString(uint8_t(ecode));
        _finishUpload(ecode);
    } else {
        // Reached also when the old file was not found: the target is free, which is all the
        // rename needs.
        _startRename();
    }
}

void RemoteSettings::_finishUpload(int ecode)
{
    _uploadFile.reset();
    _operation = OperationNone;
    // Cleared before the signal, so a slot that calls save() starts an upload and does not only
    // queue one; _processQueue() then sees the operation running and leaves it alone.
    _setSaving(false);
    emit saveCompleted(_uploadedVersion, ecode);
    _processQueue();
}

void RemoteSettings::_uploadFailed(int code)
{
    // Called from the upload, rename and delete steps alike, so all three marks are cleared. A
    // late answer to an abandoned step is then ignored, and the repeat begins with a new upload.
    _uploadInFlight = false;
    _renameInFlight = false;
    _deleteInFlight = false;
    const int n = _operation == OperationUpload ? s_uploadRetries + 1 : 0;
    s_uploadRetries = n;
    qCDebug(RemoteSettingsLog) << "retry upload timece:" << n;
    if (n < kMaxRetries) {
        _operation = OperationUpload;
        _retryTimer.start();
        return;
    }
    _uploadFile.reset();
    _operation = OperationNone;
    // Only a card error says something about the card: otherwise its health stays as it was (unknown while a
    // probe waits), and what waited goes on.
    if (isCardError(code)) {
        setHealthy(Unhealthy);
    }
    _setSaving(false);
    emit saveCompleted(_uploadedVersion, code != 0 ? code : errorStartFailed);
    _processQueue();
}

// ---- Retries and the queue

void RemoteSettings::retryTimeout()
{
    // One timer is enough because only one operation runs at a time; _operation, set by the
    // failure path, tells which one to start again.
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
    // The paths that end an operation clear their own flag before they call this. A flag can still
    // be set, when the reconciliation or a signal's receiver has already started something new.
    if (_loading || _saving || _checking) {
        return;
    }
    while (!_queue.isEmpty()) {
        const int next = _queue.takeFirst();
        switch (next) {
        case QueuedSave:
            if (_cardFile == CardNotRead) {
                // Saved after a probe, before any load read the card.
                _enqueue(QueuedSave);
                _startDownload();
            } else if (!_uploadedOnce || (_nextSaveId > 0 && _nextSaveId - 1 > _uploadedVersion)) {
                _commitAndUpload();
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
    // Off while the two sides are compared, so that the save() below sends the station's copy
    // without stamping it with the present time.
    _synced = false;
    const QString serial = _serial();
    const std::shared_ptr<LocalSettings> local = LocalSettings::instance();
    const QByteArray localJson = local->queryJson(serial);
    const QString localTime = QString::fromUtf8(local->queryLastUpdateTime(serial));
    // Parsing without exceptions: bad JSON gives a discarded value, which fails the is_object()
    // test below and so never replaces the card's entry.
    nlohmann::json localObject = localJson.isEmpty() ? nlohmann::json() : nlohmann::json::parse(localJson.cbegin(), localJson.cend(), nullptr, false);

    nlohmann::json &remote = vehicleSettings();
    const QString remoteJson = compact(remote);
    QString remoteTime;
    const auto time = remote.find(kLastUpdateTime);
    if (time != remote.end() && time->is_string()) {
        remoteTime = QString::fromStdString(time->get<std::string>());
    }
    qCDebug(RemoteSettingsLog).noquote() << "Local:" << (localObject.is_discarded() ? QString() : forLog(localObject)) << localTime;
    qCDebug(RemoteSettingsLog).noquote() << "Remote:" << forLog(remote) << remoteTime;

    if (localTime.isEmpty() && remoteTime.isEmpty()) {
        if (!remote.empty()) {
            qCInfo(RemoteSettingsLog).noquote() << "数据同步到本地数据库！";
            // Neither side has a time, so the card's settings are taken over, and the empty time
            // makes LocalSettings stamp them with now.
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
            // The database's time goes into the object, so that the card carries the same stamp as
            // the local row and the next comparison finds no difference.
            localObject[kLastUpdateTime] = localTime.toStdString();
            remote = localObject;
            if (_healthy != Healthy) {
                qCWarning(RemoteSettingsLog).noquote() << "SD卡故障！数据同步到SD卡失败！";
            } else if (_cardFile != CardRead) {
                qCWarning(RemoteSettingsLog).noquote() << "数据同步到SD卡失败！" << "(the card file was not read)";
            } else if (_queue.contains(QueuedSave)) {
                // The waiting save uploads the local copy together with its change.
                qCInfo(RemoteSettingsLog) << "the local copy goes to the card with the waiting save";
            } else {
                quint64 id = 0;
                // True means that the upload was started; its outcome comes through saveCompleted.
                if (save(id)) {
                    qCInfo(RemoteSettingsLog).noquote() << "数据同步到SD卡成功！";
                } else {
                    qCWarning(RemoteSettingsLog).noquote() << "数据同步到SD卡失败！";
                }
            }
        }
    } else if (remoteMs > localMs) {
        qCInfo(RemoteSettingsLog).noquote() << "数据同步到本地数据库！";
        // Stored under the card's own time: with a fresh stamp the local copy would look newer at
        // the next load and be uploaded for nothing.
        local->save(serial, remoteJson.toUtf8(), remoteTime);
    } else {
        qCInfo(RemoteSettingsLog).noquote() << "无需同步配置！";
    }
    _synced = true;
}

} // namespace Mrv
