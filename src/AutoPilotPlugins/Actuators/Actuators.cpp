/*
 * Turns the actuators metadata document into the page's models and keeps them in step with the
 * vehicle's parameters. loadMetadataFile stores the document, and initFromMetadata parses it and
 * prunes groups without usable parameters. From then on parametersChanged is the hub: a change of
 * a watched fact or of a mixer parameter runs it, and it refreshes the mixer, notes, test sliders,
 * dropdown texts, actions and picture in that order. The geometry list lives in a shared image
 * provider, not here, and carries the highlights used during motor assignment.
 */
#include "Actuators.h"

#include "ActuatorActions.h"
#include "ActuatorOutputs.h"
#include "ActuatorsConfigLog.h"
#include "Fact.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleGeometryImageProvider.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <algorithm>

ZVT_LOGGING_CATEGORY(ActuatorsConfigLog, "ActuatorsConfigLog")

namespace {

// One shared provider. Its actuators() list is handed out by reference, so edits made through it
// change the provider's own list.
GeometryImage::VehicleGeometryImageProvider *geometryProvider()
{
    return GeometryImage::VehicleGeometryImageProvider::instance();
}

// An empty text is a normal parameter without a role and passes silently; an unknown text also
// gives None but is logged with the parameter's name.
ActuatorOutputs::ConfigParamFunction readConfigFunction(const QString &text, const QString &name)
{
    if (text == QLatin1String("enable")) {
        return ActuatorOutputs::ConfigParamFunction::Enable;
    }
    if (text == QLatin1String("primary")) {
        return ActuatorOutputs::ConfigParamFunction::Primary;
    }
    if (!text.isEmpty()) {
        qCWarning(ActuatorsConfigLog) << "Unknown function " << text << "for param" << name;
    }
    return ActuatorOutputs::ConfigParamFunction::None;
}

// Matching is exact and case-sensitive. Both a missing and an unknown role give None, so the
// column still appears but visitFunctionChannels skips it.
ActuatorOutputs::ChannelParamFunction readChannelFunction(const QString &text)
{
    static const QMap<QString, ActuatorOutputs::ChannelParamFunction> functions{
        {QStringLiteral("function"), ActuatorOutputs::ChannelParamFunction::OutputFunction},
        {QStringLiteral("disarmed"), ActuatorOutputs::ChannelParamFunction::Disarmed},
        {QStringLiteral("min"), ActuatorOutputs::ChannelParamFunction::Minimum},
        {QStringLiteral("max"), ActuatorOutputs::ChannelParamFunction::Maximum},
        {QStringLiteral("failsafe"), ActuatorOutputs::ChannelParamFunction::Failsafe},
    };
    if (text.isEmpty()) {
        return ActuatorOutputs::ChannelParamFunction::None;
    }
    if (!functions.contains(text)) {
        qCWarning(ActuatorsConfigLog) << "Unknown 'function':" << text;
        return ActuatorOutputs::ChannelParamFunction::None;
    }
    return functions.value(text);
}

// On false, kind is left as it was, so a caller has to test the result before using it.
bool readActionKind(const QString &name, ActuatorActionKind &kind)
{
    static const QMap<QString, ActuatorActionKind> kinds{
        {QStringLiteral("beep"), ActuatorActionKind::Beep},
        {QStringLiteral("3d-mode-on"), ActuatorActionKind::Mode3dOn},
        {QStringLiteral("3d-mode-off"), ActuatorActionKind::Mode3dOff},
        {QStringLiteral("set-spin-direction1"), ActuatorActionKind::SpinDirection1},
        {QStringLiteral("set-spin-direction2"), ActuatorActionKind::SpinDirection2},
    };
    if (!kinds.contains(name)) {
        return false;
    }
    kind = kinds.value(name);
    return true;
}

} // namespace

