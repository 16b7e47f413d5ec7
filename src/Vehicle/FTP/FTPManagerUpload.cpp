// FTPManager: upload of a local file and its cancellation.
#include "FTPManager.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstring>

bool FTPManager::upload(uint8_t toCompId, const QString &toURI, const QString &fromFile)
{
    static const QList<StepHandlers> steps = {
        {&FTPManager::_createFileBegin, &FTPManager::_createFileAckOrNak, &FTPManager::_createFileTimeout},
        {&FTPManager::_writeFileBegin, &FTPManager::_writeFileAckOrNak, &FTPManager::_writeFileTimeout},
        {&FTPManager::_resetSessionsBegin, &FTPManager::_resetSessionsAckOrNak, &FTPManager::_resetSessionsTimeout},
        {&FTPManager::_uploadDoneBegin, nullptr, nullptr},
    };
    if (!_steps.isEmpty()) {
        qCDebug(FTPManagerLog) << "Cannot upload. Already in another operation";
        return false;
    }

    const QFileInfo info(fromFile);
    if (!info.exists() || !info.isFile()) {
        qCWarning(FTPManagerLog) << "Cannot upload. Source file missing" << fromFile;
        return false;
    }
    if (info.size() >= (qint64(1) << 32)) {
        qCWarning(FTPManagerLog) << "Cannot upload. File too large" << fromFile;
        return false;
    }

    _resetUploadState();
    _uploadState.localFile = fromFile;
    _uploadState.file = std::make_unique<QFile>(fromFile);
    if (!_uploadState.file->open(QIODevice::ReadOnly)) {
        qCWarning(FTPManagerLog) << "Cannot upload. Failed to open file" << _uploadState.file->errorString();
        _resetUploadState();
        return false;
    }
    _uploadState.fileSize = uint32_t(_uploadState.file->size());
    uint8_t compId = 1;
    if (!_parseURI(toCompId, toURI, _uploadState.remotePath, compId) || !_pathFits(_uploadState.remotePath)) {
        qCWarning(FTPManagerLog) << "_parseURI failed";
        _resetUploadState();
        return false;
    }
    _targetCompId = compId;
    (void)_startOperation(Operation::Upload, steps, "");
    _currentStep = -1;
    _nextStep();
    return true;
}

void FTPManager::_resetUploadState()
{
    _uploadState.file.reset();
    _uploadState = UploadState();
}

void FTPManager::_createFileBegin()
{
    Request request = _request(kCmdCreateFile);
    request.offset = 0;
    _setPath(request, _uploadState.remotePath);
    _sendRequestExpectAck(&request);
}

void FTPManager::_createFileAckOrNak(const Request *reply)
{
    if (!_acceptReply(reply, kCmdCreateFile, true, false, 0)) {
        return;
    }
    if (reply->opcode == kRspNak) {
        _uploadComplete(tr("Upload failed for: %1 - error: %2").arg(_uploadState.remotePath, _nakText(reply)));
        return;
    }
    _uploadState.sessionId = reply->session;
    _uploadState.sessionOpen = true;
    _nextStep();
}

void FTPManager::_createFileTimeout()
{
    _lastErrorCode = -1;
    _uploadComplete(tr("Upload failed for: %1 - no response from vehicle").arg(_uploadState.remotePath));
}

void FTPManager::_writeFileBegin()
{
    _writeFileWorker(true);
}

void FTPManager::_writeFileWorker(bool firstRequest)
{
    QFile *file = _uploadState.file.get();
    if (!file || !file->isOpen()) {
        _uploadComplete(tr("Upload failed for: %1 - file not open").arg(_uploadState.remotePath));
        return;
    }
    if (_uploadState.bytesSent >= _uploadState.fileSize) {
        _nextStep();
        return;
    }
    if (firstRequest) {
        _uploadState.retryCount = 0;
    } else {
        _expectedSeqNumber = uint16_t(_expectedSeqNumber - 2);
    }
    Request request = _request(kCmdWriteFile);
    request.session = _uploadState.sessionId;
    request.offset = _uploadState.bytesSent;
    const uint32_t chunk = qMin<uint32_t>(_uploadState.fileSize - _uploadState.bytesSent, uint32_t(dataSize));
    if (!file->seek(_uploadState.bytesSent) ||
        file->read(reinterpret_cast<char *>(request.data), chunk) != qint64(chunk)) {
        _uploadComplete(tr("Upload failed for: %1 - error reading file").arg(_uploadState.remotePath));
        return;
    }
    request.size = uint8_t(chunk);
    _uploadState.lastChunkSize = chunk;
    _sendRequestExpectAck(&request);
}

