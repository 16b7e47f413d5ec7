/*
 * Runs the metadata requests for component 1 as a fixed sequence of six states. A state either
 * hands a CompInfo object to the nested request machine or moves on itself by calling advance().
 * The general metadata has to come first, because it decides which other types are requested and
 * supplies their URIs. The states share _compInfoMap, which the constructor fills for component 1
 * and compInfoParam extends for other components. The last state hands control back through the
 * stored callback.
 */
#include "ComponentInformationManager.h"

#include "CompInfoActuators.h"
#include "CompInfoEvents.h"
#include "CompInfoGeneral.h"
#include "CompInfoParam.h"
#include "ComponentInformationCache.h"
#include "ComponentInformationTranslation.h"
#include "ZvtCachedFileDownload.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QStandardPaths>

ZVT_LOGGING_CATEGORY(ComponentInformationManagerLog, "zvt.vehicle.components.componentinformationmanager")

namespace {
// These are keys of the inner map and also the type numbers that metadataTypeName names. Types 2
// and 3 have names there but no CompInfo object here.
constexpr int kGeneral = 0;
constexpr int kParameter = 1;
constexpr int kEvents = 4;
constexpr int kActuators = 5;

ComponentInformationManager *manager(StateMachine *stateMachine)
{
    // The cast is unchecked. It holds because the state functions are private and listed only in
    // this class's own state table.
    return static_cast<ComponentInformationManager *>(stateMachine);
}
} // namespace

// Members are initialised in the order the class declares them, so _cachedFileDownload has to stay
// declared before _translation, which receives the pointer. _fileCache points to the process-wide
// cache and is not owned.
ComponentInformationManager::ComponentInformationManager(Vehicle *vehicle, QObject *parent)
    : StateMachine(parent)
    , _vehicle(vehicle)
    , _requestTypeStateMachine(this, this)
    , _cachedFileDownload(new ZvtCachedFileDownload(
          QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/ZvtCompInfoFileDownloadCache"),
          this))
    , _fileCache(&ComponentInformationCache::instance())
    , _translation(new ComponentInformationTranslation(this, _cachedFileDownload))
{
    // The translation object uses the same downloader, so this limit covers translation files as
    // well as metadata.
    _cachedFileDownload->setMaxDownloadBytes(RequestMetaDataTypeStateMachine::kMaxMetadataBytes);
    // The states index these four entries without a null check, so a type that gets a request
    // state needs its object created here.
    _compInfoMap[1][kGeneral] = new CompInfoGeneral(1, vehicle, this);
    _compInfoMap[1][kParameter] = new CompInfoParam(1, vehicle, this);
    _compInfoMap[1][kEvents] = new CompInfoEvents(1, vehicle, this);
    _compInfoMap[1][kActuators] = new CompInfoActuators(1, vehicle, this);
}

ComponentInformationManager::~ComponentInformationManager() = default;

QString ComponentInformationManager::metadataTypeName(int type)
{
    switch (type) {
    case 0:
        return QStringLiteral("COMP_METADATA_TYPE_GENERAL");
    case 1:
        return QStringLiteral("COMP_METADATA_TYPE_PARAMETER");
    case 2:
        return QStringLiteral("COMP_METADATA_TYPE_COMMANDS");
    case 3:
        return QStringLiteral("COMP_METADATA_TYPE_PERIPHERALS");
    case 4:
        return QStringLiteral("COMP_METADATA_TYPE_EVENTS");
    case 5:
        return QStringLiteral("COMP_METADATA_TYPE_ACTUATORS");
    default:
        return QStringLiteral("Unknown");
    }
}

void ComponentInformationManager::requestAllMetadata(RequestAllCompleteFn requestAllComplete,
                                                     void *requestAllCompleteFnData)
{
    // Stored before start(), because the final state takes the callback from these members.
    _completionCallback = requestAllComplete;
    _completionCallbackData = requestAllCompleteFnData;
    start();
    emit progressUpdate(active() ? float(stateIndex()) / float(stateCount()) : 1.0f);
}

void ComponentInformationManager::advance()
{
    StateMachine::advance();
    // Sent after the base class has moved on, so it reports the new state: index 3 of 6 gives 0.5.
    // A machine that is no longer active reports 1.
    emit progressUpdate(active() ? float(stateIndex()) / float(stateCount()) : 1.0f);
}

