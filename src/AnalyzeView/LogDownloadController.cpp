/*
 * Lists a vehicle's onboard logs over MAVLink and downloads the selected ones, one at a time. A
 * listing creates one row per log and asks again for rows that stay empty. A download splits a log
 * into chunks and a chunk into bins, marks each bin once written, and requests the gaps until the
 * chunk is full. One timer drives the retries of both, and they don't overlap. _finishCurrentLog
 * closes a log and opens the next until no selection is left; cancel ends either activity.
 */
#include "LogDownloadController.h"

#include "AppSettings.h"
#include "Fact.h"
#include "LinkInterface.h"
#include "LogTransfer.h"
#include "MAVLinkLib.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"
#include "ZvtLogEntry.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTemporaryFile.h"
#include "ZvtTimerScale.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>

ZVT_LOGGING_CATEGORY(LogDownloadControllerLog, "zvt.analyzeview.logdownloadcontroller")

namespace {
// Sent as the component this station speaks for in each log request.
constexpr uint8_t kComponentId = MAV_COMP_ID_MISSIONPLANNER;
// Waiting time after a list request. Like the retry time it is given in product milliseconds and
// scaled in _startTimer.
constexpr int kListTimeoutMs = 5000;
// Silence allowed between packets before the missing part is requested again.
constexpr int kRetryMs = 500;
// Applies to listing only; missing log data is requested for as long as the download runs.
constexpr int kMaxListRetries = 3;
} // namespace

LogDownloadController::LogDownloadController(QObject *parent)
    : QObject(parent)
    , _model(new QmlObjectListModel(this))
{
    // The timer is a member, so it is destroyed, and leaves the child list, before the QObject
    // base deletes its children.
    _timer.setParent(this);
    connect(MultiVehicleManager::instance(), &MultiVehicleManager::activeVehicleChanged, this,
            &LogDownloadController::_setActiveVehicle);
    connect(&_timer, &QTimer::timeout, this, &LogDownloadController::_processDownload);
    _timer.setSingleShot(false);
    // The signal reports later changes only; a vehicle that is already active is picked up here.
    _setActiveVehicle(MultiVehicleManager::instance()->activeVehicle());
}

// Defined here, where LogTransfer is a complete type, as unique_ptr needs that to delete it.
LogDownloadController::~LogDownloadController() = default;

// Creates the object on first use, under a lock so that two threads can't create two. The
// application owns it, and the QPointer turns null once it is deleted.
LogDownloadController *LogDownloadController::instance()
{
    static QMutex mutex;
    static QPointer<LogDownloadController> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new LogDownloadController(QCoreApplication::instance());
    }
    return s_instance;
}

ZvtLogEntry *LogDownloadController::_entry(int index) const
{
    return _model->value<ZvtLogEntry *>(index);
}

// Starting a running timer restarts it, so each packet that calls this pushes the timeout back.
void LogDownloadController::_startTimer(int productMs)
{
    _timer.start(ZvtTimerScale::ms(productMs));
}

void LogDownloadController::_setRequestingList(bool requesting)
{
    if (requesting == _requestingList) {
        return;
    }
    _requestingList = requesting;
    if (_vehicle) {
        // Log traffic can crowd out other messages, so loss detection is off meanwhile. Each
        // setter may switch it alone, because refresh refuses to run during a download and
        // _beginDownload ends a listing first.
        _vehicle->vehicleLinkManager()->setCommunicationLostEnabled(!requesting);
        _vehicle->setAwaitingReply(this, _requestingList || _downloadingLogs);
    }
    emit requestingListChanged();
}

void LogDownloadController::_setDownloadingLogs(bool downloading)
{
    if (downloading == _downloadingLogs) {
        return;
    }
    _downloadingLogs = downloading;
    if (_vehicle) {
        _vehicle->vehicleLinkManager()->setCommunicationLostEnabled(!downloading);
        _vehicle->setAwaitingReply(this, _requestingList || _downloadingLogs);
    }
    emit downloadingLogsChanged();
}

