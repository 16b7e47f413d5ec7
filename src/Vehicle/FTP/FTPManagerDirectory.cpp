// FTPManager: listing a directory, deleting a file, creating a directory, renaming and a file CRC.
#include "FTPManager.h"

#include <QtCore/QtEndian>

#include <cstring>

// Runs five operations through one pattern: a public method claims the engine with a list of
// steps, fills the operation's own state from the URI and starts the first step. That step sends a
// request, and its handler judges the reply or the timeout handler sends again. Success, failure
// and cancelling all meet in the operation's completion method, which frees the engine, clears the
// state and then emits the signal. Listing differs by looping inside its first step, with one
// request for each packet of entries. Start methods return false without a signal when the engine
// is taken or a path is refused.
void FTPManager::_sendPathRequest(uint8_t opcode, const QString &path)
{
    Request request = _request(opcode);
    request.offset = 0;
    _setPath(request, path);
    _sendRequestExpectAck(&request);
}

// ---- Listing

bool FTPManager::listDirectory(uint8_t fromCompId, const QString &uri)
{
    // The second step has no reply or timeout handler because it sends nothing: it reports success
    // as soon as it begins.
    static const QList<StepHandlers> steps = {
        {&FTPManager::_listDirectoryBegin, &FTPManager::_listDirectoryAckOrNak, &FTPManager::_listDirectoryTimeout},
        {&FTPManager::_listDirectoryDoneBegin, nullptr, nullptr},
    };
    // Claim the engine before touching the listing state. A refused call then returns with that
    // state as it was, so a listing already running keeps its entries and offset.
    if (!_startOperation(Operation::ListDirectory, steps, "Cannot list directory. Already in another operation")) {
        return false;
    }
    _listDirectoryState = ListDirectoryState();
    if (!_parseURI(fromCompId, uri, _listDirectoryState.fullPathOnVehicle, _targetCompId) ||
        !_pathFits(_listDirectoryState.fullPathOnVehicle)) {
        qCWarning(FTPManagerLog) << "_parseURI failed";
        _listDirectoryState = ListDirectoryState();
        // The engine was claimed above, so a refused path has to give it back; otherwise busy()
        // would stay true and block later operations. The caller learns of this failure from the
        // return value alone.
        _endOperation();
        return false;
    }
    // Start from before the first step, so that _nextStep() moves on to index 0 and sends the
    // first request.
    _currentStep = -1;
    _nextStep();
    return true;
}

void FTPManager::_listDirectoryBegin()
{
    _listDirectoryWorker(true);
}

// Asks for the entries from expectedOffset on. True means a new part of the listing and a fresh
// set of retries; false repeats the request for the part that is still missing.
void FTPManager::_listDirectoryWorker(bool firstRequest)
{
    if (firstRequest) {
        _listDirectoryState.retryCount = 0;
    } else {
        // A repeat first steps the number back by two, while a new request goes on from the number
        // of the last accepted reply. The cast keeps the 16-bit wrap: 1 - 2 becomes 65535.
        _expectedSeqNumber = uint16_t(_expectedSeqNumber - 2);
    }
    Request request = _request(kCmdListDirectory);
    _setPath(request, _listDirectoryState.fullPathOnVehicle);
    request.offset = _listDirectoryState.expectedOffset;
    _sendRequestExpectAck(&request);
}

