/*
 * Gives a user interface one file operation at a time on the vehicle that was active when the
 * object was made. A start method checks that nothing runs, records the operation, and only then
 * hands the request to the FTP client; a refused start is undone on the spot. The outcome comes
 * later as a signal from the client: the matching handler stores result and error and returns the
 * state to idle, and listeners hear of it after that. The recorded operation holds this together,
 * since the handlers drop completions that do not match it.
 */
#include "FTPController.h"

#include "FTPManager.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cfloat>
#include <cmath>

ZVT_LOGGING_CATEGORY(FTPControllerLog, "Vehicle.FTPController")

FTPController::FTPController(QObject *parent)
    : QObject(parent)
    , _vehicle(MultiVehicleManager::instance()->activeVehicle())
    , _ftpManager(_vehicle ? _vehicle->ftpManager() : nullptr)
{
    // Without a client nothing is connected, and the start methods later refuse through
    // _checkIdle. With one, Qt calls slots in the order they were connected, so a handler below
    // has to be connected before the relay of its signal: a listener then finds the controller
    // idle and can start its next operation at once.
    if (!_ftpManager) {
        qCWarning(FTPControllerLog) << "No active vehicle with MAVLink FTP";
        return;
    }
    // Each completion goes to its handler, which acts only on this controller's own operation, and then out
    // again, whoever started the operation (the listing is reported by its handler alone).
    (void)connect(_ftpManager, &FTPManager::downloadComplete, this, &FTPController::_handleDownloadComplete);
    (void)connect(_ftpManager, &FTPManager::downloadComplete, this, &FTPController::downloadComplete);
    (void)connect(_ftpManager, &FTPManager::uploadComplete, this, &FTPController::_handleUploadComplete);
    (void)connect(_ftpManager, &FTPManager::uploadComplete, this, &FTPController::uploadComplete);
    (void)connect(_ftpManager, &FTPManager::listDirectoryComplete, this, &FTPController::_handleDirectoryComplete);
    (void)connect(_ftpManager, &FTPManager::commandProgress, this, &FTPController::_handleCommandProgress);
    (void)connect(_ftpManager, &FTPManager::deleteComplete, this, &FTPController::_handleDeleteComplete);
    (void)connect(_ftpManager, &FTPManager::deleteComplete, this, &FTPController::deleteComplete);
    (void)connect(_ftpManager, &FTPManager::createDirectoryComplete, this,
                  &FTPController::_handleCreateDirectoryComplete);
    (void)connect(_ftpManager, &FTPManager::createDirectoryComplete, this, &FTPController::createDirectoryComplete);
    (void)connect(_ftpManager, &FTPManager::renameComplete, this, &FTPController::_handleRenameComplete);
    (void)connect(_ftpManager, &FTPManager::renameComplete, this, &FTPController::renameComplete);
}

Vehicle *FTPController::vehicle() const
{
    // Null when there was no active vehicle, and again once the vehicle object is destroyed,
    // because QPointer clears itself.
    return _vehicle.data();
}

uint8_t FTPController::_componentId(int componentId)
{
    // Ids outside 1 to 255 fall back to 1: 0 and 300 both give 1, while 255 stays 255. Without the
    // range test the cast would turn 300 into 44 and address another component.
    return (componentId < 1 || componentId > 255) ? 1 : uint8_t(componentId);
}

void FTPController::_setBusy(bool busy)
{
    // Signals a real change only, so a handler may drop busy early and _finish may set it again
    // without a second signal.
    if (_busy != busy) {
        _busy = busy;
        emit busyChanged();
    }
}

void FTPController::_setOperation(Operation operation)
{
    // The listInProgress, downloadInProgress, uploadInProgress and deleteInProgress properties
    // have this one signal, so writing _operation elsewhere without it would leave their bindings
    // stale.
    if (_operation != operation) {
        _operation = operation;
        emit activeOperationChanged();
    }
}

void FTPController::_setErrorString(const QString &error)
{
    if (_errorString != error) {
        _errorString = error;
        emit errorStringChanged();
    }
}

void FTPController::_setProgress(float progress)
{
    // Differences up to FLT_EPSILON count as no change, and the stored value then stays as it was.
    if (std::fabs(progress - _progress) > FLT_EPSILON) {
        _progress = progress;
        emit progressChanged();
    }
}

void FTPController::_clearEntries()
{
    if (!_directoryEntries.isEmpty()) {
        _directoryEntries.clear();
        emit directoryEntriesChanged();
    }
}

bool FTPController::_checkIdle()
{
    // Tested first, so the caller hears of a recorded operation even if the client has gone as
    // well. This covers the controller's own operation; when someone else keeps the client busy,
    // the client's start call returns false instead.
    if (_operation != Operation::None) {
        _setErrorString(tr("Another FTP operation is in progress"));
        return false;
    }
    // Null from the constructor, or since the client was destroyed. The start methods dereference
    // the pointer right after this check, so it cannot be left out.
    if (!_ftpManager) {
        _setErrorString(tr("The vehicle is gone"));
        return false;
    }
    return true;
}