void LogDownloadController::_setConverting(bool converting, const QString &directory)
{
    // The flag and the target directory are set together, since _completeTransfer reads the
    // directory only while the flag is on.
    _convertingLogs = converting;
    _conversionPath = directory;
    emit convertingLogsChanged();
}

void LogDownloadController::_setActiveVehicle(Vehicle *vehicle)
{
    if (vehicle == _vehicle) {
        return;
    }
    // A listing or download belongs to the vehicle it started with.
    if (_requestingList || _downloadingLogs) {
        // Must come before _vehicle changes, so that the end request goes to the old vehicle, and
        // before the rows are deleted, because an open transfer points to one of them.
        cancel();
    }
    if (_vehicle) {
        _model->clearAndDeleteContents();
        disconnect(_vehicle, &Vehicle::logEntry, this, &LogDownloadController::_logEntry);
        disconnect(_vehicle, &Vehicle::logData, this, &LogDownloadController::_logData);
    }
    _vehicle = vehicle;
    if (_vehicle) {
        connect(_vehicle, &Vehicle::logEntry, this, &LogDownloadController::_logEntry);
        connect(_vehicle, &Vehicle::logData, this, &LogDownloadController::_logData);
    }
}

// ---- sending ----

bool LogDownloadController::_sendMessage(
    const std::function<void(uint8_t sysid, uint8_t channel, mavlink_message_t *)> &pack)
{
    // Each sender goes through here. The callers' packers fill in the message, and false means
    // nothing went out.
    if (!_vehicle) {
        qCWarning(LogDownloadControllerLog) << "Vehicle Unavailable";
        return false;
    }
    // Holding the shared pointer keeps the link alive until the message is sent.
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    if (!link) {
        qCWarning(LogDownloadControllerLog) << "Link Unavailable";
        return false;
    }
    mavlink_message_t message;
    // MAVLink keeps its sequence numbers per channel, so the message is packed for the channel of
    // the link that carries it.
    pack(uint8_t(MAVLinkProtocol::getSystemId()), link->mavlinkChannel(), &message);
    if (!_vehicle->sendMessageOnLinkThreadSafe(link.get(), message)) {
        qCWarning(LogDownloadControllerLog) << "Failed to send";
        return false;
    }
    return true;
}

void LogDownloadController::_sendListRequest(uint16_t start, uint16_t end)
{
    const uint8_t target = uint8_t(_vehicle ? _vehicle->id() : 0);
    const uint8_t component = uint8_t(_vehicle ? _vehicle->defaultComponentId() : 0);
    const bool sent = _sendMessage([&](uint8_t sysid, uint8_t channel, mavlink_message_t *message) {
        mavlink_msg_log_request_list_pack_chan(sysid, kComponentId, channel, message, target, component, start, end);
    });
    // The listing state and its timer begin only with a request that went out; otherwise no
    // timeout would ever make sense of them.
    if (sent) {
        qCDebug(LogDownloadControllerLog) << "Request log entry list (" << start << "through" << end << ")";
        _setRequestingList(true);
        _startTimer(kListTimeoutMs);
    }
}

// The outcome of the send is ignored: a lost request shows up as missing bins, and the timer asks
// for them again.
void LogDownloadController::_sendDataRequest(uint id, uint32_t offset, uint32_t count, int retryCount)
{
    // Rows count from 0, but ArduPilot numbers its logs from 1: row 0 is requested as log 1 there
    // and as log 0 elsewhere.
    const uint16_t logId = uint16_t(id + uint(_apmOneBased));
    qCDebug(LogDownloadControllerLog) << "Request log data (id:" << logId << "offset:" << offset << "size:" << count
                                      << "retryCount" << retryCount << ")";
    const uint8_t target = uint8_t(_vehicle ? _vehicle->id() : 0);
    const uint8_t component = uint8_t(_vehicle ? _vehicle->defaultComponentId() : 0);
    (void)_sendMessage([&](uint8_t sysid, uint8_t channel, mavlink_message_t *message) {
        mavlink_msg_log_request_data_pack_chan(sysid, kComponentId, channel, message, target, component, logId, offset,
                                               count);
    });
}

