/*
 * Carries out MAVLink FTP operations with one vehicle as a list of steps. A step's begin function
 * sends a request and starts the ack timer; the reply or the timeout then calls back into the same
 * step, which repeats, moves on or ends the operation with a completion signal. A download opens
 * the remote file, reads it in bursts, asks again for lost ranges, resets the sessions and commits
 * the local file. The steps share the sequence number, the target component and the transfer
 * state, so a reply is matched to the pending request before it may change them.
 */
#include "FTPManager.h"

#include "MAVLinkLib.h"
#include "MAVLinkProtocol.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>

#include <cstring>

ZVT_LOGGING_CATEGORY(FTPManagerLog, "Vehicle.FTPManager")
// Every request and reply; off unless switched on.
static const ZvtLoggingCategory FTPManagerVerboseLogRegistration("Vehicle.FTPManager:verbose");
Q_LOGGING_CATEGORY(FTPManagerVerboseLog, "Vehicle.FTPManager:verbose", QtInfoMsg)

static_assert(sizeof(FTPManager::Request) == 251, "FILE_TRANSFER_PROTOCOL payload");
// Fields such as offset and seqNumber are written straight into the struct, whose bytes are then
// sent; on a big-endian machine they would go out reversed.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the payload is used in place as little-endian");

namespace {

// True when number is not behind expected in the modulo-65536 window.
bool notBehind(uint16_t number, uint16_t expected)
{
    // The cast brings the difference back to 16 bits after promotion to int. Number 2 with 65534
    // expected gives 4, so it is ahead across the wrap; number 10 with 12 expected gives 65534, so
    // it is old.
    return uint16_t(number - expected) <= 32768;
}

} // namespace

// The vehicle becomes the parent and deletes this object with itself.
FTPManager::FTPManager(Vehicle *vehicle)
    : QObject(vehicle)
    , _vehicle(vehicle)
{
    // Fires once per start; a retry gets its next timeout by sending again, which restarts the
    // timer.
    _ackTimer.setSingleShot(true);
    connect(&_ackTimer, &QTimer::timeout, this, &FTPManager::_ackOrNakTimeout);
}

// Destroying the object during a download drops the uncommitted QSaveFile, which discards its
// temporary data and leaves the target as it was.
FTPManager::~FTPManager() = default;

// ---- Address form

bool FTPManager::_parseURI(uint8_t fromCompId, const QString &uri, QString &vehiclePath, uint8_t &compId)
{
    vehiclePath = uri;
    compId = fromCompId == 0 ? 1 : fromCompId;

    const QString prefix = QStringLiteral("%1://").arg(QStringLiteral("mftp"));
    if (vehiclePath.startsWith(prefix)) {
        // Drop "mftp:/" so that one slash remains.
        vehiclePath = vehiclePath.mid(prefix.size() - 1);
    }
    if (vehiclePath.contains(QStringLiteral("://"))) {
        qCWarning(FTPManagerLog) << "Incorrect uri scheme or format" << uri;
        return false;
    }

    // The tag counts at the start only, with or without a slash before it. A path that has one
    // further in, but none at the start, is left unchanged.
    static const QRegularExpression compIdAtStart(QStringLiteral("^/??\\[\\;comp\\=(\\d+)\\]"));
    static const QRegularExpression compIdAnywhere(QStringLiteral("\\[\\;comp\\=\\d+\\]"));
    const QRegularExpressionMatch match = compIdAtStart.match(vehiclePath);
    if (match.hasMatch()) {
        bool ok = false;
        const uint value = match.captured(1).toUInt(&ok);
        // A component id is 8 bits: a larger one would address some other component.
        if (!ok || value > 255) {
            qCWarning(FTPManagerLog) << "Incorrect format for component id" << uri;
            return false;
        }
        // The tag overrides the component passed by the caller.
        compId = uint8_t(value);
        vehiclePath.remove(compIdAnywhere);
        qCDebug(FTPManagerLog) << "Found compId in MAVLink FTP URI: " << compId;
    }
    return true;
}

