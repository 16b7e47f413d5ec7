/*
 * Finds out which output drives which motor by spinning motors one at a time and letting the user
 * click the one that moved. The order of calls is prepareAssignment, startAssignment, then one
 * accepted motorClicked per motor, with the state going from Idle through Prepared to Running and
 * back. Between clicks, a timer calls spinTimeout, which sends the test command, and _handleResult
 * takes the reply and unlocks the next click. The Facts gathered during preparation are used until
 * the last click, so they must stay alive that long.
 */
#include "MotorAssignment.h"

#include "ActuatorOutputs.h"
#include "ActuatorsConfigLog.h"
#include "Fact.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtTimerScale.h"

#include <QtCore/QPointer>

#include <memory>

// The timer is single-shot, so a spin happens only after startAssignment or an accepted click has
// armed it; motors never spin in a free-running loop.
MotorAssignment::MotorAssignment(QObject *parent, Vehicle *vehicle, QmlObjectListModel *outputs)
    : QObject(parent)
    , _vehicle(vehicle)
    , _outputs(outputs)
{
    _spinTimer.setSingleShot(true);
    (void)connect(&_spinTimer, &QTimer::timeout, this, &MotorAssignment::spinTimeout);
}

void MotorAssignment::_setState(State state)
{
    _state = state;
    emit activeChanged();
}

bool MotorAssignment::prepareAssignment(int selectedOutputIndex, int firstMotorFunction, int motorCount)
{
    if (_state != State::Idle) {
        qCWarning(ActuatorsConfigLog) << "Already init/running";
    }
    _functionParams.clear();
    for (int i = 0; i < _outputs->count(); ++i) {
        QList<Fact *> facts;
        _outputs->value<ActuatorOutputs::ActuatorOutput *>(i)->getAllChannelFunctions(facts);
        _functionParams.append(facts);
    }
    // Flags per motor count distinct functions, not channels. With first function 101 and four
    // motors, channels holding 101, 102, 102 and 0 give a count of 2, since the duplicate sets the
    // same flag again.
    QList<bool> assigned(motorCount, false);
    QList<bool> assignedSelected(motorCount, false);
    for (int group = 0; group < _functionParams.size(); ++group) {
        for (Fact *fact : std::as_const(_functionParams.at(group))) {
            const int value = fact->rawValue().toInt();
            if (value >= firstMotorFunction && value < firstMotorFunction + motorCount) {
                assigned[value - firstMotorFunction] = true;
                if (group == selectedOutputIndex) {
                    assignedSelected[value - firstMotorFunction] = true;
                }
            }
        }
    }
    const int anywhere = int(assigned.count(true));
    const int onSelected = int(assignedSelected.count(true));

    _assignFirst = false;
    QString extra;
    // Automatic assignment is offered only if the selected output has a channel for every motor.
    // With six motors and a four-channel output this block is skipped, and the existing assignment
    // must already be complete.
    if (selectedOutputIndex >= 0 && selectedOutputIndex < _functionParams.size()
        && _functionParams.at(selectedOutputIndex).size() >= motorCount) {
        // Escaped because the label is placed inside a message that contains HTML markup.
        const QString label = _outputs->value<ActuatorOutputs::ActuatorOutput *>(selectedOutputIndex)->label().toHtmlEscaped();
        if (anywhere == 0) {
            _assignFirst = true;
            extra = tr("<br />No motors are assigned yet.\nBy saying yes, all motors will be assigned to the first %1 "
                       "channels of the selected output (%2)\n (you can also first assign all motors, then start the "
                       "identification).<br />")
                        .arg(motorCount)
                        .arg(label);
        } else if (onSelected == 0) {
            _assignFirst = true;
            extra = tr("<br />Motors are currently assigned to a different output.\nBy saying yes, all motors will be "
                       "reassigned to the first %1 channels of the selected output (%2).<br />")
                        .arg(motorCount)
                        .arg(label);
        }
    }
    // Reached with a partial assignment that cannot be replaced automatically. Spinning needs
    // every motor function on some channel, otherwise one step would move nothing and the user
    // would have no motor to click.
    if (!_assignFirst && anywhere < motorCount) {
        _message = tr("Not all motors are assigned yet. Either clear all existing assignments or assign all motors to "
                      "an output.");
        emit messageChanged();
        return false;
    }
    _message = tr("This will automatically spin individual motors at 15% thrust.<br /><br />\n"
                  "<b>Warning: Only proceed if you removed all propellers</b>.<br />\n"
                  "%1\n"
                  "<br />\n"
                  "The procedure is as following:<br />\n"
                  "- After confirming, the first motor starts to spin for 0.5 seconds.<br />\n"
                  "- Then click on the motor that was spinning.<br />\n"
                  "- The above steps are repeated for all motors.<br />\n"
                  "- The motor output functions will automatically be reassigned by the selected order.<br />\n"
                  "<br />\n"
                  "Do you wish to proceed?")
                   .arg(extra);
    emit messageChanged();
    _selectedOutput = selectedOutputIndex;
    _firstMotorFunction = firstMotorFunction;
    _motorCount = motorCount;
    _clickedMotors.clear();
    _spunSinceClick = false;
    _setState(State::Prepared);
    return true;
}