// Tells the vehicle to stop sending log data.
void LogDownloadController::_sendEndRequest()
{
    const uint8_t target = uint8_t(_vehicle ? _vehicle->id() : 0);
    const uint8_t component = uint8_t(_vehicle ? _vehicle->defaultComponentId() : 0);
    (void)_sendMessage([&](uint8_t sysid, uint8_t channel, mavlink_message_t *message) {
        mavlink_msg_log_request_end_pack_chan(sysid, kComponentId, channel, message, target, component);
    });
}

// ---- listing ----

void LogDownloadController::refresh()
{
    // The open transfer points to one of the rows that would be deleted below.
    if (_downloadingLogs) {
        qCWarning(LogDownloadControllerLog) << "Refresh refused while downloading";
        return;
    }
    _model->clearAndDeleteContents();
    // 0xffff stands for the last available log, so this asks for the full list.
    _sendListRequest(0, 0xffff);
}

void LogDownloadController::_endListing()
{
    _timer.stop();
    _setRequestingList(false);
}

void LogDownloadController::_logEntry(uint32_t time_utc, uint32_t size, uint16_t id, uint16_t num_logs,
                                      uint16_t last_log_num)
{
    Q_UNUSED(last_log_num);
    // Drops entries that arrive late, after the listing ended or was cancelled.
    if (!_requestingList) {
        return;
    }
    const bool apm = _vehicle && _vehicle->firmwareType() == MAV_AUTOPILOT_ARDUPILOTMEGA;
    // The vehicle has no logs, so nothing more will come.
    if (num_logs == 0) {
        _endListing();
    } else {
        // The first reply tells how many logs there are. A row for each is made at once, so
        // entries may then arrive in any order and gaps are visible as rows not yet received.
        if (_model->count() == 0) {
            _apmOneBased = apm ? 1 : 0;
            QList<QObject *> entries;
            entries.reserve(num_logs);
            for (uint i = 0; i < num_logs; i++) {
                entries.append(new ZvtLogEntry(i, QDateTime(), 0, false, _model));
            }
            _model->append(entries);
        }
        // An ArduPilot entry of size 0 is not taken; its row stays unreceived and is requested
        // again.
        if (!(apm && size == 0)) {
            // Unsigned on purpose of the bound check: id 0 with an offset of 1 wraps to 65535,
            // which is never below the count.
            const uint16_t index = uint16_t(id - _apmOneBased);
            if (index < _model->count()) {
                ZvtLogEntry *entry = _entry(index);
                entry->setSize(size);
                entry->setTime(QDateTime::fromSecsSinceEpoch(time_utc));
                entry->setReceived(true);
                entry->setStatus(tr("Available"));
            } else {
                qCWarning(LogDownloadControllerLog) << "Received log entry for out-of-bound index:" << index;
            }
        }
    }
    // Any entry starts the count afresh, so the limit applies to timeouts in a row without a
    // reply.
    _retries = 0;
    if (!_requestingList) {
        return;
    }
    bool all = true;
    for (int i = 0; i < _model->count() && all; i++) {
        all = _entry(i)->received();
    }
    if (all) {
        _endListing();
    } else {
        // Entries are flowing now, so a shorter silence than after the first request is enough to
        // ask for gaps.
        _startTimer(kRetryMs);
    }
}

void LogDownloadController::_processDownload()
{
    if (_requestingList) {
        _retryMissingEntries();
    } else if (_downloadingLogs) {
        _retryMissingData();
    }
}

// Requests the first run of missing rows; later runs follow on later timeouts. With rows 0, 1 and
// 4 of 6 received, start is 2 and end is 3. A single missing row leaves end at -1 and is requested
// as a range of one.
void LogDownloadController::_retryMissingEntries()
{
    int start = -1;
    int end = -1;
    for (int i = 0; i < _model->count(); i++) {
        if (!_entry(i)->received()) {
            if (start < 0) {
                start = i;
            } else {
                end = i;
            }
        } else if (start >= 0) {
            break;
        }
    }
    // No gap is left, or there are no rows at all.
    if (start < 0) {
        _endListing();
        return;
    }
    // The count passes at 0, 1 and 2, so three repeats are sent and the next silent timeout gives
    // up.
    if (_retries++ < kMaxListRetries) {
        _sendListRequest(uint16_t(start + _apmOneBased), uint16_t((end >= 0 ? end : start) + _apmOneBased));
        return;
    }
    // Rows that did arrive remain usable; only the missing ones are marked.
    for (int i = 0; i < _model->count(); i++) {
        if (!_entry(i)->received()) {
            _entry(i)->setStatus(tr("Error"));
        }
    }
    _endListing();
    qCWarning(LogDownloadControllerLog) << "Too many errors retreiving log list. Giving up.";
}

