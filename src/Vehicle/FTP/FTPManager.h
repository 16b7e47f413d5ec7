#pragma once

#include <QtCore/QList>
#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QSaveFile>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QtGlobal>

#include <cstdint>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(FTPManagerLog)

class QFile;
class Vehicle;
typedef struct __mavlink_message mavlink_message_t;

// The MAVLink FTP client of one vehicle: downloads, uploads and directory operations, one at a time. An
// operation is a list of steps (send a request, judge the reply, handle a missing reply) run by one engine with
// one reply timer. Operations return whether they started; their outcome comes by a completion signal whose
// error text is empty on success.
class FTPManager : public QObject
{
    Q_OBJECT

public:
    /// A child of the vehicle.
    explicit FTPManager(Vehicle *vehicle);
    ~FTPManager() override;

    /// The protocol payload of FILE_TRANSFER_PROTOCOL, the same in both directions (little-endian).
#pragma pack(push, 1)
    struct Request
    {
        uint16_t seqNumber;     ///< a reply carries its request's number plus 1
        uint8_t session;
        uint8_t opcode;         ///< request opcode, or Ack / Nak in a reply
        uint8_t size;           ///< valid bytes in data
        uint8_t req_opcode;     ///< in a reply: the opcode answered
        uint8_t burstComplete;  ///< on the last packet of a burst
        uint8_t padding;
        uint32_t offset;        ///< file offset, or the first entry wanted of a listing
        uint8_t data[239];
    };
#pragma pack(pop)

    enum Opcode : uint8_t {
        kCmdNone = 0,
        kCmdTerminateSession = 1,
        kCmdResetSessions = 2,
        kCmdListDirectory = 3,
        kCmdOpenFileRO = 4,
        kCmdReadFile = 5,
        kCmdCreateFile = 6,
        kCmdWriteFile = 7,
        kCmdRemoveFile = 8,
        kCmdCreateDirectory = 9,
        kCmdRemoveDirectory = 10,
        kCmdOpenFileWO = 11,
        kCmdTruncateFile = 12,
        kCmdRename = 13,
        kCmdCalcFileCRC32 = 14,
        kCmdBurstReadFile = 15,
        kRspAck = 128,
        kRspNak = 129,
    };

    enum ErrorCode : uint8_t {
        kErrNone = 0,
        kErrFail = 1,
        kErrFailErrno = 2,
        kErrInvalidDataSize = 3,
        kErrInvalidSession = 4,
        kErrNoSessionsAvailable = 5,
        kErrEOF = 6,
        kErrUnknownCommand = 7,
        kErrFailFileExists = 8,
        kErrFailFileProtected = 9,
        kErrFileNotFound = 10,
    };

    static constexpr int dataSize = int(sizeof(Request::data));
    static constexpr int ackTimeoutMsecs = 1000;
    static constexpr int maxRetries = 3;
    /// A download whose size is not announced or not checked may not reach past this.
    static constexpr quint32 maxUncheckedFileBytes = 16 * 1024 * 1024;
    /// A listing with more entries fails: a server may answer every index.
    static constexpr int maxListEntries = 8192;

    // ---- Transfers

    /// Downloads fromURI (a vehicle path or an mftp:// address) into toDir/fileName; an empty fileName takes the
    /// last part of the vehicle path. With checkSize, a download that ends short of the size the vehicle gave
    /// fails. Ends with downloadComplete.
    bool download(uint8_t fromCompId, const QString &fromURI, const QString &toDir, const QString &fileName = QString(),
                  bool checkSize = true);
    /// Uploads the local file fromFile to toURI. Ends with uploadComplete.
    bool upload(uint8_t toCompId, const QString &toURI, const QString &fromFile);
    void cancelDownload();
    void cancelUpload();

    // ---- Directory operations

