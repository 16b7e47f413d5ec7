/*
 * Switches a vehicle's rudder arming parameter off and back on, while a NoFlyZoneRemoteSettings
 * object, the keeper, holds the value to give back. A vehicle enters through _onVehicleAdded, and
 * _recoverAndRemoveParam marks it initialised once its settings document has been dealt with;
 * until then applyBlockedVehicles, backupAndDisableParam and recoverParam leave it alone. A
 * restore begun by recoverParam stays in _pending until _finishRestore or _cancelRestore takes it
 * out. The maps are keyed by the raw Vehicle pointer, so _onVehicleRemoved must run while that
 * pointer is still alive.
 */
#include "NoFlyZoneRemoteParamManager.h"

#include "DroneCANManager.h"
#include "DroneCANMonitor.h"
#include "DroneCan.h"
#include "DroneCanFact.h"
#include "Fact.h"
#include "MultiVehicleManager.h"
#include "NoFlyZoneRemoteSettings.h"
#include "NoFlyZoneSettings.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QTimer>

ZVT_LOGGING_CATEGORY(NoFlyZoneRemoteParamLog, "gcs.plugins.noflyzone.remoteParame")

NoFlyZoneRemoteParamManager::NoFlyZoneRemoteParamManager(QObject *parent)
    : QObject(parent)
{
}

NoFlyZoneRemoteParamManager::~NoFlyZoneRemoteParamManager()
{
    // The restore lambdas use _pending and _restored. QObject's own destructor would drop the
    // connections only after those maps are gone, so they are cut here first.
    for (PendingRestore &pending : _pending) {
        QObject::disconnect(pending.connection);
    }
}

void NoFlyZoneRemoteParamManager::init()
{
    // Qt::UniqueConnection keeps a second call from running the slots twice. Vehicles that are
    // already present are not visited.
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    (void)connect(vehicles, &MultiVehicleManager::vehicleAdded, this, &NoFlyZoneRemoteParamManager::_onVehicleAdded,
                  Qt::UniqueConnection);
    (void)connect(vehicles, &MultiVehicleManager::vehicleRemoved, this,
                  &NoFlyZoneRemoteParamManager::_onVehicleRemoved, Qt::UniqueConnection);
}

bool NoFlyZoneRemoteParamManager::_armingAllowedBySettings() const
{
    // Zones on, control on and arming permission off give false. Changing any one of the three, or
    // having no settings object, gives true: with control off, arming is allowed even while
    // enabledArmdForNoFly is false.
    return !(_settings && _settings->enabledForNoFly() && _settings->enabledControlForNoFly()
             && !_settings->enabledArmdForNoFly());
}

NoFlyZoneRemoteSettings *NoFlyZoneRemoteParamManager::_keeper(Vehicle *vehicle)
{
    NoFlyZoneRemoteSettings *keeper = _remoteSettings.value(vehicle, nullptr);
    if (!keeper) {
        // Unlike the keeper made in _onVehicleAdded, this one is not connected to
        // _recoverAndRemoveParam.
        keeper = new NoFlyZoneRemoteSettings(vehicle, this);
        _remoteSettings.insert(vehicle, keeper);
    }
    return keeper;
}

// On null, backupAndDisableParam and recoverParam return with their state unchanged, so a later
// call can try again.
Fact *NoFlyZoneRemoteParamManager::_armingRudder(Vehicle *vehicle) const
{
    ParameterManager *parameters = vehicle->parameterManager();
    if (!parameters || !parameters->parametersReady()) {
        qCWarning(NoFlyZoneRemoteParamLog) << "parameter not ready";
        return nullptr;
    }
    if (!parameters->parameterExists(-1, QLatin1String(armingRudderName))) {
        qCWarning(NoFlyZoneRemoteParamLog) << "ARMING_RUDDER not exist";
        return nullptr;
    }
    return parameters->getParameter(-1, QLatin1String(armingRudderName));
}

void NoFlyZoneRemoteParamManager::_onVehicleAdded(Vehicle *vehicle)
{
    if (!vehicle) {
        return;
    }
    // The keeper is a child of this manager, not of the vehicle, so its signal can arrive after
    // the vehicle is destroyed; the guard is null by then.
    const QPointer<Vehicle> guarded(vehicle);
    NoFlyZoneRemoteSettings *keeper = new NoFlyZoneRemoteSettings(vehicle, this);
    if (NoFlyZoneRemoteSettings *old = _remoteSettings.value(vehicle, nullptr)) {
        old->deleteLater();
    }
    _remoteSettings.insert(vehicle, keeper);
    (void)connect(keeper, &NoFlyZoneRemoteSettings::isValidChanged, this, [this, guarded]() {
        if (guarded) {
            _recoverAndRemoveParam(guarded);
        }
    });
    // A document loaded before the keeper existed has been reported already.
    if (keeper->isValid()) {
        _recoverAndRemoveParam(vehicle);
    }
}

