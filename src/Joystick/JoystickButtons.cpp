// Joystick: the button actions, their list and what a press or release runs.
#include "Joystick.h"

#include "AssignableButtonAction.h"
#include "MavlinkAction.h"
#include "MavlinkActionManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "ZvtJoystickHooks.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QSettings>

ZVT_LOGGING_CATEGORY(JoystickButtonsLog, "zvt.joystick.joystick")

namespace {

// Doubles as a list entry and as the answer for a button without an assignment; passing it to
// setButtonAction clears the button.
const QString kNoAction = QStringLiteral("No Action");

// The name is also the key: _runButtonAction compares the assigned text with its own literals, so
// a name changed here but not there would fall through to the unknownAction branch.
struct FixedAction
{
    const char *name;
    // Decides whether setButtonRepeat may turn repeat on; _canRepeat reads it back through the
    // model entry built from this row.
    bool canRepeat;
};

// The actions after the flight modes, in list order.
const FixedAction kActionsAfterModes[] = {
    {"VTOL: Fixed Wing", false},       {"VTOL: Multi-Rotor", false},     {"Continuous Zoom In", true},
    {"Continuous Zoom Out", true},     {"Step Zoom In", true},           {"Step Zoom Out", true},
    {"Next Video Stream", false},      {"Previous Video Stream", false}, {"Next Camera", false},
    {"Previous Camera", false},        {"Trigger Camera", false},        {"Start Recording Video", false},
    {"Stop Recording Video", false},   {"Toggle Recording Video", false}, {"Gimbal Down", false},
    {"Gimbal Up", false},              {"Gimbal Left", false},           {"Gimbal Right", false},
    {"Gimbal Center", false},          {"Gimbal Yaw Lock", false},       {"Gimbal Yaw Follow", false},
    {"Emergency Stop", false},         {"Gripper Close", false},         {"Gripper Open", false},
    {"Landing gear deploy", false},    {"Landing gear retract", false},  {"Motor Interlock enable", false},
    {"Motor Interlock disable", false},
};

} // namespace

QString Joystick::disabledActionName() const
{
    return kNoAction;
}

// Unassigned slots are filled with kNoAction instead of being left out, so position i in the list
// is button i.
QStringList Joystick::buttonActions() const
{
    QMutexLocker locker(&_lock);
    QStringList list;
    for (const auto &assignment : _assignments) {
        list.append(assignment ? assignment->action : kNoAction);
    }
    return list;
}

// Looks the name up in the current action list, and the first entry with that name decides. A name
// that is not listed, such as a flight mode of another vehicle, counts as not repeatable. Both
// setters call this with _lock held.
bool Joystick::_canRepeat(const QString &action) const
{
    for (int i = 0; i < _assignableActions->count(); ++i) {
        auto *entry = qobject_cast<AssignableButtonAction *>(_assignableActions->get(i));
        if (entry && entry->action() == action) {
            return entry->canRepeat();
        }
    }
    return false;
}

// Builds the list from scratch in a fixed order: no action, arming, flight modes, the fixed table,
// custom actions, MAVLink actions. Duplicate names are kept, and the earlier entry wins in
// _canRepeat. A MAVLink action labelled "Step Zoom In" would therefore count as repeatable, and
// pressing it would run the built-in zoom.
void Joystick::_rebuildActionList(Vehicle *vehicle)
{
    if (_assignableActions->count() > 0) {
        _assignableActions->clearAndDeleteContents();
    }
    _actionTitles.clear();
    const auto add = [this](const QString &name, bool canRepeat) {
        // The model owns its entries, so that those of a joystick that goes are deleted with it.
        _assignableActions->append(new AssignableButtonAction(name, canRepeat, _assignableActions));
    };
    add(kNoAction, false);
    add(QStringLiteral("Arm"), false);
    add(QStringLiteral("Disarm"), false);
    add(QStringLiteral("Toggle Arm"), false);
    // Without a vehicle the list has no flight modes, but the other groups are still added.
    if (vehicle) {
        for (const QString &mode : vehicle->flightModes()) {
            add(mode, false);
        }
    }
    for (const FixedAction &action : kActionsAfterModes) {
        add(QLatin1String(action.name), action.canRepeat);
    }
    // Name and flag are copied into an entry of our own and the object received is deleted, so
    // ownership passes to this loop. The hook has to hand out new objects on each call, or the
    // next rebuild would read deleted ones.
    for (AssignableButtonAction *action : ZvtJoystickHooks::instance()->customJoystickActions()) {
        add(action->action(), action->canRepeat());
        delete action;
    }
    QmlObjectListModel *mavlinkActions = _mavlinkActionManager->actions();
    for (int i = 0; i < mavlinkActions->count(); ++i) {
        if (auto *action = qobject_cast<MavlinkAction *>(mavlinkActions->get(i))) {
            add(action->label(), false);
        }
    }
    // The titles are read back from the finished model, so both lists share the same order and
    // indexes. The cast needs no check because the entries all come from add above.
    for (int i = 0; i < _assignableActions->count(); ++i) {
        _actionTitles.append(qobject_cast<AssignableButtonAction *>(_assignableActions->get(i))->action());
    }
    // Sent last, so that a listener finds the model and the titles both complete.
    emit assignableActionsChanged();
}

