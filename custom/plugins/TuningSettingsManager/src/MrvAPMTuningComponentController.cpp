/*
 * Drives the tuning page in three parts that share the vehicle's parameter manager. The page's
 * inputs are kept in members and mirrored as JSON in the vehicle's remote settings. From them
 * calcValues builds groups of proposed changes, which writeParams passes to _writeRaw; that checks
 * the values, starts the transfer and reports the outcome through writeFinished. For transmitter
 * tuning, a timer repeatedly reads the parameters behind the selected tuning function, and
 * writeCurrentValue sends them back to be kept. That write uses the label tables that
 * reCalcTuneValues fills, so a refresh has to come first.
 */
#include "MrvAPMTuningComponentController.h"

#include "AutoPilotPlugin.h"
#include "Fact.h"
#include "FactMetaData.h"
#include "ModifyFact.h"
#include "ModifyFactGroup.h"
#include "MrvParameterGroup.h"
#include "MrvParameterWriter.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "RemoteSettingsProxy.h"
#include "Vehicle.h"
#include "VehicleComponent.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

ZVT_LOGGING_CATEGORY(TuningControllerLog, "gcs.plugins.tuningsettingsmanager.controller")

namespace {

constexpr int kDefaultComponent = VehicleComponent::kDefaultComponentId;
constexpr int kMavTypeFixedWing = 1;
constexpr int kMavTypeFirstVtol = 19;
constexpr int kMavTypeLastVtol = 25;

// The inputs are stored as members of one "TuningSettings" object in the settings document. These
// strings are the stored format: with a changed key, values saved earlier are no longer found.
const char kSettingsGroup[] = "TuningSettings";
const char kCellCountKey[] = "CellCount";
const char kCellMaxKey[] = "CellMax";
const char kCellMinKey[] = "CellMin";
const char kPropSizeKey[] = "PropSize";
const char kPowerSystemTypeKey[] = "PowerSystemType";
const char kMotorCfgKey[] = "MotorCfg";
const char kParamInitedKey[] = "ParamInited";

/// The shortest text that reads back as the same float.
QString shortestFloatText(float value)
{
    // to_chars without a precision gives the shortest round-trip form, for which 32 characters are
    // ample. It writes no terminating zero, so the length comes from the returned end pointer.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return result.ec == std::errc() ? QString::fromLatin1(buffer, int(result.ptr - buffer)) : QString::number(value);
}

/// A float kept in the document as the decimal number it reads as (3.3 rather than 3.2999999523).
nlohmann::json floatJson(float value)
{
    // NaN and infinity have no decimal text to go through, so they are passed on directly; the
    // JSON library writes them out as null.
    if (!std::isfinite(value)) {
        return double(value);
    }
    return shortestFloatText(value).toDouble();
}

/// Rounds to the nearest multiple of 100, halves up.
double roundToHundred(double value)
{
    // 27049 becomes 27000 and 27050 becomes 27100.
    return std::floor((value + 50.0) / 100.0) * 100.0;
}

bool positiveFinite(double value)
{
    // The finite test also turns away NaN and infinity, which would otherwise spread through the
    // formulas.
    return std::isfinite(value) && value > 0;
}

} // namespace

MrvAPMTuningComponentController::MrvAPMTuningComponentController(QObject *parent)
    : FactPanelController(parent)
    , _modifyFactGroupList(new QmlObjectListModel(this))
{
    // preTuneReady is computed from these seven inputs and has no setter of its own. Forwarding
    // their signals keeps bindings to it current; a new input that counts for readiness must be
    // added here too.
    for (auto signal : {&MrvAPMTuningComponentController::cellCountChanged, &MrvAPMTuningComponentController::cellMaxChanged,
                        &MrvAPMTuningComponentController::cellMinChanged, &MrvAPMTuningComponentController::propSizeChanged,
                        &MrvAPMTuningComponentController::powerSystemTypeChanged,
                        &MrvAPMTuningComponentController::motorCfgChanged,
                        &MrvAPMTuningComponentController::paramInitedChanged}) {
        (void)connect(this, signal, this, &MrvAPMTuningComponentController::preTuneReadyChanged);
    }
    // Sets the interval only. The timer starts running in startUpdateTuneValues.
    _refreshTimer.setInterval(ZvtTimerScale::ms(tuneRefreshIntervalMs));

    RemoteSettingsManager *manager = RemoteSettingsManager::instance();
    Mrv::RemoteSettings *settings = manager && _vehicle() ? manager->getRemoteSettings(_vehicle()) : nullptr;
    // Without remote settings the page still works: the inputs live in memory and _persist logs a
    // warning instead of saving.
    if (!settings) {
        qCWarning(TuningControllerLog) << "Error: RemoteSettings is nullptr.";
        return;
    }
    _remoteSettings = new Mrv::RemoteSettingsProxy(settings, this);
    (void)connect(_remoteSettings, &Mrv::RemoteSettingsProxy::loadCompleted, this,
                  &MrvAPMTuningComponentController::_onSettingsLoadCompleted);
    (void)connect(_remoteSettings, &Mrv::RemoteSettingsProxy::saveCompleted, this,
                  &MrvAPMTuningComponentController::_onSettingsSaveCompleted);
    (void)connect(_remoteSettings, &Mrv::RemoteSettingsProxy::cleared, this,
                  &MrvAPMTuningComponentController::_onSettingsCleared);
    // The document may have been loaded before the signals were connected, in which case
    // loadCompleted may already have passed. What is there is therefore read at once.
    if (_remoteSettings->isLoaded() && _remoteSettings->hasSettings()) {
        _handleSettingsLoaded();
    }
}

MrvAPMTuningComponentController::~MrvAPMTuningComponentController()
{
    // The timer stops first, so that no refresh runs during teardown. The groups are then deleted
    // from the end, which keeps the remaining indexes valid.
    _refreshTimer.stop();
    for (int i = _modifyFactGroupList->count() - 1; i >= 0; --i) {
        delete _modifyFactGroupList->removeAt(i);
    }
}

Vehicle *MrvAPMTuningComponentController::_vehicle() const
{
    return qobject_cast<Vehicle *>(vehicle());
}

