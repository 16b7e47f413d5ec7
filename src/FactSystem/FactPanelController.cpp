/*
 * Gives a QML page access to the parameters of one vehicle's store, which a registered provider
 * picks once, when the controller is built; a controller built before registration stays without a
 * store. Lookups go straight to that store, and a missing name is reported to the application and
 * the log. Late parameters are awaited by polling: getMissingParameters notes the names and starts
 * a single-shot timer, whose slot drops the names that have appeared and either restarts the timer
 * or emits missingParametersAvailable.
 */
#include "FactPanelController.h"

#include "Fact.h"
#include "ParameterManager.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(FactPanelControllerLog, "zvt.factsystem.factcontrols.factpanelcontroller")

namespace {

// A function-local static is built on first use, so the provider can be registered even during
// static initialisation.
FactPanelController::ParameterManagerProvider &provider()
{
    static FactPanelController::ParameterManagerProvider instance;
    return instance;
}

} // namespace

FactPanelController::FactPanelController(QObject *parent)
    : QObject(parent)
{
    if (provider()) {
        _parameterManager = provider()();
    }
    _missingParametersTimer.setInterval(500);
    _missingParametersTimer.setSingleShot(true);
    (void)connect(&_missingParametersTimer, &QTimer::timeout, this, &FactPanelController::_checkForMissingParameters);
}

FactPanelController::~FactPanelController() = default;

void FactPanelController::setParameterManagerProvider(const ParameterManagerProvider &newProvider)
{
    provider() = newProvider;
}

QObject *FactPanelController::vehicle() const
{
    // The store's parent is its vehicle.
    return _parameterManager ? _parameterManager->parent() : nullptr;
}

Fact *FactPanelController::getParameterFact(int componentId, const QString &name, bool reportMissing)
{
    if (_parameterManager && _parameterManager->parameterExists(componentId, name)) {
        Fact *fact = _parameterManager->getParameter(componentId, name);
        // QML may otherwise take ownership of a parentless object returned from an invokable and
        // garbage-collect it while the store still uses it.
        QQmlEngine::setObjectOwnership(fact, QQmlEngine::CppOwnership);
        return fact;
    }
    if (reportMissing) {
        _reportMissing(componentId, name);
    }
    return nullptr;
}

bool FactPanelController::parameterExists(int componentId, const QString &name) const
{
    return _parameterManager && _parameterManager->parameterExists(componentId, name);
}

void FactPanelController::_reportMissing(int componentId, const QString &name)
{
    // -1 stands for the default component, so the report names the resolved id.
    if (componentId == -1 && _parameterManager) {
        componentId = _parameterManager->defaultComponentId();
    }
    ZvtAppServices::instance()->reportMissingParameter(componentId, name);
    qCWarning(FactPanelControllerLog) << "Missing parameter:" << QStringLiteral("%1:%2").arg(componentId).arg(name);
}

bool FactPanelController::_allParametersExists(int componentId, const QStringList &names)
{
    bool noMissing = true;
    for (const QString &name : names) {
        if (_parameterManager && !_parameterManager->parameterExists(componentId, name)) {
            _reportMissing(componentId, name);
            noMissing = false;
        }
    }
    return noMissing;
}

void FactPanelController::getMissingParameters(const QStringList &names)
{
    for (const QString &name : names) {
        _missingParameters.append(name);
        if (_parameterManager) {
            _parameterManager->refreshParameter(1, name);
        }
    }
    // Starting a running timer begins its 500 ms anew, so a further call also postpones the check
    // for names already waiting.
    _missingParametersTimer.start();
}

void FactPanelController::_checkForMissingParameters()
{
    // Iterates over a copy because removeOne changes the member list; a name entered twice is also
    // visited twice, so both entries go.
    const QStringList names = _missingParameters;
    for (const QString &name : names) {
        if (_parameterManager && _parameterManager->parameterExists(1, name)) {
            _missingParameters.removeOne(name);
        }
    }
    if (!_missingParameters.isEmpty()) {
        _missingParametersTimer.start();
    } else {
        emit missingParametersAvailable();
    }
}