// Assigns an action, or clears the button when the text is empty or kNoAction. Replacing an action
// keeps the repeat flag if the new one can repeat: going from "Step Zoom In" to "Step Zoom Out"
// keeps it, going to "Arm" drops it.
void Joystick::setButtonAction(int button, const QString &action)
{
    if (!_validButton(button)) {
        qCWarning(JoystickButtonsLog) << "Invalid button index" << button;
        return;
    }
    qCWarning(JoystickButtonsLog) << "setButtonAction:" << button << action;
    SettingsWrites values;
    QStringList removed;
    {
        QMutexLocker locker(&_lock);
        std::unique_ptr<ButtonAssignment> &assignment = _assignments[size_t(button)];
        if (!action.isEmpty() && action != kNoAction) {
            if (!assignment) {
                assignment = std::make_unique<ButtonAssignment>();
                // Started along with the assignment because _processPresses reads elapsed()
                // without checking that the timer runs.
                assignment->repeatTimer.start();
            }
            assignment->action = action;
            if (!_canRepeat(action)) {
                assignment->repeat = false;
            }
            // Collected while the lock is held, so that the values written later belong to this
            // very change.
            values = _buttonSettingValues(button);
        } else if (assignment) {
            assignment.reset();
            // Both keys of the button go together; for button 3 these are ButtonActionName3 and
            // ButtonActionRepeat3.
            removed = {QStringLiteral("ButtonActionName%1").arg(button), QStringLiteral("ButtonActionRepeat%1").arg(button)};
        }
    }
    // Written outside the lock: the poll loop never waits for the settings file.
    _writeButtonSettings(values, removed);
    emit buttonActionsChanged();
}

// An invalid index and an unassigned button give the same answer; only the invalid one logs a
// warning.
QString Joystick::getButtonAction(int button) const
{
    if (!_validButton(button)) {
        qCWarning(JoystickButtonsLog) << "Invalid button index" << button;
        return kNoAction;
    }
    QMutexLocker locker(&_lock);
    const auto &assignment = _assignments[size_t(button)];
    return assignment ? assignment->action : kNoAction;
}

// Needs an existing assignment, otherwise nothing is changed or written. What gets stored is the
// resulting flag and not the request: asking for repeat on "Arm" writes false.
void Joystick::setButtonRepeat(int button, bool repeat)
{
    if (!_validButton(button)) {
        qCWarning(JoystickButtonsLog) << "Invalid button index" << button;
        return;
    }
    bool stored = false;
    {
        QMutexLocker locker(&_lock);
        const auto &assignment = _assignments[size_t(button)];
        if (!assignment) {
            return;
        }
        // An action that cannot repeat never repeats.
        assignment->repeat = repeat && _canRepeat(assignment->action);
        // Restarting the timer makes a button that is already held wait a full period before its
        // first repeat.
        assignment->repeatTimer.start();
        // Copied out under the lock, since the assignment may be replaced or removed once the lock
        // is released.
        stored = assignment->repeat;
    }
    _writeButtonSettings({{QStringLiteral("ButtonActionRepeat%1").arg(button), stored}}, {});
}

bool Joystick::getButtonRepeat(int button) const
{
    if (!_validButton(button)) {
        qCWarning(JoystickButtonsLog) << "Invalid button index" << button;
        return false;
    }
    QMutexLocker locker(&_lock);
    const auto &assignment = _assignments[size_t(button)];
    return assignment && assignment->repeat;
}