// The output model is handed to _motorAssignment, so it must be declared before it in the class:
// members are constructed in declaration order. Without a vehicle the mixer gets a null parameter
// manager.
Actuators::Actuators(QObject *parent, Vehicle *vehicle)
    : QObject(parent)
    , _actuatorOutputs(new QmlObjectListModel(this))
    , _actuatorActions(new QmlObjectListModel(this))
    , _actuatorTest(vehicle, this)
    , _mixer(vehicle ? vehicle->parameterManager() : nullptr, this)
    , _motorAssignment(this, vehicle, _actuatorOutputs)
    , _vehicle(vehicle)
{
    qRegisterMetaType<Actuators *>("Actuators*");
    (void)connect(&_mixer, &Mixer::Mixers::paramChanged, this, &Actuators::parametersChanged);
    (void)connect(&_mixer, &Mixer::Mixers::geometryParamChanged, this, &Actuators::updateGeometryImage);
    (void)connect(&_motorAssignment, &MotorAssignment::activeChanged, this, &Actuators::motorAssignmentActiveChanged);
    (void)connect(&_motorAssignment, &MotorAssignment::messageChanged, this, &Actuators::motorAssignmentMessageChanged);
    (void)connect(&_motorAssignment, &MotorAssignment::onAbort, this, [this] { setMotorHighlight(false); });
}

Actuators::~Actuators() = default;

// A failed open leaves the document loaded earlier in place. No models are built here;
// initFromMetadata does that.
void Actuators::loadMetadataFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(ActuatorsConfigLog) << "Error opening json file" << fileName;
        return;
    }
    QJsonParseError error;
    // The round trip through QString replaces malformed UTF-8 with the replacement character, so a
    // stray byte in a label does not make the parser reject the whole document. A syntax error
    // yields a null document, which parseJson later reports as missing sections.
    _jsonMetadata = QJsonDocument::fromJson(QString::fromUtf8(file.readAll()).toUtf8(), &error);
    qCDebug(ActuatorsConfigLog) << "Read" << fileName << error.errorString();
}

// The condition counts only after initialization, because parseJson is what sets _showUi.
bool Actuators::actuatorPageEnabled() const
{
    return _initialized && _showUi.evaluate();
}

// Completes once; later calls return at the flag that parseJson sets. If a section is missing, the
// flag stays false and the document is kept, so a later call can try again.
void Actuators::initFromMetadata()
{
    if (_initialized) {
        return;
    }
    if (!_vehicle || !_vehicle->parameterManager()->parametersReady()) {
        qCWarning(ActuatorsConfigLog) << "Incorrect calling order, parameters not yet ready";
    }
    if (!parseJson(_jsonMetadata)) {
        return;
    }
    _jsonMetadata = QJsonDocument();
    // The index advances only past groups that stay. Removing group 1 of 0, 1, 2 moves the old 2
    // to 1, and it has to be examined there.
    for (int i = 0; i < _actuatorOutputs->count();) {
        auto *output = _actuatorOutputs->value<ActuatorOutputs::ActuatorOutput *>(i);
        const bool hasEnable = output->enableParam() && output->enableParam()->fact();
        // An enable parameter present on the vehicle is reason enough to keep a group, even with
        // no function cells.
        if (!hasEnable && !output->hasExistingOutputFunctionParams()) {
            qCDebug(ActuatorsConfigLog) << "Removing actuator group w/o function parameters at" << i;
            delete _actuatorOutputs->removeAt(i);
        } else {
            ++i;
        }
    }
    emit actuatorOutputsChanged();
    parametersChanged();
}

// Connects a fact once however many places name it; a second connection would run the full
// parametersChanged twice per change. Null is accepted, which lets callers pass a condition's fact
// unchecked.
void Actuators::watchFact(Fact *fact)
{
    if (!fact || _watchedFacts.contains(fact)) {
        return;
    }
    (void)connect(fact, &Fact::rawValueChanged, this, &Actuators::parametersChanged);
    (void)connect(fact, &QObject::destroyed, this, [this, fact] { _watchedFacts.remove(fact); });
    // The destroyed handler takes the entry out again, so a new fact allocated at the same address
    // is watched instead of being mistaken for the old one.
    _watchedFacts.insert(fact);
}