// Collects one packet of entries and asks for the next, until the vehicle answers with an
// end-of-file NAK. That NAK is the normal end of a listing, also on the first request, where it
// gives an empty list and no error.
void FTPManager::_listDirectoryAckOrNak(const Request *reply)
{
    if (!_acceptReply(reply, kCmdListDirectory, false, false, 0)) {
        return;
    }
    if (reply->opcode == kRspAck) {
        const char *data = reinterpret_cast<const char *>(reply->data);
        const int size = reply->size;
        int entries = 0;
        int index = 0;
        while (index < size) {
            const char *start = data + index;
            // Bounded by the bytes left, so the last entry needs no closing zero. With the 8 bytes
            // "Fa\t1", 0, "Db", 0 the entries have lengths 4 and 2, and expectedOffset grows by 2.
            const int length = int(strnlen(start, size_t(size - index)));
            _listDirectoryState.entries.append(QString::fromUtf8(start, length));
            // Counts entries, not bytes: it is the index of the first entry wanted by the next
            // request.
            ++_listDirectoryState.expectedOffset;
            ++entries;
            index += length;
            // Skips the closing zero and any that follow, so padding adds no empty entries after a
            // name. It also moves past a zero at the start of the data, where the length is 0, so
            // the loop always advances.
            while (index < size && data[index] == '\0') {
                ++index;
            }
        }
        // Checked after the whole packet is added and before more is requested: 8192 entries pass,
        // 8193 fail.
        if (_listDirectoryState.entries.size() > maxListEntries) {
            qCWarning(FTPManagerLog) << "Listing of" << _listDirectoryState.fullPathOnVehicle << "does not end";
            _listDirectoryComplete(tr("List directory failed: more than %1 entries").arg(maxListEntries));
            return;
        }
        if (entries == 0) {
            // An answer without entries would be asked for again and again: it counts as a failed try.
            _listDirectoryTimeout();
            return;
        }
        // Take over the number of this reply before sending, as the next request continues from
        // it.
        _expectedSeqNumber = reply->seqNumber;
        _listDirectoryWorker(true);
        return;
    }

    // The end counts only with the expected number; an end-of-file NAK with another number must
    // not cut the listing short.
    if (reply->data[0] == kErrEOF && reply->seqNumber == _expectedSeqNumber) {
        _nextStep();
    } else if (reply->data[0] == kErrEOF) {
        qCDebug(FTPManagerLog) << "_listDirectoryAckOrNak: Disregarding Nak due to incorrect sequence actual:expected"
                               << reply->seqNumber << _expectedSeqNumber;
        // The NAK was ignored, so wait on: with the timer running, a reply that stays away still
        // leads to a retry or a failure.
        _ackTimer.start();
    } else {
        // Read whether or not the line is logged: it keeps the error code.
        const QString nakText = _nakText(reply);
        qCDebug(FTPManagerLog) << "list directory nak" << nakText;
        _listDirectoryComplete(tr("List directory failed"));
    }
}

// Also called for an ACK without entries. Three retries are allowed, and the fourth failed try
// ends the listing. The count starts again with each packet that brings entries, so a long listing
// is not limited to three lost replies in all.
void FTPManager::_listDirectoryTimeout()
{
    if (_retry(_listDirectoryState.retryCount)) {
        qCDebug(FTPManagerLog) << "list directory retry" << _listDirectoryState.retryCount;
        _listDirectoryWorker(false);
    } else {
        _listDirectoryComplete(tr("List directory failed"));
    }
}

void FTPManager::_listDirectoryDoneBegin()
{
    _listDirectoryComplete(QString());
}

void FTPManager::_listDirectoryComplete(const QString &errorMsg)
{
    // Copied before the state is cleared below. After an error the entries received so far are
    // held back, so a receiver does not take a partial listing for a whole one.
    const QStringList entries = errorMsg.isEmpty() ? _listDirectoryState.entries : QStringList();
    qCDebug(FTPManagerLog) << "_listDirectoryComplete" << _listDirectoryState.fullPathOnVehicle << entries.size()
                           << errorMsg;
    _endOperation();
    _listDirectoryState = ListDirectoryState();
    // Emitted last: a directly connected slot may start another listing, whose state would be
    // wiped if the reset came after the signal.
    emit listDirectoryComplete(entries, errorMsg);
}

void FTPManager::cancelListDirectory()
{
    if (_operation == Operation::ListDirectory && !_listDirectoryState.fullPathOnVehicle.isEmpty() &&
        !_steps.isEmpty()) {
        _listDirectoryComplete(tr("Aborted"));
    }
}

// ---- Delete

bool FTPManager::deleteFile(uint8_t fromCompId, const QString &uri)
{
    static const QList<StepHandlers> steps = {
        {&FTPManager::_deleteBegin, &FTPManager::_deleteAckOrNak, &FTPManager::_deleteTimeout},
        {&FTPManager::_deleteDoneBegin, nullptr, nullptr},
    };
    if (!_startOperation(Operation::Delete, steps, "Cannot delete file. Already in another operation")) {
        return false;
    }
    _deleteState = PathState();
    if (!_parseURI(fromCompId, uri, _deleteState.fullPathOnVehicle, _targetCompId) ||
        !_pathFits(_deleteState.fullPathOnVehicle)) {
        qCWarning(FTPManagerLog) << "_parseURI failed";
        _deleteState = PathState();
        _endOperation();
        return false;
    }
    _currentStep = -1;
    _nextStep();
    return true;
}

void FTPManager::_deleteBegin()
{
    _sendPathRequest(kCmdRemoveFile, _deleteState.fullPathOnVehicle);
}

void FTPManager::_deleteAckOrNak(const Request *reply)
{
    if (!_acceptReply(reply, kCmdRemoveFile, true, false, 0)) {
        return;
    }
    if (reply->opcode == kRspNak) {
        _deleteComplete(tr("Delete failed") + QStringLiteral(": ") + _nakText(reply));
    } else {
        _nextStep();
    }
}

