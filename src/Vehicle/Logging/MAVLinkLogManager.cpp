/*
 * Records a vehicle's log stream into files and sends finished files to a web service. Arming or
 * startLogging() creates a file and its list entry, _mavlinkLogData() feeds the chunks to
 * _recording, and stopLogging() closes the file and may queue it for upload. The selected flag of
 * the entries is the upload queue: uploadLog() takes one entry at a time into _currentLogfile, and
 * _uploadFinished() calls it again until none is left. The report fields come from the settings at
 * construction, and their setters store each change at once, except for the feedback text.
 */
#include "MAVLinkLogManager.h"

#include "AppSettings.h"
#include "CurrentLogRecording.h"
#include "Fact.h"
#include "MAVLinkLogFiles.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtServiceUrls.h"
#include "ZvtSettingsScope.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QUrl>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(MAVLinkLogManagerLog, "zvt.vehicle.mavlinklogmanager")

namespace {
// Builds one plain text field of the upload form; the value is sent as UTF-8.
QHttpPart createHttpPart(const QString &name, const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    return part;
}
} // namespace

MAVLinkLogManager::MAVLinkLogManager(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _networkManager(new QNetworkAccessManager(this))
    , _logFiles(new QmlObjectListModel(this))
{
    // DefaultProxy makes the network manager follow the proxy set for the whole application.
    QNetworkProxy proxy = _networkManager->proxy();
    proxy.setType(QNetworkProxy::DefaultProxy);
    _networkManager->setProxy(proxy);
    (void)qmlRegisterUncreatableType<MAVLinkLogManager>("Zavolta.MAVLinkLogManager", 1, 0, "MAVLinkLogManager",
                                                        QStringLiteral("Reference only"));

    {
        const ZvtSettingsScope settings{QLatin1String(kSettingsGroup)};
        _emailAddress = settings->value(QStringLiteral("Email"), QString()).toString();
        _description = settings->value(QStringLiteral("Description"), QLatin1String(kDefaultDescription)).toString();
        _uploadURL = settings->value(QStringLiteral("LogURL"), QLatin1String(kDefaultUploadURL)).toString();
        // A stored but empty address also falls back to the default. Together with setUploadURL()
        // this keeps _uploadURL from being empty.
        if (_uploadURL.isEmpty()) {
            _uploadURL = QLatin1String(kDefaultUploadURL);
        }
        _videoURL = settings->value(QStringLiteral("VideoURL"), QString()).toString();
        _enableAutoUpload = settings->value(QStringLiteral("EnableAutoUpload"), true).toBool();
        _enableAutoStart = settings->value(QStringLiteral("EnableAutoStart"), false).toBool();
        _deleteAfterUpload = settings->value(QStringLiteral("EnableDelete"), false).toBool();
        _windSpeed = settings->value(QStringLiteral("WindSpeed"), -1).toInt();
        _rating = settings->value(QStringLiteral("RateKey"), QStringLiteral("notset")).toString();
        _publicLog = settings->value(QStringLiteral("PublicLog"), true).toBool();
    }

    AppSettings *appSettings = SettingsManager::instance()->appSettings();
    if (!appSettings) {
        // Without the application settings (a bare vehicle in a test) there is no log folder.
        _directoryFailed = true;
        return;
    }
    _logPath = appSettings->logSavePath();
    if (!QDir(_logPath).exists() && !QDir().mkpath(_logPath)) {
        qCWarning(MAVLinkLogManagerLog) << "Could not create MAVLink log download path:" << _logPath;
        _directoryFailed = true;
        return;
    }
    const QDir dir(_logPath);
    for (const QString &name : dir.entryList({QStringLiteral("*") + QLatin1String(kLogExtension)}, QDir::Files)) {
        // Without the newFile flag the entry reads its size and uploaded state from disk.
        _insertLogFile(new MAVLinkLogFiles(this, dir.absoluteFilePath(name)));
    }
    qCDebug(MAVLinkLogManagerLog) << "MAVLink logs directory:" << _logPath;

    // The vehicle's signals are connected only for PX4 and only once the log folder is usable, so
    // after an early return above neither arming nor log data reaches this object.
    if (_isPX4()) {
        _loggingDenied = false;
        (void)connect(_vehicle, &Vehicle::armedChanged, this, &MAVLinkLogManager::_armedChanged);
        (void)connect(_vehicle, &Vehicle::mavlinkLogData, this, &MAVLinkLogManager::_mavlinkLogData);
        (void)connect(_vehicle, &Vehicle::mavCommandResult, this, &MAVLinkLogManager::_mavCommandResult);
        emit canStartLogChanged();
    }
}

// Has to be defined where CurrentLogRecording is a complete type, because the unique_ptr member
// deletes it here.
MAVLinkLogManager::~MAVLinkLogManager()
{
    _logFiles->clearAndDeleteContents();
}

// Swaps the extension for the marker's: "a.ulg" gives "a.uploaded". A path without the log
// extension just gets the suffix added.
QString MAVLinkLogManager::uploadedMarkerPath(const QString &logPath)
{
    QString marker = logPath;
    if (marker.endsWith(QLatin1String(kLogExtension))) {
        marker.chop(int(qstrlen(kLogExtension)));
    }
    return marker + QStringLiteral(".uploaded");
}

// Also covers a null vehicle, so callers may use _vehicle once this returns true.
bool MAVLinkLogManager::_isPX4() const
{
    return _vehicle && _vehicle->firmwareType() == MAV_AUTOPILOT_PX4;
}

// Reverses what MAVLinkLogFiles does to get its name, so an entry's name is enough to find its
// file.
QString MAVLinkLogManager::_makeFilename(const QString &baseName) const
{
    return _logPath + QLatin1Char('/') + baseName + QLatin1String(kLogExtension);
}

// Opens a settings object for this one write; QSettings saves pending changes when the unique_ptr
// destroys it. The key must match the one the constructor reads, and some differ from the property
// name, such as "RateKey" for the rating and "EnableDelete" for deleteAfterUpload.
void MAVLinkLogManager::_store(const char *key, const QVariant &value)
{
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(kSettingsGroup));
    settings->setValue(QLatin1String(key), value);
}

