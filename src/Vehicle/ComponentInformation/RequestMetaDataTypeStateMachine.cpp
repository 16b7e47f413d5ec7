/*
 * Runs seven states in a fixed order for one CompInfo: two that ask the vehicle where the general
 * metadata lies, two that fetch the metadata file or its fallback, two that fetch the translation
 * summary and translate, and one that hands over the result and cleans up. A state either calls
 * advance() itself or starts an asynchronous request whose handler calls it, so a path needs
 * exactly one advance(): none stalls the machine and two skip a state. Failures don't stop the
 * run; they leave a file name empty, and later states read an empty name as "not obtained".
 * _requestFile and the download slots share _targetFileName, _cacheTag, _cacheThisFile and
 * _expectedCrc, so only one download may be in progress at a time.
 */
#include "RequestMetaDataTypeStateMachine.h"

#include "CompInfo.h"
#include "ComponentInformationCache.h"
#include "ComponentInformationManager.h"
#include "ComponentInformationTranslation.h"
#include "FTPManager.h"
#include "LinkInterface.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "Zvt.h"
#include "ZvtCachedFileDownload.h"
#include "ZvtLZMA.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtTemporaryFile.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>

Q_DECLARE_LOGGING_CATEGORY(ComponentInformationManagerLog)

namespace {

// The cast is unchecked. It holds because the state functions are reached through the table that
// this class's own stateFunctions() returns.
RequestMetaDataTypeStateMachine *machine(StateMachine *stateMachine)
{
    return static_cast<RequestMetaDataTypeStateMachine *>(stateMachine);
}

/// The uri text of a message field: UTF-8 up to the first NUL.
QString uriText(const char *field, int size)
{
    // Text that fills the whole field has no terminating NUL, so the scan is capped at the field
    // size.
    return QString::fromUtf8(field, int(qstrnlen(field, size)));
}
} // namespace

RequestMetaDataTypeStateMachine::RequestMetaDataTypeStateMachine(ComponentInformationManager *compMgr, QObject *parent)
    : StateMachine(parent)
    , _compMgr(compMgr)
{
}

QString RequestMetaDataTypeStateMachine::cacheTag(quint32 crc, int type)
{
    // CRC 0x1a2b with type 1 gives "00001a2b_01_0". The CRC is part of the name, so changed
    // content gets a new tag and an older cached copy is not found for it.
    return QString::asprintf("%08x_%02i_%i", crc, type, 0);
}

bool RequestMetaDataTypeStateMachine::isAllowedUri(const QString &uri)
{
    // Accepted on the prefix alone, before QUrl sees it, so the strict parsing and host check
    // below apply only to other schemes.
    if (uri.startsWith(QStringLiteral("mftp://"), Qt::CaseInsensitive)) {
        return true;
    }
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    // Plain http to any host: a CRC, where the vehicle gives one, still decides whether the file is trusted.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

// Reads the file in 64 KiB chunks and carries the CRC register from one to the next, so memory use
// does not grow with the file. crc is written only on success. An empty file gives 0, the inverse
// of the untouched start value.
bool RequestMetaDataTypeStateMachine::fileCrc32(const QString &fileName, quint32 &crc)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    quint32 state = 0xffffffffu;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(64 * 1024);
        // An empty chunk alone is not a failure. With an error set it has to end the loop, since
        // atEnd() may stay false after a failed read.
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError) {
            return false;
        }
        state = Zvt::crc32(reinterpret_cast<const quint8 *>(chunk.constData()), unsigned(chunk.size()), state);
    }
    // The register is inverted once, after the last chunk; inverting it per chunk would break the
    // chaining.
    crc = ~state;
    return true;
}

// The file names are emptied because the states take a non-empty one as a finished download.
// _translatedMetadataFile is not reset here but in _stateRequestTranslate, which runs before the
// completion state reads it.
void RequestMetaDataTypeStateMachine::request(CompInfo *compInfo)
{
    _compInfo = compInfo;
    _stateIndex = -1;
    _metadataFile.clear();
    _translationSummaryFile.clear();
    start();
}

int RequestMetaDataTypeStateMachine::stateCount() const
{
    // Must equal the number of entries in the stateFunctions() table.
    return 7;
}