// ---- downloading ----

void LogDownloadController::download(const QString &path)
{
    // Clears a conversion setting left from an earlier batch, which would change both the file
    // name and what happens at completion.
    _setConverting(false, QString());
    _beginDownload(path.isEmpty() ? SettingsManager::instance()->appSettings()->logSavePath() : path);
}

void LogDownloadController::downloadAndConvert(const QString &path)
{
    // The binary logs go to the temporary directory and only the converted text ends up in the
    // path given.
    _setConverting(true, path.isEmpty() ? SettingsManager::instance()->appSettings()->logSavePath() : path);
    _beginDownload(sharedTempDirPath());
}

void LogDownloadController::_beginDownload(const QString &directory)
{
    // The timer and the link are shared, so a listing still in progress has to stop first.
    _endListing();
    _transfer.reset();
    _downloadPath = directory;
    if (_downloadPath.isEmpty()) {
        return;
    }
    if (!_downloadPath.endsWith(QDir::separator())) {
        // File names are appended to this path as plain text, so it needs the separator.
        _downloadPath += QDir::separator();
    }
    _pendingIds.clear();
    bool first = true;
    for (int i = 0; i < _model->count(); i++) {
        ZvtLogEntry *entry = _entry(i);
        if (entry->selected()) {
            // Records what was selected at the start; a cancel marks only these as canceled.
            _pendingIds.insert(entry->id());
            if (first) {
                entry->setStatus(tr("Waiting"));
                first = false;
            }
        }
    }
    // Must be on before the first request, or _logData would drop the replies.
    _setDownloadingLogs(true);
    // No transfer is open yet, so this completes nothing and goes straight to the first selected
    // log.
    _finishCurrentLog();
}

// Takes the first selected row and creates its file. It returns false both when no row is selected
// and when the file can't be made, and either ends the batch in _requestNextLog.
bool LogDownloadController::_openNextLog()
{
    _transfer.reset();
    ZvtLogEntry *entry = nullptr;
    for (int i = 0; i < _model->count() && !entry; i++) {
        if (_entry(i)->selected()) {
            entry = _entry(i);
        }
    }
    if (!entry) {
        return false;
    }
    // Deselected at once, so that the next search moves on to another row.
    entry->setSelected(false);
    emit selectionChanged();

    // A log written without a valid clock has a time near 1970, and its date would mislead.
    const QString datePart = entry->time().date().year() < 2010
                                 ? QStringLiteral("UnknownDate")
                                 : entry->time().toString(QStringLiteral("yyyy-M-d-hh-mm-ss"));
    // Also kept for PX4 while converting, because _completeTransfer replaces .bin with .log.
    QString extension = QStringLiteral(".bin");
    if (!_convertingLogs && _vehicle && _vehicle->firmwareType() == MAV_AUTOPILOT_PX4) {
        extension = QStringLiteral(".ulg");
        ParameterManager *parameters = _vehicle->parameterManager();
        const int component = _vehicle->defaultComponentId();
        const QString logger = QStringLiteral("SYS_LOGGER");
        if (parameters && parameters->parameterExists(component, logger)
            && parameters->getParameter(component, logger)->rawValue().toInt() == 0) {
            extension = QStringLiteral(".px4log");
        }
    }
    _transfer = std::make_unique<LogTransfer>();
    _transfer->id = entry->id();
    _transfer->entry = entry;
    _transfer->fileName = QStringLiteral("log_") + QString::number(entry->id()) + '_' + datePart + extension;

    const QLatin1String part(LogTransfer::partSuffix);
    QString filePath = _downloadPath + _transfer->fileName;
    // A leftover partial file blocks a name as well, as opening it would truncate it. If
    // log_3_UnknownDate.bin is taken, log_3_UnknownDate_1.bin is tried next.
    if (QFile::exists(filePath) || QFile::exists(filePath + part)) {
        const QString base = _transfer->fileName.section('.', 0, 0);
        const QString suffix = _transfer->fileName.section('.', 1);
        for (int n = 1; QFile::exists(filePath) || QFile::exists(filePath + part); n++) {
            filePath = _downloadPath + QStringLiteral("%1_%2.%3").arg(base).arg(n).arg(suffix);
        }
    }
    _transfer->finalPath = filePath;
    _transfer->file.setFileName(filePath + part);
    // Data goes to the partial name until the log is complete. The file then gets its full size in
    // advance, so bins can be written at any offset.
    bool ok = _transfer->file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!ok) {
        qCWarning(LogDownloadControllerLog) << "Failed to create log file:" << _transfer->file.fileName();
    } else if (!(ok = _transfer->file.resize(entry->size()))) {
        qCWarning(LogDownloadControllerLog) << "Failed to allocate space for log file:" << _transfer->file.fileName();
    }
    if (!ok) {
        entry->setStatus(QStringLiteral("Error"));
        _transfer.reset();
        return false;
    }
    _transfer->chunk = 0;
    // One bit per bin of the first chunk, all clear.
    _transfer->bins = QBitArray(int(_transfer->binCount(entry->size())));
    _transfer->elapsed.start();
    return true;
}