void MAVLinkLogManager::setEmailAddress(const QString &email)
{
    if (_emailAddress != email) {
        _emailAddress = email;
        _store("Email", email);
        emit emailAddressChanged();
    }
}

void MAVLinkLogManager::setDescription(const QString &description)
{
    if (_description != description) {
        _description = description;
        _store("Description", description);
        emit descriptionChanged();
    }
}

void MAVLinkLogManager::setUploadURL(const QString &url)
{
    // Clearing the address restores the default. If the default was already in use, nothing is
    // stored or signalled.
    const QString value = url.isEmpty() ? QString::fromLatin1(kDefaultUploadURL) : url;
    if (_uploadURL != value) {
        _uploadURL = value;
        _store("LogURL", value);
        emit uploadURLChanged();
    }
}

// The feedback is not stored in the settings, so it starts out empty in each new manager.
void MAVLinkLogManager::setFeedback(const QString &feedback)
{
    if (_feedback != feedback) {
        _feedback = feedback;
        emit feedbackChanged();
    }
}

void MAVLinkLogManager::setVideoURL(const QString &url)
{
    if (_videoURL != url) {
        _videoURL = url;
        _store("VideoURL", url);
        emit videoURLChanged();
    }
}

void MAVLinkLogManager::setRating(const QString &rating)
{
    if (_rating != rating) {
        _rating = rating;
        _store("RateKey", rating);
        emit ratingChanged();
    }
}

void MAVLinkLogManager::setEnableAutoUpload(bool enable)
{
    if (_enableAutoUpload != enable) {
        _enableAutoUpload = enable;
        _store("EnableAutoUpload", enable);
        emit enableAutoUploadChanged();
    }
}

void MAVLinkLogManager::setEnableAutoStart(bool enable)
{
    if (_enableAutoStart != enable) {
        _enableAutoStart = enable;
        _store("EnableAutoStart", enable);
        emit enableAutoStartChanged();
    }
}

void MAVLinkLogManager::setDeleteAfterUpload(bool enable)
{
    if (_deleteAfterUpload != enable) {
        _deleteAfterUpload = enable;
        _store("EnableDelete", enable);
        emit deleteAfterUploadChanged();
    }
}

void MAVLinkLogManager::setPublicLog(bool publicLog)
{
    if (_publicLog != publicLog) {
        _publicLog = publicLog;
        _store("PublicLog", publicLog);
        emit publicLogChanged();
    }
}