// Sends the same path again, up to three times for the whole operation. Unlike the listing, it
// does not step the sequence number back first.
void FTPManager::_deleteTimeout()
{
    if (_retry(_deleteState.retryCount)) {
        _deleteBegin();
    } else {
        _deleteComplete(tr("Delete failed"));
    }
}

void FTPManager::_deleteDoneBegin()
{
    _deleteComplete(QString());
}

void FTPManager::_deleteComplete(const QString &errorMsg)
{
    // Keep the path for the signal, since the reset below clears it.
    const QString path = _deleteState.fullPathOnVehicle;
    _endOperation();
    _deleteState = PathState();
    emit deleteComplete(path, errorMsg);
}

// Stops waiting and reports "Aborted". The request may already have reached the vehicle, so this
// outcome does not mean that the file still exists.
void FTPManager::cancelDelete()
{
    if (_operation == Operation::Delete && !_deleteState.fullPathOnVehicle.isEmpty()) {
        _deleteComplete(tr("Aborted"));
    }
}

// ---- Create directory

bool FTPManager::createDirectory(uint8_t fromCompId, const QString &uri)
{
    static const QList<StepHandlers> steps = {
        {&FTPManager::_createDirectoryBegin, &FTPManager::_createDirectoryAckOrNak,
         &FTPManager::_createDirectoryTimeout},
        {&FTPManager::_createDirectoryDoneBegin, nullptr, nullptr},
    };
    if (!_startOperation(Operation::CreateDirectory, steps, "Cannot create directory. Already in another operation")) {
        return false;
    }
    _createDirectoryState = PathState();
    if (!_parseURI(fromCompId, uri, _createDirectoryState.fullPathOnVehicle, _targetCompId) ||
        !_pathFits(_createDirectoryState.fullPathOnVehicle)) {
        qCWarning(FTPManagerLog) << "_parseURI failed";
        _createDirectoryState = PathState();
        _endOperation();
        return false;
    }
    _currentStep = -1;
    _nextStep();
    return true;
}

void FTPManager::_createDirectoryBegin()
{
    _sendPathRequest(kCmdCreateDirectory, _createDirectoryState.fullPathOnVehicle);
}

// A NAK completes the operation here with the vehicle's reason; an ACK moves to the final step,
// which completes it with an empty error text.
void FTPManager::_createDirectoryAckOrNak(const Request *reply)
{
    if (!_acceptReply(reply, kCmdCreateDirectory, true, false, 0)) {
        return;
    }
    if (reply->opcode == kRspNak) {
        _createDirectoryComplete(tr("Create directory failed") + QStringLiteral(": ") + _nakText(reply));
    } else {
        _nextStep();
    }
}

void FTPManager::_createDirectoryTimeout()
{
    if (_retry(_createDirectoryState.retryCount)) {
        _createDirectoryBegin();
    } else {
        _createDirectoryComplete(tr("Create directory failed"));
    }
}

void FTPManager::_createDirectoryDoneBegin()
{
    _createDirectoryComplete(QString());
}

// Shared end for success, failure and cancelling, in the same order as the others: copy the path,
// free the engine, clear the state, emit.
void FTPManager::_createDirectoryComplete(const QString &errorMsg)
{
    const QString path = _createDirectoryState.fullPathOnVehicle;
    _endOperation();
    _createDirectoryState = PathState();
    emit createDirectoryComplete(path, errorMsg);
}

// As with a delete, the vehicle may have carried out the request already, so the directory can
// exist after "Aborted".
void FTPManager::cancelCreateDirectory()
{
    if (_operation == Operation::CreateDirectory && !_createDirectoryState.fullPathOnVehicle.isEmpty()) {
        _createDirectoryComplete(tr("Aborted"));
    }
}

// ---- Rename

bool FTPManager::rename(uint8_t fromCompId, const QString &fromURI, const QString &toURI)
{
    static const QList<StepHandlers> steps = {
        {&FTPManager::_renameBegin, &FTPManager::_renameAckOrNak, &FTPManager::_renameTimeout},
        {&FTPManager::_renameDoneBegin, nullptr, nullptr},
    };
    if (!_startOperation(Operation::Rename, steps, "Cannot rename. Already in another operation")) {
        return false;
    }
    _renameState = RenameState();
    // Parsed into a local variable, so _targetCompId changes only once both paths have passed the
    // checks.
    uint8_t compId = 1;
    const bool parsed = _parseURI(fromCompId, fromURI, _renameState.fromPath, compId) &&
                        _parseURI(fromCompId, toURI, _renameState.toPath, compId);
    // Both paths and their separator must fit whole: a cut destination would be some other name.
    const bool fits = parsed && _pathFits(_renameState.fromPath) && _pathFits(_renameState.toPath) &&
                      _renameState.fromPath.toUtf8().size() + 1 + _renameState.toPath.toUtf8().size() <= dataSize;
    if (!parsed || !fits) {
        qCWarning(FTPManagerLog) << (parsed ? "Cannot rename. Paths too long" : "_parseURI failed");
        _renameState = RenameState();
        _endOperation();
        return false;
    }
    _targetCompId = compId;
    _currentStep = -1;
    _nextStep();
    return true;
}