    /// Ends with listDirectoryComplete: the entries as the vehicle sent them ("F<name>\t<size>", "D<name>", ...).
    bool listDirectory(uint8_t fromCompId, const QString &uri);
    bool deleteFile(uint8_t fromCompId, const QString &uri);
    bool createDirectory(uint8_t fromCompId, const QString &uri);
    bool rename(uint8_t fromCompId, const QString &fromURI, const QString &toURI);
    /// Asks the vehicle for the CRC-32 of a file. Ends with calcFileCRC32Complete.
    bool calcFileCRC32(uint8_t fromCompId, const QString &uri);
    void cancelListDirectory();
    void cancelDelete();
    void cancelCreateDirectory();

    /// The error code of the last NAK judged; -1 after an open or a create that went unanswered.
    int lastErrorCode() const { return _lastErrorCode; }
    /// True while an operation runs.
    bool busy() const { return !_steps.isEmpty(); }

    /// Every message the vehicle accepts.
    void _mavlinkMessageReceived(const mavlink_message_t &message);

    /// Splits uri into the path on the vehicle and the component ("mftp://[;comp=N]/path" or a plain path;
    /// fromCompId 0 means component 1). False for another scheme or a bad component id.
    static bool _parseURI(uint8_t fromCompId, const QString &uri, QString &vehiclePath, uint8_t &compId);

signals:
    void downloadComplete(const QString &file, const QString &errorMsg);
    void uploadComplete(const QString &file, const QString &errorMsg);
    /// Fraction done of a download or an upload, 0 to 1.
    void commandProgress(float value);
    void listDirectoryComplete(const QStringList &dirList, const QString &errorMsg);
    void deleteComplete(const QString &file, const QString &errorMsg);
    void createDirectoryComplete(const QString &path, const QString &errorMsg);
    void renameComplete(const QString &fromPath, const QString &toPath, const QString &errorMsg);
    /// crc is the vehicle's CRC-32 of the file (reflected, from 0, not inverted); 0 on failure.
    void calcFileCRC32Complete(const QString &file, quint32 crc, const QString &errorMsg);

private slots:
    void _ackOrNakTimeout();

private:
    struct StepHandlers
    {
        void (FTPManager::*begin)() = nullptr;
        void (FTPManager::*ackOrNak)(const Request *reply) = nullptr;
        void (FTPManager::*timeout)() = nullptr;
    };

    enum class Operation { None, Download, Upload, ListDirectory, Delete, CreateDirectory, Rename, CalcFileCRC32 };

    struct MissingBlock
    {
        uint32_t offset = 0;
        uint32_t cBytesMissing = 0;
    };

    struct DownloadState
    {
        uint8_t sessionId = 0;
        uint32_t expectedOffset = 0;
        uint32_t bytesWritten = 0;
        QList<MissingBlock> missingBlocks;
        QString fullPathOnVehicle;
        QString localDir;
        QString fileName;
        uint32_t fileSize = 0;
        std::unique_ptr<QSaveFile> file;
        int retryCount = 0;
        bool checkSize = true;
    };

    struct UploadState
    {
        uint8_t sessionId = 0;
        bool sessionOpen = false;  ///< CreateFile was acknowledged: sessionId names a session
        uint32_t bytesSent = 0;
        uint32_t fileSize = 0;
        uint32_t lastChunkSize = 0;
        std::unique_ptr<QFile> file;
        QString remotePath;
        QString localFile;
        int retryCount = 0;
        bool cancelled = false;
    };

    struct ListDirectoryState
    {
        QString fullPathOnVehicle;
        uint32_t expectedOffset = 0;
        QStringList entries;
        int retryCount = 0;
    };

    struct PathState
    {
        QString fullPathOnVehicle;
        int retryCount = 0;
    };

    struct RenameState
    {
        QString fromPath;
        QString toPath;
        int retryCount = 0;
    };