// ---- Engine

bool FTPManager::_startOperation(Operation operation, const QList<StepHandlers> &steps, const char *busyText)
{
    // A loaded step list is the mark of a running operation, so every way out has to pass
    // _endOperation or later starts would be refused.
    if (!_steps.isEmpty()) {
        qCDebug(FTPManagerLog) << busyText;
        return false;
    }
    _steps = steps;
    _operation = operation;
    return true;
}

void FTPManager::_nextStep()
{
    // Starts from -1, so the first call runs step 0. The begin function may end the whole
    // operation before it returns, so nothing here may rely on the step list after the call.
    ++_currentStep;
    if (_currentStep < 0 || _currentStep >= _steps.size()) {
        qCWarning(FTPManagerLog) << "_nextStep: no step" << _currentStep;
        return;
    }
    (this->*_steps.at(_currentStep).begin)();
}

void FTPManager::_runFinalStep()
{
    // Set one short of the last step because _nextStep increments first: with the five download
    // steps this gives 3, and step 4 runs.
    _currentStep = int(_steps.size()) - 2;
    _nextStep();
}

void FTPManager::_endOperation()
{
    // Has to run before a completion is signalled, so that a listener can start the next
    // operation. The sequence number is kept and runs on, which lets late replies to this
    // operation be recognised as old.
    _ackTimer.stop();
    _steps.clear();
    _currentStep = -1;
    _operation = Operation::None;
}

FTPManager::Request FTPManager::_request(uint8_t opcode)
{
    Request request;
    // Fields a request does not use, and the data after a short path, go out as zeros instead of
    // stack contents. _setPath also relies on this to find the end of the path.
    memset(&request, 0, sizeof(request));
    request.opcode = opcode;
    return request;
}

void FTPManager::_setPath(Request &request, const QString &path)
{
    // The cut protects the buffer; download has already refused longer paths through _pathFits.
    const QByteArray bytes = path.toUtf8().left(dataSize);
    memcpy(request.data, bytes.constData(), size_t(bytes.size()));
    // The size leaves out the terminator: "/a.txt" gives 6. The bound is needed because a path of
    // exactly dataSize bytes has no zero after it.
    request.size = uint8_t(strnlen(reinterpret_cast<const char *>(request.data), size_t(dataSize)));
}

bool FTPManager::_pathFits(const QString &path)
{
    // A path cut to fit, or ending at an embedded NUL, would name some other file on the vehicle.
    const QByteArray bytes = path.toUtf8();
    // Measured in UTF-8 bytes, not characters: an "é" takes two.
    if (bytes.size() > dataSize || bytes.contains('\0')) {
        qCWarning(FTPManagerLog) << "Path does not fit a request" << path;
        return false;
    }
    return true;
}

void FTPManager::_sendRequestExpectAck(Request *request)
{
    // Started before the link is looked up, so that without a link the step still gets its timeout
    // instead of waiting for ever.
    _ackTimer.start(ZvtTimerScale::ms(ackTimeoutMsecs));

    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    if (!link) {
        qCDebug(FTPManagerLog) << "_sendRequestExpectAck No primary link. Allowing timeout to fail sequence.";
        return;
    }

    // Request and reply take one number each. With 10 expected so far, the request goes out as 11
    // and its reply is awaited as 12. The casts let the count wrap: from 65534 the request is
    // 65535 and the reply 0.
    request->seqNumber = uint16_t(_expectedSeqNumber + 1);
    _expectedSeqNumber = uint16_t(_expectedSeqNumber + 2);
    qCDebug(FTPManagerVerboseLog) << "_sendRequestExpectAck opcode:" << MavlinkFTP::opCodeToString(request->opcode)
                           << "seqNumber:" << request->seqNumber << "session:" << request->session
                           << "offset:" << request->offset << "size:" << request->size;

    mavlink_message_t message;
    // Packed for the channel of the link that sends it, as MAVLink keeps its packet state per
    // channel. The request struct itself serves as the payload.
    mavlink_msg_file_transfer_protocol_pack_chan(uint8_t(MAVLinkProtocol::getSystemId()),
                                                 uint8_t(MAV_COMP_ID_MISSIONPLANNER), link->mavlinkChannel(), &message,
                                                 0, uint8_t(_vehicle->id()), _targetCompId,
                                                 reinterpret_cast<const uint8_t *>(request));
    (void)_vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
}