bool MrvAPMTuningComponentController::_hasParameter(const QString &name) const
{
    // Guards the parameter accesses in this class: it is also false when there is no parameter
    // manager, so a true result means that getParameter may be called.
    return parameterManager() && parameterManager()->parameterExists(kDefaultComponent, name);
}

QVariant MrvAPMTuningComponentController::_rawValue(const QString &name) const
{
    // A missing parameter gives an invalid QVariant, which converts to 0 in toInt() and toFloat().
    // Callers that must tell "missing" from 0 ask _hasParameter first.
    return _hasParameter(name) ? parameterManager()->getParameter(kDefaultComponent, name)->rawValue() : QVariant();
}

bool MrvAPMTuningComponentController::_isQuadPlane() const
{
    const Vehicle *vehicle = _vehicle();
    if (!vehicle) {
        return false;
    }
    const int type = vehicle->vehicleType();
    const bool planeKind = type == kMavTypeFixedWing || (type >= kMavTypeFirstVtol && type <= kMavTypeLastVtol);
    // The type alone does not tell: a vehicle of type 1 counts as a quadplane with Q_ENABLE at 1
    // and as a plain fixed wing with Q_ENABLE at 0. The result selects the parameter prefixes and
    // some of the formulas in calcValues.
    return planeKind && _hasParameter(QStringLiteral("Q_ENABLE")) && _rawValue(QStringLiteral("Q_ENABLE")).toInt() > 0;
}

// ---- Inputs and their store

bool MrvAPMTuningComponentController::preTuneReady() const
{
    // A NaN is not 0 either.
    return _cellCount != 0 && _cellMax != 0 && _cellMin != 0 && _propSize != 0 && _powerSystemType != -1 && _motorCfg
           && _paramInited;
}

void MrvAPMTuningComponentController::setCellCount(int cellCount)
{
    // The early return keeps a repeated value from emitting again and from causing another save to
    // the vehicle. The other input setters follow the same pattern: store, emit, then persist.
    if (cellCount == _cellCount) {
        return;
    }
    _cellCount = cellCount;
    emit cellCountChanged();
    _persist(kCellCountKey, cellCount);
}

void MrvAPMTuningComponentController::setCellMax(float cellMax)
{
    if (cellMax == _cellMax) {
        return;
    }
    _cellMax = cellMax;
    emit cellMaxChanged();
    // floatJson keeps the stored number readable and free of float noise, so 4.2f is saved as 4.2.
    _persist(kCellMaxKey, floatJson(cellMax));
}

void MrvAPMTuningComponentController::setCellMin(float cellMin)
{
    if (cellMin == _cellMin) {
        return;
    }
    _cellMin = cellMin;
    emit cellMinChanged();
    _persist(kCellMinKey, floatJson(cellMin));
}

void MrvAPMTuningComponentController::setPropSize(float propSize)
{
    if (propSize == _propSize) {
        return;
    }
    _propSize = propSize;
    emit propSizeChanged();
    _persist(kPropSizeKey, floatJson(propSize));
}

void MrvAPMTuningComponentController::setPowerSystemType(float powerSystemType)
{
    // NaN compares unequal to everything and would pass the first test, so it is turned away
    // explicitly, as is infinity: neither can be converted to an int.
    if (powerSystemType == float(_powerSystemType) || !std::isfinite(powerSystemType)) {
        return;
    }
    // The fraction is dropped, so 1.9 selects type 1. The second comparison catches inputs such as
    // 2.7 while type 2 is set, which differ as floats but change nothing.
    const int type = int(powerSystemType);
    if (type == _powerSystemType) {
        return;
    }
    _powerSystemType = type;
    emit powerSystemTypeChanged();
    _persist(kPowerSystemTypeKey, double(type));
}

void MrvAPMTuningComponentController::setMotorCfg(bool motorCfg)
{
    if (motorCfg == _motorCfg) {
        return;
    }
    _motorCfg = motorCfg;
    emit motorCfgChanged();
    _persist(kMotorCfgKey, motorCfg);
}

// Has no public counterpart in use here: the flag is set when the initial parameters have been
// written successfully, or taken from the stored settings.
void MrvAPMTuningComponentController::_setParamInited(bool paramInited)
{
    if (paramInited == _paramInited) {
        return;
    }
    _paramInited = paramInited;
    emit paramInitedChanged();
    _persist(kParamInitedKey, paramInited);
}

void MrvAPMTuningComponentController::_persist(const char *key, const nlohmann::json &value)
{
    // The member has already changed and its signal has gone out by the time a save is attempted,
    // so a failure here costs persistence, not the input itself.
    if (!_remoteSettings) {
        qCWarning(TuningControllerLog) << "save failed. sd card is not ready.";
        return;
    }
    nlohmann::json &settings = _remoteSettings->settings();
    const auto group = settings.find(kSettingsGroup);
    if (group == settings.end()) {
        // The first saved input creates the group. A document that is still null becomes an object
        // through this assignment.
        settings[kSettingsGroup] = nlohmann::json::object();
    } else if (!group->is_object()) {
        // Someone else's value under the key: kept as it is, the input stays in memory only.
        qCWarning(TuningControllerLog).noquote() << QStringLiteral("save failed. \"%1\" is not an object.").arg(QLatin1String(kSettingsGroup));
        return;
    }
    // Replaces this one key; the group's other keys and the rest of the document stay as they are.
    settings[kSettingsGroup][key] = value;
    // This result covers the request alone. The outcome of the transfer arrives later in
    // _onSettingsSaveCompleted.
    if (!_remoteSettings->save()) {
        qCWarning(TuningControllerLog) << "save failed.";
    }
}

