/*
 * Keeps a set of status bits about unfinished airframe changes in the settings stored on the
 * vehicle, and works out whether the vehicle has been restarted since the last change. A load runs
 * through _loadConfig and ends in _settle, or in _checkIfRebooted when a reboot reminder is
 * stored. SYSTEM_TIME messages supply the time since boot, from which the boot time is computed
 * and compared with the stored one. Parameter changes set the reminder and keep Q_MAV_TYPE in step
 * with the frame, with reboots held off while parameters needed for that are absent. _loaded and
 * _checkRebootFinished decide whether a change is recorded at once or left to the running check.
 */
#include "AirframeSettings.h"

#include "AirframeSettingsStatus.h"
#include "Fact.h"
#include "ParameterManager.h"
#include "RebootManager.h"
#include "Rebooter.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "RemoteSettingsProxy.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDateTime>

#include <cmath>
#include <limits>
#include <optional>

ZVT_LOGGING_CATEGORY(AirframeSettingsLog, "gcs.plugins.airframesettings")

using namespace AirframeSettingsStatus;

namespace {

constexpr int kComponent = -1;
const char kGroup[] = "AirframeSettings";
const char kStatusKey[] = "SettingsStatus";
const char kTimeKey[] = "SettingsTimeMs";
// The three values _updateQMavTypeValue chooses from for Q_MAV_TYPE.
constexpr int kVtolDuoRotor = 19;
constexpr int kVtolQuadRotor = 20;
constexpr int kVtolTiltRotor = 21;
// Compared with Q_FRAME_CLASS, unlike the three above, which are Q_MAV_TYPE values.
constexpr int kDualFrameClass = 10;

/// An integer of the document: a JSON integer, or a floating value truncated; nothing for other values and for
/// values outside [low, high].
std::optional<qint64> storedInteger(const nlohmann::json &value, qint64 low, qint64 high, bool allowBool)
{
    // With allowBool a stored true reads as 1 and false as 0; without it a boolean falls through
    // to nothing.
    if (allowBool && value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    // Tested before is_number_integer, which is true for unsigned numbers too: a value above the
    // qint64 range would turn negative there. low is not checked here, so callers must pass a low
    // of 0 or less.
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        return number <= quint64(high) ? std::optional<qint64>(qint64(number)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<qint64>();
        return number >= low && number <= high ? std::optional<qint64>(number) : std::nullopt;
    }
    if (value.is_number_float()) {
        // Truncated before the range test, so 3.9 reads as 3. The finite and range tests come
        // before the cast because converting a double that does not fit is undefined.
        const double number = std::trunc(value.get<double>());
        return std::isfinite(number) && number >= double(low) && number <= double(high)
                   ? std::optional<qint64>(qint64(number))
                   : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

AirframeSettings::AirframeSettings(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
    setRebootTipMsg(tr("After modifying the frame, the drone needs to be restarted!"));
    _tickTimer.setInterval(tickIntervalMs);
    (void)connect(&_tickTimer, &QTimer::timeout, this, &AirframeSettings::_onTimerout);
    _recheckTimer.setSingleShot(true);
    _recheckTimer.setInterval(ZvtTimerScale::ms(recheckIntervalMs));
    (void)connect(&_recheckTimer, &QTimer::timeout, this, &AirframeSettings::_checkIfRebooted);
    // Without a vehicle the object stays idle: neither timer is started and no check is ever
    // marked finished here.
    if (!_vehicle) {
        return;
    }

    RemoteSettingsManager *manager = RemoteSettingsManager::instance();
    Mrv::RemoteSettings *remote = manager ? manager->getRemoteSettings(_vehicle) : nullptr;
    if (remote) {
        _proxy = new Mrv::RemoteSettingsProxy(remote, this);
        (void)connect(_proxy, &Mrv::RemoteSettingsProxy::loadCompleted, this, &AirframeSettings::_onSettingsLoadCompleted);
        (void)connect(_proxy, &Mrv::RemoteSettingsProxy::saveCompleted, this, &AirframeSettings::_onSettingsSaveCompleted);
        (void)connect(_proxy, &Mrv::RemoteSettingsProxy::cleared, this, &AirframeSettings::_loadConfig);
        // If the proxy was loaded before the connections above were made, its loadCompleted has
        // already passed, so the result is taken up directly.
        if (_proxy->isLoaded()) {
            if (_proxy->hasSettings()) {
                _loadConfig();
            } else {
                // No load follows on its own: the settings are read as far as they go.
                _settle();
            }
        }
    } else {
        // Nothing is kept on the vehicle; the reminder and Q_MAV_TYPE are looked after all the same.
        qCWarning(AirframeSettingsLog) << "Error: RemoteSettings is nullptr.";
        _settle();
    }

    ParameterManager *parameters = _vehicle->parameterManager();
    // parametersReadyChanged is not awaited when the parameters are already there; the handler is
    // called by hand instead.
    if (parameters && parameters->parametersReady()) {
        _onParametersReadyChanged(true);
    } else if (parameters) {
        (void)connect(parameters, &ParameterManager::parametersReadyChanged, this,
                      &AirframeSettings::_onParametersReadyChanged);
    }
    (void)connect(_vehicle, &Vehicle::mavlinkMessageReceived, this, &AirframeSettings::_onMavlinkMessageReceived);
    _tickTimer.start();
}

AirframeSettings::~AirframeSettings()
{
    // A hold goes with the object that took it.
    _releaseRebootHold();
}

// Null when there is no vehicle or parameter manager, and also when the parameter does not exist
// so far, so callers test the result each time.
Fact *AirframeSettings::_fact(const QString &name) const
{
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    return parameters && parameters->parameterExists(kComponent, name) ? parameters->getParameter(kComponent, name)
                                                                       : nullptr;
}

bool AirframeSettings::_exists(const QString &name) const
{
    return _fact(name) != nullptr;
}

void AirframeSettings::setRebootTipMsg(const QString &message)
{
    if (message != _rebootTipMsg) {
        _rebootTipMsg = message;
        emit rebootTipMsgChanged();
    }
}

void AirframeSettings::setCheckRebootFinished(bool finished)
{
    if (finished != _checkRebootFinished) {
        _checkRebootFinished = finished;
        emit checkRebootFinishedChanged();
    }
}

void AirframeSettings::setSettingsStatus(int status)
{
    // An unchanged status is normally not stored again. After a change during the check it is,
    // because the store also renews the boot time that the mark refers to.
    if (status == _settingsStatus && !_changeDuringCheck) {
        return;
    }
    _settingsStatus = status;
    if (_proxy) {
        _store();
    } else {
        qCWarning(AirframeSettingsLog) << "save failed. sd card is not ready.";
    }
    emit settingsStatusChanged();
}

void AirframeSettings::_store()
{
    // A reference into the proxy's document: other groups in it are kept, while a root or group
    // that is no object is replaced by an empty one.
    nlohmann::json &settings = _proxy->settings();
    if (!settings.is_object()) {
        settings = nlohmann::json::object();
    }
    nlohmann::json &group = settings[kGroup];
    if (!group.is_object()) {
        group = nlohmann::json::object();
    }
    group[kStatusKey] = _settingsStatus;
    // The boot time only from a known time since boot; until then the stored one stays, and a new mark gets
    // its time once the vehicle has told it. A load keeps the boot time the document holds: the reboot check
    // compares with it.
    if (_inLoad) {
        if (_storedBootTimeMs != 0) {
            group[kTimeKey] = _storedBootTimeMs;
        }
    } else if (_timeSinceBootMs != 0) {
        // Boot time is the wall clock minus the time since boot: a clock of 1000000 ms and 60000
        // ms since boot give 940000. It stays the same while the vehicle runs and jumps when it
        // restarts.
        _storedBootTimeMs = QDateTime::currentMSecsSinceEpoch() - qint64(_timeSinceBootMs);
        group[kTimeKey] = _storedBootTimeMs;
        _timePending = false;
    } else if (!_inLoad) {
        // _onMavlinkMessageReceived stores again when the first non-zero time since boot arrives.
        _timePending = true;
    }
    if (!_proxy->save()) {
        qCWarning(AirframeSettingsLog) << "save failed.";
    }
}

// Ends the start-up phase when there is no reboot to check. From here on a parameter change marks
// the status at once instead of being noted in _changeDuringCheck.
void AirframeSettings::_settle()
{
    setCheckRebootFinished(true);
    _loaded = true;
}

void AirframeSettings::_loadConfig()
{
    if (!_proxy) {
        return;
    }
    const nlohmann::json &settings = _proxy->settings();
    if (!settings.is_object() || !settings.contains(kGroup)) {
        // Without a stored group the status is reset directly and not through setSettingsStatus,
        // which could write a new group to the vehicle merely because it was read.
        _settingsStatus = 0;
        emit settingsStatusChanged();
        _settle();
        return;
    }
    const nlohmann::json &group = settings.at(kGroup);
    if (!group.is_object()) {
        qCWarning(AirframeSettingsLog) << "The stored group is not an object; ignored.";
        _settle();
        return;
    }
    if (group.contains(kTimeKey)) {
        // Half the qint64 range leaves room for the subtraction in _checkIfRebooted, which could
        // overflow with a stored value near the limits.
        const auto time = storedInteger(group.at(kTimeKey), std::numeric_limits<qint64>::min() / 2,
                                        std::numeric_limits<qint64>::max() / 2, false);
        if (time) {
            _storedBootTimeMs = *time;
        } else {
            qCWarning(AirframeSettingsLog) << "The stored boot time is not a number; ignored.";
        }
    }
    std::optional<qint64> stored;
    if (group.contains(kStatusKey)) {
        // Negative values and those above the int range are refused, so the cast to int below
        // loses nothing.
        stored = storedInteger(group.at(kStatusKey), 0, std::numeric_limits<int>::max(), true);
        if (!stored) {
            qCWarning(AirframeSettingsLog) << "The stored status is not a number; ignored.";
        }
    }
    // The boot time read above is kept even when no usable status goes with it.
    if (!stored) {
        _settle();
        return;
    }
    int status = int(*stored);
    if (status & FWToVtolStatusBitMask) {
        // The bit has served its purpose once Q_ENABLE is on and Q_FRAME_TYPE has appeared. If
        // either is still absent, the bit stays set. The tilt branch below works the same way with
        // its own two parameters.
        const Fact *enable = _fact(QStringLiteral("Q_ENABLE"));
        if (enable && enable->rawValue().toInt() >= 1 && _exists(QStringLiteral("Q_FRAME_TYPE"))) {
            status &= ~FWToVtolStatusBitMask;
        }
    } else if (status & VtolTiltEnabledStatusBitMask) {
        const Fact *tilt = _fact(QStringLiteral("Q_TILT_ENABLE"));
        if (tilt && tilt->rawValue().toInt() == 1 && _exists(QStringLiteral("Q_TILT_TYPE"))) {
            status &= ~VtolTiltEnabledStatusBitMask;
        }
    }
    // While this is set, _store writes back the boot time from the document. Stamping the present
    // one would make the comparison in _checkIfRebooted find no difference and hide a reboot.
    _inLoad = true;
    if (status & MavTypeNoFinishedStatusBitMask) {
        _updateQMavTypeValue();
    }
    setSettingsStatus(status);
    _inLoad = false;
    if (status & RebootTipStatusBitMask) {
        // Set before the call, since _checkIfRebooted would otherwise only start its timer and
        // wait.
        _loaded = true;
        _checkIfRebooted();
    } else {
        _settle();
    }
}

void AirframeSettings::_checkIfRebooted()
{
    if (!(_settingsStatus & RebootTipStatusBitMask) && _loaded) {
        // Nothing is left to check.
        setCheckRebootFinished(true);
        _changeDuringCheck = false;
        return;
    }
    // A time of 0 means not yet known. The single-shot timer calls this method again until load
    // and time are both there; the isActive test keeps further calls from pushing a pending
    // recheck back.
    if (!_loaded || _timeSinceBootMs == 0) {
        if (!_recheckTimer.isActive()) {
            _recheckTimer.start();
        }
        return;
    }
    // A frame change made while the check was pending needs a reboot of its own, so the reminder
    // is set whatever the stored time says.
    if (_changeDuringCheck) {
        setSettingsStatus(RebootTipStatusBitMask);
    } else {
        // With a stored boot time of 940000, a clock of 2000000 ms and 30000 ms since boot, the
        // new boot time is 1970000; the difference of 1030000 ms is then held against the
        // tolerance, which absorbs clock drift and message delay.
        const qint64 bootTime = QDateTime::currentMSecsSinceEpoch() - qint64(_timeSinceBootMs);
        const auto difference = qint32(quint32(quint64(bootTime - _storedBootTimeMs)));
        // Widened to qint64 first, because the absolute value of the smallest qint32 does not fit
        // in a qint32.
        if (std::abs(qint64(difference)) > rebootToleranceMs) {
            qCDebug(AirframeSettingsLog) << "The vehicle has rebooted since the frame change.";
            setSettingsStatus(NotingStatusBitMask);
        }
    }
    setCheckRebootFinished(true);
    _changeDuringCheck = false;
}

void AirframeSettings::_onMavlinkMessageReceived(const mavlink_message_t &message)
{
    if (message.msgid != MAVLINK_MSG_ID_SYSTEM_TIME) {
        return;
    }
    const bool wasKnown = _timeSinceBootMs != 0;
    // The value the tick timer has carried forward since the last report, and so about what this
    // message should say if the vehicle kept running.
    const quint32 expected = _timeSinceBootMs;
    _reportedBootMs = mavlink_msg_system_time_get_time_boot_ms(&message);
    _sinceReport.start();
    _timeSinceBootMs = _reportedBootMs;
    // Catches up on a mark that was stored before the time since boot was known.
    if (!wasKnown && _timeSinceBootMs != 0 && _timePending && _proxy) {
        _store();
    }
    // The time since boot went back: the vehicle has booted again while connected, and the mark is checked anew
    // once the new time is known.
    if (wasKnown && qint64(_reportedBootMs) + rebootToleranceMs < qint64(expected)) {
        _bootedWhileConnected = true;
    }
    // The flag outlives this message because the first report after a boot may be 0, or a load or
    // check may still be running; a later message then acts on it.
    if (_bootedWhileConnected && _timeSinceBootMs != 0 && _loaded && _checkRebootFinished) {
        _bootedWhileConnected = false;
        if (_settingsStatus & RebootTipStatusBitMask) {
            qCDebug(AirframeSettingsLog) << "The vehicle booted again while connected.";
            _checkIfRebooted();
        }
    }
}

void AirframeSettings::_onTimerout()
{
    // Advanced by the time that really passed, so that late ticks do not move the boot time.
    if (_timeSinceBootMs != 0 && _sinceReport.isValid()) {
        _timeSinceBootMs = _reportedBootMs + quint32(_sinceReport.elapsed());
    }
}

void AirframeSettings::_onParametersReadyChanged(bool ready)
{
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    if (!ready || !parameters) {
        return;
    }
    // These two set just the reminder; the four Q_ parameters below also bear on Q_MAV_TYPE.
    for (const char *name : {"FRAME_CLASS", "FRAME_TYPE"}) {
        if (Fact *fact = _fact(QLatin1String(name))) {
            (void)connect(fact, &Fact::valueChanged, this, &AirframeSettings::_setNeedRebootTipMsg, Qt::UniqueConnection);
        }
    }
    for (const char *name : {"Q_ENABLE", "Q_FRAME_CLASS", "Q_FRAME_TYPE", "Q_TILT_ENABLE"}) {
        // Parameters not present are passed over; _onFactAdded connects the later ones.
        // UniqueConnection prevents a double call for a fact that both methods meet.
        if (Fact *fact = _fact(QLatin1String(name))) {
            (void)connect(fact, &Fact::valueChanged, this, &AirframeSettings::_setNeedRebootTipMsg, Qt::UniqueConnection);
            (void)connect(fact, &Fact::valueChanged, this, &AirframeSettings::_updateQMavTypeValue, Qt::UniqueConnection);
        }
    }
    (void)connect(parameters, &ParameterManager::factAdded, this, &AirframeSettings::_onFactAdded, Qt::UniqueConnection);
}

void AirframeSettings::_onFactAdded(int /*componentId*/, Fact *fact)
{
    if (!fact) {
        return;
    }
    const QString name = fact->name();
    if (name == QLatin1String("Q_FRAME_CLASS") || name == QLatin1String("Q_FRAME_TYPE")
        || name == QLatin1String("Q_TILT_ENABLE")) {
        (void)connect(fact, &Fact::valueChanged, this, &AirframeSettings::_setNeedRebootTipMsg, Qt::UniqueConnection);
        (void)connect(fact, &Fact::valueChanged, this, &AirframeSettings::_updateQMavTypeValue, Qt::UniqueConnection);
        // Evaluated on arrival too, as a new fact need not change its value: the last missing
        // parameter to arrive is what lifts the reboot hold.
        _updateQMavTypeValue();
    } else if (name == QLatin1String("Q_MAV_TYPE")) {
        (void)connect(fact, &Fact::valueChanged, this, &AirframeSettings::_updateQMavTypeValue, Qt::UniqueConnection);
        // A changed Q_MAV_TYPE sets no reminder, but it is brought back to the value that fits the
        // frame.
        _updateQMavTypeValue();
    }
}

void AirframeSettings::_setNeedRebootTipMsg()
{
    // sender() serves the log line alone; in a direct call it is null and the name is left empty.
    const auto *fact = qobject_cast<const Fact *>(sender());
    qCDebug(AirframeSettingsLog).noquote() << (fact ? fact->name() : QString()) << "value changed,need reboot vehicle.";
    // Storing now would replace the boot time that the pending check still has to compare with, so
    // the change is just noted and _checkIfRebooted records it.
    if (_checkRebootFinished) {
        setSettingsStatus(_settingsStatus | RebootTipStatusBitMask);
        setRebootTipMsg(tr("After modifying the frame, the drone needs to be restarted!"));
    } else {
        _changeDuringCheck = true;
    }
}

void AirframeSettings::_updateQMavTypeValue()
{
    // Without Q_ENABLE there is nothing to derive, and status, hold and Q_MAV_TYPE stay as they
    // are.
    const Fact *enable = _fact(QStringLiteral("Q_ENABLE"));
    if (!enable) {
        return;
    }
    Fact *mavType = _fact(QStringLiteral("Q_MAV_TYPE"));
    if (!enable->rawValue().toBool()) {
        // No QuadPlane: nothing waits for Q_MAV_TYPE any more.
        _releaseRebootHold();
        if (_settingsStatus & MavTypeNoFinishedStatusBitMask) {
            setSettingsStatus(_settingsStatus & ~MavTypeNoFinishedStatusBitMask);
        }
        if (mavType) {
            mavType->setRawValue(0);
        }
        return;
    }
    const Fact *tilt = _fact(QStringLiteral("Q_TILT_ENABLE"));
    const Fact *frameClass = _fact(QStringLiteral("Q_FRAME_CLASS"));
    // The type cannot be chosen until all three exist. Until then the unfinished bit is set and
    // reboots are held off; _onFactAdded leads back here as the parameters arrive.
    if (!tilt || !frameClass || !mavType) {
        _takeRebootHold();
        setSettingsStatus(_settingsStatus | MavTypeNoFinishedStatusBitMask);
        return;
    }
    _releaseRebootHold();
    setSettingsStatus(_settingsStatus & ~MavTypeNoFinishedStatusBitMask);
    // Tilt takes precedence over the frame class: tilt on gives 21 even with class 10, tilt off
    // gives 19 with class 10 and 20 with any other class.
    const int target = tilt->rawValue().toBool()                  ? kVtolTiltRotor
                       : frameClass->rawValue().toInt() == kDualFrameClass ? kVtolDuoRotor
                                                                          : kVtolQuadRotor;
    // Q_MAV_TYPE's own valueChanged leads back here, so writing only a differing value ends that
    // loop.
    if (mavType->rawValue().toInt() != target) {
        mavType->setRawValue(target);
    }
}

void AirframeSettings::_takeRebootHold()
{
    // One hold per object, however often the update finds parameters missing, so that a single
    // release undoes it.
    if (_rebooter) {
        return;
    }
    RebootManager *manager = RebootManager::instance();
    Rebooter *rebooter = manager && _vehicle ? manager->getRebooter(_vehicle) : nullptr;
    if (!rebooter) {
        qCWarning(AirframeSettingsLog) << "No rebooter for the vehicle: reboots are not held off.";
        return;
    }
    // _rebooter is set only after a request was made; it records that one removeDisableRequest is
    // owed.
    rebooter->addDisableRequest();
    _rebooter = rebooter;
}

void AirframeSettings::_releaseRebootHold()
{
    // Harmless without a hold, which lets the destructor and the update call it unconditionally.
    if (_rebooter) {
        _rebooter->removeDisableRequest();
        _rebooter = nullptr;
    }
}

void AirframeSettings::_onSettingsLoadCompleted(int ecode)
{
    // Settings that are present are used whatever the error code says.
    if (_proxy && _proxy->hasSettings()) {
        _loadConfig();
        return;
    }
    qCWarning(AirframeSettingsLog).noquote() << "could not load settings: " + MavlinkFTP::errorCodeToString(uint8_t(ecode));
    // Settling ends the wait for a load that failed; after an earlier successful one, a failure
    // leaves state and any pending check untouched.
    if (!_loaded) {
        _settle();
    }
}

void AirframeSettings::_onSettingsSaveCompleted(int ecode)
{
    if (ecode == 0) {
        return;
    }
    qCWarning(AirframeSettingsLog).noquote() << "could not save settings: " + MavlinkFTP::errorCodeToString(uint8_t(ecode));
    ZvtAppServices::instance()->showBannerMessage(
        tr("Vehicle [%1]: Frame: Save Failed – Check SD/TF Card").arg(_vehicle ? _vehicle->id() : 0));
}
