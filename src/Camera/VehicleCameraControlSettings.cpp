// VehicleCameraControl: the settings of the definition as Facts, their exclusions, ranges and reads.
#include "VehicleCameraControl.h"

#include "Fact.h"
#include "FactMetaData.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtCameraOptionExclusion.h"
#include "ZvtCameraOptionRange.h"
#include "ZvtCameraParamIO.h"
#include "ZvtTimerScale.h"

#include <QtCore/QMetaEnum>

#include <cstring>

namespace {

// Component id that, together with the system id from MAVLinkProtocol, names the sender of the
// parameter list request.
constexpr uint8_t kStationComponentId = 190;

// MAVLink ends a parameter name with a zero only when it is shorter than its field, so the length
// is bounded by the field size. An unbounded read would run on into the bytes behind a name that
// fills the field.
QString paramName(const char *field)
{
    return QString::fromUtf8(field, qsizetype(strnlen(field, ZvtCameraParamIO::nameFieldSize)));
}

} // namespace

QStringList VehicleCameraControl::activeSettings() const
{
    qCDebug(CameraControlVerboseLog) << "Active:" << _activeSettings;
    return _activeSettings;
}

// Returns nullptr until _paramComplete is set, and afterwards for a name that is excluded at the
// moment or has no Fact. Callers must expect a setting to come and go as other settings change.
Fact *VehicleCameraControl::_activeFact(const QString &name)
{
    if (_paramComplete && _activeSettings.contains(name) && _nameToFactMap.contains(name)) {
        return _nameToFactMap.value(name);
    }
    return nullptr;
}

// Looks the Fact up directly, so unlike _activeFact it still finds CAM_MODE while an exclusion
// hides it.
Fact *VehicleCameraControl::mode()
{
    return _paramComplete ? _nameToFactMap.value(QStringLiteral("CAM_MODE"), nullptr) : nullptr;
}

// Turns the option texts of each range into values of the target's type, which _applyOptionRanges
// later hands to setEnumInfo. It appends to optVariants, so a second run over the same ranges
// would double the values.
void VehicleCameraControl::_convertRangeValues()
{
    for (ZvtCameraOptionRange *range : std::as_const(_optionRanges)) {
        Fact *target = _nameToFactMap.value(range->targetParam, nullptr);
        if (!target || !target->metaData()) {
            continue;
        }
        for (const QString &text : range->optValues) {
            QVariant value;
            QString error;
            if (target->metaData()->convertAndValidateRaw(text, false, value, error)) {
                range->optVariants.append(value);
            } else {
                qCWarning(CameraControlLog).noquote()
                    << "Invalid roption value, name:"
                    << QStringLiteral("%1 type: %2 value: %3 error: %4")
                           .arg(range->targetParam,
                                QString::fromLatin1(QMetaEnum::fromType<FactMetaData::ValueType_t>().valueToKey(target->type())),
                                text, error);
            }
        }
    }
}

// Exclusions are settled before option ranges, so activeSettingsChanged goes out ahead of any
// enumsChanged that the same change causes.
void VehicleCameraControl::_onSettingChanged(Fact *fact)
{
    _rebuildActiveSettings();
    _applyOptionRanges(fact);
}

// Works from scratch: each exclusion whose parameter now holds its value adds its names to a list,
// and the settings not on that list are active. With settings A, B and C and an exclusion of B
// while A is 1, setting A to 1 leaves A and C, and setting it to 0 brings B back.
void VehicleCameraControl::_rebuildActiveSettings()
{
    QStringList exclusionList;
    for (const ZvtCameraOptionExclusion *exclusion : std::as_const(_valueExclusions)) {
        const Fact *fact = _nameToFactMap.value(exclusion->param, nullptr);
        // The comparison is on text, so the exclusion's value must be spelled just as
        // rawValueString() prints the Fact.
        if (fact && fact->rawValueString() == exclusion->value) {
            exclusionList.append(exclusion->exclusions);
        }
    }
    QStringList active;
    for (const QString &name : std::as_const(_settings)) {
        if (!exclusionList.contains(name)) {
            active.append(name);
        }
    }
    if (active != _activeSettings) {
        qCDebug(CameraControlVerboseLog) << "Excluding" << exclusionList;
        _activeSettings = active;
        emit activeSettingsChanged();
        // Until the first full read is finished parametersReady is held back here; _paramDone
        // sends it then.
        if (_paramComplete) {
            emit parametersReady();
        }
    }
}