void MrvAPMTuningComponentController::_handleSettingsLoaded()
{
    if (!_remoteSettings) {
        return;
    }
    const nlohmann::json &settings = _remoteSettings->settings();
    const auto found = settings.find(kSettingsGroup);
    if (found == settings.end()) {
        qCDebug(TuningControllerLog).noquote() << QStringLiteral("Not contains key: ") + QLatin1String(kSettingsGroup);
        return;
    }
    // A copy: the setters write into the document while it is read.
    const nlohmann::json group = found->is_object() ? *found : nlohmann::json::object();
    // Returns true for a missing key and false for a value of the wrong type. The calls below are
    // chained with &&, so a missing key is skipped while a bad value ends the reading: with text
    // stored under CellMin, the cell count and CellMax are applied, and CellMin and the inputs
    // after it stay as they were.
    const auto read = [&group](const char *key, auto apply) {
        const auto entry = group.find(key);
        if (entry == group.end()) {
            qCDebug(TuningControllerLog).noquote() << QStringLiteral("Not contains key: ") + QLatin1String(key);
            return true;
        }
        try {
            apply(*entry);
        } catch (const nlohmann::json::exception &error) {
            qCWarning(TuningControllerLog).noquote() << QStringLiteral("read failed. ") + QString::fromUtf8(error.what());
            return false;
        }
        return true;
    };
    (void)(read(kCellCountKey, [this](const nlohmann::json &v) { setCellCount(v.get<int>()); })
           && read(kCellMaxKey, [this](const nlohmann::json &v) { setCellMax(v.get<float>()); })
           && read(kCellMinKey, [this](const nlohmann::json &v) { setCellMin(v.get<float>()); })
           && read(kPropSizeKey, [this](const nlohmann::json &v) { setPropSize(v.get<float>()); })
           && read(kPowerSystemTypeKey, [this](const nlohmann::json &v) { setPowerSystemType(float(v.get<int>())); })
           && read(kMotorCfgKey, [this](const nlohmann::json &v) { setMotorCfg(v.get<bool>()); })
           && read(kParamInitedKey, [this](const nlohmann::json &v) { _setParamInited(v.get<bool>()); }));
}

void MrvAPMTuningComponentController::_onSettingsLoadCompleted(int ecode)
{
    // What counts is whether there are settings, not the error code, which is used for the log
    // text alone.
    if (_remoteSettings && _remoteSettings->hasSettings()) {
        _handleSettingsLoaded();
        return;
    }
    qCWarning(TuningControllerLog).noquote() << QStringLiteral("could not load settings: ")
                                                    + MavlinkFTP::errorCodeToString(uint8_t(ecode));
}

void MrvAPMTuningComponentController::_onSettingsCleared()
{
    // Resets the members directly instead of through the setters, because those would persist the
    // defaults into the document that has just been cleared. Each signal goes out only if its
    // value really changes.
    const auto reset = [this](auto &member, auto value, void (MrvAPMTuningComponentController::*changed)()) {
        if (member != value) {
            member = value;
            emit(this->*changed)();
        }
    };
    reset(_cellCount, 0, &MrvAPMTuningComponentController::cellCountChanged);
    reset(_cellMax, 0.0f, &MrvAPMTuningComponentController::cellMaxChanged);
    reset(_cellMin, 0.0f, &MrvAPMTuningComponentController::cellMinChanged);
    reset(_propSize, 0.0f, &MrvAPMTuningComponentController::propSizeChanged);
    // The unset state is -1 here, because 0 is a real power system type in calcValues.
    reset(_powerSystemType, -1, &MrvAPMTuningComponentController::powerSystemTypeChanged);
    reset(_motorCfg, false, &MrvAPMTuningComponentController::motorCfgChanged);
    reset(_paramInited, false, &MrvAPMTuningComponentController::paramInitedChanged);
}

void MrvAPMTuningComponentController::_onSettingsSaveCompleted(int ecode)
{
    // Code 0 is success. Anything else is logged and also shown to the user, since the inputs are
    // then held by the station but not by the vehicle.
    if (ecode == 0) {
        return;
    }
    qCWarning(TuningControllerLog).noquote() << QStringLiteral("could not save settings: ")
                                                    + MavlinkFTP::errorCodeToString(uint8_t(ecode));
    const Vehicle *vehicle = _vehicle();
    ZvtAppServices::instance()->showBannerMessage(
        tr("Vehicle [%1]: Tuning: Save Failed – Check SD/TF Card").arg(vehicle ? vehicle->id() : 0));
}

// ---- The initial tune

void MrvAPMTuningComponentController::_setCalcError(const QString &error)
{
    // The signal follows changes of the text alone, while the log line below is written for every
    // failed attempt, even with the same message. An empty text clears the error.
    if (error != _calcError) {
        _calcError = error;
        emit calcErrorChanged();
    }
    if (!error.isEmpty()) {
        qCWarning(TuningControllerLog).noquote() << error;
    }
}

// Finds the group by its title or appends a new one, so repeated calculations update the same
// groups. The translated title is the key: callers that mean the same group must use the same tr()
// text.
ModifyFactGroup *MrvAPMTuningComponentController::_group(const QString &title)
{
    for (int i = 0; i < _modifyFactGroupList->count(); ++i) {
        auto *group = _modifyFactGroupList->value<ModifyFactGroup *>(i);
        if (group && group->groupName() == title) {
            return group;
        }
    }
    auto *group = new ModifyFactGroup(title, this);
    _modifyFactGroupList->append(group);
    return group;
}

void MrvAPMTuningComponentController::_propose(ModifyFactGroup *group, const QString &param, const QString &label,
                                               const QVariant &newValue)
{
    // Parameters the vehicle lacks are dropped silently. Callers can therefore propose names of
    // several firmware variants and keep those that apply. The old value is the raw value held at
    // this moment.
    if (_hasParameter(param)) {
        (void)group->addModifyFact(param, label, _rawValue(param), newValue);
    }
}

void MrvAPMTuningComponentController::calcBatteryValues(int batt_cells, double batt_cell_max_voltage,
                                                        double batt_cell_min_voltage)
{
    // The error is cleared on success alone; on failure the helper has set its own message, or has
    // left the old one because there is no vehicle.
    if (_calcBatteryValues(batt_cells, batt_cell_max_voltage, batt_cell_min_voltage)) {
        _setCalcError(QString());
    }
}