const StateMachine::StateFn *RequestMetaDataTypeStateMachine::stateFunctions() const
{
    // The order carries the data flow: location before download, primary file before fallback,
    // both input files before the translation, and the cleanup last because it deletes what the
    // others produced.
    static const StateFn functions[] = {
        &_stateRequestCompMetadata,     &_stateRequestCompInfo,   &_stateRequestMetaDataJson,
        &_stateRequestMetaDataJsonFallback, &_stateRequestTranslationJson, &_stateRequestTranslate,
        &_stateRequestComplete,
    };
    return functions;
}

void RequestMetaDataTypeStateMachine::statesCompleted()
{
    _compMgr->advance();
}

// Asks the vehicle for one of the two location messages. With no usable link it advances at once
// and leaves the CompInfo as it was; otherwise the result handler advances.
void RequestMetaDataTypeStateMachine::_requestLocationMessage(int messageId, const char *requestText)
{
    Vehicle *vehicle = _compMgr->vehicle();
    const QString typeName = ComponentInformationManager::metadataTypeName(_compInfo->type);
    const SharedLinkInterfacePtr link =
        (vehicle && vehicle->vehicleLinkManager()) ? vehicle->vehicleLinkManager()->primaryLink() : SharedLinkInterfacePtr();
    // A null vehicle also ends here, because it yields a null link. The code below may therefore
    // use vehicle without a check.
    if (!link) {
        qCDebug(ComponentInformationManagerLog)
            << QStringLiteral("_stateRequestCompInfo Skipping component information %1 request due to no primary link")
                   .arg(typeName);
        advance();
        return;
    }
    // A high-latency link is too slow for this exchange, and a log replay has no vehicle that
    // could answer.
    if ((link->linkConfiguration() && link->linkConfiguration()->isHighLatency()) || link->isLogReplay()) {
        qCDebug(ComponentInformationManagerLog)
            << QStringLiteral("_stateRequestCompInfo Skipping component information %1 request due to link type")
                   .arg(typeName);
        advance();
        return;
    }
    qCDebug(ComponentInformationManagerLog) << requestText << typeName;
    // The handlers are static functions, so this object travels as the context pointer and is cast
    // back there. It has to outlive the request.
    vehicle->requestMessage(messageId == MAVLINK_MSG_ID_COMPONENT_METADATA ? &_compMetadataResultHandler
                                                                           : &_compInfoResultHandler,
                            this, 1, messageId, 0, 0, 0, 0, 0);
}

void RequestMetaDataTypeStateMachine::_stateRequestCompMetadata(StateMachine *stateMachine)
{
    RequestMetaDataTypeStateMachine *self = machine(stateMachine);
    // Only the general type asks for its location. Other types go straight to the download states
    // with the uris already in their CompInfo.
    if (self->_compInfo->type != COMP_METADATA_TYPE_GENERAL) {
        self->advance();
        return;
    }
    self->_requestLocationMessage(MAVLINK_MSG_ID_COMPONENT_METADATA, "Requesting component metadata");
}

void RequestMetaDataTypeStateMachine::_stateRequestCompInfo(StateMachine *stateMachine)
{
    RequestMetaDataTypeStateMachine *self = machine(stateMachine);
    if (self->_compInfo->type != COMP_METADATA_TYPE_GENERAL) {
        self->advance();
        return;
    }
    // A valid CRC at this point means the location is already known, so the second message is
    // requested only when the first brought none.
    if (self->_compInfo->fileCrcValid) {
        qCDebug(ComponentInformationManagerLog) << "COMPONENT_METADATA available, skipping COMPONENT_INFORMATION";
        self->advance();
        return;
    }
    self->_requestLocationMessage(MAVLINK_MSG_ID_COMPONENT_INFORMATION, "Requesting component information");
}

