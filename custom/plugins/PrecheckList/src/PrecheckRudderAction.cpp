/*
 * Leads the operator through two flight modes, with _step recording how far the check has come.
 * start() switches to the first mode and sets step 1, and next() moves to step 2 and then emits
 * passed(). Both rely on _switchMode(), which runs a nested event loop, so after it they test that
 * the action still exists before touching a member.
 */
#include "PrecheckRudderAction.h"

#include "ArduPlaneFirmwarePlugin.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

ZVT_LOGGING_CATEGORY(PrecheckRudderActionLog, "gcs.plugins.prechecklist.rudder")

PrecheckRudderAction::PrecheckRudderAction(QObject *parent)
    : PrecheckVehicleBaseAction(parent)
    , _currentTips(tr("Click the \u201cStart\u201d button to check the control rudder."))
{
}

void PrecheckRudderAction::setCurrentTips(const QString &tips)
{
    if (tips != _currentTips) {
        _currentTips = tips;
        emit currentTipsChanged();
    }
}

bool PrecheckRudderAction::_planeVehicle() const
{
    Vehicle *v = vehicle();
    return v && (v->vtol() || v->fixedWing());
}

bool PrecheckRudderAction::_switchMode(const QString &mode)
{
    // The wait runs events: the vehicle, and this action with its page, may go meanwhile.
    QPointer<PrecheckRudderAction> self(this);
    QPointer<Vehicle> v(vehicle());
    for (int attempt = 0; attempt < modeAttempts; attempt++) {
        if (!self || !v) {
            return false;
        }
        // The request is repeated on each attempt. With 4 attempts of 10 polls at 100 ms, an
        // unscaled wait lasts about 4 s before the method gives up.
        v->setFlightMode(mode);
        for (int poll = 0; poll < modePolls; poll++) {
            // Tested after every wait, since either object may have been deleted in it; nothing
            // from here to the return uses a member.
            if (!self || !v) {
                qCDebug(PrecheckRudderActionLog) << "vehicle or check gone while switching to" << mode;
                return false;
            }
            // Compared before the first wait, so a vehicle already reporting the mode returns at
            // once.
            if (v->flightMode().compare(mode, Qt::CaseInsensitive) == 0) {
                return true;
            }
            QEventLoop wait;
            QTimer::singleShot(ZvtTimerScale::ms(modePollMs), &wait, &QEventLoop::quit);
            // Without these two connections the loop would sit out the rest of the poll after a
            // deletion.
            connect(v.data(), &QObject::destroyed, &wait, &QEventLoop::quit);
            connect(this, &QObject::destroyed, &wait, &QEventLoop::quit);
            // User input is held back, so a click cannot re-enter start() or next() during the
            // wait.
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }
    return false;
}

bool PrecheckRudderAction::start()
{
    if (!_planeVehicle()) {
        return false;
    }
    QPointer<PrecheckRudderAction> self(this);
    if (!_switchMode(QStringLiteral("Manual")) || !self) {
        return false;
    }
    _step = 1;
    setCurrentTips(tr("Please move the control stick to check whether the control surfaces respond correctly to the "
                      "control stick\u2019s direction."));
    return true;
}

bool PrecheckRudderAction::next()
{
    if (!_planeVehicle()) {
        return false;
    }
    Vehicle *v = vehicle();
    // Passes whatever the step is, even if start() was not called.
    if (!v->apmFirmware()) {
        emit passed();
        return true;
    }
    if (!qobject_cast<ArduPlaneFirmwarePlugin *>(v->firmwarePlugin())) {
        return false;
    }
    switch (_step) {
    case 1: {
        QPointer<PrecheckRudderAction> self(this);
        // The result is kept in a local so that self can be tested before _step is written.
        const bool switched = _switchMode(QStringLiteral("FBW A"));
        if (!self) {
            return false;
        }
        if (switched) {
            _step = 2;
            setCurrentTips(tr("Please swing the drone to simulate flight conditions and check whether the control "
                              "rudder can correct the drone\u2019s swinging motion with the proper attitude."));
        }
        // A failed switch also ends here with step 1 unchanged, so the following call tries the
        // mode again.
        return true;
    }
    case 2:
        emit passed();
        return true;
    // Step 0, before a successful start(), changes nothing.
    default:
        return true;
    }
}