void MAVLinkLogManager::setWindSpeed(int speed)
{
    if (_windSpeed != speed) {
        _windSpeed = speed;
        _store("WindSpeed", speed);
        emit windSpeedChanged();
    }
}

// Keeps the list sorted by name as it grows. Names made by _createLogFile() start with the vehicle
// id and then the time, so the logs of one vehicle stay together, oldest first. The caller emits
// logFilesChanged().
void MAVLinkLogManager::_insertLogFile(MAVLinkLogFiles *entry)
{
    (void)connect(entry, &MAVLinkLogFiles::selectedChanged, this, &MAVLinkLogManager::selectedCountChanged);
    for (int i = 0; i < _logFiles->count(); ++i) {
        auto *other = qobject_cast<MAVLinkLogFiles *>(_logFiles->get(i));
        if (other && entry->name() < other->name()) {
            _logFiles->insert(i, entry);
            return;
        }
    }
    _logFiles->append(entry);
}

// Removes the log, its marker and its list entry. Null is accepted because a recording's entry may
// already be gone. If the file cannot be removed, the entry still leaves the list.
void MAVLinkLogManager::_deleteLogFile(MAVLinkLogFiles *entry)
{
    if (!entry) {
        return;
    }
    const QString path = _makeFilename(entry->name());
    if (!QFile::remove(path)) {
        qCWarning(MAVLinkLogManagerLog) << "Could not delete MAVLink log file:" << path;
    }
    const QString marker = uploadedMarkerPath(path);
    if (QFile::exists(marker)) {
        (void)QFile::remove(marker);
    }
    // The entry is about to be destroyed, so the upload state must not keep pointing at it.
    if (_currentLogfile == entry) {
        _currentLogfile = nullptr;
    }
    for (int i = 0; i < _logFiles->count(); ++i) {
        if (_logFiles->get(i) == entry) {
            (void)_logFiles->removeAt(i);
            break;
        }
    }
    // Deferred, because callers can still be inside a signal or a loop that uses the entry.
    entry->deleteLater();
    emit logFilesChanged();
}

void MAVLinkLogManager::deleteLog()
{
    // Removing an entry shifts the indexes, so the scan starts over after each deletion and ends
    // with a pass that deletes nothing.
    for (bool found = true; found;) {
        found = false;
        for (int i = 0; i < _logFiles->count(); ++i) {
            auto *entry = qobject_cast<MAVLinkLogFiles *>(_logFiles->get(i));
            if (!entry) {
                qCWarning(MAVLinkLogManagerLog) << "Internal error";
                continue;
            }
            // The file being recorded is left alone even when selected, as its recording still has
            // it open.
            if (entry->selected() && (!_recording || _recording->entry() != entry)) {
                _deleteLogFile(entry);
                found = true;
                break;
            }
        }
    }
}

// Replaces any earlier recording with a new file and list entry. The entry joins the list only
// after the file has opened, so a failure leaves nothing behind in the list.
bool MAVLinkLogManager::_createLogFile()
{
    _recording.reset();
    // Vehicle 1 gives a name such as "001-2024-05-03-14-07-09-123"; the milliseconds keep quick
    // restarts from sharing a name.
    const QString baseName = QString::asprintf("%03d-", _vehicle->id()) +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss-zzz"));
    const QString path = _makeFilename(baseName);
    auto *entry = new MAVLinkLogFiles(this, path, true);
    auto recording = std::make_unique<CurrentLogRecording>(path, entry);
    if (!recording->open()) {
        qCWarning(MAVLinkLogManagerLog) << "Failed to open file for writing:" << recording->errorString();
        qCWarning(MAVLinkLogManagerLog) << "Could not create MAVLink log file:" << path;
        // Nothing else uses the entry yet, so it can be deleted directly; the recording only holds
        // a QPointer to it.
        delete entry;
        return false;
    }
    entry->setWriting(true);
    _insertLogFile(entry);
    emit logFilesChanged();
    _recording = std::move(recording);
    return true;
}