// Old groups are deleted before the sections are checked, so a false return leaves the output list
// empty. Each of the three sections must be present and not null; one of the wrong JSON type
// passes this test and reads as empty.
bool Actuators::parseJson(const QJsonDocument &json)
{
    _actuatorOutputs->clearAndDeleteContents();
    const QJsonObject root = json.object();
    const QJsonValue outputs = root.value(QLatin1String("outputs_v1"));
    const QJsonValue functions = root.value(QLatin1String("functions_v1"));
    const QJsonValue mixer = root.value(QLatin1String("mixer_v1"));
    const auto missing = [](const QJsonValue &value) { return value.isUndefined() || value.isNull(); };
    if (missing(outputs) || missing(functions) || missing(mixer)) {
        qCWarning(ActuatorsConfigLog) << "Missing json section:" << outputs << "\n" << functions << "\n" << mixer;
        return false;
    }
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    const auto watch = [this](Fact *fact) { watchFact(fact); };

    _parseOutputs(outputs.toArray());
    _showUi = ParamCondition(root.value(QLatin1String("show-ui-if")).toString(), parameters);

    _functions = ActuatorMetadata::readFunctions(functions.toObject(), parameters, watch);
    qCDebug(ActuatorsConfigLog) << "functions:" << _functions.keys();
    const QJsonObject mixerObject = mixer.toObject();
    const ActuatorTypes types =
        ActuatorMetadata::readActuatorTypes(mixerObject.value(QLatin1String("actuator-types")).toObject());
    // Must follow both readers and precede setMetadata, which is given the completed table.
    // updateActuatorActions later compares these type names with the types a supported action
    // lists.
    ActuatorMetadata::assignActuatorTypes(types, _functions);
    const QList<MixerOptionInfo> options =
        ActuatorMetadata::readMixerOptions(mixerObject.value(QLatin1String("config")).toArray());
    const QList<MixerRule> rules = ActuatorMetadata::readRules(mixerObject.value(QLatin1String("rules")).toArray());
    _mixer.setMetadata(types, options, _functions, rules);
    _initialized = true;
    return true;
}

