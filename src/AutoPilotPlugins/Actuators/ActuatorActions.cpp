/*
 * Labels actuator actions, sends them as MAVLink commands and keeps them in groups.
 * Action::trigger() returns at once; the result handler later clears the in-progress flag and
 * reports a refusal to the user. An action may be deleted in between, so the handler reaches it
 * only through a guarded pointer.
 */
#include "ActuatorActions.h"

#include "ActuatorsConfigLog.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <memory>

namespace ActuatorActions {

QString kindLabel(ActuatorActionKind kind)
{
    switch (kind) {
    case ActuatorActionKind::Beep:
        return QCoreApplication::translate("ActuatorAction", "Beep");
    case ActuatorActionKind::Mode3dOn:
        return QCoreApplication::translate("ActuatorAction", "3D mode: On");
    case ActuatorActionKind::Mode3dOff:
        return QCoreApplication::translate("ActuatorAction", "3D mode: Off");
    case ActuatorActionKind::SpinDirection1:
        return QCoreApplication::translate("ActuatorAction", "Set Spin Direction 1");
    case ActuatorActionKind::SpinDirection2:
        return QCoreApplication::translate("ActuatorAction", "Set Spin Direction 2");
    }
    // There is no default case, which lets the compiler warn when a new kind has no label.
    return QString();
}

Action::Action(ActuatorActionKind kind, const QString &label, int outputFunction, Vehicle *vehicle)
    : _label(label)
    , _outputFunction(outputFunction)
    , _kind(kind)
    , _vehicle(vehicle)
{}

void Action::trigger()
{
    if (_commandInProgress || !_vehicle) {
        return;
    }
    qCDebug(ActuatorsConfigLog) << "Sending actuator action, function:" << _outputFunction << "type:" << int(_kind);
    // Parameter updates delete the actions, also while a command is in flight: the handler holds a guard.
    Vehicle::MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = [](void *context, int, const mavlink_command_ack_t &ack,
                           Vehicle::MavCmdResultFailureCode_t failureCode) {
        // Takes over the guard allocated in trigger() and frees it on return, so the handler must
        // run once per command.
        std::unique_ptr<QPointer<Action>> action(static_cast<QPointer<Action> *>(context));
        // A missing response clears the flag without a message from here.
        const bool failed = failureCode != Vehicle::MavCmdResultNoResponse && ack.result != MAV_RESULT_ACCEPTED;
        if (*action) {
            (*action)->_commandInProgress = false;
        }
        // Outside the guard test, so a refusal is shown even if the action is gone.
        if (failed) {
            ZvtAppServices::instance()->showAppMessage(
                QCoreApplication::translate("ActuatorAction", "Actuator action command failed"));
        }
    };
    handlers.resultContext = new QPointer<Action>(this);
    // Set before sending, so a result delivered during the call is not overwritten afterwards.
    _commandInProgress = true;
    // The kind's numeric value goes out as parameter 1, so renumbering the enum changes the
    // command. Parameter 5 is the function plus 1000: function 101 is sent as 1101.
    _vehicle->sendMavCommandWithHandler(&handlers, 1, MAV_CMD_CONFIGURE_ACTUATOR, float(int(_kind)), 0.f, 0.f, 0.f,
                                        float(_outputFunction + 1000), 0.f, 0.f);
}

ActionGroup::ActionGroup(QObject *parent, const QString &label, ActuatorActionKind kind)
    : QObject(parent)
    , _label(label)
    , _actions(new QmlObjectListModel(this))
    , _kind(kind)
{}

ActionGroup::~ActionGroup()
{
    // Deletes the actions while the model still exists; the model itself is a child of the group
    // and goes with the QObject base.
    _actions->clearAndDeleteContents();
}

void ActionGroup::addAction(Action *action)
{
    _actions->append(action);
}

} // namespace ActuatorActions