void MotorAssignment::startAssignment()
{
    if (_state != State::Prepared) {
        qCWarning(ActuatorsConfigLog) << "Invalid state";
        return;
    }
    const int first = _firstMotorFunction;
    // Motor functions are cleared on all outputs first, then written to the selected one. Without
    // the clearing, a motor could remain on its old output as well and two channels would carry
    // the same function. Whatever the first channels held before is replaced.
    if (_assignFirst) {
        for (const QList<Fact *> &facts : std::as_const(_functionParams)) {
            for (Fact *fact : facts) {
                const int value = fact->rawValue().toInt();
                if (value >= first && value < first + _motorCount) {
                    fact->setRawValue(0);
                }
            }
        }
        const QList<Fact *> &selected = _functionParams.at(_selectedOutput);
        for (int i = 0; i < _motorCount && i < selected.size(); ++i) {
            selected.at(i)->setRawValue(first + i);
        }
    }
    _setState(State::Running);
    _spinTimer.start(ZvtTimerScale::ms(_assignFirst ? kFirstSpinAfterAssignMs : kSpinAfterClickMs));
}

void MotorAssignment::spinTimeout()
{
    // Allows one outstanding command at a time, and drops a timeout that arrives after the run has
    // ended.
    if (_commandInFlight || _state != State::Running) {
        return;
    }
    _spinTimer.stop();
    // The number of accepted clicks doubles as the step counter. With first function 101, no
    // clicks spin 101 and two clicks spin 103.
    const int function = _firstMotorFunction + int(_clickedMotors.size());
    qCDebug(ActuatorsConfigLog) << "Sending actuator test function:" << function << "value:" << kSpinThrust;
    Vehicle::MavCmdAckHandlerInfo_s handlers;
    handlers.onResult = [](void *context, int, const mavlink_command_ack_t &ack,
                           Vehicle::MavCmdResultFailureCode_t failureCode) {
        std::unique_ptr<QPointer<MotorAssignment>> assignment(static_cast<QPointer<MotorAssignment> *>(context));
        if (*assignment) {
            (*assignment)->_handleResult(ack.result, failureCode == Vehicle::MavCmdResultNoResponse);
        }
    };
    // The reply may arrive after this object is gone, so the context is a heap-allocated QPointer,
    // which turns null on destruction, instead of a plain this. The callback takes ownership and
    // frees it, so it must not be used again after that.
    handlers.resultContext = new QPointer<MotorAssignment>(this);
    _commandInFlight = true;
    _vehicle->sendMavCommandWithHandler(&handlers, 1, MAV_CMD_ACTUATOR_TEST, kSpinThrust, kSpinSeconds, 0.f, 0.f,
                                        float(function + 1000), 0.f, 0.f);
}

void MotorAssignment::_handleResult(int result, bool noResponse)
{
    // Cleared before the state check, so that a reply arriving after an abort still releases the
    // lock for the next run.
    _commandInFlight = false;
    if (noResponse || _state != State::Running) {
        return;
    }
    if (result != MAV_RESULT_ACCEPTED) {
        _spinTimer.stop();
        _setState(State::Idle);
        emit onAbort();
        ZvtAppServices::instance()->showAppMessage(tr("Actuator test command failed"));
        return;
    }
    // Only an accepted command opens the way for a click, because only then has the user had a
    // motor to watch.
    _spunSinceClick = true;
}

bool MotorAssignment::motorClicked(int motorIndex)
{
    if (_state != State::Running) {
        qCDebug(ActuatorsConfigLog) << "Not running";
        return false;
    }
    // A motor is placed only after it was shown to the user: a stray click must not decide a motor's output.
    if (!_spunSinceClick) {
        qCDebug(ActuatorsConfigLog) << "No motor spun since the last click";
        return false;
    }
    _spunSinceClick = false;
    _clickedMotors.append(motorIndex);
    // Clicks before the last one are only recorded and no parameter is written, so an abort midway
    // leaves the outputs as startAssignment left them.
    if (_clickedMotors.size() < _motorCount) {
        _spinTimer.start(ZvtTimerScale::ms(kSpinAfterClickMs));
        return true;
    }
    const int first = _firstMotorFunction;
    for (const QList<Fact *> &facts : std::as_const(_functionParams)) {
        for (Fact *fact : facts) {
            const int value = fact->rawValue().toInt();
            if (value >= first && value < first + _motorCount) {
                // The motor clicked at step n replaces the function that was spun at step n. With
                // first function 101 and clicks 2, 0, 1, 3, the channel holding 101 gets 103, 102
                // becomes 101, 103 becomes 102 and 104 stays. Each value is read just before its
                // own Fact is written, so a new value is not mapped a second time.
                fact->setRawValue(first + _clickedMotors.at(value - first));
            }
        }
    }
    _setState(State::Idle);
    return true;
}

void MotorAssignment::abortAssignment()
{
    // Stopping the timer prevents a pending spin. A command already sent may still be answered,
    // and _handleResult ignores that answer because the state is Idle.
    _spinTimer.stop();
    _setState(State::Idle);
    emit onAbort();
}