// Works from the outside in: a group, its parameters, then for each subgroup its actions,
// parameters, columns and rows. Condition facts and found parameters are passed to watchFact on
// the way, so a later change reaches parametersChanged.
void Actuators::_parseOutputs(const QJsonArray &outputs)
{
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    const auto watch = [this](Fact *fact) { watchFact(fact); };
    const auto configParameter = [&](const QJsonValue &value, ActuatorOutputs::ActuatorOutput *owner) {
        const ParamSpec spec = ParamSpec::parse(value);
        const ActuatorOutputs::ConfigParamFunction function =
            readConfigFunction(value.toObject().value(QLatin1String("function")).toString(), spec.name);
        qCDebug(ActuatorsConfigLog) << "param:" << spec.name << "label:" << spec.label << "function:" << int(function);
        Fact *fact = nullptr;
        if (parameters && parameters->parameterExists(-1, spec.name)) {
            fact = parameters->getParameter(-1, spec.name);
            watchFact(fact);
        } else {
            qCDebug(ActuatorsConfigLog) << "Mixer: Param does not exist:" << spec.name;
        }
        // Created even without a fact, so the label stays available. The output is the parent for
        // subgroup parameters too.
        return new ActuatorOutputs::ConfigParameter(owner, fact, spec.label, function);
    };

    for (const QJsonValue &groupValue : outputs) {
        const QJsonObject group = groupValue.toObject();
        const QString label = group.value(QLatin1String("label")).toString();
        qCDebug(ActuatorsConfigLog) << "Actuator group:" << label;
        const ParamCondition visibility(group.value(QLatin1String("show-subgroups-if")).toString(), parameters);
        watchFact(visibility.fact());
        auto *output = new ActuatorOutputs::ActuatorOutput(this, label, visibility);
        _actuatorOutputs->append(output);
        for (const QJsonValue &param : group.value(QLatin1String("parameters")).toArray()) {
            output->appendConfigParam(configParameter(param, output));
        }
        for (const QJsonValue &subgroupValue : group.value(QLatin1String("subgroups")).toArray()) {
            const QJsonObject subgroupObject = subgroupValue.toObject();
            auto *subgroup = new ActuatorOutputs::ActuatorOutputSubgroup(
                output, subgroupObject.value(QLatin1String("label")).toString());
            output->appendSubgroup(subgroup);
            const QJsonObject actions = subgroupObject.value(QLatin1String("supported-actions")).toObject();
            for (const QString &name : ActuatorMetadata::sortedKeys(actions)) {
                ActuatorOutputs::SupportedAction action;
                // kind starts as Beep, so an unknown name must be skipped here or it would be
                // offered as a beep.
                if (!readActionKind(name, action.kind)) {
                    qCWarning(ActuatorsConfigLog) << "Unknown 'supported-actions':" << name;
                    continue;
                }
                const QJsonObject actionObject = actions.value(name).toObject();
                for (const QJsonValue &type : actionObject.value(QLatin1String("actuator-types")).toArray()) {
                    action.actuatorTypes.insert(type.toString());
                }
                action.condition =
                    ParamCondition(actionObject.value(QLatin1String("supported-if")).toString(), parameters);
                watchFact(action.condition.fact());
                subgroup->appendSupportedAction(action);
            }
            for (const QJsonValue &param : subgroupObject.value(QLatin1String("parameters")).toArray()) {
                subgroup->appendConfigParam(configParameter(param, output));
            }
            // Columns come before the channels below, because a channel's constructor makes one
            // cell per column already in the subgroup. Two columns and four channels give eight
            // cells.
            for (const QJsonValue &paramValue :
                 subgroupObject.value(QLatin1String("per-channel-parameters")).toArray()) {
                const QJsonObject param = paramValue.toObject();
                const ParamSpec spec = ParamSpec::parse(param);
                const ParamCondition shown(param.value(QLatin1String("show-if")).toString(), parameters);
                watchFact(shown.fact());
                qCDebug(ActuatorsConfigLog) << "per-channel-param:" << spec.label << "param:" << spec.name;
                subgroup->appendChannelConfig(new ActuatorOutputs::ChannelConfig(
                    output, spec, readChannelFunction(param.value(QLatin1String("function")).toString()), shown));
            }
            for (const QJsonValue &channelValue : subgroupObject.value(QLatin1String("channels")).toArray()) {
                const QJsonObject channel = channelValue.toObject();
                const QString channelLabel = channel.value(QLatin1String("label")).toString();
                // A missing or non-integral index reads as 0, and the row is then bound to the
                // parameters numbered 0 plus the column's offset.
                const int index = ActuatorMetadata::readInt(channel.value(QLatin1String("param-index")));
                qCDebug(ActuatorsConfigLog) << "channel label:" << channelLabel << "param-index" << index;
                subgroup->appendChannel(new ActuatorOutputs::ActuatorOutputChannel(
                    output, channelLabel, index, *subgroup->channelConfigs(), parameters, watch));
            }
        }
    }
}