void MAVLinkLogManager::startLogging()
{
    // The order matters: _directoryFailed is tested first because the application settings may be
    // null in that case.
    if (_directoryFailed || SettingsManager::instance()->appSettings()->disableAllPersistence()->rawValue().toBool() ||
        !_isPX4() || _loggingDenied) {
        return;
    }
    // The file must be open before the vehicle is told to start, since the first chunk carries the
    // header and chunks without a recording are dropped.
    if (_createLogFile()) {
        _vehicle->startMavlinkLog();
        _logRunning = true;
        emit logRunningChanged();
    }
}

// Ends the recording state without touching the file on disk or the list. It also works with no
// recording, when it only clears the running flag and signals.
void MAVLinkLogManager::_discardRecording()
{
    if (_recording) {
        _recording->close();
        _recording.reset();
    }
    _logRunning = false;
    emit logRunningChanged();
}

void MAVLinkLogManager::stopLogging()
{
    // The stop command goes out even when nothing is being recorded here, so a vehicle that is
    // still streaming is told to stop.
    if (_isPX4()) {
        _vehicle->stopMavlinkLog();
    }
    if (!_recording) {
        return;
    }
    // Closing flushes the buffered data, which has to be on disk before uploadLog() opens the same
    // file.
    _recording->close();
    if (MAVLinkLogFiles *entry = _recording->entry()) {
        entry->setWriting(false);
        if (_enableAutoUpload) {
            entry->setSelected(true);
            // uploadLog() moves on from the current entry, so it is called only when no upload
            // runs. Otherwise the new log stays selected, and _uploadFinished() gets to it later.
            if (!_currentLogfile) {
                uploadLog();
            }
        }
    }
    _discardRecording();
}

void MAVLinkLogManager::_armedChanged(bool armed)
{
    if (armed) {
        if (_enableAutoStart) {
            startLogging();
        }
    } else if (_logRunning && _enableAutoStart) {
        stopLogging();
    }
}

void MAVLinkLogManager::_mavCommandResult(int /*vehicleId*/, int /*component*/, int command, int result,
                                          int /*failureCode*/)
{
    // Results of other commands and accepted start or stop commands need no action; from here on a
    // logging command was not accepted.
    if ((command != MAV_CMD_LOGGING_START && command != MAV_CMD_LOGGING_STOP) || result == MAV_RESULT_ACCEPTED) {
        return;
    }
    if (command == MAV_CMD_LOGGING_STOP) {
        qCWarning(MAVLinkLogManagerLog) << "Stop MAVLink log command failed.";
        return;
    }
    if (result == MAV_RESULT_DENIED) {
        // Nothing clears this flag afterwards, so a denied start blocks startLogging() for the
        // rest of this manager's life. Other failures leave it free to try again.
        _loggingDenied = true;
        qCWarning(MAVLinkLogManagerLog) << "Start MAVLink log command denied.";
        emit canStartLogChanged();
    } else {
        qCWarning(MAVLinkLogManagerLog) << "Start MAVLink log command failed:" << result;
    }
    // The vehicle will not stream, so the file created in advance is removed. The entry is fetched
    // before the reset because the recording is what leads to it, and the file is closed before it
    // is deleted.
    if (_recording) {
        _recording->close();
        MAVLinkLogFiles *entry = _recording->entry();
        _recording.reset();
        _deleteLogFile(entry);
    }
    // The recording is already gone here, so this only clears the running flag and tells
    // listeners.
    _discardRecording();
}

void MAVLinkLogManager::_mavlinkLogData(Vehicle * /*vehicle*/, uint8_t /*target_system*/, uint8_t /*target_component*/,
                                        uint16_t sequence, uint8_t first_message, const QByteArray &data,
                                        bool /*acked*/)
{
    // Chunks can still arrive after a stop, or after the file or its entry was removed; they are
    // dropped without ending anything.
    if (!_recording || !QFile::exists(_recording->filePath()) || !_recording->entry()) {
        qCDebug(MAVLinkLogManagerLog) << "MAVLink log data received when not expected.";
        return;
    }
    // On failure the recording ends, but the file stays in the list with what was written so far.
    // Unlike in stopLogging(), it is not queued for upload.
    if (!_recording->processData(sequence, first_message, data)) {
        qCWarning(MAVLinkLogManagerLog) << "Error writing MAVLink log file:" << _recording->filePath();
        if (MAVLinkLogFiles *entry = _recording->entry()) {
            entry->setWriting(false);
        }
        _recording->close();
        _recording.reset();
        _logRunning = false;
        _vehicle->stopMavlinkLog();
        emit logRunningChanged();
    }
}

