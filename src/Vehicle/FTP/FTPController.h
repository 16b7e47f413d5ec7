/*
 * Declares the object through which QML starts a file operation with a call, watches it through
 * properties and learns the result from a signal. True from a start call means that the request
 * was accepted, not that the work is done. The recorded operation, the busy flag, the progress and
 * the error change together as a call starts something or the client reports back, each with its
 * own change signal. Calls that open or extract an archive are refused.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

class FTPManager;
class Vehicle;

// What QML pages use to browse and change the active vehicle's files over MAVLink FTP: one operation at a
// time, its progress and error, the current directory and its entries. It follows only its own operations; the
// completions of every operation of the vehicle's FTP client are passed on.
class FTPController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool listInProgress READ listInProgress NOTIFY activeOperationChanged)
    Q_PROPERTY(bool downloadInProgress READ downloadInProgress NOTIFY activeOperationChanged)
    Q_PROPERTY(bool uploadInProgress READ uploadInProgress NOTIFY activeOperationChanged)
    Q_PROPERTY(bool deleteInProgress READ deleteInProgress NOTIFY activeOperationChanged)
    Q_PROPERTY(float progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY currentPathChanged)
    Q_PROPERTY(QStringList directoryEntries READ directoryEntries NOTIFY directoryEntriesChanged)
    Q_PROPERTY(QString lastDownloadFile READ lastDownloadFile NOTIFY lastDownloadFileChanged)
    Q_PROPERTY(QString lastUploadTarget READ lastUploadTarget NOTIFY lastUploadTargetChanged)
    Q_PROPERTY(bool lastDownloadIsArchive READ lastDownloadIsArchive NOTIFY lastDownloadFileChanged)
    Q_PROPERTY(bool extracting READ extracting NOTIFY extractingChanged)
    Q_PROPERTY(float extractionProgress READ extractionProgress NOTIFY extractionProgressChanged)

public:
    // None is the idle state, and any other value blocks a new start. A value added here needs a
    // completion handler that ends in _finish, or the controller would stay occupied, and a case
    // in cancelActiveOperation if it can be stopped.
    enum class Operation { None = 0, List, Download, Upload, Delete, CreateDirectory, Rename };
    Q_ENUM(Operation)

    /// Bound to the active vehicle of the moment, for the controller's life.
    explicit FTPController(QObject *parent = nullptr);

    // A refused listing returns false without a completion signal, whereas the file and directory
    // calls below emit theirs with the error.
    Q_INVOKABLE bool listDirectory(const QString &uri, int componentId = 1);
    // An empty fileName takes the last part of the uri, so "/log/a.bin" is stored as "a.bin". A
    // missing localDir is created.
    Q_INVOKABLE bool downloadFile(const QString &uri, const QString &localDir, const QString &fileName = QString(),
                                  int componentId = 1);
    Q_INVOKABLE bool uploadFile(const QString &localFile, const QString &uri, int componentId = 1);
    Q_INVOKABLE bool deleteFile(const QString &uri, int componentId = 1);
    Q_INVOKABLE bool createDirectory(const QString &uri, int componentId = 1);
    // When the start is refused, both paths in renameComplete are empty and the error alone tells
    // what happened.
    Q_INVOKABLE bool rename(const QString &fromPath, const QString &toPath, int componentId = 1);
    // Returns before the operation has ended; wait for busy to drop before starting another.
    Q_INVOKABLE void cancelActiveOperation();
    Q_INVOKABLE bool browseArchive(const QString &archivePath);
    Q_INVOKABLE bool extractArchive(const QString &archivePath, const QString &outputDir = QString());
    // Empty because extractArchive starts nothing that could be stopped.
    Q_INVOKABLE void cancelExtraction() {}

    bool busy() const { return _busy; }
    Operation activeOperation() const { return _operation; }
    // These flags compare one field, so at most one of them is true. Creating a directory and
    // renaming have no such flag and show as busy alone.
    bool listInProgress() const { return _operation == Operation::List; }
    bool downloadInProgress() const { return _operation == Operation::Download; }
    bool uploadInProgress() const { return _operation == Operation::Upload; }
    bool deleteInProgress() const { return _operation == Operation::Delete; }
    float progress() const { return _progress; }
    QString errorString() const { return _errorString; }
    QString currentPath() const { return _currentPath; }
    QStringList directoryEntries() const { return _directoryEntries; }
    QString lastDownloadFile() const { return _lastDownloadFile; }
    QString lastUploadTarget() const { return _lastUploadTarget; }
    // Fixed: the name of the downloaded file is not examined.
    bool lastDownloadIsArchive() const { return false; }
    bool extracting() const { return false; }
    float extractionProgress() const { return _extractionProgress; }
    Vehicle *vehicle() const;

signals:
    void busyChanged();
    void activeOperationChanged();
    void progressChanged();
    void errorStringChanged();
    void currentPathChanged();
    void directoryEntriesChanged();
    void lastDownloadFileChanged();
    void lastUploadTargetChanged();
    void extractingChanged();
    void extractionProgressChanged();
    // Also sent for a download that someone else started on the same client, so it does not prove
    // that this controller's call has ended.
    void downloadComplete(const QString &filePath, const QString &error);
    void uploadComplete(const QString &remotePath, const QString &error);
    void deleteComplete(const QString &remotePath, const QString &error);
    void createDirectoryComplete(const QString &remotePath, const QString &error);
    // Unlike the relayed completions, this one is sent for this controller's listings alone, with
    // currentPath as the path.
    void listDirectoryComplete(const QString &remotePath, const QString &error);
    void renameComplete(const QString &fromPath, const QString &toPath, const QString &error);
    void extractionComplete(const QString &outputDir, const QString &error);

private slots:
    void _handleDownloadComplete(const QString &filePath, const QString &error);
    void _handleUploadComplete(const QString &remotePath, const QString &error);
    void _handleDirectoryComplete(const QStringList &entries, const QString &error);
    void _handleDeleteComplete(const QString &remotePath, const QString &error);
    void _handleCreateDirectoryComplete(const QString &remotePath, const QString &error);
    void _handleRenameComplete(const QString &fromPath, const QString &toPath, const QString &error);
    void _handleCommandProgress(float value);
    void _handleExtractionProgress(double progress);
    void _handleExtractionFinished(bool /*success*/) {}

private:
    static uint8_t _componentId(int componentId);
    /// False with the busy error set when an operation runs (or there is no vehicle).
    bool _checkIdle();
    // Call it after _checkIdle has returned true: it overwrites the recorded operation without a
    // test.
    void _start(Operation operation, bool resetProgress);
    /// Ends the active operation: not busy, no operation, progress back to 0.
    void _finish();
    void _setBusy(bool busy);
    void _setOperation(Operation operation);
    void _setErrorString(const QString &error);
    void _setProgress(float progress);
    void _clearEntries();

    // Has to stay declared before _ftpManager: members are initialised in this order, and the
    // constructor reads _vehicle to find the client. Neither object is owned here.
    QPointer<Vehicle> _vehicle;
    QPointer<FTPManager> _ftpManager;
    Operation _operation = Operation::None;
    // The completion handlers drop this before _operation returns to None, so the two can differ
    // for a moment. _checkIdle goes by _operation.
    bool _busy = false;
    float _progress = 0.0f;
    float _extractionProgress = 0.0f;
    QString _errorString;
    // Kept as it was passed to listDirectory, and already changed while the listing is still
    // running.
    QString _currentPath;
    QStringList _directoryEntries;
    QString _lastDownloadFile;
    QString _lastUploadTarget;
};