void FTPController::_start(Operation operation, bool resetProgress)
{
    // Wipes the previous error, so a start method has to set its own failure text after this call,
    // not before.
    _setErrorString(QString());
    _setBusy(true);
    _setOperation(operation);
    // Emitted without comparing, so listeners hear of the 0 even if it was 0 already. Delete,
    // create directory and rename pass false, as _handleCommandProgress ignores progress for them.
    if (resetProgress) {
        _progress = 0.0f;
        emit progressChanged();
    }
}

void FTPController::_finish()
{
    // The error string is left alone, so it can still be read after the operation has ended.
    _setBusy(false);
    _setOperation(Operation::None);
    _setProgress(0.0f);
}

bool FTPController::listDirectory(const QString &uri, int componentId)
{
    if (!_checkIdle()) {
        return false;
    }
    // Kept because the path is changed before the client has accepted the request.
    const QString previousPath = _currentPath;
    _clearEntries();
    _currentPath = uri;
    emit currentPathChanged();
    // Recorded before the client is called: _handleDirectoryComplete ignores a completion that
    // finds no listing recorded, so an answer given within the call would otherwise be lost.
    _start(Operation::List, true);
    if (!_ftpManager->listDirectory(_componentId(componentId), uri)) {
        qCWarning(FTPControllerLog) << "Failed to start list operation for" << uri;
        _setErrorString(tr("Failed to list %1").arg(uri));
        // The path goes back to its earlier value while the entries stay empty. Only the return
        // value and the error string tell of this refusal; no listDirectoryComplete follows.
        _currentPath = previousPath;
        emit currentPathChanged();
        _finish();
        return false;
    }
    return true;
}

bool FTPController::downloadFile(const QString &uri, const QString &localDir, const QString &fileName, int componentId)
{
    // A refused call still emits the completion, so a listener waiting for the signal gets an
    // answer. It goes straight out and not through _handleDownloadComplete, which leaves the state
    // of the running operation untouched.
    if (!_checkIdle()) {
        emit downloadComplete(QString(), _errorString);
        return false;
    }
    const QDir dir(localDir);
    // mkpath also creates missing parents: "a/b/c" works when just "a" exists.
    if (!dir.exists() && !QDir().mkpath(localDir)) {
        _setErrorString(tr("Could not create directory %1").arg(localDir));
        emit downloadComplete(QString(), _errorString);
        return false;
    }
    const QString absoluteDir = dir.absolutePath();
    // Emptied before the start, so the path of an earlier download cannot be taken for the result
    // of this one.
    _lastDownloadFile.clear();
    emit lastDownloadFileChanged();
    _start(Operation::Download, true);
    // The FTP client keeps the local name inside absoluteDir, whatever the listing called the file.
    if (!_ftpManager->download(_componentId(componentId), uri, absoluteDir, fileName, true)) {
        qCWarning(FTPControllerLog) << "Failed to start download" << uri << absoluteDir;
        _setErrorString(tr("Failed to download %1").arg(uri));
        // Comes before the signal: a listener that answers a failure with another download has to
        // get past _checkIdle.
        _finish();
        emit downloadComplete(QString(), _errorString);
        return false;
    }
    return true;
}

bool FTPController::uploadFile(const QString &localFile, const QString &uri, int componentId)
{
    if (!_checkIdle()) {
        emit uploadComplete(QString(), _errorString);
        return false;
    }
    const QFileInfo info(localFile);
    // An existing directory is refused too, since a single file is what gets sent.
    if (!info.exists() || !info.isFile()) {
        _setErrorString(tr("File %1 does not exist").arg(localFile));
        emit uploadComplete(QString(), _errorString);
        return false;
    }
    _lastUploadTarget.clear();
    emit lastUploadTargetChanged();
    _start(Operation::Upload, true);
    if (!_ftpManager->upload(_componentId(componentId), uri, info.absoluteFilePath())) {
        qCWarning(FTPControllerLog) << "Failed to start upload" << localFile << uri;
        _setErrorString(tr("Failed to upload %1").arg(info.fileName()));
        _finish();
        emit uploadComplete(QString(), _errorString);
        return false;
    }
    return true;
}

bool FTPController::deleteFile(const QString &uri, int componentId)
{
    if (!_checkIdle()) {
        emit deleteComplete(QString(), _errorString);
        return false;
    }
    _start(Operation::Delete, false);
    if (!_ftpManager->deleteFile(_componentId(componentId), uri)) {
        qCWarning(FTPControllerLog) << "Failed to start delete" << uri;
        _setErrorString(tr("Failed to delete %1").arg(uri));
        _finish();
        emit deleteComplete(QString(), _errorString);
        return false;
    }
    return true;
}

bool FTPController::createDirectory(const QString &uri, int componentId)
{
    if (!_checkIdle()) {
        emit createDirectoryComplete(QString(), _errorString);
        return false;
    }
    _start(Operation::CreateDirectory, false);
    if (!_ftpManager->createDirectory(_componentId(componentId), uri)) {
        qCWarning(FTPControllerLog) << "Failed to start create directory" << uri;
        _setErrorString(tr("Failed to create %1").arg(uri));
        _finish();
        emit createDirectoryComplete(QString(), _errorString);
        return false;
    }
    return true;
}