void RequestMetaDataTypeStateMachine::_compMetadataResultHandler(void *resultContext, MAV_RESULT result,
                                                                 Vehicle::RequestMessageFailureCode /*failureCode*/,
                                                                 const mavlink_message_t &message)
{
    auto *self = static_cast<RequestMetaDataTypeStateMachine *>(resultContext);
    // A refused or unanswered request leaves the CompInfo untouched, and the next state can still
    // try COMPONENT_INFORMATION.
    if (result == MAV_RESULT_ACCEPTED) {
        mavlink_component_metadata_t metadata;
        mavlink_msg_component_metadata_decode(&message, &metadata);
        self->_compInfo->setUriFromMessage(uriText(metadata.uri, int(sizeof(metadata.uri))), metadata.file_crc);
    }
    self->advance();
}

void RequestMetaDataTypeStateMachine::_compInfoResultHandler(void *resultContext, MAV_RESULT result,
                                                             Vehicle::RequestMessageFailureCode failureCode,
                                                             const mavlink_message_t &message)
{
    auto *self = static_cast<RequestMetaDataTypeStateMachine *>(resultContext);
    const QString typeName = ComponentInformationManager::metadataTypeName(self->_compInfo->type);
    if (result == MAV_RESULT_ACCEPTED) {
        mavlink_component_information_t info;
        mavlink_msg_component_information_decode(&message, &info);
        self->_compInfo->setUriFromMessage(uriText(info.general_metadata_uri, int(sizeof(info.general_metadata_uri))),
                                           info.general_metadata_file_crc);
    } else {
        // The failure code only selects the log text. The run continues, and if the uri is still
        // empty, _requestFile skips the downloads.
        switch (failureCode) {
        case Vehicle::RequestMessageCommandError:
            qCDebug(ComponentInformationManagerLog)
                << QStringLiteral("MAV_CMD_REQUEST_MESSAGE COMPONENT_INFORMATION %1 error(%2)")
                       .arg(typeName, ZvtMAVLink::mavResultToString(result));
            break;
        case Vehicle::RequestMessageCommandNoAck:
            qCDebug(ComponentInformationManagerLog)
                << QStringLiteral("MAV_CMD_REQUEST_MESSAGE COMPONENT_INFORMATION %1 no response to command from vehicle")
                       .arg(typeName);
            break;
        case Vehicle::RequestMessageNotReceived:
            qCDebug(ComponentInformationManagerLog)
                << QStringLiteral("MAV_CMD_REQUEST_MESSAGE COMPONENT_INFORMATION %1 vehicle did not send requested message")
                       .arg(typeName);
            break;
        default:
            break;
        }
    }
    self->advance();
}

