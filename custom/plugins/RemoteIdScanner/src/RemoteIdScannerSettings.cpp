/*
 * Loads the receiver's options, writes changes back and follows the remote-ID modules of connected
 * vehicles. The option setters share _set(), which drops unchanged values, updates the member,
 * signals and then stores; the append and remove methods for the operator's own aircraft follow
 * the same order. The connected aircraft take another path: onRidMonitorAdded() subscribes to a
 * vehicle's monitor, the monitor's signals lead to its UPIC parameter, and the text of that
 * parameter enters or leaves the list.
 */
#include "RemoteIdScannerSettings.h"

#include "DroneCANManager.h"
#include "DroneCANMonitor.h"
#include "DroneCan.h"
#include "DroneCanFact.h"
#include "ZvtSettingsScope.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QSettings>


ZVT_LOGGING_CATEGORY(RemoteIdScannerSettingsLog, "gcs.plugins.remoteId_Scanner.settings")

namespace Mrv::remote_id {

namespace {

const QString ridUpicParameter = QStringLiteral("UPIC");

// A stored number; text that is no number reads as 0.
int ridReadInt(const QSettings &settings, const char *key, int defaultValue)
{
    const QVariant value = settings.value(QLatin1String(key));
    // Only a missing key yields the default. A stored "abc" is present but fails toInt(), so
    // alarmDis would become 0 and not 10.
    if (!value.isValid()) {
        return defaultValue;
    }
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok) {
        qCWarning(RemoteIdScannerSettingsLog) << "the stored" << key << "is no number, read as 0:" << value;
        return 0;
    }
    return number;
}

// A stored list of texts; a single text is a list of one, anything else reads as empty.
QStringList ridReadList(const QSettings &settings, const char *key)
{
    const QVariant value = settings.value(QLatin1String(key));
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QString:
        // The INI format of QSettings gives back a list of one text as a plain string, so a single
        // stored aircraft can arrive here.
        return value.toString().isEmpty() ? QStringList() : QStringList{value.toString()};
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QVariantList: {
        QStringList ids;
        for (const QVariant &entry : value.toList()) {
            if (entry.typeId() != QMetaType::QString) {
                ids.clear();
                break;
            }
            ids << entry.toString();
        }
        // The sizes differ only if the loop met an entry that is no text: {"A", 5} leaves ids
        // empty, 0 is not 2, and the warning follows. An empty list passes as 0 equals 0, without
        // a warning.
        if (ids.size() == value.toList().size()) {
            return ids;
        }
        break;
    }
    default:
        break;
    }
    qCWarning(RemoteIdScannerSettingsLog) << "the stored" << key << "is no list of texts, read as empty:" << value;
    return {};
}

} // namespace

RemoteIdScannerSettings::RemoteIdScannerSettings(QObject *parent)
    : QObject(parent)
{
    // Loading has to come first, or saving would overwrite the stored options with the initial
    // values. The save then writes every option out, so missing keys appear with their defaults
    // and a number that could not be read is replaced by 0.
    _load();
    saveSettings();
}

void RemoteIdScannerSettings::_load()
{
    const ZvtSettingsScope settings{QLatin1String(RemoteIdScannerSettings::group)};
    const auto readBool = [&settings](const char *key, bool defaultValue) {
        return settings->value(QLatin1String(key), defaultValue).toBool();
    };
    _bluetoothEnabled = readBool("bluetoothEnabled", true);
    _wifiBeaconEnabled = readBool("wifiBeaconEnabled", true);
    _wifiNaNEnabled = readBool("wifiNaNEnabled", true);
    _closeDisAlarmEnabled = readBool("closeDisAlarmEnabled", false);
    _alarmDis = ridReadInt(*settings, "alarmDis", 10);
    _myUAVs = ridReadList(*settings, "myUAVs");
    _startTiming = ScannerTimingType(ridReadInt(*settings, "startTiming", ScannerTiming_StartApp));
    _stopTiming = ScannerTimingType(ridReadInt(*settings, "stopTiming", ScannerTiming_Manual));
    _showAtMapEnabled = readBool("showAtMapEnabled", true);
    _uasIdExpanded = readBool("uasIdExpanded", true);
    _uasLocationExpanded = readBool("uasLocationExpanded", true);
    _operatorExpanded = readBool("operatorExpanded", true);
    _selfExpanded = readBool("selfExpanded", true);
    _uasTypeExpanded = readBool("uasTypeExpanded", true);
    _otherInfoExpanded = readBool("otherInfoExpanded", true);
}