void LogDownloadController::_finishCurrentLog()
{
    // Stopped first, so that no retry fires for a log that is being closed.
    _timer.stop();
    _completeTransfer();
    _requestNextLog();
}

void LogDownloadController::_completeTransfer()
{
    if (!_transfer) {
        return;
    }
    ZvtLogEntry *entry = _transfer->entry;
    // Moves the file to its final name; on failure nothing is announced or converted.
    if (!_transfer->finish()) {
        // The complete data stays where it was written.
        const QString part = _transfer->file.fileName();
        qCWarning(LogDownloadControllerLog) << "Failed to rename log file to" << _transfer->finalPath
                                            << _transfer->file.errorString() << "; the log is kept as" << part;
        entry->setStatus(tr("Kept as %1").arg(QFileInfo(part).fileName()));
        return;
    }
    const QString binaryPath = _transfer->finalPath;
    if (!_convertingLogs) {
        emit logDownloaded(binaryPath);
        return;
    }
    entry->setStatus(tr("Converting to .log..."));
    QDir().mkpath(_conversionPath);
    const QDir directory(_conversionPath);
    static const QRegularExpression binSuffix(QStringLiteral("\\.bin$"));
    // Starts from the name without a number, since the text file has its own directory and its own
    // clashes to avoid.
    QString textName = QString(_transfer->fileName).replace(binSuffix, QStringLiteral(".log"));
    for (int n = 1; directory.exists(textName); n++) {
        textName = QString(_transfer->fileName).replace(binSuffix, QStringLiteral("_%1.log").arg(n));
    }
    const QString textPath = directory.filePath(textName);
    if (_convertBinaryLog(binaryPath, textPath)) {
        // The binary is removed only after a successful conversion; otherwise it remains in the
        // temporary directory.
        QFile::remove(binaryPath);
        entry->setStatus(tr("Converted to .log"));
        emit logDownloaded(textPath);
    } else {
        entry->setStatus(tr("Conversion Error"));
    }
}

void LogDownloadController::_requestNextLog()
{
    // Loops only over empty logs, which need no data. A log with content sends its first request
    // and returns, and _logData carries on from there.
    while (_openNextLog()) {
        if (_transfer->entry->size() > 0) {
            _requestCurrentChunk();
            _startTimer(kRetryMs);
            return;
        }
        // An empty log is complete as soon as its (empty) file exists.
        _transfer->entry->setStatus(tr("Downloaded"));
        _completeTransfer();
    }
    // The conversion setting has to last until here, as each log of the batch consults it on
    // completion.
    if (_convertingLogs) {
        _setConverting(false, QString());
    }
    _dropSelection(false);
    _setDownloadingLogs(false);
}

