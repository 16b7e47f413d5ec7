/*
 * Lists the stock airframes, finds the vehicle's own among them, and applies a new choice in
 * stages driven by signals and timers. changeAutostart() writes two parameters and waits;
 * _waitParamWriteSignal() counts their confirmations; then either _rebootAfterStackUnwind()
 * restarts the vehicle and drops the links, or _confirmTimeout() gives up. _applying spans the
 * whole run: it blocks a second start and records that a wait cursor is still to be restored.
 */
#include "AirframeComponentController.h"

#include "Airframe.h"
#include "AirframeType.h"
#include "Fact.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "PX4AirframeLoader.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(AirframeComponentControllerLog, "zvt.autopilotplugins.px4.airframecomponentcontroller")

namespace {

const QString kAutostart = QStringLiteral("SYS_AUTOSTART");
const QString kAutoconfig = QStringLiteral("SYS_AUTOCONFIG");
// How long the vehicle has to confirm both parameters before the change is given up.
constexpr int kConfirmTimeoutMs = 15000;
// Gap between the second confirmation and the restart command, which also lets the confirming slot
// return first.
constexpr int kRebootDelayMs = 800;

} // namespace

AirframeComponentController::AirframeComponentController(QObject *parent)
    : FactPanelController(parent)
{
    // QML type registration belongs to the process and not to one controller, so later controllers
    // skip it.
    static bool s_typesRegistered = false;
    if (!s_typesRegistered) {
        s_typesRegistered = true;
        (void)qmlRegisterUncreatableType<AirframeType>("Zavolta.Controllers", 1, 0, "AiframeType",
                                                       QStringLiteral("Can only reference AirframeType"));
        (void)qmlRegisterUncreatableType<Airframe>("Zavolta.Controllers", 1, 0, "Aiframe",
                                                   QStringLiteral("Can only reference Airframe"));
    }
    _confirmTimer.setSingleShot(true);
    (void)connect(&_confirmTimer, &QTimer::timeout, this, &AirframeComponentController::_confirmTimeout);

    // Without both parameters the page stays empty: no airframe groups, and an autostart id of 0.
    if (!_allParametersExists(-1, {kAutostart, kAutoconfig})) {
        return;
    }
    _autostartId = getParameterFact(-1, kAutostart)->rawValue().toInt();
    bool matched = false;
    const AirframeGroupTable &groups = PX4AirframeLoader::airframeGroups();
    for (const AirframeGroupRecord &group : groups) {
        // The controller is the parent and so deletes the group objects; the list handed to QML
        // holds just pointers to them.
        auto *type = new AirframeType(group.name, group.imageResource, this);
        for (int i = 0; i < group.airframes.size(); ++i) {
            const AirframeRecord &airframe = group.airframes.at(i);
            if (airframe.autostartId == _autostartId) {
                // The search goes on after a match. If an id occurs twice, a warning is logged and
                // the later entry sets the current type, name and index.
                if (matched) {
                    qCWarning(AirframeComponentControllerLog)
                        << "AirframeComponentController::AirframeComponentController duplicate ids found:"
                        << _autostartId;
                }
                matched = true;
                _currentAirframeType = group.name;
                _currentVehicleName = airframe.name;
                // Counts within its own group, so it identifies an airframe only together with
                // _currentAirframeType.
                _currentVehicleIndex = i;
            }
            type->addAirframe(airframe.name, airframe.autostartId);
        }
        _airframeTypes.append(QVariant::fromValue(type));
    }
    // An id that is set but absent from the stock list is a custom configuration; 0 means none has
    // been chosen.
    if (_autostartId != 0 && !matched) {
        _showCustomConfigPanel = true;
        emit showCustomConfigPanelChanged(true);
    }
}