// Runs one cycle over the buttons. _buttons holds the new states and before those of the previous
// cycle: Down is a fresh press, Held one that has been dealt with, and a release shows as Up now
// but not before. The action signals are emitted with _lock held, so directly connected slots run
// under it too.
void Joystick::_processPresses(const std::array<ButtonState, 256> &before)
{
    QMutexLocker locker(&_lock);
    // Period in milliseconds with the fraction cut off: 5 Hz gives 200, 3 Hz gives 333.
    const qint64 repeatPeriod = qint64(1000.0f / _buttonFrequencyHz);
    for (int i = 0; i < _totalButtonCount; ++i) {
        ButtonState &state = _buttons[size_t(i)];
        ButtonAssignment *assignment = _assignments[size_t(i)].get();
        if (state != ButtonState::Up) {
            if (!assignment) {
                // Marking the press as dealt with keeps an action assigned while the button is
                // down from firing as if it had just been pressed.
                state = ButtonState::Held;
                continue;
            }
            if (assignment->action.isEmpty() || assignment->action == kNoAction) {
                continue;
            }
            if (assignment->repeat) {
                // The timer runs on across releases, so it also limits quick taps. At 5 Hz, a
                // second tap 100 ms after the first runs only if the button is still down once
                // more than 200 ms have passed.
                if (assignment->repeatTimer.elapsed() > repeatPeriod) {
                    assignment->repeatTimer.start();
                    qCDebug(JoystickButtonsLog) << "Repeat button triggered" << i << assignment->action;
                    _runButtonAction(assignment->action, true);
                }
            } else if (state == ButtonState::Down) {
                // Buttons that share an action work as a combination: it fires only when all of
                // them are down. With "Arm" on buttons 2 and 5, pressing 2 alone does nothing but
                // turn it Held; pressing 5 afterwards finds 2 not Up and fires.
                QList<int> set{i};
                bool complete = true;
                for (int j = 0; j < _totalButtonCount && complete; ++j) {
                    const ButtonAssignment *other = _assignments[size_t(j)].get();
                    if (j == i || !other || other->action != assignment->action) {
                        continue;
                    }
                    // Only Up breaks the set. Held counts as pressed, so the buttons need not go
                    // down in the same cycle.
                    if (_buttons[size_t(j)] == ButtonState::Up) {
                        complete = false;
                    } else {
                        set.append(j);
                    }
                }
                if (complete) {
                    qCDebug(JoystickButtonsLog) << "Action triggered" << set << assignment->action;
                    _runButtonAction(assignment->action, true);
                    // Buttons of the set that went down in this same cycle are taken: the action fires once.
                    for (const int j : std::as_const(set)) {
                        _buttons[size_t(j)] = ButtonState::Held;
                    }
                }
            }
            // From here on a non-repeating action stays quiet until the button has come up and
            // gone down again.
            state = ButtonState::Held;
        } else if (i < 256 && before[size_t(i)] != ButtonState::Up) {
            // Releases are handled per button, without looking at the set, so the first button of
            // a combination to come up already ends a continuous zoom or gimbal movement.
            if (assignment && !assignment->action.isEmpty() && assignment->action != kNoAction) {
                qCDebug(JoystickButtonsLog) << "Button up" << i << assignment->action;
                _runButtonAction(assignment->action, false);
            }
        }
    }
}