// Leaves out myConnectedUAVs, which is rebuilt from the connected vehicles. A new option needs a
// line here and one in _load().
void RemoteIdScannerSettings::saveSettings()
{
    const ZvtSettingsScope settings{QLatin1String(RemoteIdScannerSettings::group)};
    settings->setValue(QStringLiteral("alarmDis"), _alarmDis);
    settings->setValue(QStringLiteral("bluetoothEnabled"), _bluetoothEnabled);
    settings->setValue(QStringLiteral("closeDisAlarmEnabled"), _closeDisAlarmEnabled);
    settings->setValue(QStringLiteral("myUAVs"), _myUAVs);
    settings->setValue(QStringLiteral("operatorExpanded"), _operatorExpanded);
    settings->setValue(QStringLiteral("otherInfoExpanded"), _otherInfoExpanded);
    settings->setValue(QStringLiteral("selfExpanded"), _selfExpanded);
    settings->setValue(QStringLiteral("showAtMapEnabled"), _showAtMapEnabled);
    settings->setValue(QStringLiteral("startTiming"), int(_startTiming));
    settings->setValue(QStringLiteral("stopTiming"), int(_stopTiming));
    settings->setValue(QStringLiteral("uasIdExpanded"), _uasIdExpanded);
    settings->setValue(QStringLiteral("uasLocationExpanded"), _uasLocationExpanded);
    settings->setValue(QStringLiteral("uasTypeExpanded"), _uasTypeExpanded);
    settings->setValue(QStringLiteral("wifiBeaconEnabled"), _wifiBeaconEnabled);
    settings->setValue(QStringLiteral("wifiNaNEnabled"), _wifiNaNEnabled);
}

// Writes a single value and touches no member, so the caller has to update the member itself. The
// key is the bare name, without the group.
void RemoteIdScannerSettings::onSettingsChanged(const QString &key, const QVariant &value)
{
    const ZvtSettingsScope settings{QLatin1String(RemoteIdScannerSettings::group)};
    settings->setValue(key, value);
}

// The shared path of the option setters. The key must be spelled as in _load(), or the change
// would not be found at the next start. The stored form is passed apart from the value so that an
// enum can be written as an int, which ridReadInt() reads back. The signal goes out before the
// write, so a slot sees the new member while the store still holds the old value.
template<typename T, typename Changed>
void RemoteIdScannerSettings::_set(T &member, const T &value, const char *key, const QVariant &stored, Changed changed)
{
    if (member == value) {
        return;
    }
    member = value;
    changed();
    onSettingsChanged(QLatin1String(key), stored);
}

void RemoteIdScannerSettings::setBluetoothEnabled(bool enabled)
{
    _set(_bluetoothEnabled, enabled, "bluetoothEnabled", enabled, [this]() { emit bluetoothEnabledChanged(); });
}

void RemoteIdScannerSettings::setWifiBeaconEnabled(bool enabled)
{
    _set(_wifiBeaconEnabled, enabled, "wifiBeaconEnabled", enabled, [this]() { emit wifiBeaconEnabledChanged(); });
}

void RemoteIdScannerSettings::setWifiNaNEnabled(bool enabled)
{
    _set(_wifiNaNEnabled, enabled, "wifiNaNEnabled", enabled, [this]() { emit wifiNaNEnabledChanged(); });
}

void RemoteIdScannerSettings::setCloseDisAlarmEnabled(bool enabled)
{
    _set(_closeDisAlarmEnabled, enabled, "closeDisAlarmEnabled", enabled, [this]() { emit closeDisAlarmEnabledChanged(); });
}

void RemoteIdScannerSettings::setAlarmDis(int metres)
{
    _set(_alarmDis, metres, "alarmDis", metres, [this]() { emit alarmDisChanged(); });
}