AirframeComponentController::~AirframeComponentController()
{
    // The override cursor belongs to the application and would outlive a controller destroyed in
    // the middle of a change.
    if (_applying) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void AirframeComponentController::setAutostartId(int id)
{
    if (id != _autostartId) {
        _autostartId = id;
        emit autostartIdChanged(id);
    }
}

void AirframeComponentController::setShowCustomConfigPanel(bool show)
{
    if (show != _showCustomConfigPanel) {
        _showCustomConfigPanel = show;
        emit showCustomConfigPanelChanged(show);
    }
}

void AirframeComponentController::changeAutostart()
{
    // The change ends by dropping all links, which would cut off the other vehicles too.
    if (MultiVehicleManager::instance()->vehicles()->count() > 1) {
        ZvtAppServices::instance()->showAppMessage(
            tr("You cannot change airframe configuration while connected to multiple vehicles."));
        return;
    }
    if (_applying || !parameterExists(-1, kAutostart) || !parameterExists(-1, kAutoconfig)) {
        return;
    }
    _applying = true;
    // Qt stacks override cursors, so this call needs exactly one restore: in the timeout, after
    // the restart, or in the destructor, whichever ends the change.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    _autostartFact = getParameterFact(-1, kAutostart);
    _autoconfigFact = getParameterFact(-1, kAutoconfig);
    // The count and flags of an earlier attempt are cleared before the signals are connected, or
    // an old confirmation would count towards this one.
    _waitParamWriteSignalCount = 0;
    _autostartConfirmed = false;
    _autoconfigConfirmed = false;
    (void)connect(_autostartFact, &Fact::vehicleUpdated, this, &AirframeComponentController::_waitParamWriteSignal);
    (void)connect(_autoconfigFact, &Fact::vehicleUpdated, this, &AirframeComponentController::_waitParamWriteSignal);
    // The connections and the timer come before the writes, so that a confirmation arriving at
    // once is neither missed nor followed by a timer started too late to be stopped.
    _confirmTimer.start(ZvtTimerScale::ms(kConfirmTimeoutMs));
    _autostartFact->forceSetRawValue(_autostartId);
    // The value expected back for this parameter is the literal 1 in _waitParamWriteSignal(), so
    // the two places must agree.
    _autoconfigFact->forceSetRawValue(1);
}

void AirframeComponentController::_waitParamWriteSignal(const QVariant &value)
{
    // Only the vehicle reporting the written value confirms it: a failed write is read back with the old one.
    const bool autostart = sender() == _autostartFact;
    // One slot serves both parameters, and sender() decides which value is expected. With 4001
    // chosen, a report of 0 from the autostart parameter is ignored and 4001 is accepted.
    const int written = autostart ? _autostartId : 1;
    bool &confirmed = autostart ? _autostartConfirmed : _autoconfigConfirmed;
    // The flag lets a parameter count once, so two reports of the same one cannot reach the total
    // of 2 while the other is still open.
    if (confirmed || value.toInt() != written) {
        return;
    }
    confirmed = true;
    if (++_waitParamWriteSignalCount == 2) {
        _stopWaiting();
        // With this object as context, the call is dropped if the controller is destroyed during
        // the delay.
        QTimer::singleShot(kRebootDelayMs, this, &AirframeComponentController::_rebootAfterStackUnwind);
    }
}

void AirframeComponentController::_stopWaiting()
{
    _confirmTimer.stop();
    // The facts are held in QPointer, so one deleted during the wait shows up here as null and has
    // no connection left to remove.
    for (Fact *fact : {_autostartFact.data(), _autoconfigFact.data()}) {
        if (fact) {
            (void)disconnect(fact, &Fact::vehicleUpdated, this, &AirframeComponentController::_waitParamWriteSignal);
        }
    }
}

void AirframeComponentController::_confirmTimeout()
{
    // The vehicle never confirmed the new airframe: no restart, no disconnect, and the cursor back.
    _stopWaiting();
    // Cleared so that changeAutostart() can be called again after the failure.
    _applying = false;
    QGuiApplication::restoreOverrideCursor();
    qCWarning(AirframeComponentControllerLog) << "Airframe parameters not confirmed by the vehicle";
    ZvtAppServices::instance()->showAppMessage(
        tr("The vehicle did not confirm the new airframe configuration. It has not been restarted."));
}

void AirframeComponentController::_rebootAfterStackUnwind()
{
    if (auto *vehicle = qobject_cast<Vehicle *>(this->vehicle())) {
        // In MAVLink, 1 as the first parameter of this command asks the autopilot to reboot.
        vehicle->sendMavCommand(vehicle->defaultComponentId(), MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN, true, 1.0f);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Spends at least 2000 times 500 microseconds, about one second, handling events so that the
    // command can leave before the links are closed. User input is held back, and _applying is
    // still true, so changeAutostart() returns early if something calls it from this loop.
    for (int i = 0; i < 2000; ++i) {
        QThread::usleep(500);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    _applying = false;
    QGuiApplication::restoreOverrideCursor();
    // Comes last, since the restart command needs the link that this closes.
    LinkManager::instance()->disconnectAll();
}