void NoFlyZoneRemoteParamManager::_onVehicleRemoved(Vehicle *vehicle)
{
    // The order matters: recoverParam needs the _initialised entry and sends the value within the
    // call. _cancelRestore then drops the wait for an answer, whose lambdas hold the raw vehicle
    // pointer. The backup stays on the card for the next connection.
    recoverParam(vehicle);
    _cancelRestore(vehicle);
    _initialised.remove(vehicle);
    if (NoFlyZoneRemoteSettings *keeper = _remoteSettings.take(vehicle)) {
        keeper->deleteLater();
    }
}

// Settles a backup found in the document. With backup 2 and arming forbidden, _restored becomes
// false, which lets a later recoverParam write the 2. With arming allowed and ARMING_RUDDER at 0,
// the 2 is written here.
void NoFlyZoneRemoteParamManager::_recoverAndRemoveParam(Vehicle *vehicle)
{
    NoFlyZoneRemoteSettings *keeper = _remoteSettings.value(vehicle, nullptr);
    if (keeper) {
        const bool armingAllowed = _armingAllowedBySettings();
        qCDebug(NoFlyZoneRemoteParamLog) << "enableArm:" << armingAllowed;
        const int backup = keeper->getArmingRudder();
        if (backup != NoFlyZoneRemoteSettings::noBackup && !armingAllowed) {
            // The backup stays on the card; the vehicle's next release writes it back.
            _restored.insert(vehicle, false);
        } else if (backup != NoFlyZoneRemoteSettings::noBackup) {
            if (Fact *fact = _armingRudder(vehicle)) {
                if (fact->rawValue().toInt() != backup) {
                    qCDebug(NoFlyZoneRemoteParamLog) << "start recover ARMING_RUDDER";
                    fact->setRawValue(backup);
                    vehicle->parameterManager()->refreshParameter(-1, QLatin1String(armingRudderName));
                    _restored.insert(vehicle, true);
                    qCDebug(NoFlyZoneRemoteParamLog) << "end recover ARMING_RUDDER = " << backup;
                }
            }
            (void)keeper->removeParam();
        }
    }
    // Set on every path, also without a keeper or a backup, because the blocking and releasing
    // calls wait for it.
    _initialised.insert(vehicle, true);
}

void NoFlyZoneRemoteParamManager::backupAndDisableParam(Vehicle *vehicle)
{
    if (!vehicle || !_initialised.value(vehicle, false)) {
        return;
    }
    NoFlyZoneRemoteSettings *keeper = _keeper(vehicle);
    Fact *fact = _armingRudder(vehicle);
    if (!fact) {
        return;
    }
    const int current = fact->rawValue().toInt();
    const int backup = keeper->getArmingRudder();
    // A current value of 0 never replaces an existing backup, since it may be the 0 written by an
    // earlier block. With backup 2, a current 0 keeps the 2, while a current 1 is saved as the new
    // backup.
    if (!keeper->hasParam(QLatin1String(armingRudderName)) || backup == NoFlyZoneRemoteSettings::noBackup
        || (current > 0 && current != backup)) {
        qCDebug(NoFlyZoneRemoteParamLog) << "parameter backuped value:" << current;
        (void)keeper->saveParam(current);
    }
    if (current == 0) {
        return;
    }
    if (keeper->getArmingRudder() == NoFlyZoneRemoteSettings::noBackup) {
        // Without a backup the value could not be given back: rudder arming stays as it is.
        qCWarning(NoFlyZoneRemoteParamLog) << "ARMING_RUDDER has no backup, left as it is";
        return;
    }
    // A restore still waiting must go before the 0 is written: its late confirmation would set
    // _restored to true, and the next release would then skip the vehicle.
    _cancelRestore(vehicle);
    fact->setRawValue(0);
    _restored.insert(vehicle, false);
    qCDebug(NoFlyZoneRemoteParamLog) << "set ARMING_RUDDER = 0";
}

void NoFlyZoneRemoteParamManager::recoverParam(Vehicle *vehicle)
{
    if (!vehicle || !_initialised.value(vehicle, false) || _pending.contains(vehicle)) {
        return;
    }
    NoFlyZoneRemoteSettings *keeper = _keeper(vehicle);
    const int backup = keeper->getArmingRudder();
    // _restored defaults to true, so a vehicle that was never held at 0 is not written to.
    if (_restored.value(vehicle, true) || backup == NoFlyZoneRemoteSettings::noBackup) {
        return;
    }
    Fact *fact = _armingRudder(vehicle);
    if (!fact || fact->rawValue().toInt() == backup) {
        return;
    }
    qCDebug(NoFlyZoneRemoteParamLog) << "start recover ARMING_RUDDER";
    PendingRestore pending;
    pending.vehicle = vehicle;
    pending.fact = fact;
    pending.value = backup;
    pending.timer = new QTimer(this);
    pending.timer->setSingleShot(true);
    pending.timer->setInterval(ZvtTimerScale::ms(restoreTimeoutMs));
    (void)connect(pending.timer, &QTimer::timeout, this, [this, vehicle]() { _finishRestore(vehicle, false); });
    // Other values are ignored and the wait goes on until the timer ends it. _restored turns true
    // only on the matching value, so after a timeout the next release tries again.
    pending.connection = connect(fact, &Fact::vehicleUpdated, this, [this, vehicle, backup](const QVariant &value) {
        qCDebug(NoFlyZoneRemoteParamLog) << "ARMING_RUDDER vehicleUpdated" << backup << value;
        if (value.toInt() == backup) {
            _restored.insert(vehicle, true);
            _finishRestore(vehicle, true);
        }
    });
    // Read before the insert, so that restoringChanged is emitted only when the first pending
    // restore begins.
    const bool wasRestoring = restoring();
    // The entry must exist before the value is sent, because _finishRestore ignores a vehicle that
    // has none.
    _pending.insert(vehicle, pending);
    pending.timer->start();
    fact->setRawValue(backup);
    vehicle->parameterManager()->refreshParameter(-1, QLatin1String(armingRudderName));
    qCDebug(NoFlyZoneRemoteParamLog) << "recover ARMING_RUDDER = " << backup;
    if (!wasRestoring) {
        emit restoringChanged();
    }
}