// Does the battery part for both calcBatteryValues and calcValues. False means that nothing was
// proposed, and calcValues must then stop as well.
bool MrvAPMTuningComponentController::_calcBatteryValues(int cells, double cellMax, double cellMin)
{
    if (!_vehicle() || !parameterManager()) {
        return false;
    }
    // Thresholds of 0 V (checked and writable) or beyond the pack's range are no proposal.
    QString error;
    if (cells < 1) {
        error = tr("The cell count must be at least 1.");
    } else if (!positiveFinite(cellMax) || !positiveFinite(cellMin)) {
        // This test has to come before the comparison below: with a NaN, cellMin >= cellMax is
        // false and the bad input would pass.
        error = tr("The single-cell voltages must be positive numbers.");
    } else if (cellMin >= cellMax) {
        error = tr("The single-cell min voltage must be below the max voltage.");
    }
    if (!error.isEmpty()) {
        // Earlier proposals are dropped together with the rejected input, so that writeParams
        // cannot send values belonging to inputs the page no longer shows.
        cancel();
        _setCalcError(error);
        return false;
    }
    const double n = cells;
    // The results are narrowed to float, so a stored single-precision value matches the proposal
    // exactly when nothing has changed.
    const auto volts = [](double value) { return QVariant(float(std::max(0.0, value))); };
    // For 6 cells with a minimum of 3.3 V and a maximum of 4.2 V: low is 3.6 * 6 = 21.6 V, arm
    // adds 0.1 * 5 for 22.1 V, critical is 3.5 * 6 = 21.0 V, and the pack spans 19.8 to 25.2 V.
    // Arming thus needs more voltage than the low warning, except for a single cell, where the two
    // are equal.
    const QVariant arm = volts((cellMin + 0.3) * n + 0.1 * (n - 1));
    const QVariant low = volts((cellMin + 0.3) * n);
    const QVariant critical = volts((cellMin + 0.2) * n);
    const QVariant packMax = volts(n * cellMax);
    const QVariant packMin = volts(n * cellMin);

    ModifyFactGroup *group = _group(tr("Battery info"));
    // The multicopter and quadplane names are both proposed, and _propose keeps those the vehicle
    // has.
    _propose(group, QStringLiteral("MOT_BAT_VOLT_MAX"), tr("Max voltage"), packMax);
    _propose(group, QStringLiteral("Q_M_BAT_VOLT_MAX"), tr("Max voltage"), packMax);
    _propose(group, QStringLiteral("MOT_BAT_VOLT_MIN"), tr("Min voltage"), packMin);
    _propose(group, QStringLiteral("Q_M_BAT_VOLT_MIN"), tr("Min voltage"), packMin);
    _propose(group, QStringLiteral("BATT_ARM_VOLT"), tr("Arm voltage"), arm);
    _propose(group, QStringLiteral("BATT_LOW_VOLT"), tr("Low voltage THR"), low);
    _propose(group, QStringLiteral("BATT_CRT_VOLT"), tr("Critical voltage THR"), critical);
    return true;
}

// Builds the complete initial tune as proposals, grouped by axis; nothing is sent until
// writeParams. The inputs come as arguments, but the power system type is taken from the member,
// so it must be set before the call.
void MrvAPMTuningComponentController::calcValues(double prop_size, int batt_cells, double batt_cell_max_voltage,
                                                 double batt_cell_min_voltage)
{
    if (!_vehicle() || !parameterManager()) {
        return;
    }
    const double d = prop_size;
    if (!positiveFinite(d)) {
        // The filter formulas would give infinite or meaningless frequencies.
        cancel();
        _setCalcError(tr("The propeller size must be a positive number."));
        return;
    }
    // The battery proposals come first because they also check the cell inputs. On failure they
    // have already cleared the list, and no filter values may be added to it.
    if (!_calcBatteryValues(batt_cells, batt_cell_max_voltage, batt_cell_min_voltage)) {
        return;
    }
    _setCalcError(QString());

    const bool quadPlane = _isQuadPlane();
    // Larger propellers get a lower yaw limit. A size of 10 gives 6750 on a quadplane and 27000
    // otherwise; at size 40 both formulas reach 0 and the floors of 1250 and 8000 take over.
    const double yawLimit = quadPlane ? std::max(1250.0, 9000.0 - 225.0 * d)
                                      : std::max(8000.0, roundToHundred(36000.0 - 900.0 * d));
    // A cubic in the propeller size, rounded to hundreds and kept at 10000 or more. Size 10 gives
    // about 116660, which rounds to 116700.
    const double rollPitchLimit =
        std::max(10000.0, roundToHundred(343.39216 * d * d - 2.613267 * d * d * d - 15083.7121 * d + 235771.0));
    // The cutoff falls as the propeller grows: size 10 gives 42 and size 30 would give 17, so the
    // floor of 20 applies.
    const double gyroFilter = std::max(20.0, std::round(289.22 * std::pow(d, -0.838)));
    // Half the gyro cutoff: 21 for size 10, and 10 where the gyro filter is at its floor.
    const double rateFilter = std::max(10.0, 0.5 * gyroFilter);
    double yawErrorFilter = 2.0;
    if (quadPlane) {
        // Q_TILT_TYPE is looked at on quadplanes alone. The yaw error filter is 0 for type 2, 2.5
        // for other quadplanes, including those without the parameter, and 2 for the remaining
        // vehicles.
        const bool tailsitterTilt =
            _hasParameter(QStringLiteral("Q_TILT_TYPE")) && _rawValue(QStringLiteral("Q_TILT_TYPE")).toInt() == 2;
        yawErrorFilter = tailsitterTilt ? 0.0 : 2.5;
    }
    // Rounded to two decimals: size 10 gives 0.1405 * 2.3026 + 0.3254, or 0.65. Power system types
    // 0 and 1 replace the result with fixed values; other types keep it.
    double thrustExpo = std::round((0.1405 * std::log(d) + 0.3254) * 100.0) / 100.0;
    if (_powerSystemType == 0) {
        thrustExpo = 0.0;
    } else if (_powerSystemType == 1) {
        thrustExpo = 0.2;
    }

    // One prefix each for the attitude and the motor parameters, so the proposals below are
    // written once for both vehicle kinds.
    const QString p = quadPlane ? QStringLiteral("Q_A_") : QStringLiteral("ATC_");
    const QString m = quadPlane ? QStringLiteral("Q_M_") : QStringLiteral("MOT_");
    // The acceleration limit under its old name, or in the newer firmware's units under the new one.
    const auto proposeAcceleration = [this, &p](ModifyFactGroup *group, QChar axis, double limit) {
        // The old name takes precedence. A roll limit of 116700 is proposed as such for
        // ATC_ACCEL_R_MAX, or as 1167 for ATC_ACC_R_MAX when the old name is missing.
        const QString oldName = p + QStringLiteral("ACCEL_%1_MAX").arg(axis);
        if (_hasParameter(oldName)) {
            _propose(group, oldName, tr("Max acceleration"), QVariant(limit));
        } else {
            _propose(group, p + QStringLiteral("ACC_%1_MAX").arg(axis), tr("Max acceleration"), QVariant(limit / 100.0));
        }
    };

    ModifyFactGroup *roll = _group(tr("Roll axis rate controller"));
    _propose(roll, p + QStringLiteral("RAT_RLL_FLTT"), tr("Filter FLTT"), QVariant(rateFilter));
    _propose(roll, p + QStringLiteral("RAT_RLL_FLTE"), tr("Filter FLTE"), QVariant(0.0));
    _propose(roll, p + QStringLiteral("RAT_RLL_FLTD"), tr("Filter FLTD"), QVariant(rateFilter));
    proposeAcceleration(roll, QLatin1Char('R'), rollPitchLimit);

    ModifyFactGroup *pitch = _group(tr("Pitch axis rate controller"));
    _propose(pitch, p + QStringLiteral("RAT_PIT_FLTT"), tr("Filter FLTT"), QVariant(rateFilter));
    _propose(pitch, p + QStringLiteral("RAT_PIT_FLTE"), tr("Filter FLTE"), QVariant(0.0));
    _propose(pitch, p + QStringLiteral("RAT_PIT_FLTD"), tr("Filter FLTD"), QVariant(rateFilter));
    proposeAcceleration(pitch, QLatin1Char('P'), rollPitchLimit);

    // Yaw differs from roll and pitch: its error filter (FLTE) gets a value and its derivative
    // filter (FLTD) is 0, the reverse of the other two axes.
    ModifyFactGroup *yaw = _group(tr("Yaw axis rate controller"));
    _propose(yaw, p + QStringLiteral("RAT_YAW_FLTT"), tr("Filter FLTT"), QVariant(rateFilter));
    _propose(yaw, p + QStringLiteral("RAT_YAW_FLTE"), tr("Filter FLTE"), QVariant(yawErrorFilter));
    _propose(yaw, p + QStringLiteral("RAT_YAW_FLTD"), tr("Filter FLTD"), QVariant(0.0));
    proposeAcceleration(yaw, QLatin1Char('Y'), yawLimit);

    ModifyFactGroup *other = _group(tr("Other"));
    _propose(other, m + QStringLiteral("THST_EXPO"), tr("Thrust curve exponent"), QVariant(float(thrustExpo)));
    _propose(other, m + QStringLiteral("THST_HOVER"), tr("Thrust Hover Value"), QVariant(0.2f));
    _propose(other, quadPlane ? QStringLiteral("Q_A_THR_MIX_MAN") : QStringLiteral("ATC_THR_MIX_MAN"),
             tr("Throttle Mix Manual"), QVariant(0.1f));
    _propose(other, QStringLiteral("INS_ACCEL_FILTER"), tr("Accel filter cutoff freq"), QVariant(20));
    // The cutoff has already been rounded and its floor is a whole number, so the conversion to
    // int loses nothing.
    _propose(other, QStringLiteral("INS_GYRO_FILTER"), tr("Gyro filter cutoff freq"), QVariant(int(gyroFilter)));
}

