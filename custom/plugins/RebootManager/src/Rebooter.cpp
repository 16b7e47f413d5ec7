/*
 * Follows a reboot of an ArduPilot vehicle as a state machine. reboot() enters WaitResponse and
 * starts the timer; an accepting acknowledgement or a lost link leads to Rebooting, and the link's
 * return leads back to None. A refusal gives Error and an expired timer gives Timeout. Disable and
 * suppress requests are counted separately, and the reboot prompt is independent of the state.
 */
#include "Rebooter.h"

#include "MAVLinkLib.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"

#include <QtQml/QQmlApplicationEngine>

ZVT_LOGGING_CATEGORY(RebooterLog, "gcs.plugins.rebootmanager.reboot")

Rebooter::Rebooter(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
    _rebootTimer.setSingleShot(true);
    // The time limit counts from the request: a coarse timer could end it early.
    _rebootTimer.setTimerType(Qt::PreciseTimer);
    _rebootTimer.setInterval(ZvtTimerScale::ms(rebootTimeoutMs));
    if (vehicle) {
        if (VehicleLinkManager *links = vehicle->vehicleLinkManager()) {
            connect(links, &VehicleLinkManager::communicationLostChanged, this, &Rebooter::onCommunicationLostChanged);
        }
        connect(vehicle, &Vehicle::mavlinkMessageReceived, this, &Rebooter::onMavlinkMessageReceived);
    }
    connect(&_rebootTimer, &QTimer::timeout, this, &Rebooter::onRebootTimeout);
}

void Rebooter::_setRebootState(int state)
{
    if (state != _rebootState) {
        _rebootState = state;
        emit rebootStateChanged();
    }
}

void Rebooter::setEnabled(bool enabled)
{
    if (enabled != _enabled) {
        _enabled = enabled;
        emit enabledChanged();
    }
}

bool Rebooter::reboot()
{
    if (!_vehicle) {
        return false;
    }
    // For other firmware the command is just sent: no state, no timer, and the enabled switch is
    // not consulted.
    if (!_vehicle->apmFirmware()) {
        _vehicle->rebootVehicle();
        return true;
    }
    if (!_enabled) {
        ZvtAppServices::instance()->showAppMessage(
            tr("A settings operation is currently in progress. Restart is not allowed. Please try again later."));
        return false;
    }
    // Error and Timeout do not block, so a failed reboot can be tried again.
    if (_rebootState == RebootStateWaitResponse || _rebootState == RebootStateRebooting) {
        return false;
    }
    // The state must be set before the command goes out, because onMavlinkMessageReceived ignores
    // acknowledgements in any other state.
    _setRebootState(RebootStateWaitResponse);
    _rebootTimer.start();
    _vehicle->rebootVehicle();
    return true;
}

void Rebooter::onMavlinkMessageReceived(const mavlink_message_t &message)
{
    if (_rebootState != RebootStateWaitResponse || message.msgid != MAVLINK_MSG_ID_COMMAND_ACK) {
        return;
    }
    mavlink_command_ack_t ack;
    mavlink_msg_command_ack_decode(&message, &ack);
    if (ack.command != MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN) {
        return;
    }
    if (ack.result == MAV_RESULT_ACCEPTED) {
        // The timer keeps running: acceptance is not the end, the vehicle must also come back in
        // time.
        _setRebootState(RebootStateRebooting);
        return;
    }
    _setRebootState(RebootStateError);
    const int id = _vehicle ? _vehicle->id() : 0;
    ZvtAppServices::instance()->showAppMessage(tr("Vehicle [%1] failed to restart. Error code: %2.")
                                                   .arg(id)
                                                   .arg(ZvtMAVLink::mavResultToString(ack.result)));
    qCWarning(RebooterLog) << "reboot error, vehicle:" << id << ", result:" << ack.result;
}

void Rebooter::onCommunicationLostChanged(bool communicationLost)
{
    if (communicationLost) {
        if (_rebootState == RebootStateWaitResponse) {
            // Gone before, or instead of, acknowledging.
            _setRebootState(RebootStateRebooting);
        }
        return;
    }
    // A link that returns in another state proves no reboot; after Timeout, for example, the state
    // stays as it is.
    if (_rebootState == RebootStateRebooting) {
        _rebootTimer.stop();
        _setRebootState(RebootStateNone);
        qCInfo(RebooterLog) << "reboot done, vehicle:" << (_vehicle ? _vehicle->id() : 0);
    }
}

void Rebooter::onRebootTimeout()
{
    // One limit covers both phases: of an unscaled 20 s, an acknowledgement after 3 s leaves 17 s
    // for the vehicle to return.
    _setRebootState(RebootStateTimeout);
}

void Rebooter::addDisableRequest()
{
    // Requests nest: with two open, the first removal takes the count from 2 to 1 and reboots stay
    // blocked; the second reaches 0 and enables them.
    _disableCount++;
    setEnabled(false);
}

void Rebooter::removeDisableRequest()
{
    // A removal without a matching request is ignored, so the count cannot go negative and swallow
    // a later request.
    if (_disableCount == 0) {
        return;
    }
    if (--_disableCount == 0 && !_enabled) {
        setEnabled(true);
    }
}

void Rebooter::addSuppressRequest()
{
    // Counted like the disable requests, but it affects just the suppress property; neither
    // reboot() nor showRebootMessage reads it.
    _suppressCount++;
    if (!_suppress) {
        _suppress = true;
        emit suppressChanged();
    }
}

void Rebooter::removeSuppressRequest()
{
    if (_suppressCount == 0) {
        return;
    }
    if (--_suppressCount == 0 && _suppress) {
        _suppress = false;
        emit suppressChanged();
    }
}

void Rebooter::showRebootMessage(const QString &text, const QString &title)
{
    // The clock is invalid until a first prompt was shown, so that one passes. After a prompt at 0
    // s, a request at 90 s is dropped and one at 120 s goes through.
    if (_lastMessageTime.isValid() && _lastMessageTime.elapsed() < messageIntervalMs) {
        return;
    }
    ZvtApplication *app = zvtApp();
    QQmlApplicationEngine *engine = app ? app->qmlEngine() : nullptr;
    // With no window yet the request is dropped without starting the interval, so the next one is
    // tried at once.
    if (!engine || engine->rootObjects().isEmpty()) {
        return;
    }
    QObject *root = engine->rootObjects().constFirst();
    QVariant shown;
    // Arguments and result are QVariant because that is how a QML function with untyped parameters
    // appears to invokeMethod.
    const bool invoked = QMetaObject::invokeMethod(root, "showRebootMessageDialog", Q_RETURN_ARG(QVariant, shown),
                                                   Q_ARG(QVariant, QVariant::fromValue(static_cast<Vehicle *>(_vehicle.data()))),
                                                   Q_ARG(QVariant, QVariant(title)), Q_ARG(QVariant, QVariant(text)));
    // The interval starts with a prompt the window showed, not with one it refused.
    if (invoked && shown.toBool()) {
        _lastMessageTime.start();
    }
}