void FTPManager::_writeFileAckOrNak(const Request *reply)
{
    if (!_acceptReply(reply, kCmdWriteFile, false, true, _uploadState.sessionId)) {
        return;
    }
    if (reply->opcode == kRspNak) {
        _uploadComplete(tr("Upload failed for: %1 - error: %2").arg(_uploadState.remotePath, _nakText(reply)));
        return;
    }
    if (reply->size != 0) {
        qCDebug(FTPManagerLog) << "Write ack with data size" << reply->size;
    }
    _uploadState.bytesSent += _uploadState.lastChunkSize;
    _uploadState.lastChunkSize = 0;
    _expectedSeqNumber = reply->seqNumber;
    if (_uploadState.fileSize != 0) {
        emit commandProgress(float(_uploadState.bytesSent) / float(_uploadState.fileSize));
    }
    // A slot of the progress signal may have cancelled the upload.
    if (_operation != Operation::Upload || _uploadState.cancelled) {
        return;
    }
    if (_uploadState.bytesSent < _uploadState.fileSize) {
        _writeFileWorker(true);
    } else {
        _nextStep();
    }
}

void FTPManager::_writeFileTimeout()
{
    if (_retry(_uploadState.retryCount)) {
        qCDebug(FTPManagerLog) << "write timeout, retry" << _uploadState.retryCount;
        _writeFileWorker(false);
    } else {
        _uploadComplete(tr("Upload failed for: %1 - no response from vehicle").arg(_uploadState.remotePath));
    }
}

void FTPManager::_uploadDoneBegin()
{
    _uploadComplete(_uploadState.cancelled ? tr("Aborted for: %1").arg(_uploadState.remotePath) : QString());
}

void FTPManager::_uploadComplete(const QString &errorMsg)
{
    const QString remotePath = _uploadState.remotePath;
    qCDebug(FTPManagerLog) << "_uploadComplete" << remotePath << errorMsg;
    _endOperation();
    _resetUploadState();
    emit uploadComplete(remotePath, errorMsg);
}

void FTPManager::cancelUpload()
{
    if (_operation != Operation::Upload || !_uploadState.file || !_uploadState.file->isOpen()) {
        return;
    }
    _uploadState.cancelled = true;
    _ackTimer.stop();
    _steps.clear();
    // Servers may hand out session 0: what counts is whether CreateFile was acknowledged.
    if (!_uploadState.sessionOpen) {
        _uploadComplete(tr("Aborted"));
        return;
    }
    static const QList<StepHandlers> steps = {
        {&FTPManager::_terminateUploadSessionBegin, &FTPManager::_terminateUploadSessionAckOrNak,
         &FTPManager::_terminateUploadSessionTimeout},
        {&FTPManager::_uploadDoneBegin, nullptr, nullptr},
    };
    _steps = steps;
    _uploadState.retryCount = 0;
    _currentStep = -1;
    _nextStep();
}

void FTPManager::_terminateUploadSessionBegin()
{
    if (!_uploadState.sessionOpen) {
        qCWarning(FTPManagerLog) << "_terminateUploadSessionBegin: No session to terminate";
        _nextStep();
        return;
    }
    Request request = _request(kCmdTerminateSession);
    request.session = _uploadState.sessionId;
    _sendRequestExpectAck(&request);
}

void FTPManager::_terminateUploadSessionAckOrNak(const Request *reply)
{
    if (!_acceptReply(reply, kCmdTerminateSession, true, false, 0)) {
        return;
    }
    if (reply->opcode == kRspNak) {
        _uploadComplete(tr("Upload failed for: %1 - error: %2").arg(_uploadState.remotePath, _nakText(reply)));
        return;
    }
    _nextStep();
}

void FTPManager::_terminateUploadSessionTimeout()
{
    if (_retry(_uploadState.retryCount)) {
        _terminateUploadSessionBegin();
    } else {
        _uploadComplete(tr("Upload failed for: %1 - no response from vehicle").arg(_uploadState.remotePath));
    }
}