void MrvAPMTuningComponentController::checkAll(bool checked)
{
    for (int i = 0; i < _modifyFactGroupList->count(); ++i) {
        QmlObjectListModel *entries = _modifyFactGroupList->value<ModifyFactGroup *>(i)->modifyFactList();
        for (int j = 0; j < entries->count(); ++j) {
            // Sets each entry regardless of whether its values differ, so selecting all also
            // includes parameters that already have the proposed value.
            entries->value<ModifyFact *>(j)->setChecked(checked);
        }
    }
}

void MrvAPMTuningComponentController::cancel()
{
    // Deletes the groups, not just the list, so a pointer obtained from _group must not be used
    // after this call.
    _modifyFactGroupList->clearAndDeleteContents();
}

void MrvAPMTuningComponentController::writeParams()
{
    if (!_vehicle() || !parameterManager()) {
        return;
    }
    QList<QPair<QString, QVariant>> values;
    for (int i = 0; i < _modifyFactGroupList->count(); ++i) {
        QmlObjectListModel *entries = _modifyFactGroupList->value<ModifyFactGroup *>(i)->modifyFactList();
        for (int j = 0; j < entries->count(); ++j) {
            const auto *entry = entries->value<ModifyFact *>(j);
            // Deselected entries are left out. The proposals are already raw values, so they go
            // straight to _writeRaw without the cooked-to-raw translation that writeParameters
            // does.
            if (entry->checked()) {
                values.append({entry->param(), entry->newValue()});
            }
        }
    }
    (void)_writeRaw(QLatin1String(initialParamsTag), values);
}

void MrvAPMTuningComponentController::checkAndShowBatteryConfig()
{
    // The missing BATT_ARM_VOLT is taken as the sign that the power module is not configured yet.
    if (_hasParameter(QStringLiteral("BATT_ARM_VOLT")) || !_vehicle()) {
        return;
    }
    VehicleComponent *power = nullptr;
    if (auto *autopilot = qobject_cast<AutoPilotPlugin *>(_vehicle()->autopilotPlugin())) {
        power = autopilot->findKnownVehicleComponent(AutoPilotPlugin::KnownPowerVehicleComponent);
        // A power component without a page of its own cannot be opened, so it is treated as if
        // there were none.
        if (power && power->setupSource().isEmpty()) {
            power = nullptr;
        }
    }
    const QString title = tr("Configure");
    const QString text = tr("The power-related parameters cannot be found. Please configure the power module.");
    // Without the application object there is no configuration dialog, and the plain message is
    // shown instead.
    if (ZvtApplication *app = zvtApp()) {
        app->showVehicleConfigMessageDialog(power, _vehicle(), title, text, true);
    } else {
        ZvtAppServices::instance()->showAppMessage(text, title);
    }
}

// ---- Writes that the vehicle confirms

bool MrvAPMTuningComponentController::linkUp() const
{
    const Vehicle *vehicle = _vehicle();
    // Both conditions are needed: a primary link may still be set while communication over it is
    // lost.
    return vehicle && vehicle->vehicleLinkManager()->primaryLink() && !vehicle->vehicleLinkManager()->communicationLost();
}