// Gets one file into target, from the CRC-keyed cache, over MAVLink FTP or over HTTP. The first
// four members set here are what the completion slots and _downloadCompleteJsonWorker work from
// later. target is kept as a pointer until then, so it must refer to a member, not a local.
void RequestMetaDataTypeStateMachine::_requestFile(const QString &tag, bool crcValid, quint32 crc, const QString &uri,
                                                   QString &target)
{
    _cacheTag = tag;
    _targetFileName = &target;
    _cacheThisFile = crcValid;
    _expectedCrc = crc;
    // Cleared before the early exits, so that a skipped or failed download leaves it empty.
    target.clear();

    // The primary uri is tested whichever file is wanted: without it, the fallback and the
    // translation summary are skipped too.
    if (_compInfo->uri.isEmpty() || uri.isEmpty()) {
        qCDebug(ComponentInformationManagerLog) << "Skipping download. Component information not available for" << tag;
        advance();
        return;
    }
    if (!isAllowedUri(uri)) {
        qCWarning(ComponentInformationManagerLog) << "Skipping download from a location that is not allowed:" << uri;
        advance();
        return;
    }
    // The lookup needs an announced CRC, since the tag is built from it. A hit goes to target
    // directly, without passing through _downloadCompleteJsonWorker, as the cache holds files that
    // were checked and inflated before they were inserted.
    if (crcValid) {
        const QString cached = _compMgr->fileCache().lookup(tag);
        if (!cached.isEmpty()) {
            qCDebug(ComponentInformationManagerLog) << "Using cached file" << cached;
            target = cached;
            advance();
            return;
        }
    }

    qCDebug(ComponentInformationManagerLog) << "Downloading json" << uri;
    // isAllowedUri has passed the uri, so whatever is not mftp here is http or https.
    if (uri.startsWith(QStringLiteral("%1://").arg(QStringLiteral("mftp")), Qt::CaseInsensitive)) {
        FTPManager *ftp = _compMgr->vehicle()->ftpManager();
        (void)connect(ftp, &FTPManager::downloadComplete, this, &RequestMetaDataTypeStateMachine::_ftpDownloadComplete);
        // The completion signal is connected before the start, so a download that finishes early
        // is not missed. If the start fails it is disconnected again; otherwise a later download
        // on the same FTPManager would call the slot and advance the machine a second time.
        if (ftp->download(1, uri, sharedTempDirPath(), QString(), true)) {
            _downloadTimer.start();
            (void)connect(ftp, &FTPManager::commandProgress, this,
                          &RequestMetaDataTypeStateMachine::_ftpDownloadProgress);
        } else {
            qCWarning(ComponentInformationManagerLog)
                << "RequestMetaDataTypeStateMachine::_requestFile FTPManager::download returned failure";
            (void)disconnect(ftp, &FTPManager::downloadComplete, this,
                             &RequestMetaDataTypeStateMachine::_ftpDownloadComplete);
            advance();
        }
        return;
    }

    ZvtCachedFileDownload *download = _compMgr->cachedFileDownload();
    (void)connect(download, &ZvtCachedFileDownload::downloadComplete, this,
                  &RequestMetaDataTypeStateMachine::_httpDownloadComplete);
    // With a CRC the allowed age is 0, because the CRC-keyed cache has just missed and an older
    // copy is of no use. Without one there is nothing to tell versions apart, and the limit is
    // 259200 s, which is 3 days.
    if (download->download(uri, crcValid ? 0 : kHttpMaxCacheAgeSecs)) {
        _downloadTimer.start();
    } else {
        qCWarning(ComponentInformationManagerLog)
            << "RequestMetaDataTypeStateMachine::_requestFile ZvtCachedFileDownload::download returned failure";
        (void)disconnect(download, &ZvtCachedFileDownload::downloadComplete, this,
                         &RequestMetaDataTypeStateMachine::_httpDownloadComplete);
        advance();
    }
}

void RequestMetaDataTypeStateMachine::_stateRequestMetaDataJson(StateMachine *stateMachine)
{
    RequestMetaDataTypeStateMachine *self = machine(stateMachine);
    CompInfo *info = self->_compInfo;
    // Set before the request because the CRC check may reset it to false. The completion state
    // uses it to tell a cached file, which stays, from a temporary one, which it deletes.
    self->_metadataCrcValid = info->fileCrcValid;
    self->_requestFile(cacheTag(info->fileCrc, info->type), info->fileCrcValid, info->fileCrc, info->uri,
                       self->_metadataFile);
}

void RequestMetaDataTypeStateMachine::_stateRequestMetaDataJsonFallback(StateMachine *stateMachine)
{
    RequestMetaDataTypeStateMachine *self = machine(stateMachine);
    // The primary download or the cache has already supplied the file.
    if (!self->_metadataFile.isEmpty()) {
        self->advance();
        return;
    }
    CompInfo *info = self->_compInfo;
    qCDebug(ComponentInformationManagerLog)
        << "RequestMetaDataTypeStateMachine::_stateRequestMetaDataJsonFallback: trying fallback download";
    // Overwrites what the primary attempt left, so that the flag describes the fallback file.
    self->_metadataCrcValid = info->fileCrcFallbackValid;
    self->_requestFile(cacheTag(info->fileCrcFallback, info->type), info->fileCrcFallbackValid, info->fileCrcFallback,
                       info->uriFallback, self->_metadataFile);
}

void RequestMetaDataTypeStateMachine::_stateRequestTranslationJson(StateMachine *stateMachine)
{
    RequestMetaDataTypeStateMachine *self = machine(stateMachine);
    // No CRC is announced for the summary, so it is neither looked up in the CRC-keyed cache nor
    // inserted there, and its empty tag makes the worker use a fixed name when it inflates.
    self->_requestFile(QString(), false, 0, self->_compInfo->translationUri, self->_translationSummaryFile);
}