// Two passes over the ranges that the changed setting can affect, as owner or through a condition.
// The first finds the targets that a range now limits, the second the targets left without a
// limit, which get their original options back. Changes are collected first and applied after both
// passes, so a target is either limited or restored, not both.
void VehicleCameraControl::_applyOptionRanges(Fact *fact)
{
    const QString changed = fact->name();
    const auto relevant = [&changed](const ZvtCameraOptionRange *range) {
        return range->param == changed || range->condition.contains(changed);
    };
    QStringList changedList;
    QMap<QString, ZvtCameraOptionRange *> limited;
    for (ZvtCameraOptionRange *range : std::as_const(_optionRanges)) {
        // The first matching range of a target wins; later ones for the same target are skipped.
        if (changedList.contains(range->targetParam) || !relevant(range)) {
            continue;
        }
        Fact *owner = _nameToFactMap.value(range->param, nullptr);
        Fact *target = _nameToFactMap.value(range->targetParam, nullptr);
        if (!owner || !target) {
            continue;
        }
        if (owner->rawValueString() == range->value && _processCondition(range->condition)) {
            if (target->enumStrings() != range->optNames) {
                limited[range->targetParam] = range;
            }
            // Noted even when the options already match, since the second pass would otherwise
            // take the target for unlimited and restore its full set.
            changedList.append(range->targetParam);
        }
    }
    QStringList resetList;
    QStringList restore;
    for (const ZvtCameraOptionRange *range : std::as_const(_optionRanges)) {
        if (changedList.contains(range->targetParam) || !relevant(range)) {
            continue;
        }
        Fact *target = _nameToFactMap.value(range->targetParam, nullptr);
        if (!target || resetList.contains(range->targetParam)) {
            continue;
        }
        if (target->enumStrings() != _originalOptNames.value(range->targetParam)) {
            restore.append(range->targetParam);
        }
        resetList.append(range->targetParam);
    }
    QStringList updated;
    const auto setOptions = [this, &updated](const QString &name, const QStringList &names, const QVariantList &values,
                                             const char *what) {
        // Not checked for nullptr: a name gets into limited or restore only after its Fact was
        // found above.
        Fact *target = _nameToFactMap.value(name);
        target->setEnumInfo(names, values);
        if (updated.contains(name)) {
            return;
        }
        // The parameter's reader and writer gets the same options before enumsChanged goes out, so
        // listeners find both sides in step.
        if (ZvtCameraParamIO *io = _paramIO.value(name, nullptr)) {
            io->setOptions(names, values);
        }
        emit target->enumsChanged();
        qCDebug(CameraControlVerboseLog) << what << name << names;
        updated.append(name);
    };
    for (auto it = limited.cbegin(); it != limited.cend(); ++it) {
        setOptions(it.key(), it.value()->optNames, it.value()->optVariants, "Limited set of options for:");
    }
    for (const QString &name : std::as_const(restore)) {
        setOptions(name, _originalOptNames.value(name), _originalOptValues.value(name),
                   "Restore full set of options for:");
    }
    if (_requestUpdates.contains(changed)) {
        for (const QString &name : _requestUpdates.value(changed)) {
            if (!_updatesToRequest.contains(name)) {
                _updatesToRequest.append(name);
            }
        }
    }
    // Changes in quick succession each start a shot. The first to fire sends all names gathered so
    // far, and a later one that finds the list empty does nothing.
    if (!_updatesToRequest.isEmpty()) {
        QTimer::singleShot(ZvtTimerScale::ms(pendingUpdatesDelayMs), this,
                           &VehicleCameraControl::_sendPendingParamRequests);
    }
}

void VehicleCameraControl::_sendPendingParamRequests()
{
    for (const QString &name : std::as_const(_updatesToRequest)) {
        if (ZvtCameraParamIO *io = _paramIO.value(name, nullptr)) {
            io->requestParameter(true);
        }
    }
    _updatesToRequest.clear();
}

// Asks for the whole list with one message instead of one per parameter. The answers arrive one by
// one in handleParamExtValue.
void VehicleCameraControl::_requestAllParameterValues()
{
    for (auto it = _paramIO.cbegin(); it != _paramIO.cend(); ++it) {
        if (!it.value()) {
            qCCritical(CameraControlLog) << "ZvtParamIO is NULL" << it.key();
            continue;
        }
        // Arming comes before the send and does not depend on a link being there.
        it.value()->armParameterRequest();
    }
    // The shared pointer is held until the message has been passed on, so the link cannot be
    // destroyed in between.
    const SharedLinkInterfacePtr link = _vehicle ? _vehicle->vehicleLinkManager()->primaryLink() : nullptr;
    if (link) {
        mavlink_message_t message{};
        mavlink_msg_param_ext_request_list_pack_chan(uint8_t(MAVLinkProtocol::getSystemId()), kStationComponentId,
                                                      link->mavlinkChannel(), &message, uint8_t(_vehicle->id()),
                                                      uint8_t(_compID));
        (void)_vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
    }
    qCDebug(CameraControlVerboseLog) << "Request all parameters";
}

void VehicleCameraControl::_paramDone()
{
    // A single unfinished or null entry keeps the set incomplete, while an empty map counts as
    // complete at once.
    for (const ZvtCameraParamIO *io : std::as_const(_paramIO)) {
        if (!io || !io->isDone()) {
            return;
        }
    }
    _paramComplete = true;
    emit parametersReady();
}

void VehicleCameraControl::handleParamExtAck(const mavlink_param_ext_ack_t &ack)
{
    const QString name = paramName(ack.param_id);
    // Testing contains() first tells a name the definition lacks, which is a warning, from a known
    // name with a null entry, which is an internal error.
    if (!_paramIO.contains(name)) {
        qCWarning(CameraControlLog) << "Received PARAM_EXT_ACK for unknown param:" << name;
        return;
    }
    if (ZvtCameraParamIO *io = _paramIO.value(name)) {
        io->handleParamAck(ack);
    } else {
        qCCritical(CameraControlLog) << "ZvtParamIO is NULL" << name;
    }
}

void VehicleCameraControl::handleParamExtValue(const mavlink_param_ext_value_t &value)
{
    const QString name = paramName(value.param_id);
    if (!_paramIO.contains(name)) {
        qCWarning(CameraControlLog) << "Received PARAM_EXT_VALUE for unknown param:" << name;
        return;
    }
    if (ZvtCameraParamIO *io = _paramIO.value(name)) {
        io->handleParamValue(value);
    } else {
        qCCritical(CameraControlLog) << "ZvtParamIO is NULL" << name;
    }
}
