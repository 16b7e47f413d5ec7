#include "MrvAPMBatteryManager.h"

#include "Fact.h"
#include "FlightController.h"
#include "FlightControllerManager.h"
#include "MrvAPMAnalogBattery.h"
#include "MrvAPMCANBattery.h"
#include "MrvAPMNoneBattery.h"
#include "MrvAPMOtherBattery.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "RemoteSettingsProxy.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"
#include "VehicleLinkManager.h"

#include <QtCore/QTimer>

ZVT_LOGGING_CATEGORY(MrvAPMBatteryManagerLog, "MrvAPMBatteryManagerLog")

namespace {

constexpr int kBatteryParameterComponent = -1;
const QString kBatteryImagePath = QStringLiteral("qrc:/Plugins/BatterySettingsManager/img/");

enum class BatteryKindOfRow { CAN, Analog };

// The power-module catalogue, in the order of the list.
struct BatteryCatalogueRow
{
    BatteryKindOfRow kind;
    const char *name;
    const char *image;
    float voltageMultiplier;
    float ampsPerVolt;
};

const BatteryCatalogueRow kBatteryCatalogue[] = {
    {BatteryKindOfRow::CAN, QT_TRANSLATE_NOOP("MrvAPMBatteryManager", "Corvent"), "Corvent.png", 0, 0},
    {BatteryKindOfRow::CAN, QT_TRANSLATE_NOOP("MrvAPMBatteryManager", "Selvik"), "Selvik.png", 0, 0},
    {BatteryKindOfRow::CAN, QT_TRANSLATE_NOOP("MrvAPMBatteryManager", "Tessaly"), "Tessaly.png", 0, 0},
    {BatteryKindOfRow::CAN, QT_TRANSLATE_NOOP("MrvAPMBatteryManager", "Vandor"), "Vandor.png", 0, 0},
    {BatteryKindOfRow::Analog, QT_TRANSLATE_NOOP("MrvAPMBatteryManager", "Wrenlow"), "Wrenlow.png",
     MrvAPMAnalogBattery::defaultVoltageMultiplier, MrvAPMAnalogBattery::defaultAmpsPerVolt},
    {BatteryKindOfRow::Analog, QT_TRANSLATE_NOOP("MrvAPMBatteryManager", "Pellory"), "Pellory.png",
     MrvAPMAnalogBattery::defaultVoltageMultiplier, MrvAPMAnalogBattery::defaultAmpsPerVolt},
    {BatteryKindOfRow::Analog, QT_TRANSLATE_NOOP("MrvAPMBatteryManager", "Zephrin"), "Zephrin.png", 31.0f, 24.0f},
    {BatteryKindOfRow::Analog, QT_TRANSLATE_NOOP("MrvAPMBatteryManager", "Halcyra"), "Halcyra.png", 31.0f, 24.0f},
};

int batterySetupTimeout()
{
    return ZvtTimerScale::ms(MrvAPMBatteryManager::setupTimeoutMs);
}

} // namespace