// Finishes with the current entry and starts the next selected one. Each entry looked at loses its
// selection, so the queue shrinks and the loop ends; entries after the chosen one stay selected
// for the next call.
void MAVLinkLogManager::uploadLog()
{
    if (_currentLogfile) {
        _currentLogfile->setUploading(false);
    }
    for (;;) {
        MAVLinkLogFiles *next = nullptr;
        for (int i = 0; i < _logFiles->count(); ++i) {
            auto *entry = qobject_cast<MAVLinkLogFiles *>(_logFiles->get(i));
            if (!entry) {
                qCWarning(MAVLinkLogManagerLog) << "Internal error";
                continue;
            }
            if (!entry->selected()) {
                continue;
            }
            entry->setSelected(false);
            // Files already uploaded are passed over. Without an email address nothing is sent,
            // and the whole selection is cleared.
            if (!entry->uploaded() && !_emailAddress.isEmpty() && !_uploadURL.isEmpty()) {
                next = entry;
                break;
            }
        }
        // uploading() is derived from this pointer, which is why uploadingChanged follows on both
        // ways out.
        _currentLogfile = next;
        if (!next) {
            emit uploadingChanged();
            return;
        }
        next->setUploading(true);
        // Clears the reason left by an earlier attempt, so a retry does not show the old error.
        next->setUploadError(QString());
        next->setProgress(0.0);
        if (_sendLog(_makeFilename(next->name()))) {
            emit uploadingChanged();
            return;
        }
        // The file could not be sent: go on with the next selected one.
        next->setUploading(false);
        _setUploadFailed(next, tr("the file could not be read"));
    }
}

// Starts the upload of one file. True means only that the request was posted; the outcome arrives
// in _uploadFinished(). False means nothing was sent, and uploadLog() then tries the next entry.
bool MAVLinkLogManager::_sendLog(const QString &logFile)
{
    QString description = _description;
    if (description.isEmpty()) {
        qCWarning(MAVLinkLogManagerLog) << "Log description missing. Using defaults.";
        description = QLatin1String(kDefaultDescription);
    }
    if (_emailAddress.isEmpty()) {
        qCWarning(MAVLinkLogManagerLog) << "User email missing.";
        return false;
    }
    if (_uploadURL.isEmpty()) {
        qCWarning(MAVLinkLogManagerLog) << "Upload URL missing.";
        return false;
    }
    if (!QFile::exists(logFile)) {
        qCWarning(MAVLinkLogManagerLog) << "Log file missing:" << logFile;
        return false;
    }
    auto *file = new QFile(logFile);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        qCWarning(MAVLinkLogManagerLog) << "Could not open log file:" << logFile;
        return false;
    }

    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multiPart->append(createHttpPart(QStringLiteral("email"), _emailAddress));
    multiPart->append(createHttpPart(QStringLiteral("description"), description));
    multiPart->append(createHttpPart(QStringLiteral("source"), QStringLiteral("Zavolta")));
    multiPart->append(createHttpPart(QStringLiteral("version"), QCoreApplication::applicationVersion()));
    multiPart->append(createHttpPart(QStringLiteral("type"), QStringLiteral("flightreport")));
    multiPart->append(createHttpPart(QStringLiteral("windSpeed"), QString::number(_windSpeed)));
    multiPart->append(createHttpPart(QStringLiteral("rating"), _rating));
    multiPart->append(createHttpPart(QStringLiteral("public"), _publicLog ? QStringLiteral("true") : QStringLiteral("false")));
    multiPart->append(createHttpPart(QStringLiteral("feedback"), _feedback.isEmpty() ? QStringLiteral("None Given") : _feedback));
    multiPart->append(createHttpPart(QStringLiteral("videoUrl"), _videoURL.isEmpty() ? QStringLiteral("None") : _videoURL));
    QHttpPart logPart;
    logPart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    logPart.setHeader(QNetworkRequest::ContentDispositionHeader,
                      QStringLiteral("form-data; name=\"filearg\"; filename=\"%1\"").arg(QFileInfo(logFile).fileName()));
    // The file is read while the upload runs, so it must stay open after this method returns.
    logPart.setBodyDevice(file);
    // The multipart form does not take over its body device, so the file becomes its child. With
    // the form made a child of the reply below, deleting the reply frees all three.
    file->setParent(multiPart);
    multiPart->append(logPart);

    QNetworkRequest request(QUrl::fromUserInput(_uploadURL));
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = _networkManager->post(request, multiPart);
    multiPart->setParent(reply);
    (void)connect(this, &MAVLinkLogManager::abortUpload, reply, &QNetworkReply::abort);
    (void)connect(reply, &QNetworkReply::finished, this, &MAVLinkLogManager::_uploadFinished);
    (void)connect(reply, &QNetworkReply::uploadProgress, this, &MAVLinkLogManager::_uploadProgress);
    qCDebug(MAVLinkLogManagerLog) << "Log" << QFileInfo(logFile).baseName() << "Uploading." << file->size() << "bytes.";
    return true;
}