void FTPManager::_mavlinkMessageReceived(const mavlink_message_t &message)
{
    // Lets through FTP messages from this vehicle and the component addressed last, and only while
    // a step is active; the index -1 would not be valid for _steps below.
    if (message.msgid != MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL || message.sysid != _vehicle->id() ||
        message.compid != _targetCompId || _currentStep == -1) {
        return;
    }
    mavlink_file_transfer_protocol_t ftp;
    mavlink_msg_file_transfer_protocol_decode(&message, &ftp);
    // Other ground stations may use FTP with the same vehicle, and their replies can be heard here
    // too.
    if (ftp.target_system != MAVLinkProtocol::getSystemId()) {
        return;
    }

    Request reply;
    memcpy(&reply, ftp.payload, sizeof(reply));
    // The handlers use size as the number of bytes to copy out of data, so the limit is checked
    // once here, ahead of them.
    if (reply.size > dataSize) {
        // More bytes than the payload holds: nothing in it can be trusted.
        qCWarning(FTPManagerLog) << "Reply with invalid size dropped" << reply.size;
        return;
    }
    // Drops late and repeated replies: with 12 expected, a second copy of reply 10 ends here.
    // Numbers ahead pass, because a burst may have lost packets; steps that need the exact number
    // ask _acceptReply for it.
    if (!notBehind(reply.seqNumber, _expectedSeqNumber)) {
        qCDebug(FTPManagerVerboseLog) << "Received old packet seqNumber:expected" << reply.seqNumber << _expectedSeqNumber;
        return;
    }
    qCDebug(FTPManagerVerboseLog) << "_mavlinkMessageReceived" << MavlinkFTP::opCodeToString(reply.opcode)
                           << "req_opcode:" << MavlinkFTP::opCodeToString(reply.req_opcode)
                           << "seqNumber:" << reply.seqNumber << "session:" << reply.session;

    // Copied out first, since the handler may end the operation and so clear the list it came
    // from.
    const auto handler = _steps.at(_currentStep).ackOrNak;
    if (handler) {
        (this->*handler)(&reply);
    }
}

void FTPManager::_ackOrNakTimeout()
{
    if (_currentStep < 0 || _currentStep >= _steps.size()) {
        return;
    }
    // The last step of a list has no handlers: its begin function ends the operation without
    // waiting for a reply.
    const auto handler = _steps.at(_currentStep).timeout;
    if (handler) {
        (this->*handler)();
    }
}

bool FTPManager::_acceptReply(const Request *reply, uint8_t opcode, bool exactNumber, bool checkSession,
                              uint8_t session)
{
    // Replies that fail a check leave the timer running, so stray traffic cannot put off the
    // timeout of the pending request.
    if (reply->req_opcode != opcode) {
        qCDebug(FTPManagerVerboseLog) << "Ignoring reply to" << MavlinkFTP::opCodeToString(reply->req_opcode) << "waiting for"
                               << MavlinkFTP::opCodeToString(opcode);
        return false;
    }
    if (checkSession && reply->session != session) {
        qCDebug(FTPManagerVerboseLog) << "Ignoring reply for session" << reply->session << "expected" << session;
        return false;
    }
    if (exactNumber && reply->seqNumber != _expectedSeqNumber) {
        qCDebug(FTPManagerVerboseLog) << "Ignoring reply with seqNumber" << reply->seqNumber << "expected"
                               << _expectedSeqNumber;
        return false;
    }
    if (reply->opcode != kRspAck && reply->opcode != kRspNak) {
        qCDebug(FTPManagerVerboseLog) << "Ignoring reply with opcode" << reply->opcode;
        return false;
    }
    // From here on the caller is responsible for progress: it has to send again, restart the timer
    // or end the operation, or the step would never wake up.
    _ackTimer.stop();
    return true;
}