int ComponentInformationManager::stateCount() const
{
    // Has to equal the number of entries in stateFunctions(); it is also the divisor for the
    // progress value.
    return 6;
}

const StateMachine::StateFn *ComponentInformationManager::stateFunctions() const
{
    // The order matters: the URIs can be copied only after the general request, and the three
    // requests after that depend on them. The completion state has to stay last.
    static const StateFn functions[] = {
        &_stateRequestCompInfoGeneral, &_stateApplyGeneralMetadata,     &_stateRequestCompInfoParam,
        &_stateRequestCompInfoEvents,  &_stateRequestCompInfoActuators, &_stateRequestAllComplete,
    };
    return functions;
}

CompInfoParam *ComponentInformationManager::compInfoParam(uint8_t compId)
{
    // The reference is to the slot in the map, so the assignment below stores the new object and
    // later calls return the same one.
    CompInfo *&entry = _compInfoMap[compId][kParameter];
    if (!entry) {
        entry = new CompInfoParam(compId, _vehicle, this);
    }
    return qobject_cast<CompInfoParam *>(entry);
}

CompInfoGeneral *ComponentInformationManager::compInfoGeneral(uint8_t compId) const
{
    // Uses value() rather than operator[], so asking for an unknown component returns null and
    // adds nothing to the map.
    return qobject_cast<CompInfoGeneral *>(_compInfoMap.value(compId).value(kGeneral));
}

bool ComponentInformationManager::isMetadataTypeSupported(int type) const
{
    const CompInfoGeneral *general = compInfoGeneral(1);
    return general && general->isMetadataTypeSupported(type);
}

void ComponentInformationManager::_requestType(int type, const char *skipText)
{
    if (isMetadataTypeSupported(type)) {
        // The nested machine takes over here, so this branch must not advance. The other branch
        // has to, or the sequence would stop at an unsupported type: without events, index 3 goes
        // straight on to index 4.
        _requestTypeStateMachine.request(_compInfoMap[1][type]);
    } else {
        qCDebug(ComponentInformationManagerLog) << skipText;
        advance();
    }
}

void ComponentInformationManager::_stateRequestCompInfoGeneral(StateMachine *stateMachine)
{
    ComponentInformationManager *self = manager(stateMachine);
    // Requested without asking isMetadataTypeSupported, since the answer comes from this very
    // metadata.
    self->_requestTypeStateMachine.request(self->_compInfoMap[1][kGeneral]);
}

void ComponentInformationManager::_stateApplyGeneralMetadata(StateMachine *stateMachine)
{
    ComponentInformationManager *self = manager(stateMachine);
    const CompInfoGeneral *general = self->compInfoGeneral(1);
    // The loop covers every object of component 1, the general one included.
    for (CompInfo *compInfo : std::as_const(self->_compInfoMap[1])) {
        general->copyUrisTo(compInfo);
    }
    self->advance();
}

void ComponentInformationManager::_stateRequestCompInfoParam(StateMachine *stateMachine)
{
    manager(stateMachine)->_requestType(kParameter, "_stateRequestCompInfoParam skipping, not supported");
}

void ComponentInformationManager::_stateRequestCompInfoEvents(StateMachine *stateMachine)
{
    manager(stateMachine)->_requestType(kEvents, "_stateRequestCompInfoEvents skipping, not supported");
}

void ComponentInformationManager::_stateRequestCompInfoActuators(StateMachine *stateMachine)
{
    manager(stateMachine)->_requestType(kActuators, "_stateRequestCompInfoActuators skipping, not supported");
}

void ComponentInformationManager::_stateRequestAllComplete(StateMachine *stateMachine)
{
    ComponentInformationManager *self = manager(stateMachine);
    RequestAllCompleteFn callback = self->_completionCallback;
    void *data = self->_completionCallbackData;
    // Cleared before the call, so that a new callback set from inside the old one is not wiped
    // afterwards, and the old one cannot be called a second time.
    self->_completionCallback = nullptr;
    self->_completionCallbackData = nullptr;
    if (callback) {
        callback(data);
    }
}