// Recomputes everything from the current values, whatever changed. The mixer goes first, since the
// labels, the functions in use and the geometry below are read from it.
void Actuators::parametersChanged()
{
    qCDebug(ActuatorsConfigLog) << "Param update";
    _mixer.update();

    QList<int> usedFunctions;
    for (int i = 0; i < _actuatorOutputs->count(); ++i) {
        auto *output = _actuatorOutputs->value<ActuatorOutputs::ActuatorOutput *>(i);
        output->clearNotes();
        QList<Fact *> facts;
        output->getAllChannelFunctions(facts);
        for (Fact *fact : std::as_const(facts)) {
            const int function = fact->rawValue().toInt();
            if (function != 0) {
                usedFunctions.append(function);
            }
            const auto info = _functions.constFind(function);
            if (info != _functions.constEnd() && !info->note.isEmpty() && info->noteCondition.evaluate()) {
                qCDebug(ActuatorsConfigLog) << "Showing Note:" << info->note;
                output->addNote(info->note);
            }
        }
        for (int s = 0; s < output->subgroups()->count(); ++s) {
            QmlObjectListModel *configs =
                output->subgroups()->value<ActuatorOutputs::ActuatorOutputSubgroup *>(s)->channelConfigs();
            // A column does not notice when its condition changes, so the signal is raised for the
            // whole table on each refresh.
            for (int c = 0; c < configs->count(); ++c) {
                emit configs->value<ActuatorOutputs::ChannelConfig *>(c)->visibleChanged();
            }
        }
    }

    // Sorting puts the sliders in function order and lets unique drop repeats: 102, 101, 101
    // becomes 101, 102, at most one slider per function.
    std::sort(usedFunctions.begin(), usedFunctions.end());
    usedFunctions.erase(std::unique(usedFunctions.begin(), usedFunctions.end()), usedFunctions.end());
    const ActuatorTypes &types = _mixer.actuatorTypes();
    QSet<int> used;
    QList<ActuatorTesting::Actuator *> actuators;
    for (const int function : std::as_const(usedFunctions)) {
        // Recorded before the exclusion test, so a function left out of testing still satisfies
        // the required check below.
        used.insert(function);
        const QString label = _mixer.labelForFunction(function);
        if (_functions.value(function).excludeFromActuatorTesting) {
            continue;
        }
        // The map is walked in key order, so with overlapping ranges the first type name wins.
        // Given ranges of 101 to 112 and 201 to 208, function 203 takes the second type's limits.
        const auto type = std::find_if(types.constKeyValueBegin(), types.constKeyValueEnd(),
                                       [function](const auto &entry) { return entry.second.contains(function); });
        if (type != types.constKeyValueEnd()) {
            const ActuatorTypeValues &values = (*type).second.values;
            actuators.append(new ActuatorTesting::Actuator(&_actuatorTest, label, values.min, values.max,
                                                           values.defaultValue, function,
                                                           actuatorKindOf((*type).first) == ActuatorKind::Motor));
        } else if (types.contains(QStringLiteral("DEFAULT"))) {
            // No range holds the function, so the DEFAULT entry supplies the limits and the slider
            // is not a motor. Without such an entry the function gets no slider.
            const ActuatorTypeValues &values = types.value(QStringLiteral("DEFAULT")).values;
            actuators.append(new ActuatorTesting::Actuator(&_actuatorTest, label, values.min, values.max,
                                                           values.defaultValue, function, false));
        }
    }
    _actuatorTest.setActuators(actuators);

    const QSet<int> required = _mixer.functionsInUse(true);
    // With 101 and 102 required and only 101 set on a channel, 102 is missing and the flag becomes
    // true.
    _hasUnsetRequiredFunctions =
        std::any_of(required.cbegin(), required.cend(), [&used](int function) { return !used.contains(function); });
    emit hasUnsetRequiredFunctionsChanged();

    updateFunctionMetadata();
    updateActuatorActions();
    updateGeometryImage();
}

// Rewrites the dropdown entries of the function parameters: functions the mixer uses get its
// label, and functions in a type's range that it does not use are taken out. Values outside those
// ranges stay as they are.
void Actuators::updateFunctionMetadata()
{
    const QSet<int> inUse = _mixer.functionsInUse(false);
    QMap<int, QString> labels;
    for (const int function : inUse) {
        labels.insert(function, _mixer.labelForFunction(function));
    }
    // Labels are compared as a whole, so a change that leaves them equal does not touch the facts'
    // enum lists.
    if (labels == _usedMixerLabels) {
        return;
    }
    _usedMixerLabels = labels;
    const ActuatorTypes &types = _mixer.actuatorTypes();
    // Only the values a dropdown offers are looked at, not every number of a range the vehicle sends.
    const auto removed = [&types, &labels](int value) {
        if (labels.contains(value)) {
            return false;
        }
        for (auto type = types.constBegin(); type != types.constEnd(); ++type) {
            // DEFAULT is a fallback and not a claim on numbers, so its range must not remove
            // entries.
            if (type.key() != QLatin1String("DEFAULT") && type->contains(value)) {
                return true;
            }
        }
        return false;
    };
    for (int i = 0; i < _actuatorOutputs->count(); ++i) {
        _actuatorOutputs->value<ActuatorOutputs::ActuatorOutput *>(i)->visitFunctionChannels(
            [&](ActuatorOutputs::ActuatorOutputSubgroup *, ActuatorOutputs::ChannelConfigInstance *, Fact *fact) {
                if (fact->enumStrings().isEmpty()) {
                    return;
                }
                QStringList strings = fact->enumStrings();
                QVariantList values = fact->enumValues();
                for (auto label = labels.constBegin(); label != labels.constEnd(); ++label) {
                    const int function = label.key();
                    qsizetype position = 0;
                    // Finds the first value not below the function, which relies on ascending enum
                    // values. In 0, 101, 201, function 102 stops at position 2 and is inserted
                    // there, while 101 stops at position 1 and only has its text replaced.
                    while (position < values.size() && values.at(position).toInt() < function) {
                        ++position;
                    }
                    if (position < values.size() && values.at(position).toInt() == function) {
                        strings[position] = label.value();
                    } else {
                        values.insert(position, function);
                        strings.insert(position, label.value());
                    }
                }
                // Runs backwards, so a removal does not shift entries still to be checked. Both
                // lists lose the same position, which keeps texts and values paired. An entry
                // removed now is inserted again above once the mixer uses its function.
                for (qsizetype k = values.size() - 1; k >= 0; --k) {
                    if (removed(values.at(k).toInt())) {
                        values.removeAt(k);
                        strings.removeAt(k);
                    }
                }
                fact->setEnumInfo(strings, values);
            });
    }
}