QString FTPManager::_nakText(const Request *reply)
{
    const uint8_t code = reply->data[0];
    // Stored as a side effect, which is why callers build this text even where they just log it.
    _lastErrorCode = code;
    // This code carries the errno in a second byte: size 2 with 13 in data[1] gives "errno 13".
    // Other codes are expected with size 1.
    if (code == kErrFailErrno) {
        return reply->size == 2 ? tr("errno %1").arg(reply->data[1]) : tr("Invalid Nak format");
    }
    return reply->size == 1 ? MavlinkFTP::errorCodeToString(code) : tr("Invalid Nak format");
}

// ---- Download

bool FTPManager::download(uint8_t fromCompId, const QString &fromURI, const QString &toDir, const QString &fileName,
                          bool checkSize)
{
    // Order is meaning here: _nextStep walks this table from top to bottom, and _runFinalStep
    // needs the step that ends the download to be the last row.
    static const QList<StepHandlers> steps = {
        {&FTPManager::_openFileROBegin, &FTPManager::_openFileROAckOrNak, &FTPManager::_openFileROTimeout},
        {&FTPManager::_burstReadFileBegin, &FTPManager::_burstReadFileAckOrNak, &FTPManager::_burstReadFileTimeout},
        {&FTPManager::_fillMissingBlocksBegin, &FTPManager::_fillMissingBlocksAckOrNak,
         &FTPManager::_fillMissingBlocksTimeout},
        {&FTPManager::_resetSessionsBegin, &FTPManager::_resetSessionsAckOrNak, &FTPManager::_resetSessionsTimeout},
        {&FTPManager::_downloadDoneBegin, nullptr, nullptr},
    };
    if (!_startOperation(Operation::Download, steps, "Cannot download. Already in another operation")) {
        return false;
    }

    // Reset after _startOperation has agreed, as doing it earlier would wipe the state of a
    // download still running.
    _downloadState = DownloadState();
    _downloadState.localDir = toDir;
    _downloadState.checkSize = checkSize;
    if (!_parseURI(fromCompId, fromURI, _downloadState.fullPathOnVehicle, _targetCompId) ||
        !_pathFits(_downloadState.fullPathOnVehicle)) {
        qCWarning(FTPManagerLog) << "_parseURI failed";
        // The operation was claimed above, so a refusal has to release it again. No signal is
        // sent; false is the answer.
        _endOperation();
        return false;
    }
    if (fileName.isEmpty()) {
        const QString &path = _downloadState.fullPathOnVehicle;
        // "/log/a.bin" gives "a.bin". Without a slash, lastIndexOf returns -1 and the whole path
        // is used; a path ending in a slash gives an empty name, refused below.
        _downloadState.fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    } else {
        _downloadState.fileName = fileName;
    }
    // The local name is one plain name inside toDir: never a way out of it.
    const QString &name = _downloadState.fileName;
    // The backslash is refused as well, because it separates directories on Windows.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0))) {
        qCWarning(FTPManagerLog) << "Cannot download. Invalid local file name" << name;
        _endOperation();
        return false;
    }

    _currentStep = -1;
    _nextStep();
    return true;
}

void FTPManager::_openFileROBegin()
{
    Request request = _request(kCmdOpenFileRO);
    request.offset = 0;
    _setPath(request, _downloadState.fullPathOnVehicle);
    _sendRequestExpectAck(&request);
}