void RequestMetaDataTypeStateMachine::_stateRequestTranslate(StateMachine *stateMachine)
{
    RequestMetaDataTypeStateMachine *self = machine(stateMachine);
    // Reset before the early exit; otherwise the completion state could take the path from an
    // earlier run for this one.
    self->_translatedMetadataFile.clear();
    if (self->_translationSummaryFile.isEmpty() || self->_metadataFile.isEmpty()) {
        self->advance();
        return;
    }
    ComponentInformationTranslation *translation = self->_compMgr->translation();
    (void)connect(translation, &ComponentInformationTranslation::downloadComplete, self,
                  &RequestMetaDataTypeStateMachine::_downloadAndTranslationComplete);
    // False means nothing was started and no signal will follow, so this state has to disconnect
    // and advance by itself.
    if (!translation->downloadAndTranslate(self->_translationSummaryFile, self->_metadataFile, kHttpMaxCacheAgeSecs)) {
        (void)disconnect(translation, &ComponentInformationTranslation::downloadComplete, self,
                         &RequestMetaDataTypeStateMachine::_downloadAndTranslationComplete);
        qCDebug(ComponentInformationManagerLog) << "downloadAndTranslate() failed";
        self->advance();
    }
}

// Prefers the translated copy and falls back to the untranslated file. When neither download
// worked, setJson gets an empty name. The removals come after setJson, which therefore has to be
// finished with the file when it returns.
void RequestMetaDataTypeStateMachine::_stateRequestComplete(StateMachine *stateMachine)
{
    RequestMetaDataTypeStateMachine *self = machine(stateMachine);
    if (self->_translatedMetadataFile.isEmpty()) {
        self->_compInfo->setJson(self->_metadataFile);
    } else {
        self->_compInfo->setJson(self->_translatedMetadataFile);
        (void)QFile::remove(self->_translatedMetadataFile);
    }
    // Without a valid CRC the metadata file is a temporary download and is deleted. With one it is
    // the cache's copy, and deleting it would defeat the next lookup.
    if (!self->_metadataCrcValid) {
        if (!self->_metadataFile.isEmpty()) {
            (void)QFile::remove(self->_metadataFile);
        }
        if (!self->_translationSummaryFile.isEmpty()) {
            (void)QFile::remove(self->_translationSummaryFile);
        }
    } else if (!self->_translationSummaryFile.isEmpty()) {
        // The summary never goes into the cache.
        (void)QFile::remove(self->_translationSummaryFile);
    }
    self->advance();
}

// Disconnects before advancing, because a following state may connect the same slot for its own
// download; disconnecting afterwards would cut that new connection. On an error the target stays
// empty, which makes the fallback state try its uri.
void RequestMetaDataTypeStateMachine::_ftpDownloadComplete(const QString &file, const QString &errorMsg)
{
    qCDebug(ComponentInformationManagerLog) << "RequestMetaDataTypeStateMachine::_ftpDownloadComplete fileName:errorMsg"
                                            << file << errorMsg;
    FTPManager *ftp = _compMgr->vehicle()->ftpManager();
    (void)disconnect(ftp, &FTPManager::downloadComplete, this, &RequestMetaDataTypeStateMachine::_ftpDownloadComplete);
    (void)disconnect(ftp, &FTPManager::commandProgress, this, &RequestMetaDataTypeStateMachine::_ftpDownloadProgress);
    if (errorMsg.isEmpty() && _targetFileName) {
        *_targetFileName = _downloadCompleteJsonWorker(file);
    }
    advance();
}

// Cancels a transfer that is projected to take over 40 s, judged only after more than 10 whole
// seconds and below half progress. At 12 s, progress 0.2 projects 12 / 0.2 = 60 s and is
// cancelled, while 0.4 projects 30 s and goes on. Progress 0 divides to infinity and is cancelled
// as well. This slot does not advance the machine; that is left to _ftpDownloadComplete.
void RequestMetaDataTypeStateMachine::_ftpDownloadProgress(float progress)
{
    // Whole seconds of the protocol clock, which a test may run faster (ZvtTimerScale).
    const qint64 elapsedSecs = _downloadTimer.elapsed() / ZvtTimerScale::ms(qint64(1000));
    if (elapsedSecs > kSlowDownloadMinSecs && progress < 0.5f) {
        const double projected = double(elapsedSecs) / double(progress);
        if (projected > kSlowDownloadMaxProjectedSecs) {
            qCDebug(ComponentInformationManagerLog) << "Slow download, aborting. Total time (s):" << projected;
            _compMgr->vehicle()->ftpManager()->cancelDownload();
        }
    }
}