    // Engine
    bool _startOperation(Operation operation, const QList<StepHandlers> &steps, const char *busyText);
    void _nextStep();
    void _runFinalStep();
    void _sendRequestExpectAck(Request *request);
    bool _acceptReply(const Request *reply, uint8_t opcode, bool exactNumber, bool checkSession, uint8_t session);
    bool _retry(int &retryCount) const { return ++retryCount <= maxRetries; }
    void _endOperation();
    QString _nakText(const Request *reply);
    static Request _request(uint8_t opcode);
    static void _setPath(Request &request, const QString &path);
    static bool _pathFits(const QString &path);

    // Download
    void _openFileROBegin();
    void _openFileROAckOrNak(const Request *reply);
    void _openFileROTimeout();
    void _burstReadFileBegin();
    void _burstReadFileWorker(bool firstRequest);
    void _burstReadFileAckOrNak(const Request *reply);
    void _burstReadFileTimeout();
    void _fillMissingBlocksBegin();
    void _fillMissingBlocksWorker(bool firstRequest);
    void _fillMissingBlocksAckOrNak(const Request *reply);
    void _fillMissingBlocksTimeout();
    void _downloadDoneBegin();
    void _terminateSessionBegin();
    void _terminateSessionAckOrNak(const Request *reply);
    void _terminateSessionTimeout();
    void _downloadAbortedBegin();
    bool _replyWithinFile(const Request *reply) const;
    bool _writeDownload(uint32_t offset, const uint8_t *data, uint32_t size);
    void _downloadProgress();
    void _downloadComplete(const QString &errorMsg);

    // Upload
    void _createFileBegin();
    void _createFileAckOrNak(const Request *reply);
    void _createFileTimeout();
    void _writeFileBegin();
    void _writeFileWorker(bool firstRequest);
    void _writeFileAckOrNak(const Request *reply);
    void _writeFileTimeout();
    void _uploadDoneBegin();
    void _terminateUploadSessionBegin();
    void _terminateUploadSessionAckOrNak(const Request *reply);
    void _terminateUploadSessionTimeout();
    void _resetUploadState();
    void _uploadComplete(const QString &errorMsg);

    // Shared by download and upload
    void _resetSessionsBegin();
    void _resetSessionsAckOrNak(const Request *reply);
    void _resetSessionsTimeout();

    // Directory operations
    void _listDirectoryBegin();
    void _listDirectoryWorker(bool firstRequest);
    void _listDirectoryAckOrNak(const Request *reply);
    void _listDirectoryTimeout();
    void _listDirectoryDoneBegin();
    void _listDirectoryComplete(const QString &errorMsg);
    void _deleteBegin();
    void _deleteAckOrNak(const Request *reply);
    void _deleteTimeout();
    void _deleteDoneBegin();
    void _deleteComplete(const QString &errorMsg);
    void _createDirectoryBegin();
    void _createDirectoryAckOrNak(const Request *reply);
    void _createDirectoryTimeout();
    void _createDirectoryDoneBegin();
    void _createDirectoryComplete(const QString &errorMsg);
    void _renameBegin();
    void _renameAckOrNak(const Request *reply);
    void _renameTimeout();
    void _renameDoneBegin();
    void _renameComplete(const QString &errorMsg);
    void _calcFileCRC32Begin();
    void _calcFileCRC32AckOrNak(const Request *reply);
    void _calcFileCRC32Timeout();
    void _calcFileCRC32Complete(const QString &errorMsg);
    void _sendPathRequest(uint8_t opcode, const QString &path);

    Vehicle *_vehicle = nullptr;
    uint8_t _targetCompId = 1;
    QList<StepHandlers> _steps;
    int _currentStep = -1;
    Operation _operation = Operation::None;
    uint16_t _expectedSeqNumber = 0;
    QTimer _ackTimer;
    int _lastErrorCode = 0;

    DownloadState _downloadState;
    UploadState _uploadState;
    ListDirectoryState _listDirectoryState;
    PathState _deleteState;
    PathState _createDirectoryState;
    RenameState _renameState;
    PathState _crcState;
    quint32 _crc = 0;
};