void Actuators::updateActuatorActions()
{
    _actuatorActions->clearAndDeleteContents();
    QSet<int> added;
    for (int i = 0; i < _actuatorOutputs->count(); ++i) {
        _actuatorOutputs->value<ActuatorOutputs::ActuatorOutput *>(i)->visitFunctionChannels(
            [&](ActuatorOutputs::ActuatorOutputSubgroup *subgroup, ActuatorOutputs::ChannelConfigInstance *,
                Fact *fact) {
                const int function = fact->rawValue().toInt();
                // A function is served by the first channel that yields an action for it. The set
                // is read before the loop below, so that one channel can still contribute several
                // kinds.
                if (function == 0 || added.contains(function) || !_functions.contains(function)) {
                    return;
                }
                const OutputFunctionInfo &info = _functions[function];
                for (const ActuatorOutputs::SupportedAction &supported : subgroup->supportedActions()) {
                    if (!supported.condition.evaluate()
                        || (!supported.actuatorTypes.isEmpty()
                            && !supported.actuatorTypes.contains(info.actuatorType))) {
                        continue;
                    }
                    auto *action = new ActuatorActions::Action(supported.kind, info.label, function, _vehicle);
                    ActuatorActions::ActionGroup *group = nullptr;
                    // Groups appear in the order in which their kinds are first met.
                    for (int g = 0; g < _actuatorActions->count() && !group; ++g) {
                        auto *candidate = _actuatorActions->value<ActuatorActions::ActionGroup *>(g);
                        if (candidate->kind() == supported.kind) {
                            group = candidate;
                        }
                    }
                    if (!group) {
                        group = new ActuatorActions::ActionGroup(this, ActuatorActions::kindLabel(supported.kind),
                                                                 supported.kind);
                        _actuatorActions->append(group);
                    }
                    group->addAction(action);
                    added.insert(function);
                }
            });
    }
    emit actuatorActionsChanged();
}

// Rebuilds the provider's list from the mixer and carries the highlights over by position. The
// copy must be taken before clear(), as list is the provider's own object.
void Actuators::updateGeometryImage()
{
    QList<ActuatorGeometry> &list = geometryProvider()->actuators();
    const QList<ActuatorGeometry> previous = list;
    list.clear();
    QmlObjectListModel *groups = _mixer.groups();
    for (int g = 0; g < groups->count(); ++g) {
        auto *group = groups->value<Mixer::MixerConfigGroup *>(g);
        for (int c = 0; c < group->channels()->count(); ++c) {
            ActuatorGeometry geometry;
            if (group->channels()->value<Mixer::MixerChannel *>(c)->fillGeometry(_mixer.actuatorTypes(), group->group(),
                                                                                 geometry)) {
                qCDebug(ActuatorsConfigLog)
                    << "Airframe actuator:" << geometry.index << "pos:" << geometry.x << geometry.y << geometry.z;
                list.append(geometry);
            }
        }
    }
    // Highlights are copied only if the number of actuators is unchanged, and then for positions
    // with the same kind and index; with a motor added or removed, none are copied.
    if (list.size() == previous.size() && !list.isEmpty()) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).kind == previous.at(i).kind && list.at(i).index == previous.at(i).index) {
                list[i].highlight = previous.at(i).highlight;
            }
        }
    }
    // The value itself has no meaning; the flip and its signal announce that the picture's data
    // was rebuilt.
    _imageRefreshFlag = !_imageRefreshFlag;
    emit imageRefreshFlagChanged();
    _motorAssignmentEnabled = geometryProvider()->motorCount() >= 1;
    emit motorAssignmentEnabledChanged();
}