void FTPManager::_renameBegin()
{
    Request request = _request(kCmdRename);
    request.offset = 0;
    // Both paths share the data field, parted by one zero byte and with none at the end. Lengths
    // are UTF-8 bytes, not characters: 120 + 1 + 118 = 239 just fits. rename() has refused
    // anything longer, so left() cuts nothing here.
    const QByteArray bytes =
        (_renameState.fromPath.toUtf8() + QByteArray(1, '\0') + _renameState.toPath.toUtf8()).left(dataSize);
    memcpy(request.data, bytes.constData(), size_t(bytes.size()));
    // At most 239, so the length fits the 8-bit field.
    request.size = uint8_t(bytes.size());
    _sendRequestExpectAck(&request);
}

void FTPManager::_renameAckOrNak(const Request *reply)
{
    if (!_acceptReply(reply, kCmdRename, true, false, 0)) {
        return;
    }
    if (reply->opcode == kRspNak) {
        _renameComplete(tr("Rename failed") + QStringLiteral(": ") + _nakText(reply));
    } else {
        _nextStep();
    }
}

void FTPManager::_renameTimeout()
{
    if (_retry(_renameState.retryCount)) {
        _renameBegin();
    } else {
        _renameComplete(tr("Rename failed"));
    }
}

void FTPManager::_renameDoneBegin()
{
    _renameComplete(QString());
}

void FTPManager::_renameComplete(const QString &errorMsg)
{
    // Both paths are copied because the signal needs them after the reset.
    const QString fromPath = _renameState.fromPath;
    const QString toPath = _renameState.toPath;
    _endOperation();
    _renameState = RenameState();
    emit renameComplete(fromPath, toPath, errorMsg);
}

// ---- File CRC

bool FTPManager::calcFileCRC32(uint8_t fromCompId, const QString &uri)
{
    // A single step is enough: the reply handler has the result at hand and completes the
    // operation itself.
    static const QList<StepHandlers> steps = {
        {&FTPManager::_calcFileCRC32Begin, &FTPManager::_calcFileCRC32AckOrNak, &FTPManager::_calcFileCRC32Timeout},
    };
    if (!_startOperation(Operation::CalcFileCRC32, steps, "Cannot calculate CRC. Already in another operation")) {
        return false;
    }
    _crcState = PathState();
    _crc = 0;
    if (!_parseURI(fromCompId, uri, _crcState.fullPathOnVehicle, _targetCompId) ||
        !_pathFits(_crcState.fullPathOnVehicle)) {
        qCWarning(FTPManagerLog) << "_parseURI failed";
        _crcState = PathState();
        _endOperation();
        return false;
    }
    _currentStep = -1;
    _nextStep();
    return true;
}

void FTPManager::_calcFileCRC32Begin()
{
    _sendPathRequest(kCmdCalcFileCRC32, _crcState.fullPathOnVehicle);
}

// An ACK must carry exactly four bytes of data; any other size fails the operation instead of
// giving a CRC from missing or extra bytes.
void FTPManager::_calcFileCRC32AckOrNak(const Request *reply)
{
    if (!_acceptReply(reply, kCmdCalcFileCRC32, true, false, 0)) {
        return;
    }
    if (reply->opcode == kRspNak) {
        _calcFileCRC32Complete(tr("CRC failed") + QStringLiteral(": ") + _nakText(reply));
    } else if (reply->size != sizeof(quint32)) {
        _calcFileCRC32Complete(tr("CRC failed"));
    } else {
        // Reads the bytes as little-endian whatever the host's order: 78 56 34 12 (hex) gives
        // 0x12345678.
        _crc = qFromLittleEndian<quint32>(reply->data);
        _calcFileCRC32Complete(QString());
    }
}

void FTPManager::_calcFileCRC32Timeout()
{
    if (_retry(_crcState.retryCount)) {
        _calcFileCRC32Begin();
    } else {
        _calcFileCRC32Complete(tr("CRC failed"));
    }
}

void FTPManager::_calcFileCRC32Complete(const QString &errorMsg)
{
    const QString path = _crcState.fullPathOnVehicle;
    // A file's CRC can itself be 0, so receivers must tell failure by the error text and not by
    // this value.
    const quint32 crc = errorMsg.isEmpty() ? _crc : 0;
    _endOperation();
    _crcState = PathState();
    _crc = 0;
    emit calcFileCRC32Complete(path, crc, errorMsg);
}