void FTPManager::_openFileROAckOrNak(const Request *reply)
{
    // The session is not compared: this reply is what brings its number.
    if (!_acceptReply(reply, kCmdOpenFileRO, true, false, 0)) {
        return;
    }
    if (reply->opcode == kRspNak) {
        _downloadComplete(tr("Download failed") + QStringLiteral(": ") + _nakText(reply));
        return;
    }
    // The data of this ack is the file size in four bytes, so another length leaves no size to
    // work with.
    if (reply->size != sizeof(uint32_t)) {
        qCWarning(FTPManagerLog) << "OpenFileRO ack with wrong size" << reply->size;
        _downloadComplete(tr("Download failed"));
        return;
    }
    _downloadState.sessionId = reply->session;
    // Reads byte by byte from the buffer: 00 10 00 00 gives 4096.
    _downloadState.fileSize = qFromLittleEndian<uint32_t>(reply->data);
    _downloadState.expectedOffset = 0;

    // Written beside the target and put in its place only when complete: a failed download leaves an existing
    // file as it was.
    const QString path = QDir(_downloadState.localDir).absoluteFilePath(_downloadState.fileName);
    _downloadState.file = std::make_unique<QSaveFile>(path);
    if (!_downloadState.file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(FTPManagerLog) << "Failed to open local file" << path << _downloadState.file->errorString();
        // Without a file object, _downloadComplete has nothing to commit or cancel and just
        // reports the error.
        _downloadState.file.reset();
        _downloadComplete(tr("Download failed"));
        return;
    }
    _nextStep();
}

void FTPManager::_openFileROTimeout()
{
    qCDebug(FTPManagerLog) << "OpenFileRO went unanswered";
    // No code came from the vehicle, so one from an earlier refusal must not remain. The open is
    // tried once, without a repeat.
    _lastErrorCode = -1;
    _downloadComplete(tr("Download failed"));
}

void FTPManager::_burstReadFileBegin()
{
    _burstReadFileWorker(true);
}

void FTPManager::_burstReadFileWorker(bool firstRequest)
{
    // True also serves to go on after a finished burst, so the retry count limits failures since
    // the last request that got through. For a repeat the number is stepped back: 12 expected
    // becomes 10, and the request goes out as 11 again.
    if (firstRequest) {
        _downloadState.retryCount = 0;
    } else {
        _expectedSeqNumber = uint16_t(_expectedSeqNumber - 2);
    }
    Request request = _request(kCmdBurstReadFile);
    request.session = _downloadState.sessionId;
    request.size = uint8_t(dataSize);
    // Reading goes on from where the data stops, so a repeat does not fetch the file from its
    // beginning.
    request.offset = _downloadState.expectedOffset;
    _sendRequestExpectAck(&request);
}