void NoFlyZoneRemoteParamManager::_finishRestore(Vehicle *vehicle, bool confirmed)
{
    if (!_pending.contains(vehicle)) {
        return;
    }
    // Taken out before the signals, so that their slots see restoring() without this vehicle.
    // Deleting the timer is deferred because this call may come from its own timeout.
    PendingRestore pending = _pending.take(vehicle);
    QObject::disconnect(pending.connection);
    pending.timer->deleteLater();
    if (!confirmed) {
        qCWarning(NoFlyZoneRemoteParamLog) << "recover ARMING_RUDDER Timeout.";
        // The vehicle's own value is asked for again, so that the next release sees what it really holds.
        if (pending.vehicle && pending.fact) {
            pending.vehicle->parameterManager()->refreshParameter(-1, QLatin1String(armingRudderName));
        }
    }
    emit restoreFinished(pending.vehicle, confirmed);
    if (!restoring()) {
        emit restoringChanged();
    }
}

// Ends the wait without restoreFinished, as there is no outcome to report, and leaves _restored as
// it was.
void NoFlyZoneRemoteParamManager::_cancelRestore(Vehicle *vehicle)
{
    if (!_pending.contains(vehicle)) {
        return;
    }
    PendingRestore pending = _pending.take(vehicle);
    QObject::disconnect(pending.connection);
    pending.timer->deleteLater();
    if (!restoring()) {
        emit restoringChanged();
    }
}

// Does nothing until the monitor has found its device and read the parameters. The request is not
// remembered, so the caller has to repeat it.
void NoFlyZoneRemoteParamManager::setGcsArmable(Vehicle *vehicle, bool armable)
{
    DroneCan *plugin = DroneCan::instance();
    DroneCANMonitor *monitor = plugin && vehicle ? plugin->monitor(vehicle) : nullptr;
    if (!monitor || !monitor->isFindedTargetDevice() || !monitor->isParameterReady()) {
        return;
    }
    DroneCANManager *manager = monitor->droneCANManager();
    DroneCanFact *fact = manager ? manager->getFact(QLatin1String(gcsArmableName)) : nullptr;
    const int value = armable ? 1 : 0;
    // A value not known yet is written too; only a known, equal one is skipped.
    if (!fact || (fact->value().isValid() && fact->value().toInt() == value)) {
        return;
    }
    // Forwarding someone else started (the DroneCAN page) is left running.
    const bool startedHere = !manager->running();
    if (startedHere) {
        manager->start(true);
    }
    (void)fact->setValue(value, false);
    manager->saveAllParameters();
    // On the link now: a link that goes or a reboot that follows this call would leave it queued.
    manager->sendPendingFrames();
    if (startedHere) {
        const QPointer<DroneCANManager> guarded(manager);
        QTimer::singleShot(ZvtTimerScale::ms(canForwardStopDelayMs), this, [guarded]() {
            if (guarded) {
                guarded->start(false);
            }
        });
    }
}

void NoFlyZoneRemoteParamManager::applyBlockedVehicles(const QStringList &vehicleIds)
{
    QmlObjectListModel *vehicles = MultiVehicleManager::instance()->vehicles();
    for (int i = 0; i < vehicles->count(); ++i) {
        auto *vehicle = qobject_cast<Vehicle *>(vehicles->get(i));
        if (!vehicle || !_initialised.value(vehicle, false)) {
            continue;
        }
        // A listed vehicle that is already armed takes the release branch. Ids are compared as
        // text: id 7 matches "7" but not "07".
        if (!vehicle->armed() && vehicleIds.contains(QString::number(vehicle->id()))) {
            backupAndDisableParam(vehicle);
            setGcsArmable(vehicle, false);
        } else {
            release(vehicle);
        }
    }
}

// Can be repeated on each pass: recoverParam returns when nothing is held or a restore is pending,
// and setGcsArmable when the value already matches.
void NoFlyZoneRemoteParamManager::release(Vehicle *vehicle)
{
    recoverParam(vehicle);
    setGcsArmable(vehicle, true);
}