// Changes the flags in place and then rebuilds. updateGeometryImage reads them back as the
// previous state, so the rebuild does not lose them while the actuators stay the same.
void Actuators::setMotorHighlight(bool on)
{
    for (ActuatorGeometry &geometry : geometryProvider()->actuators()) {
        if (geometry.kind == ActuatorKind::Motor) {
            geometry.highlight = on;
        }
    }
    updateGeometryImage();
}

// Clamped, because the list can be shorter than the stored index: index 3 with two groups left
// gives group 1. Null for an empty list.
ActuatorOutputs::ActuatorOutput *Actuators::selectedActuatorOutput() const
{
    if (_actuatorOutputs->count() == 0) {
        return nullptr;
    }
    return _actuatorOutputs->value<ActuatorOutputs::ActuatorOutput *>(
        std::min(_selectedActuatorOutput, _actuatorOutputs->count() - 1));
}

void Actuators::selectActuatorOutput(int index)
{
    // An index out of range selects the first group, and the signal is sent even if the selection
    // stays the same.
    _selectedActuatorOutput = index < 0 || index >= _actuatorOutputs->count() ? 0 : index;
    emit selectedActuatorOutputChanged();
}

// Needs a type named motor for its first function number. The motor count comes from the
// provider's list, so the geometry must have been built before. Otherwise returns what
// prepareAssignment reports.
bool Actuators::initMotorAssignment()
{
    const int motors = geometryProvider()->motorCount();
    const ActuatorTypes &types = _mixer.actuatorTypes();
    const auto motor = types.constFind(QStringLiteral("motor"));
    if (motor == types.constEnd()) {
        qCWarning(ActuatorsConfigLog) << "Actuator type 'motor' not found";
        return false;
    }
    return _motorAssignment.prepareAssignment(_selectedActuatorOutput, motor->functionMin, motors);
}

// Highlights go on before the start, so an abort raised while starting can still switch them off
// through onAbort.
void Actuators::startMotorAssignment()
{
    setMotorHighlight(true);
    _motorAssignment.startAssignment();
}

void Actuators::spinCurrentMotor()
{
    _motorAssignment.spinTimeout();
}

void Actuators::abortMotorAssignment()
{
    _motorAssignment.abortAssignment();
}

// A click counts only while an assignment is active and expects one. The clicked motor loses its
// highlight, so the lit ones are those not yet clicked.
void Actuators::imageClicked(QSizeF displaySize, float x, float y)
{
    const int index = geometryProvider()->motorIndexAt(displaySize, QPointF(x, y));
    qCDebug(ActuatorsConfigLog) << "Image clicked: position:" << QPointF(x, y) << "displaySize:" << displaySize
                                << "motor index:" << index;
    if (!_motorAssignment.active()) {
        return;
    }
    if (!_motorAssignment.expectsClick()) {
        qCDebug(ActuatorsConfigLog) << "No motor spun since the last click";
        return;
    }
    bool matched = false;
    for (ActuatorGeometry &geometry : geometryProvider()->actuators()) {
        if (geometry.kind == ActuatorKind::Motor && geometry.index == index) {
            geometry.highlight = false;
            matched = true;
        }
    }
    // Runs even without a match, as a plain refresh; a click that hits no listed motor is not
    // passed on to the assignment.
    updateGeometryImage();
    if (matched) {
        _motorAssignment.motorClicked(index);
    }
}
