#pragma once

#include "FactMetaData.h"

#include <QtCore/QDir>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

#include <memory>

class Fact;
class ParameterLink;
class QTextStream;
class Vehicle;
typedef struct __mavlink_message mavlink_message_t;

// The parameter store of one vehicle: its onboard parameters as facts keyed by component id and name, loaded
// over the parameter protocol (or from the PX4 cache, or the ArduPilot packed file over FTP), kept in step with
// the vehicle's PARAM_VALUE messages, and written back with PARAM_SET until the vehicle echoes them. The vehicle
// reaches the store through a ParameterLink it hands over at creation.
class ParameterManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool parametersReady READ parametersReady NOTIFY parametersReadyChanged)
    Q_PROPERTY(bool missingParameters READ missingParameters NOTIFY missingParametersChanged)
    Q_PROPERTY(double loadProgress READ loadProgress NOTIFY loadProgressChanged)
    Q_PROPERTY(bool pendingWrites READ pendingWrites NOTIFY pendingWritesChanged)
    Q_PROPERTY(bool otherComponentIdFactContains READ otherComponentIdFactContains WRITE
                   setOtherComponentIdFactContains NOTIFY otherComponentIdFactContainsChanged)

public:
    /// Takes ownership of link; parent is the vehicle.
    ParameterManager(ParameterLink *link, QObject *parent);
    ~ParameterManager() override;

    /// The wait for the first answer to a list request or a packed-file download, then for each retry.
    static constexpr int initialListTimeoutMsecs = 5000;
    /// Silence after which the missing values and the unconfirmed writes are asked for again.
    static constexpr int waitingParamTimeoutMsecs = 3000;

    static void registerQmlTypes();

    bool parametersReady() const { return _parametersReady; }
    bool missingParameters() const { return _missingParameters; }
    double loadProgress() const { return _loadProgress; }
    bool pendingWrites() const;
    bool otherComponentIdFactContains() const { return _otherComponentIdFactContains; }
    /// A list, a read or a write waits for the vehicle's answer.
    bool awaitingReplies() const;
    void setOtherComponentIdFactContains(bool contains);

    ParameterLink *link() const { return _link.get(); }
    Vehicle *vehicle() const;
    /// The vehicle's default component id (-1 when not known).
    int defaultComponentId() const;

    /// Loads all parameters of one component, 0 meaning every component.
    void refreshAllParameters(uint8_t componentId = 0);
    void refreshParameter(int componentId, const QString &name);
    void refreshParametersPrefix(int componentId, const QString &prefix);
    /// Component -1 stands for the vehicle's default component in every look-up.
    bool parameterExists(int componentId, const QString &name) const;
    /// The parameter's fact; a missing one is reported and a placeholder fact returned.
    Fact *getParameter(int componentId, const QString &name);
    QStringList parameterNames(int componentId) const;
    /// The component ids holding parameters, ascending.
    QList<int> componentIds() const { return _factMap.keys(); }
    /// Every message the vehicle accepts from its system.
    void mavlinkMessageReceived(const mavlink_message_t &message);

    /// Queues a write of a parameter the store may hold no fact for (its name, type and value given).
    void _factValueUpdateWorker(int componentId, const QString &name, FactMetaData::ValueType_t type,
                                const QVariant &rawValue);

    void resetAllParametersToDefaults();
    void resetAllToVehicleConfiguration();

    /// The tab-separated parameter file of every component.
    void writeParametersToStream(QTextStream &stream) const;
    /// The comma form (name,value) of the vehicle's own component.
    void writeParametersToParmStream(QTextStream &stream) const;

    static FactMetaData::ValueType_t mavTypeToFactType(int mavType);
    static int factTypeToMavType(FactMetaData::ValueType_t factType);
    static QDir parameterCacheDir();
    static QString parameterCacheFile(int vehicleId, int componentId);

    /// The four bytes of param_value for a value of this type (byte-wise encoding). False with a reason when the
    /// value does not convert, lies outside the type's range, or the type does not fit in four bytes.
    static bool encodeParamValue(FactMetaData::ValueType_t type, const QVariant &value, float &paramValue,
                                 QString &errorString);
    /// The value of param_value for a MAV_PARAM_TYPE (byte-wise encoding); invalid for an unknown type.
    static QVariant decodeParamValue(int mavType, float paramValue);

    /// Reads a packed parameter file into the facts of component 1; false (and nothing counted) when it fails.
    bool _parseParamFile(const QString &path);

signals:
    void parametersReadyChanged(bool parametersReady);
    void missingParametersChanged(bool missingParameters);
    void loadProgressChanged(float progress);
    void pendingWritesChanged(bool pendingWrites);
    void otherComponentIdFactContainsChanged();
    void factAdded(int componentId, Fact *fact);