bool FTPController::rename(const QString &fromPath, const QString &toPath, int componentId)
{
    if (!_checkIdle()) {
        emit renameComplete(QString(), QString(), _errorString);
        return false;
    }
    _start(Operation::Rename, false);
    if (!_ftpManager->rename(_componentId(componentId), fromPath, toPath)) {
        qCWarning(FTPControllerLog) << "Failed to start rename" << fromPath << toPath;
        _setErrorString(tr("Failed to rename %1 to %2").arg(fromPath, toPath));
        _finish();
        emit renameComplete(QString(), QString(), _errorString);
        return false;
    }
    return true;
}

void FTPController::cancelActiveOperation()
{
    if (!_ftpManager) {
        return;
    }
    // This just asks the client to stop. The operation stays recorded and busy until the
    // completion arrives; a cancelled download ends with the error "Aborted" once the vehicle has
    // answered the end of its session. A rename is not interrupted and runs to its end.
    switch (_operation) {
    case Operation::List:
        _ftpManager->cancelListDirectory();
        break;
    case Operation::Download:
        _ftpManager->cancelDownload();
        break;
    case Operation::Upload:
        _ftpManager->cancelUpload();
        break;
    case Operation::Delete:
        _ftpManager->cancelDelete();
        break;
    case Operation::CreateDirectory:
        _ftpManager->cancelCreateDirectory();
        break;
    case Operation::Rename:
    case Operation::None:
        break;
    }
}

bool FTPController::browseArchive(const QString & /*archivePath*/)
{
    // The path is not looked at: the call is refused whatever it names.
    _setErrorString(tr("Not supported archive"));
    return false;
}

bool FTPController::extractArchive(const QString & /*archivePath*/, const QString & /*outputDir*/)
{
    _setErrorString(tr("Not supported archive"));
    return false;
}

void FTPController::_handleDownloadComplete(const QString &filePath, const QString &error)
{
    // Comparing the kind is enough to know the operation as this controller's own, because the
    // client refuses a download while another operation has its steps loaded.
    if (_operation != Operation::Download) {
        return;
    }
    _setBusy(false);
    // The error decides, not the path: the client sends the local path along with a failure as
    // well.
    if (error.isEmpty()) {
        if (!filePath.isEmpty()) {
            _lastDownloadFile = filePath;
            emit lastDownloadFileChanged();
        }
        _setErrorString(QString());
    } else {
        _setErrorString(error);
        _lastDownloadFile.clear();
        emit lastDownloadFileChanged();
    }
    _finish();
}

void FTPController::_handleUploadComplete(const QString &remotePath, const QString &error)
{
    if (_operation != Operation::Upload) {
        return;
    }
    _setBusy(false);
    if (error.isEmpty()) {
        _lastUploadTarget = remotePath;
        emit lastUploadTargetChanged();
        _setErrorString(QString());
    } else {
        _setErrorString(error);
        _lastUploadTarget.clear();
        emit lastUploadTargetChanged();
    }
    _finish();
}

void FTPController::_handleDirectoryComplete(const QStringList &entries, const QString &error)
{
    if (_operation != Operation::List) {
        return;
    }
    _setBusy(false);
    if (error.isEmpty()) {
        // listDirectory has emptied the entries, so an empty directory compares equal and no
        // directoryEntriesChanged follows; listDirectoryComplete still reports it.
        if (entries != _directoryEntries) {
            _directoryEntries = entries;
            emit directoryEntriesChanged();
        }
        _setErrorString(QString());
    } else {
        _setErrorString(error);
        _clearEntries();
    }
    _finish();
    // Sent after _finish, so a listener can open the next directory from within this signal.
    emit listDirectoryComplete(_currentPath, error);
}

void FTPController::_handleDeleteComplete(const QString &remotePath, const QString &error)
{
    if (_operation != Operation::Delete) {
        return;
    }
    _setBusy(false);
    // An empty error clears the text. It is set before _finish, so whoever reacts to
    // activeOperationChanged already reads the final error.
    _setErrorString(error);
    _finish();
}

void FTPController::_handleCreateDirectoryComplete(const QString &remotePath, const QString &error)
{
    if (_operation != Operation::CreateDirectory) {
        return;
    }
    _setBusy(false);
    _setErrorString(error);
    _finish();
}

void FTPController::_handleRenameComplete(const QString &fromPath, const QString &toPath, const QString &error)
{
    if (_operation != Operation::Rename) {
        return;
    }
    _setBusy(false);
    _setErrorString(error);
    _finish();
}

void FTPController::_handleCommandProgress(float value)
{
    // Progress reported during other operations is dropped, so the value stays at 0 for them.
    if (_operation == Operation::Download || _operation == Operation::Upload) {
        _setProgress(value);
    }
}

void FTPController::_handleExtractionProgress(double progress)
{
    // Narrowed to float first, so the comparison uses the precision in which the value is stored.
    if (std::fabs(float(progress) - _extractionProgress) > FLT_EPSILON) {
        _extractionProgress = float(progress);
        emit extractionProgressChanged();
    }
}