void MAVLinkLogManager::_uploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // A total of 0 would divide by zero. 512 of 2048 bytes sets the progress to 0.25.
    if (bytesTotal != 0 && _currentLogfile) {
        _currentLogfile->setProgress(qreal(bytesSent) / qreal(bytesTotal));
    }
    qCDebug(MAVLinkLogManagerLog) << bytesSent << "of" << bytesTotal;
}

void MAVLinkLogManager::_uploadFinished()
{
    // The reply is known only as the sender, so this slot does nothing when called directly.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        return;
    }
    // Without an HTTP answer, such as when the host is not found, the attribute is empty and the
    // status becomes 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    qCDebug(MAVLinkLogManagerLog) << "Uploaded response:" << body;
    emit readyRead(body);
    // Only 200 counts as success; other 2xx answers are handled as failures.
    if (status == 200) {
        qCDebug(MAVLinkLogManagerLog) << "Log uploaded.";
        emit succeed();
        if (_currentLogfile) {
            // _deleteLogFile() removes the entry as well, so there is nothing left to mark.
            // Otherwise the empty marker file records the upload for the next start.
            if (_deleteAfterUpload) {
                _deleteLogFile(_currentLogfile);
                _currentLogfile = nullptr;
            } else {
                _currentLogfile->setUploaded(true);
                QFile marker(uploadedMarkerPath(_makeFilename(_currentLogfile->name())));
                if (marker.open(QIODevice::WriteOnly)) {
                    marker.close();
                }
            }
        }
    } else {
        qCWarning(MAVLinkLogManagerLog)
            << QStringLiteral("Log Upload Error: %1 status: %2").arg(status).arg(reply->errorString());
        emit failed();
        // A cancelled upload is the operator's own doing.
        if (_currentLogfile && reply->error() != QNetworkReply::OperationCanceledError) {
            const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            // A 503 gives "the service answered 503 Service Unavailable". The reason phrase may be
            // empty, and trimmed() then removes the trailing space. Status 0 uses the network
            // error text instead.
            _setUploadFailed(_currentLogfile, status != 0 ? tr("the service answered %1 %2").arg(status).arg(phrase).trimmed()
                                                          : ZvtServiceUrls::redactedText(reply->errorString()));
        }
    }
    // Deferred because this slot runs inside the reply's own signal.
    reply->deleteLater();
    // Must come last, as it replaces _currentLogfile, which the steps above still use. It runs
    // after success, failure and cancelling alike.
    uploadLog();
}

void MAVLinkLogManager::_setUploadFailed(MAVLinkLogFiles *entry, const QString &reason)
{
    entry->setUploadError(reason);
    emit uploadFailed(entry->name(), reason);
}

// Empties the queue before aborting. The abort makes the reply finish, and _uploadFinished() then
// calls uploadLog(), which would start the next file if others were still selected.
void MAVLinkLogManager::cancelUpload()
{
    for (int i = 0; i < _logFiles->count(); ++i) {
        auto *entry = qobject_cast<MAVLinkLogFiles *>(_logFiles->get(i));
        if (!entry) {
            qCWarning(MAVLinkLogManagerLog) << "Internal error";
            continue;
        }
        if (entry->selected() && entry != _currentLogfile) {
            entry->setSelected(false);
        }
    }
    if (_currentLogfile) {
        emit abortUpload();
    }
}