// The HTTP counterpart of _ftpDownloadComplete, with the same need to disconnect before it
// advances.
void RequestMetaDataTypeStateMachine::_httpDownloadComplete(const QString &remoteFile, const QString &localFile,
                                                            const QString &errorMsg)
{
    qCDebug(ComponentInformationManagerLog)
        << "RequestMetaDataTypeStateMachine::_httpDownloadComplete remoteFile:localFile:errorMsg" << remoteFile
        << localFile << errorMsg;
    (void)disconnect(_compMgr->cachedFileDownload(), &ZvtCachedFileDownload::downloadComplete, this,
                     &RequestMetaDataTypeStateMachine::_httpDownloadComplete);
    if (errorMsg.isEmpty() && _targetFileName) {
        *_targetFileName = _downloadCompleteJsonWorker(localFile);
    }
    advance();
}

// Turns a finished download into the path to use: checks the CRC, inflates .lzma and .xz files,
// then moves the result into the cache if the CRC matched. Returns an empty string when inflating
// fails, which callers store as "not obtained".
QString RequestMetaDataTypeStateMachine::_downloadCompleteJsonWorker(const QString &fileName)
{
    bool cacheThisFile = _cacheThisFile;
    if (cacheThisFile) {
        // The announced CRC is of the file as published, before any inflate.
        quint32 crc = 0;
        // An unreadable file counts as a mismatch. Either way the file is kept out of the cache,
        // where its tag would promise content it does not have.
        if (!fileCrc32(fileName, crc) || crc != _expectedCrc) {
            qCWarning(ComponentInformationManagerLog)
                << "Metadata CRC mismatch, file not cached:" << _cacheTag << Qt::hex << crc << "expected" << _expectedCrc;
            cacheThisFile = false;
            // The pointer shows that this is the metadata file. It will not be in the cache, so
            // clearing the flag makes the completion state delete it.
            if (_targetFileName == &_metadataFile) {
                _metadataCrcValid = false;
            }
        }
    }

    QString result = fileName;
    if (fileName.endsWith(QLatin1String(".lzma"), Qt::CaseInsensitive) ||
        fileName.endsWith(QLatin1String(".xz"), Qt::CaseInsensitive)) {
        const QString tag = _cacheTag.isEmpty() ? QStringLiteral("translation_summary") : _cacheTag;
        const QString decompressed = QDir(sharedTempDirPath()).absoluteFilePath(tag);
        QString error;
        // The output size is capped at 64 MiB, so a small archive cannot fill the disk. The
        // compressed file is removed on success and on failure.
        if (ZvtLZMA::decompressFile(fileName, decompressed, &error, kMaxMetadataBytes)) {
            (void)QFile::remove(fileName);
            result = decompressed;
        } else {
            qCWarning(ComponentInformationManagerLog) << "Inflate of compressed json failed" << _cacheTag << error;
            (void)QFile::remove(fileName);
            result.clear();
        }
    }
    if (cacheThisFile && !result.isEmpty()) {
        // For a compressed download the inflated file is stored under the CRC of the compressed
        // one. A later hit is thus ready to use, but its own CRC does not match its tag. The path
        // returned by the cache replaces the temporary one.
        result = _compMgr->fileCache().insert(_cacheTag, result);
    }
    return result;
}

void RequestMetaDataTypeStateMachine::_downloadAndTranslationComplete(const QString &translatedJsonFile,
                                                                      const QString &errorMsg)
{
    (void)disconnect(_compMgr->translation(), &ComponentInformationTranslation::downloadComplete, this,
                     &RequestMetaDataTypeStateMachine::_downloadAndTranslationComplete);
    // An empty path after a failed translation makes the completion state use the untranslated
    // file, so an error here costs only the translation.
    _translatedMetadataFile = translatedJsonFile;
    if (!errorMsg.isEmpty()) {
        qCWarning(ComponentInformationManagerLog) << "Metadata translation failed:" << errorMsg;
    }
    advance();
}
