/*
 * Keeps a model of RemoteIdVehicle objects for the connected vehicles, tracks which firmware kinds
 * are present and whether the position fix is recent, and follows one remote ID write at a time. A
 * vehicle enters the model once its parameters are ready and leaves when the vehicle manager
 * removes it. A write marks its vehicle as current and sets running, until that vehicle reports
 * success or a timeout, or is removed. Signals from the other managers are connected after the
 * application is initialized.
 */
#include "RemoteIDSettingsHelper.h"

#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RemoteIdVehicle.h"
#include "Vehicle.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"
#include "ZvtPositionManager.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(RemoteIDSettingsHelperLog, "gcs.plugins.remoteIDSettingsHelper")

namespace {

bool ridIsArduPilot(const Vehicle *vehicle)
{
    return vehicle->firmwareType() == MAV_AUTOPILOT_ARDUPILOTMEGA;
}

// Tests membership in the manager's list by pointer; without a manager the answer is false.
bool ridIsManaged(Vehicle *vehicle)
{
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    return vehicles && vehicles->vehicles()->indexOf(vehicle) >= 0;
}

} // namespace

RemoteIDSettingsHelper::RemoteIDSettingsHelper(QObject *parent)
    : PluginsBase(parent)
    , _remoteIDVehicles(new QmlObjectListModel(this))
{
    logEnabledState(RemoteIDSettingsHelperLog(), QStringLiteral("RemoteIDSettingsHelper"));
    if (ZvtApplication *app = zvtApp()) {
        (void)connect(app, &ZvtApplication::appInitialized, this, &RemoteIDSettingsHelper::onApplicationInit);
    }
}

bool RemoteIDSettingsHelper::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                              const QString &)
{
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, QStringLiteral("RemoteIdExt"))) {
        return false;
    }
    // The registration keeps the module name's pointer.
    static QList<QByteArray> modules;
    // A static list keeps the text alive, and growing it does not move the characters of earlier
    // entries.
    modules.append(module.toUtf8());
    qmlRegisterUncreatableType<RemoteIdVehicle>(modules.last().constData(), versionMajor, versionMinor, "RemoteIdVehicle",
                                                QStringLiteral("refrence only"));
    return true;
}

void RemoteIDSettingsHelper::setHasOther(bool hasOther)
{
    if (_hasOther != hasOther) {
        _hasOther = hasOther;
        emit hasOtherChanged();
    }
}

void RemoteIDSettingsHelper::setHasAPM(bool hasAPM)
{
    if (_hasAPM != hasAPM) {
        _hasAPM = hasAPM;
        emit hasAPMChanged();
    }
}

void RemoteIDSettingsHelper::setLocValid(bool locValid)
{
    if (_locValid != locValid) {
        _locValid = locValid;
        emit locValidChanged();
    }
}

void RemoteIDSettingsHelper::_setRunning(bool running)
{
    if (_running != running) {
        _running = running;
        emit runningChanged();
    }
}

RemoteIdVehicle *RemoteIDSettingsHelper::remoteIdVehicle(Vehicle *vehicle) const
{
    // Compares pointers and returns null when the vehicle has no entry, which _addVehicle uses to
    // avoid a second one.
    for (QObject *object : _remoteIDVehicles->objectList()) {
        auto *ridv = qobject_cast<RemoteIdVehicle *>(object);
        if (ridv && ridv->vehicle() == vehicle) {
            return ridv;
        }
    }
    return nullptr;
}

int RemoteIDSettingsHelper::utf8Length(const QString &text) const
{
    // Counts bytes, not characters: a plain ASCII letter is 1, an accented Latin letter such as é
    // is 2, and a common Chinese character is 3.
    return int(text.toUtf8().size());
}

void RemoteIDSettingsHelper::writeRemoteId(RemoteIdVehicle *ridv, const QString &basicId, uint idType, uint uaType,
                                           bool toVehicle, bool toRID)
{
    if (!ridv || basicId.isEmpty()) {
        return;
    }
    // Running starts only when the vehicle object takes the write. _current is set first, so a
    // receiver of runningChanged already finds the right vehicle, and the end signals can be
    // matched against it.
    if (ridv->writeRemoteId(basicId, idType, uaType, toVehicle, toRID)) {
        _current = ridv;
        _setRunning(true);
    }
}

void RemoteIDSettingsHelper::onApplicationInit()
{
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    (void)connect(vehicles, &MultiVehicleManager::vehicleAdded, this, &RemoteIDSettingsHelper::onVehicleAdded,
                  Qt::UniqueConnection);
    (void)connect(vehicles, &MultiVehicleManager::vehicleRemoved, this, &RemoteIDSettingsHelper::onVehicleRemoved,
                  Qt::UniqueConnection);
    if (ZvtPositionManager *positions = ZvtPositionManager::instance()) {
        (void)connect(positions, &ZvtPositionManager::positionInfoUpdated, this, &RemoteIDSettingsHelper::onPosInfoUpdated,
                      Qt::UniqueConnection);
    }
    (void)connect(&_fixCheckTimer, &QTimer::timeout, this, &RemoteIDSettingsHelper::onLocValidCheck, Qt::UniqueConnection);
    // The timer repeats, because a receiver that falls silent sends no signal that could mark the
    // position as stale.
    _fixCheckTimer.start(fixCheckMs);
}

