#pragma once

#include "RequestMetaDataTypeStateMachine.h"
#include "StateMachine.h"

#include <QtCore/QMap>
#include <QtCore/QString>

class CompInfo;
class CompInfoGeneral;
class CompInfoParam;
class ComponentInformationCache;
class ComponentInformationTranslation;
class Vehicle;
class ZvtCachedFileDownload;

// Fetches the component metadata of a vehicle's autopilot during the initial connection (general metadata,
// then parameters, events and actuators as the general metadata lists them) and keeps the CompInfo objects
// for the vehicle's life.
class ComponentInformationManager : public StateMachine
{
    Q_OBJECT

public:
    typedef void (*RequestAllCompleteFn)(void *requestAllCompleteFnData);

    ComponentInformationManager(Vehicle *vehicle, QObject *parent = nullptr);
    ~ComponentInformationManager() override;

    /// Runs the download states; calls requestAllComplete with its data once when done, successfully or not.
    void requestAllMetadata(RequestAllCompleteFn requestAllComplete, void *requestAllCompleteFnData);

    /// The parameter metadata of a component, made on first request for components other than 1.
    CompInfoParam *compInfoParam(uint8_t compId);
    CompInfoGeneral *compInfoGeneral(uint8_t compId) const;
    bool isMetadataTypeSupported(int type) const;

    void advance() override;
    int stateCount() const override;
    const StateFn *stateFunctions() const override;

    Vehicle *vehicle() const { return _vehicle; }
    ZvtCachedFileDownload *cachedFileDownload() const { return _cachedFileDownload; }
    ComponentInformationCache &fileCache() const { return *_fileCache; }
    ComponentInformationTranslation *translation() const { return _translation; }

    static QString metadataTypeName(int type);

signals:
    void progressUpdate(float progress);

private:
    static void _stateRequestCompInfoGeneral(StateMachine *stateMachine);
    static void _stateApplyGeneralMetadata(StateMachine *stateMachine);
    static void _stateRequestCompInfoParam(StateMachine *stateMachine);
    static void _stateRequestCompInfoEvents(StateMachine *stateMachine);
    static void _stateRequestCompInfoActuators(StateMachine *stateMachine);
    static void _stateRequestAllComplete(StateMachine *stateMachine);
    void _requestType(int type, const char *skipText);

    Vehicle *_vehicle = nullptr;
    RequestMetaDataTypeStateMachine _requestTypeStateMachine;
    RequestAllCompleteFn _completionCallback = nullptr;
    void *_completionCallbackData = nullptr;
    ZvtCachedFileDownload *_cachedFileDownload = nullptr;
    ComponentInformationCache *_fileCache = nullptr;
    ComponentInformationTranslation *_translation = nullptr;
    QMap<uint8_t, QMap<int, CompInfo *>> _compInfoMap;
};