void FTPManager::_burstReadFileAckOrNak(const Request *reply)
{
    // The number need not be exact, since one request brings many packets and some may be missing.
    if (!_acceptReply(reply, kCmdBurstReadFile, false, true, _downloadState.sessionId)) {
        return;
    }
    if (reply->opcode == kRspAck) {
        if (reply->offset < _downloadState.expectedOffset) {
            qCDebug(FTPManagerVerboseLog) << "received offset less than expected offset" << reply->offset
                                   << _downloadState.expectedOffset;
            // The data is already covered, but _acceptReply has stopped the timer, so it has to be
            // started again for the rest of the burst.
            _ackTimer.start(ZvtTimerScale::ms(ackTimeoutMsecs));
            return;
        }
        if (!_replyWithinFile(reply)) {
            qCWarning(FTPManagerLog) << "Burst data beyond the end of the file" << reply->offset << reply->size
                                     << _downloadState.fileSize;
            _downloadComplete(tr("Download failed"));
            return;
        }
        // Lost packets leave a hole that is noted and filled later, so the burst need not stop.
        // With 400 expected and a reply at 600 of size 200, the block (400, 200) is noted and 800
        // is expected next.
        if (reply->offset > _downloadState.expectedOffset) {
            _downloadState.missingBlocks.append(
                {_downloadState.expectedOffset, reply->offset - _downloadState.expectedOffset});
            qCDebug(FTPManagerVerboseLog) << "gap" << _downloadState.expectedOffset << reply->offset;
        }
        if (!_writeDownload(reply->offset, reply->data, reply->size)) {
            _downloadComplete(tr("Download failed: Error saving file"));
            return;
        }
        // Counts stored bytes only, without the holes, so it can be compared with the file size at
        // the end.
        _downloadState.bytesWritten += reply->size;
        _downloadState.expectedOffset = reply->offset + reply->size;
        // The vehicle has ended this burst, not the file. If packet 20 was the last, the next
        // request is 21 and its first reply 22; otherwise packet 21 of the same burst is awaited.
        if (reply->burstComplete) {
            _expectedSeqNumber = reply->seqNumber;
            _burstReadFileWorker(true);
        } else {
            _expectedSeqNumber = uint16_t(reply->seqNumber + 1);
            _ackTimer.start(ZvtTimerScale::ms(ackTimeoutMsecs));
        }
        // Sent last: a listener that cancels from this signal then replaces a request already
        // sent, instead of having a new read follow its cancel.
        _downloadProgress();
        return;
    }

    // The exact number shows that no packet was lost before the end. With 15 expected and the end
    // arriving as 18, the tail is missing, and the next branch asks for it.
    if (reply->data[0] == kErrEOF && reply->seqNumber == _expectedSeqNumber) {
        _nextStep();
    } else if (reply->data[0] == kErrEOF) {
        // Packets before the end were lost: read on from where the data stops.
        _expectedSeqNumber = reply->seqNumber;
        _burstReadFileWorker(true);
    } else {
        // Read whether or not the line is logged: it keeps the error code.
        const QString nakText = _nakText(reply);
        qCDebug(FTPManagerLog) << "burst read nak" << nakText;
        _downloadComplete(tr("Download failed"));
    }
}

void FTPManager::_burstReadFileTimeout()
{
    if (_retry(_downloadState.retryCount)) {
        qCDebug(FTPManagerLog) << "burst read timeout, retry" << _downloadState.retryCount;
        _burstReadFileWorker(false);
    } else {
        _downloadComplete(tr("Download failed"));
    }
}

void FTPManager::_fillMissingBlocksBegin()
{
    _fillMissingBlocksWorker(true);
}

void FTPManager::_fillMissingBlocksWorker(bool firstRequest)
{
    // Ends the step once no hole is left. If the size is held to, the stored bytes must then add
    // up to it, which catches a file that ended early without leaving a hole.
    if (_downloadState.missingBlocks.isEmpty()) {
        if (_downloadState.checkSize && _downloadState.bytesWritten != _downloadState.fileSize) {
            qCDebug(FTPManagerLog) << "no missing blocks but file still incomplete" << _downloadState.bytesWritten
                                   << _downloadState.fileSize;
            _downloadComplete(tr("Download failed"));
        } else {
            _nextStep();
        }
        return;
    }
    if (firstRequest) {
        _downloadState.retryCount = 0;
    } else {
        _expectedSeqNumber = uint16_t(_expectedSeqNumber - 2);
    }
    const MissingBlock &block = _downloadState.missingBlocks.first();
    Request request = _request(kCmdReadFile);
    request.session = _downloadState.sessionId;
    request.offset = block.offset;
    // The minimum is taken before the cast, which would turn 300 missing bytes into 44. A larger
    // hole takes several reads.
    request.size = uint8_t(qMin<uint32_t>(block.cBytesMissing, uint32_t(dataSize)));
    // During the bursts this marked the end of the data; here it is the offset that the next reply
    // must carry.
    _downloadState.expectedOffset = block.offset;
    _sendRequestExpectAck(&request);
}