void RemoteIDSettingsHelper::onPosInfoUpdated(const QGeoPositionInfo &info)
{
    if (!info.isValid()) {
        return;
    }
    // Keeps the fix's own timestamp rather than its arrival time, in UTC to match the clock used
    // in onLocValidCheck. A fix that is already old thus counts as valid just until the next
    // check.
    _lastFix = info.timestamp().toUTC();
    setLocValid(true);
}

void RemoteIDSettingsHelper::onLocValidCheck()
{
    // Before the first fix there is no time to compare. An age of exactly fixFreshMs still counts
    // as fresh.
    if (_lastFix.isValid() && _lastFix.msecsTo(QDateTime::currentDateTimeUtc()) > fixFreshMs) {
        setLocValid(false);
    }
}

void RemoteIDSettingsHelper::onVehicleAdded(Vehicle *vehicle)
{
    if (!vehicle) {
        return;
    }
    // The firmware kind counts from arrival, even while the parameters are still loading and the
    // model has no entry yet.
    ridIsArduPilot(vehicle) ? setHasAPM(true) : setHasOther(true);
    if (vehicle->parameterManager()->parametersReady()) {
        _addVehicle(vehicle);
        return;
    }
    (void)connect(vehicle->parameterManager(), &ParameterManager::parametersReadyChanged, this,
                  &RemoteIDSettingsHelper::onParametersReadyChanged, Qt::UniqueConnection);
}

void RemoteIDSettingsHelper::onParametersReadyChanged(bool parametersReady)
{
    // The vehicle is found through the signal's sender, so a direct call of this slot does
    // nothing.
    auto *manager = qobject_cast<ParameterManager *>(sender());
    if (!manager || !parametersReady) {
        return;
    }
    (void)disconnect(manager, &ParameterManager::parametersReadyChanged, this, &RemoteIDSettingsHelper::onParametersReadyChanged);
    // The connection was dropped just before, so this vehicle's later parameter signals do not
    // come here again.
    _addVehicle(manager->vehicle());
}

void RemoteIDSettingsHelper::_addVehicle(Vehicle *vehicle)
{
    // The vehicle may have left while its parameters loaded, and an entry made then would outlast
    // its removal. The last test keeps one entry per vehicle.
    if (!vehicle || !ridIsManaged(vehicle) || remoteIdVehicle(vehicle)) {
        return;
    }
    auto *ridv = new RemoteIdVehicle(vehicle, _remoteIDVehicles);
    ridv->setIsAPM(vehicle->firmwareType() == MAV_AUTOPILOT_ARDUPILOTMEGA);
    ridv->setIsPX4(vehicle->firmwareType() == MAV_AUTOPILOT_PX4);
    (void)connect(ridv, &RemoteIdVehicle::basicIdConfigured, this, &RemoteIDSettingsHelper::onVehicleBasicIdConfigured);
    (void)connect(ridv, &RemoteIdVehicle::writeTimeout, this, &RemoteIDSettingsHelper::onVehicleWriteTimeout);
    // Appended last, so views of the model meet an entry whose firmware flags and connections are
    // already set.
    _remoteIDVehicles->append(ridv);
}

void RemoteIDSettingsHelper::onVehicleRemoved(Vehicle *vehicle)
{
    // Accepts the signal from the vehicle manager alone; direct calls and other senders are
    // ignored.
    if (sender() != MultiVehicleManager::instance()) {
        return;
    }
    if (RemoteIdVehicle *ridv = remoteIdVehicle(vehicle)) {
        // A removed vehicle can no longer finish its write, so the run ends here; otherwise
        // running would stay set and _current would point to a deleted object.
        if (ridv == _current) {
            _current = nullptr;
            _setRunning(false);
        }
        (void)_remoteIDVehicles->removeAt(_remoteIDVehicles->indexOf(ridv));
        // Taken out of the model first and deleted later, so the model never holds a deleted
        // object.
        ridv->deleteLater();
    }
    // Done even when no entry was found, since a vehicle sets its firmware kind before it gets
    // one.
    _updateFirmwareKinds(vehicle);
}

void RemoteIDSettingsHelper::_updateFirmwareKinds(const Vehicle *removed)
{
    // Counts afresh, because the flags do not tell how many vehicles stand behind them. The
    // removed vehicle is skipped in case the list still holds it: with two ArduPilot vehicles and
    // one PX4, removing the PX4 leaves apm true and other false. The loop stops once both are
    // found.
    bool apm = false;
    bool other = false;
    QmlObjectListModel *vehicles = MultiVehicleManager::instance()->vehicles();
    for (int i = 0; i < vehicles->count() && !(apm && other); i++) {
        const auto *vehicle = vehicles->value<Vehicle *>(i);
        if (vehicle && vehicle != removed) {
            (ridIsArduPilot(vehicle) ? apm : other) = true;
        }
    }
    setHasAPM(apm);
    setHasOther(other);
}

void RemoteIDSettingsHelper::onVehicleBasicIdConfigured()
{
    // A signal from a vehicle other than the one being written must not end the run.
    if (sender() == _current && _running) {
        _setRunning(false);
    }
}

void RemoteIDSettingsHelper::onVehicleWriteTimeout()
{
    // A timeout ends the run just as success does, so running alone does not tell how the write
    // went.
    if (sender() == _current && _running) {
        _setRunning(false);
    }
}