// Takes the values as the user sees them and turns them into raw ones for _writeRaw. Names and
// values are paired by position. A false from the checks in here comes without a writeFinished
// signal, so the caller must look at the result.
bool MrvAPMTuningComponentController::writeParameters(const QString &tag, const QStringList &names,
                                                      const QVariantList &values)
{
    if (names.size() != values.size()) {
        return false;
    }
    QList<QPair<QString, QVariant>> raw;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // One unknown name rejects the whole request before anything is sent.
        if (!_hasParameter(names.at(i))) {
            qCWarning(TuningControllerLog) << "Not written, the vehicle has no parameter" << names.at(i);
            return false;
        }
        FactMetaData *metaData = parameterManager()->getParameter(kDefaultComponent, names.at(i))->metaData();
        // The cooked translator reverses the display conversion. Without metadata the value is
        // passed on as it is, and _writeRaw then rejects it.
        raw.append({names.at(i), metaData ? metaData->cookedTranslator()(values.at(i)) : values.at(i)});
    }
    return _writeRaw(tag, raw);
}

bool MrvAPMTuningComponentController::_writeRaw(const QString &tag, const QList<QPair<QString, QVariant>> &values)
{
    Vehicle *vehicle = _vehicle();
    if (!vehicle || !parameterManager()) {
        return false;
    }
    // The values are all checked before the first one is sent, so an unfit value cannot leave the
    // vehicle with part of a set. This rejection emits no signal.
    for (const auto &[name, value] : values) {
        Fact *fact = _hasParameter(name) ? parameterManager()->getParameter(kDefaultComponent, name) : nullptr;
        QVariant typed;
        QString error;
        if (!fact || !fact->metaData() || !fact->metaData()->convertAndValidateRaw(value, true, typed, error)) {
            qCWarning(TuningControllerLog) << "Not written, a value does not fit" << name << value << error;
            return false;
        }
    }
    // Unlike the checks above, a dead link is reported through writeFinished as well as by the
    // return value.
    if (!linkUp()) {
        emit writeFinished(tag, false);
        return false;
    }
    auto *group = new MrvParameterGroup(this);
    for (const auto &[name, value] : values) {
        (void)group->addParameter(name, value);
    }
    auto *writer = new MrvParameterWriter(vehicle, group);
    // Shared ending for completion and timeout. The group is released with deleteLater because
    // this runs inside a signal of the writer working with it. After a successful initial tune the
    // flag is set before writeFinished goes out, so listeners already see paramInited as true.
    const auto finish = [this, tag, group](bool success) {
        group->deleteLater();
        if (success && tag == QLatin1String(initialParamsTag)) {
            _setParamInited(true);
        }
        emit writeFinished(tag, success);
    };
    (void)connect(writer, &MrvParameterWriter::writeDone, this,
                  [finish](int /*succeeded*/, int failed) { finish(failed == 0); });
    (void)connect(writer, &MrvParameterWriter::writeTimeout, this, [finish]() { finish(false); });
    // Started after the signals are connected, so that an early result is not missed. The return
    // value tells whether the write began; the outcome comes with writeFinished.
    return writer->write(group, ZvtTimerScale::ms(writeTimeoutMs));
}

// ---- Transmitter tuning

const MrvAPMTuningComponentController::TuneTable &MrvAPMTuningComponentController::copterTuneTable()
{
    // Built once at the first call and shared afterwards. The labels are compared exactly with the
    // enum texts of the TUNE parameter, so their spelling, spaces and case must not change.
    static const TuneTable table = [] {
        TuneTable rows = {
            {QStringLiteral("Stab Roll/Pitch kP"), {QStringLiteral("ATC_ANG_RLL_P"), QStringLiteral("ATC_ANG_PIT_P")}},
            {QStringLiteral("Rate Roll/Pitch kP"), {QStringLiteral("ATC_RAT_RLL_P"), QStringLiteral("ATC_RAT_PIT_P")}},
            {QStringLiteral("Rate Roll/Pitch kI"), {QStringLiteral("ATC_RAT_RLL_I"), QStringLiteral("ATC_RAT_PIT_I")}},
            {QStringLiteral("Rate Roll/Pitch kD"), {QStringLiteral("ATC_RAT_RLL_D"), QStringLiteral("ATC_RAT_PIT_D")}},
        };
        // These labels each stand for one parameter, while the four rows above drive roll and
        // pitch together.
        const QList<QPair<const char *, const char *>> single = {
            {"Stab Yaw kP", "ATC_ANG_YAW_P"},        {"Rate Yaw kP", "ATC_RAT_YAW_P"},
            {"Rate Yaw kD", "ATC_RAT_YAW_D"},        {"Rate Yaw Filter", "ATC_RAT_YAW_FLTE"},
            {"Motor Yaw Headroom", "MOT_YAW_HEADROOM"}, {"AltHold kP", "PSC_POSZ_P"},
            {"Throttle Rate kP", "PSC_VELZ_P"},      {"Throttle Accel kP", "PSC_ACCZ_P"},
            {"Throttle Accel kI", "PSC_ACCZ_I"},     {"Throttle Accel kD", "PSC_ACCZ_D"},
            {"Loiter Pos kP", "PSC_POSXY_P"},        {"Velocity XY kP", "PSC_VELXY_P"},
            {"Velocity XY kI", "PSC_VELXY_I"},       {"WP Speed", "WPNAV_SPEED"},
            {"Acro Roll/Pitch deg/s", "ACRO_RP_RATE"}, {"Acro Yaw deg/s", "ACRO_Y_RATE"},
            {"RC Feel", "ATC_INPUT_TC"},             {"Heli Ext Gyro", "H_GYR_GAIN"},
            {"Declination", "COMPASS_DEC"},          {"Circle Rate", "CIRCLE_RATE"},
            {"Rate Pitch kP", "ATC_RAT_PIT_P"},      {"Rate Pitch kI", "ATC_RAT_PIT_I"},
            {"Rate Pitch kD", "ATC_RAT_PIT_D"},      {"Rate Roll kP", "ATC_RAT_RLL_P"},
            {"Rate Roll kI", "ATC_RAT_RLL_I"},       {"Rate Roll kD", "ATC_RAT_RLL_D"},
            {"Rate Pitch FF", "ATC_RAT_PIT_FF"},     {"Rate Roll FF", "ATC_RAT_RLL_FF"},
            {"Rate Yaw FF", "ATC_RAT_YAW_FF"},       {"SysID Magnitude", "SID_MAGNITUDE"},
            {"PSC Angle Max", "PSC_ANGLE_MAX"},
        };
        for (const auto &[label, parameter] : single) {
            rows.append({QString::fromLatin1(label), {QString::fromLatin1(parameter)}});
        }
        return rows;
    }();
    return table;
}