void FTPManager::_fillMissingBlocksAckOrNak(const Request *reply)
{
    if (!_acceptReply(reply, kCmdReadFile, true, true, _downloadState.sessionId)) {
        return;
    }
    if (reply->opcode == kRspAck) {
        // An empty reply would ask for the same bytes for ever: it counts as a failed try.
        if (reply->offset != _downloadState.expectedOffset || reply->size == 0) {
            if (_retry(_downloadState.retryCount)) {
                qCDebug(FTPManagerLog) << "Ack offset mismatch retry" << reply->offset << _downloadState.expectedOffset;
                _fillMissingBlocksWorker(false);
            } else {
                _downloadComplete(tr("Download failed"));
            }
            return;
        }
        MissingBlock &block = _downloadState.missingBlocks.first();
        // Only the bytes of the gap: more would overwrite data already stored and be counted twice.
        const uint32_t count = qMin<uint32_t>(reply->size, block.cBytesMissing);
        if (!_writeDownload(reply->offset, reply->data, count)) {
            _downloadComplete(tr("Download failed: Error saving file"));
            return;
        }
        _downloadState.bytesWritten += count;
        // A short reply shrinks the block from the front: (400, 200) with 120 bytes received
        // becomes (520, 80), and the next read asks for those 80.
        block.offset += count;
        block.cBytesMissing -= count;
        if (block.cBytesMissing == 0) {
            _downloadState.missingBlocks.removeFirst();
        }
        // Passing true resets the retry count, so the limit applies to failures in a row and not
        // to the whole file.
        _fillMissingBlocksWorker(true);
        _downloadProgress();
        return;
    }

    // Reaching the end counts as success when the size is not held to or the stored bytes already
    // match it.
    if (reply->data[0] == kErrEOF &&
        (!_downloadState.checkSize || _downloadState.bytesWritten == _downloadState.fileSize)) {
        _nextStep();
    } else {
        // Read whether or not the line is logged: it keeps the error code.
        const QString nakText = _nakText(reply);
        qCDebug(FTPManagerLog) << "read nak" << nakText;
        _downloadComplete(tr("Download failed"));
    }
}

void FTPManager::_fillMissingBlocksTimeout()
{
    if (_retry(_downloadState.retryCount)) {
        qCDebug(FTPManagerLog) << "read timeout, retry" << _downloadState.retryCount;
        _fillMissingBlocksWorker(false);
    } else {
        _downloadComplete(tr("Download failed"));
    }
}

void FTPManager::_downloadDoneBegin()
{
    _downloadComplete(QString());
}

bool FTPManager::_replyWithinFile(const Request *reply) const
{
    // The announced size bounds the data; without one (or when the size is not held to) a fixed limit does.
    const quint64 limit = _downloadState.checkSize && _downloadState.fileSize != 0
                              ? _downloadState.fileSize
                              : qMax<quint64>(_downloadState.fileSize, maxUncheckedFileBytes);
    // Added in 64 bits: offset 4294967200 with size 200 would wrap to 104 in 32 bits and pass the
    // limit.
    return quint64(reply->offset) + reply->size <= limit;
}

bool FTPManager::_writeDownload(uint32_t offset, const uint8_t *data, uint32_t size)
{
    QSaveFile *file = _downloadState.file.get();
    // Seeking first lets blocks arrive in any order, those that fill holes after those that follow
    // them.
    if (!file || !file->seek(offset)) {
        return false;
    }
    // A short write, as on a full disk, counts as a failure.
    return file->write(reinterpret_cast<const char *>(data), size) == qint64(size);
}

void FTPManager::_downloadProgress()
{
    // Size 0 would divide by zero, so no progress is sent for it. With 500 of 2000 bytes stored
    // the value is 0.25.
    if (_downloadState.fileSize != 0) {
        emit commandProgress(float(_downloadState.bytesWritten) / float(_downloadState.fileSize));
    }
}