public slots:
    void sendSaveParameterCommand();
    void _sendSaveParameterCommand() { sendSaveParameterCommand(); }
    void _factRawValueUpdated(const QVariant &rawValue);

private slots:
    void _initialListTimeout();
    void _waitingParamTimeout();
    void _ftpDownloadProgress(float progress);
    void _ftpDownloadComplete(const QString &path, const QString &errorText);

private:
    using CacheMap = QMap<QString, QPair<int, QVariant>>;

    int _resolveComponentId(int componentId) const;
    QString _remapParamNameToVersion(const QString &name) const;
    QString _logPrefix(int componentId = -1) const;
    void _parameterUpdate(int componentId, const QString &name, int count, int index, int mavType,
                          const QVariant &value);
    Fact *_factForUpdate(int componentId, const QString &name, FactMetaData::ValueType_t type);
    /// countRetries false: the re-requests do not count towards giving up (the vehicle answered in the period).
    bool _refillIndexBatch(bool dueToTimeout, bool countRetries = true);
    void _finishInitialLoadIfDone();
    void _updateLoadProgress();
    void _setLoadProgress(double progress);
    void _factValueUpdateWorker(Fact *fact, const QVariant &rawValue);
    void _refuseWrite(Fact *fact, const QString &reason);
    void _sendParamSet(int componentId, const QString &name, FactMetaData::ValueType_t type, const QVariant &value);
    void _sendParamRequestRead(int componentId, const QString &name, int index);
    void _sendParamRequestList(uint8_t componentId);
    bool _runRetries(QMap<int, QMap<QString, int>> &waitingMap, bool writes, bool countRetries, int &sent);
    int _waitingCount(const QMap<int, QMap<int, int>> &map) const;
    int _waitingCount(const QMap<int, QMap<QString, int>> &map) const;

    // Cache and packed file
    void _writeCacheFile(int vehicleId, int componentId);
    void _tryCacheLoad(int vehicleId, int componentId, const QVariant &hashValue);
    quint32 _cacheHash(const CacheMap &map);
    void _cacheMismatchCheck(int componentId, const QString &name, const QVariant &value);
    void _cacheMismatchEndOfLoad();
    void _startFtpDownload();
    void _ftpFallBack(bool immediately);

    void _loadOfflineParameterFile();
    static QString _fullPrecisionText(const Fact *fact, bool tabForm);

    std::unique_ptr<ParameterLink> _link;
    int _vehicleIdAtCreation = 0;
    QMap<int, QMap<QString, Fact *>> _factMap;
    QMap<Fact *, QVariant> _vehicleValues; ///< the value each fact last had from the vehicle
    double _loadProgress = 0;
    bool _parametersReady = false;
    bool _missingParameters = false;
    bool _initialLoadDone = false;
    bool _awaitingDefaultComponent = false;
    bool _replayLink = false;

    QMap<int, bool> _cacheMismatch;
    QMap<int, CacheMap> _cacheValues;
    QMap<int, QMap<QString, bool>> _cacheSeen;

    int _prevWaitingReadIndex = 0;
    int _prevWaitingReadName = 0;
    int _prevWaitingWrite = 0;
    bool _indexProgressActive = false;
    bool _nameReadProgressActive = false;
    bool _writeProgressActive = false;

    int _listRetryCount = 0;
    bool _indexBatchActive = false;
    /// A value answered a re-requested index, a read or a write since the waiting time-out last ran out: a
    /// vehicle that still answers, only slower than the time-out, is asked again without using up the retries.
    bool _answeredInPeriod = false;
    QList<int> _indexBatch;
    QMap<int, int> _componentParamCounts;
    QMap<int, QMap<int, int>> _waitingReadParamIndexMap;
    QMap<int, QMap<QString, int>> _waitingReadParamNameMap;
    QMap<int, QMap<QString, int>> _waitingWriteParamNameMap;
    QMap<int, QList<int>> _failedIndexMap;
    int _parameterTotal = 0;
    int _writeBatchTotal = 0;
    int _nameReadBatchTotal = 0;

    QTimer _initialListTimer;
    QTimer _waitingParamTimeoutTimer;
    bool _otherComponentIdFactContains = false;
    Fact *_placeholderFact = nullptr;
    bool _ftpFirst = false;
    bool _ftpRunning = false;
    int _ftpRefusals = 0;

    static constexpr int _maxRetries = 5;
    static constexpr int _maxBatch = 10;
    static constexpr uint8_t _ftpComponentId = 1;
};