// Replaces the whole list and emits myUAVsChanged only, without myUAVAdded or myUAVRemoved. The
// comparison counts order, so {A, B} after {B, A} is a change.
void RemoteIdScannerSettings::setMyUAVs(const QStringList &ids)
{
    _set(_myUAVs, ids, "myUAVs", ids, [this]() { emit myUAVsChanged(); });
}

void RemoteIdScannerSettings::setStartTiming(ScannerTimingType timing)
{
    _set(_startTiming, timing, "startTiming", int(timing), [this]() { emit startTimingChanged(); });
}

void RemoteIdScannerSettings::setStopTiming(ScannerTimingType timing)
{
    _set(_stopTiming, timing, "stopTiming", int(timing), [this]() { emit stopTimingChanged(); });
}

void RemoteIdScannerSettings::setShowAtMapEnabled(bool enabled)
{
    _set(_showAtMapEnabled, enabled, "showAtMapEnabled", enabled, [this]() { emit showAtMapEnabledChanged(); });
}

void RemoteIdScannerSettings::setUasIdExpanded(bool expanded)
{
    _set(_uasIdExpanded, expanded, "uasIdExpanded", expanded, [this]() { emit uasIdExpandedChanged(); });
}

void RemoteIdScannerSettings::setUasLocationExpanded(bool expanded)
{
    _set(_uasLocationExpanded, expanded, "uasLocationExpanded", expanded, [this]() { emit uasLocationExpandedChanged(); });
}

void RemoteIdScannerSettings::setOperatorExpanded(bool expanded)
{
    _set(_operatorExpanded, expanded, "operatorExpanded", expanded, [this]() { emit operatorExpandedChanged(); });
}

void RemoteIdScannerSettings::setSelfExpanded(bool expanded)
{
    _set(_selfExpanded, expanded, "selfExpanded", expanded, [this]() { emit selfExpandedChanged(); });
}

void RemoteIdScannerSettings::setUasTypeExpanded(bool expanded)
{
    _set(_uasTypeExpanded, expanded, "uasTypeExpanded", expanded, [this]() { emit uasTypeExpandedChanged(); });
}

void RemoteIdScannerSettings::setOtherInfoExpanded(bool expanded)
{
    _set(_otherInfoExpanded, expanded, "otherInfoExpanded", expanded, [this]() { emit otherInfoExpandedChanged(); });
}

// An empty id becomes an empty list, which appendMyUAVs() leaves without a signal or a write.
void RemoteIdScannerSettings::appendMyUAV(const QString &id)
{
    appendMyUAVs(id.isEmpty() ? QStringList() : QStringList{id});
}

void RemoteIdScannerSettings::removeOneMyUAV(const QString &id)
{
    removeMyUAVs(QStringList{id});
}

void RemoteIdScannerSettings::appendMyUAVs(const QStringList &ids)
{
    QStringList added;
    // Appending inside the loop lets contains() catch repeats within ids too: with A already held,
    // {A, B, B} adds B once and reports {B}.
    for (const QString &id : ids) {
        if (!_myUAVs.contains(id)) {
            _myUAVs.append(id);
            added.append(id);
        }
    }
    if (added.isEmpty()) {
        return;
    }
    emit myUAVAdded(added);
    emit myUAVsChanged();
    onSettingsChanged(QStringLiteral("myUAVs"), _myUAVs);
}

// Each id takes out one occurrence, and ids not held are skipped: from {A, B}, removing {A, C}
// leaves {B} and reports {A}.
void RemoteIdScannerSettings::removeMyUAVs(const QStringList &ids)
{
    QStringList removed;
    for (const QString &id : ids) {
        if (_myUAVs.removeOne(id)) {
            removed.append(id);
        }
    }
    if (removed.isEmpty()) {
        return;
    }
    emit myUAVRemoved(removed);
    emit myUAVsChanged();
    onSettingsChanged(QStringLiteral("myUAVs"), _myUAVs);
}

// Keeps empty and duplicate ids out of the list, which lets the slots below pass on whatever text
// they read, even repeatedly.
void RemoteIdScannerSettings::addConnectedUAV(const QString &id)
{
    if (id.isEmpty() || _myConnectedUAVs.contains(id)) {
        return;
    }
    _myConnectedUAVs.append(id);
    emit myConnectedUAVsChanged();
}