const MrvAPMTuningComponentController::TuneTable &MrvAPMTuningComponentController::quadPlaneTuneTable()
{
    static const TuneTable table = [] {
        // Turns a brace list of names into a QStringList, which keeps the rows below short.
        const auto list = [](std::initializer_list<const char *> names) {
            QStringList parameters;
            for (const char *name : names) {
                parameters << QString::fromLatin1(name);
            }
            return parameters;
        };
        // A label can stand for several parameters: RateRollPI covers two and Set_RateRollPitch
        // six. Their order is also the order of the values shown on the page.
        return TuneTable{
            {QStringLiteral("RateRollPI"), list({"Q_A_RAT_RLL_P", "Q_A_RAT_RLL_I"})},
            {QStringLiteral("RateRollP"), list({"Q_A_RAT_RLL_P"})},
            {QStringLiteral("RateRollI"), list({"Q_A_RAT_RLL_I"})},
            {QStringLiteral("RateRollD"), list({"Q_A_RAT_RLL_D"})},
            {QStringLiteral("RatePitchPI"), list({"Q_A_RAT_PIT_P", "Q_A_RAT_PIT_I"})},
            {QStringLiteral("RatePitchP"), list({"Q_A_RAT_PIT_P"})},
            {QStringLiteral("RatePitchI"), list({"Q_A_RAT_PIT_I"})},
            {QStringLiteral("RatePitchD"), list({"Q_A_RAT_PIT_D"})},
            {QStringLiteral("RateYawPI"), list({"Q_A_RAT_YAW_P", "Q_A_RAT_YAW_I"})},
            {QStringLiteral("RateYawP"), list({"Q_A_RAT_YAW_P"})},
            {QStringLiteral("RateYawI"), list({"Q_A_RAT_YAW_I"})},
            {QStringLiteral("RateYawD"), list({"Q_A_RAT_YAW_D"})},
            {QStringLiteral("AngleRollP"), list({"Q_A_ANG_RLL_P"})},
            {QStringLiteral("AnglePitchP"), list({"Q_A_ANG_PIT_P"})},
            {QStringLiteral("AngleYawP"), list({"Q_A_ANG_YAW_P"})},
            {QStringLiteral("PosXYP"), list({"Q_P_POSXY_P"})},
            {QStringLiteral("PosZP"), list({"Q_P_POSZ_P"})},
            {QStringLiteral("VelXYP"), list({"Q_P_VELXY_P"})},
            {QStringLiteral("VelXYI"), list({"Q_P_VELXY_I"})},
            {QStringLiteral("VelZP"), list({"Q_P_VELZ_P"})},
            {QStringLiteral("AccelZP"), list({"Q_P_ACCZ_P"})},
            {QStringLiteral("AccelZI"), list({"Q_P_ACCZ_I"})},
            {QStringLiteral("AccelZD"), list({"Q_P_ACCZ_D"})},
            {QStringLiteral("RatePitchFF"), list({"Q_A_RAT_PIT_FF"})},
            {QStringLiteral("RateRollFF"), list({"Q_A_RAT_RLL_FF"})},
            {QStringLiteral("RateYawFF"), list({"Q_A_RAT_YAW_FF"})},
            {QStringLiteral("FixedWingRollP"), list({"RLL_RATE_P"})},
            {QStringLiteral("FixedWingRollI"), list({"RLL_RATE_I"})},
            {QStringLiteral("FixedWingRollD"), list({"RLL_RATE_D"})},
            {QStringLiteral("FixedWingRollFF"), list({"RLL_RATE_FF"})},
            {QStringLiteral("FixedWingPitchP"), list({"PTCH_RATE_P"})},
            {QStringLiteral("FixedWingPitchI"), list({"PTCH_RATE_I"})},
            {QStringLiteral("FixedWingPitchD"), list({"PTCH_RATE_D"})},
            {QStringLiteral("FixedWingPitchFF"), list({"PTCH_RATE_FF"})},
            {QStringLiteral("Set_RateRollPitch"),
             list({"Q_A_RAT_RLL_D", "Q_A_RAT_RLL_P", "Q_A_RAT_RLL_I", "Q_A_RAT_PIT_D", "Q_A_RAT_PIT_P", "Q_A_RAT_PIT_I"})},
            {QStringLiteral("Set_RateRoll"), list({"Q_A_RAT_RLL_D", "Q_A_RAT_RLL_P", "Q_A_RAT_RLL_I"})},
            {QStringLiteral("Set_RatePitch"), list({"Q_A_RAT_PIT_D", "Q_A_RAT_PIT_P", "Q_A_RAT_PIT_I"})},
            {QStringLiteral("Set_RateYaw"), list({"Q_A_RAT_YAW_D", "Q_A_RAT_YAW_P", "Q_A_RAT_YAW_I"})},
            {QStringLiteral("Set_AngleRollPitch"), list({"Q_A_ANG_RLL_P", "Q_A_ANG_PIT_P"})},
            {QStringLiteral("Set_VelXY"), list({"Q_P_VELXY_P", "Q_P_VELXY_I"})},
            {QStringLiteral("Set_AccelZ"), list({"Q_P_ACCZ_P", "Q_P_ACCZ_I", "Q_P_ACCZ_D"})},
            {QStringLiteral("Set_RatePitchDP"), list({"Q_A_RAT_PIT_D", "Q_A_RAT_PIT_P"})},
            {QStringLiteral("Set_RateRollDP"), list({"Q_A_RAT_RLL_D", "Q_A_RAT_RLL_P"})},
            {QStringLiteral("Set_RateYawDP"), list({"Q_A_RAT_YAW_D", "Q_A_RAT_YAW_P"})},
        };
    }();
    return table;
}