MrvAPMBatteryManager::MrvAPMBatteryManager(int instance, Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _list(new QmlObjectListModel(this))
    , _vehicle(vehicle)
    , _instance(instance)
{
    connect(this, &MrvAPMBatteryManager::stateChanged, this, &MrvAPMBatteryManager::onStateChanged);
    _buildCatalogue();

    // The stored configuration: settled once the vehicle's settings are read.
    _setState(SetupStateRunning);
    RemoteSettingsManager *remoteSettings = RemoteSettingsManager::instance();
    _remote = new Mrv::RemoteSettingsProxy(remoteSettings ? remoteSettings->getRemoteSettings(vehicle) : nullptr, this);
    connect(_remote, &Mrv::RemoteSettingsProxy::loadCompleted, this, &MrvAPMBatteryManager::onRemoteLoadCompleted);
    connect(_remote, &Mrv::RemoteSettingsProxy::saveCompleted, this, &MrvAPMBatteryManager::onRemoteSaveCompleted);
    connect(_remote, &Mrv::RemoteSettingsProxy::cleared, this, &MrvAPMBatteryManager::onRemoteCleared);
    if (_remote->hasSettings()) {
        _settleAfterLoad();
    } else {
        // A load the vehicle's settings start in this same turn counts; without one nothing would ever settle.
        QTimer::singleShot(0, this, &MrvAPMBatteryManager::_checkRemoteAvailable);
    }

    if (ParameterManager *parameters = vehicle ? vehicle->parameterManager() : nullptr) {
        connect(parameters, &ParameterManager::parametersReadyChanged, this,
                &MrvAPMBatteryManager::onParametersReadyChanged);
        if (parameters->parametersReady()) {
            onParametersReadyChanged(true);
        }
    }
}

MrvAPMBatteryManager::~MrvAPMBatteryManager() = default;

void MrvAPMBatteryManager::_buildCatalogue()
{
    for (const BatteryCatalogueRow &row : kBatteryCatalogue) {
        const QString name = tr(row.name);
        const QString image = kBatteryImagePath + QString::fromLatin1(row.image);
        if (row.kind == BatteryKindOfRow::CAN) {
            _addBattery(new MrvAPMCANBattery(name, image, _instance, _vehicle, _list), true);
            continue;
        }
        auto *analog = new MrvAPMAnalogBattery(name, image, _instance, _vehicle, _list);
        if (row.voltageMultiplier != MrvAPMAnalogBattery::defaultVoltageMultiplier
            || row.ampsPerVolt != MrvAPMAnalogBattery::defaultAmpsPerVolt) {
            analog->setMultipliers(row.voltageMultiplier, row.ampsPerVolt);
        }
        _addBattery(analog, true);
    }
    _other = new MrvAPMOtherBattery(_instance, _vehicle, _list);
    _addBattery(_other, true);
    _none = new MrvAPMNoneBattery(_instance, _vehicle, _list);
    _addBattery(_none, false);
}

void MrvAPMBatteryManager::_addBattery(MrvBattery *battery, bool listed)
{
    connect(battery, &MrvPeripheral::setupCompleted, this, &MrvAPMBatteryManager::onPowerSetupCompleted);
    connect(battery, &MrvPeripheral::setupFailed, this, &MrvAPMBatteryManager::onPowerSetupFailed);
    connect(battery, &MrvPeripheral::teardownCompleted, this, &MrvAPMBatteryManager::onPowerTeardownCompleted);
    connect(battery, &MrvPeripheral::teardownFailed, this, &MrvAPMBatteryManager::onPowerTeardownFailed);
    if (listed) {
        _list->append(battery);
    }
}

MrvBattery *MrvAPMBatteryManager::noneBattery() const
{
    return _none;
}

MrvBattery *MrvAPMBatteryManager::otherBattery() const
{
    return _other;
}

// ---- Properties

void MrvAPMBatteryManager::setExpanded(bool expanded)
{
    if (expanded != _expanded) {
        _expanded = expanded;
        emit expandedChanged();
    }
}

void MrvAPMBatteryManager::_setState(SetupState state)
{
    if (state != _state) {
        _state = state;
        emit stateChanged();
    }
}

void MrvAPMBatteryManager::_setActiveIndex(int index)
{
    if (index != _activeIndex) {
        _activeIndex = index;
        emit activeIndexChanged();
    }
}

void MrvAPMBatteryManager::_setRunning(bool running)
{
    if (running != _running) {
        _running = running;
        emit runningChanged();
    }
}

MrvBattery *MrvAPMBatteryManager::_row(int index) const
{
    if (index < 0 || index >= _list->count()) {
        return nullptr;
    }
    return qobject_cast<MrvBattery *>(_list->get(index));
}

// ---- Parameters

QString MrvAPMBatteryManager::_parameterName(const QString &suffix) const
{
    return MrvBattery::parameterName(_instance, suffix);
}

bool MrvAPMBatteryManager::_parameterExists(const QString &name) const
{
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    return parameters && parameters->parameterExists(kBatteryParameterComponent, name);
}

QVariant MrvAPMBatteryManager::_parameterValue(const QString &name) const
{
    if (!_parameterExists(name)) {
        return QVariant();
    }
    return _vehicle->parameterManager()->getParameter(kBatteryParameterComponent, name)->rawValue();
}

void MrvAPMBatteryManager::refreshAllParameters()
{
    if (ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr) {
        parameters->refreshAllParameters();
    }
}

// ---- Messages

void MrvAPMBatteryManager::_showPowerMessage(const QString &text) const
{
    // A replayed vehicle is a recording: its set-up is not the operator's to mend.
    if (_vehicle && _vehicle->vehicleLinkManager() && _vehicle->vehicleLinkManager()->primaryLinkIsLogReplay()) {
        return;
    }
    ZvtAppServices::instance()->showBannerMessage(tr("Vehicle [%1]: %2").arg(_vehicle ? _vehicle->id() : 0).arg(text));
}

void MrvAPMBatteryManager::_reportConfigMissing() const
{
    qCWarning(MrvAPMBatteryManagerLog) << " Battery" << _instance << "config not found";
    _showPowerMessage(tr("Power [%1] Configuration: Parameters may be missing or modified").arg(_instance));
}

void MrvAPMBatteryManager::_reportSetupFailed()
{
    _setState(SetupStateError);
    _showPowerMessage(tr("Power [%1]: Configuration failed, please try again").arg(_instance));
}

void MrvAPMBatteryManager::_reportSetupTimedOut()
{
    _setState(SetupStateTimeout);
    _showPowerMessage(tr("Power [%1]: Configuration timed out, please try again").arg(_instance));
}

// ---- The stored configuration

void MrvAPMBatteryManager::_checkRemoteAvailable()
{
    if (_loadSettled) {
        return;
    }
    Mrv::RemoteSettings *settings = _remote->remoteSettings();
    if (settings && settings->loading()) {
        return;
    }
    // No settings for the vehicle, or none coming (no serial yet, or a load that already failed): settled as
    // after a failed load; a later load settles again.
    qCWarning(MrvAPMBatteryManagerLog) << " Battery" << _instance
                                       << (settings ? "remote settings not loaded, nothing stored is read"
                                                    : "no remote settings for the vehicle");
    _settleAfterLoad();
}

void MrvAPMBatteryManager::onRemoteLoadCompleted(int ecode)
{
    if (_loadSettled && _state == SetupStateRunning) {
        // A reload while a setup is written: the setup keeps its state, the record is looked at when it is stored.
        return;
    }
    if (ecode != 0) {
        qCWarning(MrvAPMBatteryManagerLog).noquote()
            << "could not load settings: " + MavlinkFTP::errorCodeToString(uint8_t(ecode));
    }
    _settleAfterLoad();
}

void MrvAPMBatteryManager::onRemoteCleared()
{
    if (_state == SetupStateRunning) {
        // A setup under way stores its module when it ends.
        return;
    }
    _settleAfterLoad();
}

void MrvAPMBatteryManager::_settleAfterLoad()
{
    _loadSettled = true;
    if (!_matchVehicleConfig()) {
        _setState(SetupStateNone);
    }
    if (_remoteEntry() && _activeIndex == -1) {
        _clearRemoteEntry();
    }
}

const nlohmann::json *MrvAPMBatteryManager::_remoteEntry() const
{
    Mrv::RemoteSettings *settings = _remote->remoteSettings();
    if (!settings || !_remote->hasSettings() || !_vehicle) {
        return nullptr;
    }
    const nlohmann::json &document = settings->document();
    if (!document.is_object()) {
        return nullptr;
    }
    const auto vehicleSettings = document.find(_vehicle->sn().toStdString());
    if (vehicleSettings == document.end() || !vehicleSettings->is_object()) {
        return nullptr;
    }
    const auto powers = vehicleSettings->find(powersKey);
    if (powers == vehicleSettings->end() || powers->is_null()) {
        return nullptr;
    }
    if (!powers->is_array()) {
        qCWarning(MrvAPMBatteryManagerLog) << " Battery" << _instance << "stored \"powers\" is not an array, ignored";
        return nullptr;
    }
    const size_t index = size_t(qMax(0, _instance - 1));
    if (powers->size() <= index || powers->at(index).is_null()) {
        return nullptr;
    }
    return &powers->at(index);
}

MrvBattery *MrvAPMBatteryManager::_autoDetect(int monitor) const
{
    FlightControllerManager *manager = FlightControllerManager::instance();
    Mrv::FlightController *flightController = manager ? manager->getFlightController(_vehicle) : nullptr;
    if (!flightController) {
        return nullptr;
    }
    const quint32 product = flightController->productID();
    const auto driverOn = [this](const char *name) {
        const QVariant value = _parameterValue(QString::fromLatin1(name));
        return value.isValid() && value.toDouble() != 0;
    };
    const bool canOn = monitor == 8 && (driverOn("CAN_P1_DRIVER") || driverOn("CAN_P2_DRIVER"));
    QStringList names;
    if (canOn && product >= Mrv::FlightController::ProductIDDobrek && product <= Mrv::FlightController::ProductIDJorra) {
        names = {QStringLiteral("Selvik")};
    } else if (canOn && product >= Mrv::FlightController::ProductIDGantor
               && product <= Mrv::FlightController::ProductIDYarrel) {
        names = {QStringLiteral("Dunmere"), QStringLiteral("Corvent")};
    } else if (!canOn && monitor == 4 && product == Mrv::FlightController::ProductIDKelbin) {
        names = {QStringLiteral("Zephrin")};
    }
    for (int i = 0; i < _list->count() && !names.isEmpty(); i++) {
        MrvBattery *row = _row(i);
        if (row && names.contains(row->remoteName(), Qt::CaseSensitive)) {
            return row;
        }
    }
    return nullptr;
}

bool MrvAPMBatteryManager::_matchVehicleConfig()
{
    const QString monitorName = _parameterName(QStringLiteral("MONITOR"));
    if (!_parameterExists(monitorName)) {
        _showPowerMessage(tr("Power [%1]: Configuration may be missing or modified").arg(_instance));
        return false;
    }
    const int monitor = _parameterValue(monitorName).toInt();
    MrvBattery *found = nullptr;
    bool stage2 = false;
    bool autoDetected = false;

    const nlohmann::json *entry = _remoteEntry();
    if (entry && !entry->is_object()) {
        qCWarning(MrvAPMBatteryManagerLog) << " Battery" << _instance << "stored entry is not an object, ignored";
    } else if (entry && entry->contains(nameKey)) {
        const nlohmann::json &name = entry->at(nameKey);
        if (!name.is_string()) {
            qCWarning(MrvAPMBatteryManagerLog) << " Battery" << _instance << "stored \"name\" is not a text, ignored";
        } else {
            const QString storedName = QString::fromStdString(name.get<std::string>());
            qCInfo(MrvAPMBatteryManagerLog).noquote()
                << " Battery" << _instance << ", remote config name: " << storedName;
            for (int i = 0; i < _list->count(); i++) {
                MrvBattery *row = _row(i);
                if (row && row->remoteName().compare(storedName, Qt::CaseInsensitive) == 0) {
                    found = row;
                    break;
                }
            }
            if (found && entry->contains(rebootKey)) {
                const nlohmann::json &reboot = entry->at(rebootKey);
                if (reboot.is_boolean()) {
                    stage2 = reboot.get<bool>();
                    found->setMonitorReady(stage2);
                } else {
                    qCWarning(MrvAPMBatteryManagerLog)
                        << " Battery" << _instance << "stored \"reboot\" is not a boolean, ignored";
                }
            }
        }
    }

    // Battery 2 is never recognised from the board.
    if (!found && _instance == 1) {
        found = _autoDetect(monitor);
        autoDetected = found != nullptr;
    }

    if (monitor == 0) {
        if (found) {
            qCWarning(MrvAPMBatteryManagerLog) << " Battery" << _instance << "parameter is empty, but remote config exists";
            _reportConfigMissing();
        }
        return false;
    }

    const int otherIndex = _list->indexOf(_other);
    if (found && (found->monitorType() == 0 || found->monitorType() == monitor)) {
        if (autoDetected || found->isMatch()) {
            _setActiveIndex(_list->indexOf(found));
            if (!found->hasRebootStage()) {
                return false;
            }
            if (stage2) {
                // The vehicle runs the module's monitor type now: the second stage writes the rest.
                found->setRebootRequired(false);
                _target = found;
                _startTargetSetup();
            } else {
                _setState(SetupStateNone);
            }
            return true;
        }
        qCWarning(MrvAPMBatteryManagerLog) << " Battery" << _instance << "parameter is not matched";
        _reportConfigMissing();
        _setActiveIndex(otherIndex);
        return false;
    }

    if (entry) {
        if (found) {
            qCWarning(MrvAPMBatteryManagerLog).noquote()
                << " Battery" << _instance << "config exists, but not matched" << found->name() << "," << monitor
                << ", " << found->monitorType();
        }
        _reportConfigMissing();
    }
    _setActiveIndex(otherIndex);
    return false;
}

void MrvAPMBatteryManager::_writeRemoteEntry()
{
    nlohmann::json &settings = _remote->settings();
    if (!settings.contains(powersKey)) {
        settings[powersKey] = nlohmann::json::array();
    }
    nlohmann::json &powers = settings[powersKey];
    if (!powers.is_array() && !powers.is_null()) {
        qCWarning(MrvAPMBatteryManagerLog) << " Battery" << _instance << "stored \"powers\" is not an array, replaced";
        powers = nlohmann::json::array();
    }
    const size_t index = size_t(qMax(0, _instance - 1));
    if (powers.is_array() && powers.size() > index) {
        powers[index] = nullptr;
    }
    if (MrvBattery *row = _row(_activeIndex)) {
        if (powers.is_null()) {
            powers = nlohmann::json::array();
        }
        while (powers.size() <= index) {
            powers.push_back(nullptr);
        }
        powers[index] = nlohmann::json::object({{nameKey, row->remoteName().toStdString()},
                                                {rebootKey, row->hasRebootStage() && row->rebootRequired()}});
        if (row->monitorReady()) {
            row->setMonitorReady(false);
        }
    }
    if (_remote->save()) {
        _savePending = true;
        return;
    }
    _setState(SetupStateNone);
    _savePending = false;
    qCWarning(MrvAPMBatteryManagerLog) << "could not save settings: maybe not supported";
    if (_target && _target == _none) {
        emit resetCompleted();
    }
}

void MrvAPMBatteryManager::_clearRemoteEntry()
{
    _setState(SetupStateRunning);
    nlohmann::json &powers = _remote->settings()[powersKey];
    const size_t index = size_t(qMax(0, _instance - 1));
    if (powers.is_array() && powers.size() > index) {
        powers[index] = nullptr;
    }
    if (_remote->save()) {
        _savePending = true;
        return;
    }
    _setState(SetupStateNone);
    _savePending = false;
    qCWarning(MrvAPMBatteryManagerLog) << "could not save settings: maybe not supported";
}

void MrvAPMBatteryManager::onRemoteSaveCompleted(int ecode)
{
    if (!_savePending) {
        return;
    }
    if (ecode != 0) {
        qCWarning(MrvAPMBatteryManagerLog).noquote()
            << "could not save settings: " + MavlinkFTP::errorCodeToString(uint8_t(ecode));
        _setState(SetupStateError);
        _showPowerMessage(tr("Power [%1]: Save Failed – Check SD/TF Card").arg(_instance));
        return;
    }
    _savePending = false;
    _setState(SetupStateNone);
    if (_target && _target == _none) {
        emit resetCompleted();
    }
}

// ---- Choosing a module

void MrvAPMBatteryManager::setBattery(MrvBattery *battery)
{
    if (!battery || _running || _state == SetupStateRunning) {
        return;
    }
    if (battery != _none && _list->indexOf(battery) < 0) {
        qCWarning(MrvAPMBatteryManagerLog) << " Battery" << _instance << "not a module of this battery, ignored";
        return;
    }
    _setState(SetupStateRunning);
    _target = battery;
    MrvBattery *active = _row(_activeIndex);

    const QVariant current = _parameterValue(_parameterName(QStringLiteral("MONITOR")));
    if (battery->monitorType() != 0) {
        const bool ready = current.isValid() && current.toInt() == battery->monitorType();
        battery->setMonitorReady(ready);
        battery->setRebootRequired(!ready);
    } else {
        battery->setMonitorReady(true);
        battery->setRebootRequired(false);
    }

    if (!active) {
        _startTargetSetup();
        return;
    }
    // A battery kind's tear-down completes at once; its completion starts the new setup.
    if (!active->teardown(batterySetupTimeout())) {
        _setState(SetupStateError);
        _showPowerMessage(tr("Power [%1]: Configuration failed").arg(_instance));
    }
}

void MrvAPMBatteryManager::setCustomBattery()
{
    if (_row(_activeIndex) != _other) {
        setBattery(_other);
    }
}

void MrvAPMBatteryManager::reset()
{
    if (_activeIndex != -1) {
        setBattery(_none);
    }
}

void MrvAPMBatteryManager::_startTargetSetup()
{
    if (!_target) {
        return;
    }
    if (_target->setup(batterySetupTimeout()) != 0) {
        _setState(SetupStateError);
        _showPowerMessage(tr("Power [%1]: Configuration failed").arg(_instance));
    }
}

void MrvAPMBatteryManager::onPowerTeardownCompleted()
{
    _startTargetSetup();
}

void MrvAPMBatteryManager::onPowerTeardownFailed(bool timeout)
{
    if (timeout) {
        _reportSetupTimedOut();
    } else {
        _reportSetupFailed();
    }
}

void MrvAPMBatteryManager::onPowerSetupCompleted()
{
    if (_target) {
        _setActiveIndex(_list->indexOf(_target));
    }
    _writeRemoteEntry();
}

void MrvAPMBatteryManager::onPowerSetupFailed(bool timeout)
{
    _savePending = false;
    if (timeout) {
        _reportSetupTimedOut();
    } else {
        _reportSetupFailed();
    }
}

// ---- Running, and parameters the autopilot adds

void MrvAPMBatteryManager::onStateChanged()
{
    if (_state == SetupStateRunning) {
        _setRunning(true);
        return;
    }
    if (_running) {
        _setRunning(false);
        if (_refreshPending) {
            _refreshPending = false;
            refreshAllParameters();
        }
    }
}

void MrvAPMBatteryManager::onParametersReadyChanged(bool parametersReady)
{
    const QString monitorName = _parameterName(QStringLiteral("MONITOR"));
    if (!parametersReady || !_parameterExists(monitorName)) {
        return;
    }
    Fact *monitor = _vehicle->parameterManager()->getParameter(kBatteryParameterComponent, monitorName);
    connect(monitor, &Fact::valueChanged, this, &MrvAPMBatteryManager::onMonitorValueChanged, Qt::UniqueConnection);
}

void MrvAPMBatteryManager::onMonitorValueChanged(QVariant value)
{
    if (value.toInt() <= 0 || _parameterExists(_parameterName(QStringLiteral("CAPACITY")))) {
        return;
    }
    // The autopilot has not created the monitor's parameters yet.
    if (_running) {
        _refreshPending = true;
        return;
    }
    _refreshPending = false;
    refreshAllParameters();
}

void MrvAPMBatteryManager::onPowerRunningChanged()
{
    auto *battery = qobject_cast<MrvBattery *>(sender());
    if (!battery) {
        return;
    }
    _setRunning(battery->running());
    if (!_running && _refreshPending) {
        _refreshPending = false;
        refreshAllParameters();
    }
}

void MrvAPMBatteryManager::onPowerRequestWriteRemote()
{
    if (_state != SetupStateRunning) {
        _setState(SetupStateRunning);
        _writeRemoteEntry();
    }
}