void LogDownloadController::_requestCurrentChunk()
{
    // Asks for the whole chunk in one request; the vehicle answers with many packets of one bin
    // each.
    _sendDataRequest(_transfer->id, _transfer->chunk * LogTransfer::chunkSize,
                     uint32_t(_transfer->bins.size()) * LogTransfer::binSize, 0);
}

void LogDownloadController::_logData(uint32_t ofs, uint16_t id, uint8_t count, const uint8_t *data)
{
    // Checks a packet, writes it and marks its bin. A rejected packet doesn't restart the timer,
    // so its data is requested again after the timeout.
    if (!_downloadingLogs || !_transfer) {
        return;
    }
    ZvtLogEntry *entry = _transfer->entry;
    if (_transfer->id != uint16_t(id - _apmOneBased)) {
        qCWarning(LogDownloadControllerLog) << "Received log data for wrong log";
        return;
    }
    // A bin is either present or missing as a whole. Offset 180 is the start of bin 2, while 200
    // would straddle two bins.
    if (ofs % LogTransfer::binSize != 0) {
        qCWarning(LogDownloadControllerLog) << "Ignored misaligned incoming packet @" << ofs;
        return;
    }
    if (ofs > entry->size()) {
        qCWarning(LogDownloadControllerLog) << "Received log offset greater than expected";
        entry->setStatus(QStringLiteral("Error"));
        return;
    }
    // A late packet of another chunk would otherwise set the bin at the same position in this one.
    if (ofs / LogTransfer::chunkSize != _transfer->chunk) {
        qCWarning(LogDownloadControllerLog) << "Ignored packet for out of order chunk actual:expected"
                                            << ofs / LogTransfer::chunkSize << _transfer->chunk;
        return;
    }
    if (count == 0) {
        qCWarning(LogDownloadControllerLog) << "Error while writing log file chunk";
        entry->setStatus(QStringLiteral("Error"));
        return;
    }
    // Never more than the 90-byte data field, and nothing past the log's end.
    const uint32_t length = qMin(qMin(uint32_t(count), LogTransfer::binSize), entry->size() - ofs);
    // In a log of 1000 bytes, the packet at offset 990 of the first chunk falls into bin 11 and is
    // cut to 10 bytes.
    const int bin = int((ofs % LogTransfer::chunkSize) / LogTransfer::binSize);
    // An offset equal to the log's size passes the earlier check but leaves a length of 0.
    if (length == 0 || bin >= _transfer->bins.size()) {
        qCWarning(LogDownloadControllerLog) << "Out of range bin received";
        return;
    }
    // Packets in sequence find the file already at the right place; only a jump needs a seek.
    if (_transfer->file.pos() != ofs && !_transfer->file.seek(ofs)) {
        qCWarning(LogDownloadControllerLog) << "Error while seeking log file offset";
        return;
    }
    if (_transfer->file.write(reinterpret_cast<const char *>(data), length) != qint64(length)) {
        qCWarning(LogDownloadControllerLog) << "Error while writing log file chunk";
        entry->setStatus(QStringLiteral("Error"));
        return;
    }
    // The bin counts only once its bytes are in the file.
    _transfer->bins.setBit(bin);
    _transfer->written += length;
    _transfer->rateBytes += length;
    _updateRateStatus();
    _retries = 0;
    _startTimer(kRetryMs);

    if (_transfer->allBinsSet()) {
        if (_transfer->chunk + 1 == LogTransfer::chunkCount(entry->size())) {
            entry->setStatus(tr("Downloaded"));
            // This closes the transfer and may open another, so nothing after it may use the old
            // one.
            _finishCurrentLog();
        } else {
            _transfer->nextChunk(entry->size());
            _requestCurrentChunk();
        }
    } else if (bin < _transfer->bins.size() - 1 && _transfer->bins.testBit(bin + 1)) {
        // The next bin is already there, so this packet closed a gap. The next gap is requested
        // now rather than after the timeout.
        _retryMissingData();
    }
}