QStringList MrvAPMTuningComponentController::_selectedTuneParameters(const QString &tuneParameter,
                                                                      const TuneTable &table) const
{
    if (!_hasParameter(tuneParameter)) {
        return {};
    }
    // The selection is matched by the enum's text and not by its number. A text without a row
    // gives an empty list, the same as a vehicle without the parameter.
    const QString label = parameterManager()->getParameter(kDefaultComponent, tuneParameter)->enumStringValue();
    for (const auto &[rowLabel, parameters] : table) {
        if (rowLabel == label) {
            return parameters;
        }
    }
    return {};
}

void MrvAPMTuningComponentController::reCalcTuneValues()
{
    Vehicle *vehicle = _vehicle();
    if (!vehicle || !parameterManager()) {
        return;
    }
    // Both results are rebuilt from nothing, so they become empty when no tuning function is
    // selected or the vehicle is neither a multirotor nor a VTOL.
    QStringList texts;
    QVariantList list;
    if (vehicle->multiRotor()) {
        // The member table is filled at the first refresh; getTuneValueFirst and writeCurrentValue
        // read it and find no rows while it is empty.
        if (_copterTable.isEmpty()) {
            _copterTable = copterTuneTable();
        }
        for (const QString &name : _selectedTuneParameters(QStringLiteral("TUNE"), _copterTable)) {
            if (!_hasParameter(name)) {
                continue;
            }
            // Asks the vehicle for the value, since a transmitter knob changes it in flight. The
            // next line reads the station's present copy, so a reply that arrives later shows at
            // the next run.
            parameterManager()->refreshParameter(kDefaultComponent, name);
            const QVariant raw = _rawValue(name);
            texts << shortestFloatText(raw.toFloat());
            list << raw;
        }
    } else if (vehicle->vtol()) {
        if (_quadPlaneTable.isEmpty()) {
            _quadPlaneTable = quadPlaneTuneTable();
        }
        for (const QString &name : _selectedTuneParameters(QStringLiteral("TUNE_PARAM"), _quadPlaneTable)) {
            if (!_hasParameter(name)) {
                continue;
            }
            parameterManager()->refreshParameter(kDefaultComponent, name);
            const QString text = parameterManager()->getParameter(kDefaultComponent, name)->rawValueString();
            texts << text;
            // The VTOL list holds display texts such as "Q_A_RAT_RLL_P: 0.135", while the
            // multirotor list above holds the bare raw values.
            list << QVariant(name + QStringLiteral(": ") + text);
        }
    }
    const QString joined = texts.join(QLatin1Char(','));
    // The joined text and the list are compared separately but share one signal, so a change in
    // either reaches the page and an unchanged refresh stays silent.
    if (joined != _tuneValues) {
        _tuneValues = joined;
        emit tuneValuesChanged();
    }
    if (list != _tuneValueList) {
        _tuneValueList = list;
        emit tuneValuesChanged();
    }
}

float MrvAPMTuningComponentController::getTuneValueFirst(int tuneParamIndex)
{
    // NaN means "no value", because 0 can be a real setting.
    const float none = std::numeric_limits<float>::quiet_NaN();
    if (!_hasParameter(QStringLiteral("TUNE"))) {
        return none;
    }
    const QStringList labels = parameterManager()->getParameter(kDefaultComponent, QStringLiteral("TUNE"))->enumStrings();
    // The index is a position in TUNE's list of enum texts, so any entry can be previewed without
    // being the selected one.
    if (tuneParamIndex < 0 || tuneParamIndex >= labels.size()) {
        return none;
    }
    for (const auto &[label, parameters] : std::as_const(_copterTable)) {
        if (label != labels.at(tuneParamIndex)) {
            continue;
        }
        for (const QString &name : parameters) {
            // Parameters the vehicle lacks are passed over; the first one present supplies the
            // value.
            if (_hasParameter(name)) {
                parameterManager()->refreshParameter(kDefaultComponent, name);
                return _rawValue(name).toFloat();
            }
        }
        return none;
    }
    return none;
}

void MrvAPMTuningComponentController::startUpdateTuneValues(bool start)
{
    // The unique connection keeps repeated starts from adding a second call per tick. Starting
    // also restarts the interval, so the first refresh comes one full interval later.
    if (start) {
        (void)connect(&_refreshTimer, &QTimer::timeout, this, &MrvAPMTuningComponentController::_onTimeout,
                      Qt::UniqueConnection);
        _refreshTimer.start();
    } else {
        _refreshTimer.stop();
        (void)disconnect(&_refreshTimer, &QTimer::timeout, this, &MrvAPMTuningComponentController::_onTimeout);
    }
}

void MrvAPMTuningComponentController::_onTimeout()
{
    reCalcTuneValues();
}

bool MrvAPMTuningComponentController::writeCurrentValue()
{
    const Vehicle *vehicle = _vehicle();
    if (!vehicle || !parameterManager() || !(vehicle->multiRotor() || vehicle->vtol())) {
        return false;
    }
    // Uses the tables that reCalcTuneValues has filled. With an empty table no name is found, and
    // the method returns false further down.
    const QStringList names = vehicle->multiRotor() ? _selectedTuneParameters(QStringLiteral("TUNE"), _copterTable)
                                                    : _selectedTuneParameters(QStringLiteral("TUNE_PARAM"), _quadPlaneTable);
    QList<QPair<QString, QVariant>> values;
    for (const QString &name : names) {
        if (_hasParameter(name)) {
            // The in-flight value as it is: the writer sends it even though the station's copy is equal.
            values.append({name, _rawValue(name)});
        }
    }
    // Nothing to write is reported by the return value alone, without writeFinished.
    if (values.isEmpty()) {
        return false;
    }
    return _writeRaw(QLatin1String(currentValueTag), values);
}

// Requests everything, whereas reCalcTuneValues refreshes just the parameters of the selected
// function. It does nothing without a parameter manager.
void MrvAPMTuningComponentController::refreshAllParameters()
{
    if (parameterManager()) {
        // Every component of the vehicle (MAV_COMP_ID_ALL).
        parameterManager()->refreshAllParameters(0);
    }
}
