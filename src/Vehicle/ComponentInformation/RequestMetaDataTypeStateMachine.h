#pragma once

#include "MAVLinkLib.h"
#include "StateMachine.h"
#include "Vehicle.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>

class CompInfo;
class ComponentInformationManager;

// Fetches one metadata type of one component: its location (general metadata only), the file over MAVLink FTP
// or HTTP (or from the CRC-keyed cache), its fallback, the translation, then hands the file to the CompInfo.
class RequestMetaDataTypeStateMachine : public StateMachine
{
    Q_OBJECT

public:
    explicit RequestMetaDataTypeStateMachine(ComponentInformationManager *compMgr, QObject *parent = nullptr);

    /// Rewinds and runs the states for compInfo; the manager advances when it is done.
    void request(CompInfo *compInfo);

    int stateCount() const override;
    const StateFn *stateFunctions() const override;
    void statesCompleted() override;

    CompInfo *compInfo() const { return _compInfo; }
    ComponentInformationManager *compMgr() const { return _compMgr; }

    /// "%08x_%02i_0" of the CRC and the type.
    static QString cacheTag(quint32 crc, int type);
    /// Only MAVLink FTP on the vehicle, http and https are downloaded.
    static bool isAllowedUri(const QString &uri);
    /// Standard CRC-32 (as zlib computes it) of a file; false when it cannot be read.
    static bool fileCrc32(const QString &fileName, quint32 &crc);

    static constexpr int kSlowDownloadMinSecs = 10;
    static constexpr double kSlowDownloadMaxProjectedSecs = 40.0;
    static constexpr int kHttpMaxCacheAgeSecs = 259200;
    /// The largest metadata file a download, or an .xz inflate, may give.
    static constexpr qint64 kMaxMetadataBytes = 64 * 1024 * 1024;

private slots:
    void _ftpDownloadComplete(const QString &file, const QString &errorMsg);
    void _ftpDownloadProgress(float progress);
    void _httpDownloadComplete(const QString &remoteFile, const QString &localFile, const QString &errorMsg);
    QString _downloadCompleteJsonWorker(const QString &fileName);
    void _downloadAndTranslationComplete(const QString &translatedJsonFile, const QString &errorMsg);

private:
    static void _stateRequestCompMetadata(StateMachine *stateMachine);
    static void _stateRequestCompInfo(StateMachine *stateMachine);
    static void _stateRequestMetaDataJson(StateMachine *stateMachine);
    static void _stateRequestMetaDataJsonFallback(StateMachine *stateMachine);
    static void _stateRequestTranslationJson(StateMachine *stateMachine);
    static void _stateRequestTranslate(StateMachine *stateMachine);
    static void _stateRequestComplete(StateMachine *stateMachine);

    static void _compMetadataResultHandler(void *resultContext, MAV_RESULT result,
                                           Vehicle::RequestMessageFailureCode failureCode,
                                           const mavlink_message_t &message);
    static void _compInfoResultHandler(void *resultContext, MAV_RESULT result,
                                       Vehicle::RequestMessageFailureCode failureCode, const mavlink_message_t &message);

    void _requestLocationMessage(int messageId, const char *requestText);
    void _requestFile(const QString &cacheTag, bool crcValid, quint32 crc, const QString &uri, QString &target);

    ComponentInformationManager *_compMgr = nullptr;
    CompInfo *_compInfo = nullptr;
    QString _metadataFile;
    QString _translatedMetadataFile;
    bool _metadataCrcValid = false;
    QString _translationSummaryFile;
    QString *_targetFileName = nullptr;
    QString _cacheTag;
    bool _cacheThisFile = false;
    quint32 _expectedCrc = 0;
    QElapsedTimer _downloadTimer;
};