void LogDownloadController::_retryMissingData()
{
    if (!_transfer) {
        return;
    }
    const uint32_t size = _transfer->entry->size();
    // A chunk may be complete when the timer fires; then either the log is finished or the next
    // chunk is due.
    if (_transfer->allBinsSet()) {
        if (LogTransfer::chunkCount(size) == _transfer->chunk + 1) {
            _finishCurrentLog();
            return;
        }
        _transfer->nextChunk(size);
    }
    // Only reported in the log line; it sets no limit.
    _retries++;
    _updateRateStatus();
    int first = 0;
    // Finds the first gap. With bins 0, 1 and 4 of 6 set, first is 2 and last is 4, so 180 bytes
    // are requested from 180 bytes into the chunk.
    while (first < _transfer->bins.size() && _transfer->bins.testBit(first)) {
        first++;
    }
    int last = first;
    while (last < _transfer->bins.size() && !_transfer->bins.testBit(last)) {
        last++;
    }
    _sendDataRequest(_transfer->id, _transfer->chunk * LogTransfer::chunkSize + uint32_t(first) * LogTransfer::binSize,
                     uint32_t(last - first) * LogTransfer::binSize, _retries);
}

void LogDownloadController::_updateRateStatus()
{
    // Packets closer together are gathered, which avoids dividing by almost no time and updating
    // the status for each one.
    if (_transfer->elapsed.elapsed() < 17) {
        return;
    }
    const double seconds = _transfer->elapsed.elapsed() / 1000.0;
    // A moving average that gives the newest window 5 percent: from 0, 9000 bytes in 0.1 seconds
    // are 90000 per second and raise it to 4500.
    _transfer->rateAvg = _transfer->rateBytes / seconds * 0.05 + _transfer->rateAvg * 0.95;
    _transfer->rateBytes = 0;
    ZvtAppServices *services = ZvtAppServices::instance();
    _transfer->entry->setStatus(QStringLiteral("%1 (%2/s)")
                                    .arg(services->byteSizeToString(_transfer->written),
                                         services->byteSizeToString(quint64(_transfer->rateAvg))));
    // Begins the next window, matching the byte count cleared above.
    _transfer->elapsed.start();
}

// ---- cancel, erase ----

void LogDownloadController::cancel()
{
    _setConverting(false, QString());
    // Sent even when nothing is in progress; without a vehicle it has no effect.
    _sendEndRequest();
    _timer.stop();
    _setRequestingList(false);
    if (_transfer) {
        _transfer->entry->setStatus(tr("Canceled"));
        _transfer.reset(); // removes the unfinished file
    }
    // Clears the selection as well, so the rest of the batch isn't downloaded.
    _dropSelection(true);
    _setDownloadingLogs(false);
}

void LogDownloadController::_dropSelection(bool canceled)
{
    for (int i = 0; i < _model->count(); i++) {
        ZvtLogEntry *entry = _entry(i);
        if (entry->selected()) {
            // A row selected after the batch began is only deselected and keeps its status.
            if (canceled && _pendingIds.contains(entry->id())) {
                entry->setStatus(tr("Canceled"));
            }
            entry->setSelected(false);
        }
    }
    _pendingIds.clear();
    emit selectionChanged();
}

void LogDownloadController::eraseAll()
{
    // Erasing deletes the rows, and the open transfer still points to one.
    if (_downloadingLogs) {
        qCWarning(LogDownloadControllerLog) << "Erase refused while downloading";
        return;
    }
    const uint8_t target = uint8_t(_vehicle ? _vehicle->id() : 0);
    const uint8_t component = uint8_t(_vehicle ? _vehicle->defaultComponentId() : 0);
    const bool sent = _sendMessage([&](uint8_t sysid, uint8_t channel, mavlink_message_t *message) {
        mavlink_msg_log_erase_pack_chan(sysid, kComponentId, channel, message, target, component);
    });
    // The rows are kept if the request couldn't be sent. Otherwise a new listing shows what the
    // vehicle still reports.
    if (sent) {
        _model->clearAndDeleteContents();
        _sendListRequest(0, 0xffff);
    }
}