void RemoteIdScannerSettings::removeConnectedUAV(const QString &id)
{
    if (_myConnectedUAVs.removeOne(id)) {
        emit myConnectedUAVsChanged();
    }
}

// Walks from monitor to manager to parameter and gives null as soon as one step is absent, also
// for an object that is no DroneCANMonitor.
DroneCanFact *RemoteIdScannerSettings::_upicFact(QObject *object)
{
    auto *monitor = qobject_cast<DroneCANMonitor *>(object);
    DroneCANManager *manager = monitor ? monitor->droneCANManager() : nullptr;
    return manager ? manager->getFact(ridUpicParameter) : nullptr;
}

std::optional<QString> RemoteIdScannerSettings::_upicOf(QObject *monitor)
{
    const DroneCanFact *upic = _upicFact(monitor);
    if (!upic) {
        return std::nullopt;
    }
    // A parameter without a valid value gives empty text, kept apart from nullopt, which means
    // that there is no parameter at all.
    return upic->value().isValid() ? upic->value().toString() : QString();
}

// Reads no id yet: it only subscribes, and the id follows when the monitor signals about its
// parameters. The unique connections keep a repeated call for the same monitor from running the
// slots twice.
void RemoteIdScannerSettings::onRidMonitorAdded(Vehicle *vehicle)
{
    DroneCANMonitor *monitor = DroneCan::instance() ? DroneCan::instance()->monitor(vehicle) : nullptr;
    if (!monitor) {
        return;
    }
    (void)connect(monitor, &DroneCANMonitor::isFindedTargetDeviceChanged, this,
                  &RemoteIdScannerSettings::onIsFindedTargetDeviceChanged, Qt::UniqueConnection);
    (void)connect(monitor, &DroneCANMonitor::parametersReadyChanged, this,
                  &RemoteIdScannerSettings::onParametersReadyChanged, Qt::UniqueConnection);
}

// Depends on DroneCan still knowing the vehicle's monitor when this runs, because both the id and
// the connections are reached through it.
void RemoteIdScannerSettings::onRidMonitorRemoved(Vehicle *vehicle)
{
    DroneCANMonitor *monitor = DroneCan::instance() ? DroneCan::instance()->monitor(vehicle) : nullptr;
    if (!monitor) {
        return;
    }
    if (monitor->droneCANManager()) {
        if (const auto upic = _upicOf(monitor)) {
            removeConnectedUAV(*upic);
        }
    }
    (void)disconnect(monitor, &DroneCANMonitor::isFindedTargetDeviceChanged, this,
                     &RemoteIdScannerSettings::onIsFindedTargetDeviceChanged);
    (void)disconnect(monitor, &DroneCANMonitor::parametersReadyChanged, this,
                     &RemoteIdScannerSettings::onParametersReadyChanged);
}

void RemoteIdScannerSettings::onParametersReadyChanged()
{
    DroneCanFact *upic = _upicFact(sender());
    if (!upic) {
        return;
    }
    (void)connect(upic, &DroneCanFact::valueChanged, this, &RemoteIdScannerSettings::onUPICValueChanged,
                  Qt::UniqueConnection);
    // The parameter may hold its value already, and then valueChanged need not come, so the
    // current text is taken at once. Empty text is ignored by addConnectedUAV().
    addConnectedUAV(_upicOf(sender()).value_or(QString()));
}

void RemoteIdScannerSettings::onUPICValueChanged(const QVariant &value)
{
    addConnectedUAV(value.toString());
}

void RemoteIdScannerSettings::onIsFindedTargetDeviceChanged()
{
    auto *monitor = qobject_cast<DroneCANMonitor *>(sender());
    // Acts only when the module is no longer found. A module that is found gets into the list
    // through its parameters instead.
    if (!monitor || monitor->isFindedTargetDevice()) {
        return;
    }
    if (const auto upic = _upicOf(monitor)) {
        removeConnectedUAV(*upic);
    }
}

} // namespace Mrv::remote_id