// Turns an action name into its signal. Most actions react to the press alone; continuous zoom and
// gimbal pitch and yaw also use the release, to stop. The order of the tests matters: built-in
// names and flight modes are taken before the text is tried as a MAVLink label.
void Joystick::_runButtonAction(const QString &action, bool buttonDown)
{
    // _processPresses already holds this lock when it calls here, so _lock must be recursive; a
    // plain mutex would deadlock on the first press.
    QMutexLocker locker(&_lock);
    if (!_vehicleTakesJoystick() || action == kNoAction) {
        return;
    }
    const auto is = [&action](const char *name) { return action == QLatin1String(name); };
    if (is("Arm")) {
        if (buttonDown) emit setArmed(true);
    } else if (is("Disarm")) {
        if (buttonDown) emit setArmed(false);
    } else if (is("Toggle Arm")) {
        if (buttonDown) emit setArmed(!_vehicle->armed());
    } else if (is("VTOL: Fixed Wing")) {
        if (buttonDown) emit setVtolInFwdFlight(true);
    } else if (is("VTOL: Multi-Rotor")) {
        if (buttonDown) emit setVtolInFwdFlight(false);
    } else if (_vehicleFlightModes.contains(action)) {
        // The modes come from _vehicleFlightModes, so a mode the current vehicle lacks is not
        // matched here and ends in the last branch.
        if (buttonDown) emit setFlightMode(action);
    } else if (is("Continuous Zoom In") || is("Continuous Zoom Out")) {
        if (buttonDown) {
            emit startContinuousZoom(is("Continuous Zoom In") ? 1 : -1);
        } else {
            // One stop serves both directions, so the release need not know which way the zoom was
            // going.
            emit stopContinuousZoom();
        }
    } else if (is("Step Zoom In") || is("Step Zoom Out")) {
        if (buttonDown) emit stepZoom(is("Step Zoom In") ? 1 : -1);
    } else if (is("Next Video Stream") || is("Previous Video Stream")) {
        if (buttonDown) emit stepStream(is("Next Video Stream") ? 1 : -1);
    } else if (is("Next Camera") || is("Previous Camera")) {
        if (buttonDown) emit stepCamera(is("Next Camera") ? 1 : -1);
    } else if (is("Trigger Camera")) {
        if (buttonDown) emit triggerCamera();
    } else if (is("Start Recording Video")) {
        if (buttonDown) emit startVideoRecord();
    } else if (is("Stop Recording Video")) {
        if (buttonDown) emit stopVideoRecord();
    } else if (is("Toggle Recording Video")) {
        if (buttonDown) emit toggleVideoRecord();
    } else if (is("Gimbal Up") || is("Gimbal Down")) {
        if (buttonDown) {
            emit gimbalPitchStart(is("Gimbal Up") ? 1 : -1);
        } else {
            emit gimbalPitchStop();
        }
    } else if (is("Gimbal Left") || is("Gimbal Right")) {
        if (buttonDown) {
            emit gimbalYawStart(is("Gimbal Left") ? -1 : 1);
        } else {
            emit gimbalYawStop();
        }
    } else if (is("Gimbal Center")) {
        if (buttonDown) emit centerGimbal();
    } else if (is("Gimbal Yaw Lock") || is("Gimbal Yaw Follow")) {
        if (buttonDown) emit gimbalYawLock(is("Gimbal Yaw Lock"));
    } else if (is("Emergency Stop")) {
        if (buttonDown) emit emergencyStop();
    } else if (is("Gripper Close") || is("Gripper Open")) {
        if (buttonDown) {
            emit gripperAction(is("Gripper Close") ? ZvtMAVLink::Gripper_grab : ZvtMAVLink::Gripper_release);
        }
    } else if (is("Landing gear deploy")) {
        if (buttonDown) emit landingGearDeploy();
    } else if (is("Landing gear retract")) {
        if (buttonDown) emit landingGearRetract();
    } else if (is("Motor Interlock enable") || is("Motor Interlock disable")) {
        if (buttonDown) emit motorInterlock(is("Motor Interlock enable"));
    } else if (buttonDown) {
        // Reached by custom and MAVLink actions and by names nothing above matched. The signal
        // goes out for all of them, before any MAVLink lookup.
        emit unknownAction(action);
        // The MAVLink action is looked up and sent on the GUI thread.
        QPointer<Vehicle> vehicle = _vehicle;
        // The call runs later, so the action is captured as a copy, and the QPointer turns null if
        // the vehicle is deleted in the meantime. With this as context, Qt drops the call if the
        // joystick is destroyed first.
        QMetaObject::invokeMethod(this, [this, action, vehicle]() {
            QmlObjectListModel *actions = _mavlinkActionManager->actions();
            for (int i = 0; i < actions->count(); ++i) {
                auto *mavlinkAction = qobject_cast<MavlinkAction *>(actions->get(i));
                if (mavlinkAction && mavlinkAction->label() == action) {
                    if (vehicle) {
                        mavlinkAction->sendTo(vehicle);
                    }
                    // Only the first action with the label is sent, even if several share it.
                    return;
                }
            }
        }, Qt::QueuedConnection);
    }
}
