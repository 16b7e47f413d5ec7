#include "ParameterManager.h"

#include "Fact.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QTimer>

ZVT_LOGGING_CATEGORY(ParameterManagerLog, "zvt.factsystem.parametermanager")

ParameterManager::ParameterManager(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}

ParameterManager::~ParameterManager() = default;

void ParameterManager::refreshAllParameters(uint8_t componentId)
{
    qCDebug(ParameterManagerLog) << "refreshAllParameters" << componentId << "- no parameter download built in";
    // Answered from the event loop, as a download would be.
    QTimer::singleShot(0, this, &ParameterManager::_setLoadComplete);
}

void ParameterManager::_setLoadComplete()
{
    _loadProgress = 0;
    emit loadProgressChanged(0);
    if (!_missingParameters) {
        _missingParameters = true;
        emit missingParametersChanged(true);
    }
    if (!_parametersReady) {
        _parametersReady = true;
        emit parametersReadyChanged(true);
    }
}

bool ParameterManager::parameterExists(int componentId, const QString &name) const
{
    return _factMap.value(componentId).contains(name);
}

Fact *ParameterManager::getParameter(int componentId, const QString &name)
{
    if (Fact *fact = _factMap.value(componentId).value(name)) {
        return fact;
    }
    qCWarning(ParameterManagerLog) << "Unknown parameter" << componentId << name;
    if (!_defaultFact) {
        _defaultFact = new Fact(this);
    }
    return _defaultFact;
}

QStringList ParameterManager::parameterNames(int componentId) const
{
    return _factMap.value(componentId).keys();
}

void ParameterManager::mavlinkMessageReceived(const mavlink_message_t & /*message*/)
{
}