void FTPManager::_downloadComplete(const QString &errorMsg)
{
    const QString file = QDir(_downloadState.localDir).absoluteFilePath(_downloadState.fileName);
    qCDebug(FTPManagerLog) << "_downloadComplete" << file << errorMsg;
    // Ends the operation before the signal below, whose listener may call download again at once.
    _endOperation();
    QString error = errorMsg;
    if (_downloadState.file) {
        if (error.isEmpty()) {
            // The commit puts the finished file in the target's place. If it fails, a transfer
            // that was complete on the wire is still reported as an error.
            if (!_downloadState.file->commit()) {
                qCWarning(FTPManagerLog) << "Failed to save" << file << _downloadState.file->errorString();
                error = tr("Download failed: Error saving file");
            }
        } else {
            _downloadState.file->cancelWriting();
        }
        _downloadState.file.reset();
    }
    // The path is sent with a failure as well, so receivers have to go by the error. A listener
    // may already have started another download when this returns, so callers must not touch the
    // download state afterwards.
    emit downloadComplete(file, error);
}

void FTPManager::cancelDownload()
{
    // Only a running download whose open was acknowledged has a session to end.
    if (_operation != Operation::Download || _downloadState.fileSize == 0 || !_downloadState.file) {
        return;
    }
    static const QList<StepHandlers> steps = {
        {&FTPManager::_terminateSessionBegin, &FTPManager::_terminateSessionAckOrNak,
         &FTPManager::_terminateSessionTimeout},
        {&FTPManager::_downloadAbortedBegin, nullptr, nullptr},
    };
    // The timeout of the read in progress must not fire into the new step list.
    _ackTimer.stop();
    // Set directly, because _startOperation would refuse while the download runs. _operation stays
    // Download, so other starts are refused until the session has ended. Packets of the old burst
    // are then ignored, as they answer another opcode.
    _steps = steps;
    _downloadState.retryCount = 0;
    _currentStep = -1;
    _nextStep();
}

void FTPManager::_terminateSessionBegin()
{
    Request request = _request(kCmdTerminateSession);
    request.session = _downloadState.sessionId;
    // A repeat comes through here too and takes fresh sequence numbers, unlike a repeated read.
    _sendRequestExpectAck(&request);
}

void FTPManager::_terminateSessionAckOrNak(const Request *reply)
{
    if (!_acceptReply(reply, kCmdTerminateSession, true, false, 0)) {
        return;
    }
    // Ack and nak are treated alike: there is no more to ask of this session, so the download ends
    // as aborted.
    _nextStep();
}

void FTPManager::_terminateSessionTimeout()
{
    if (_retry(_downloadState.retryCount)) {
        _terminateSessionBegin();
    } else {
        // Without an answer the cancel ends as "Download failed", not as "Aborted"; the unfinished
        // file is discarded in both cases.
        _downloadComplete(tr("Download failed"));
    }
}

void FTPManager::_downloadAbortedBegin()
{
    // Any text that is not empty makes _downloadComplete drop the unfinished file. This one is
    // left untranslated, unlike the other messages.
    _downloadComplete(QStringLiteral("Aborted"));
}

// ---- End of a transfer's sessions

void FTPManager::_resetSessionsBegin()
{
    // The command applies to the sessions as a whole, so the session field stays 0 and the reply's
    // session is not checked.
    Request request = _request(kCmdResetSessions);
    _sendRequestExpectAck(&request);
}

void FTPManager::_resetSessionsAckOrNak(const Request *reply)
{
    if (!_acceptReply(reply, kCmdResetSessions, true, false, 0)) {
        return;
    }
    // The transfer is complete either way.
    if (reply->opcode == kRspNak) {
        // Read whether or not the line is logged: it keeps the error code.
        const QString nakText = _nakText(reply);
        qCDebug(FTPManagerLog) << "ResetSessions nak" << nakText;
    }
    _runFinalStep();
}

void FTPManager::_resetSessionsTimeout()
{
    qCDebug(FTPManagerLog) << "ResetSessions went unanswered";
    // The data has already been received, so silence here does not fail the transfer and the
    // request is not repeated; the final step still commits the file.
    _runFinalStep();
}
