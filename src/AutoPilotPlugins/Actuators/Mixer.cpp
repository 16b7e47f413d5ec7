/*
 * Builds the table of mixer groups, channels and cells for the mixer option whose condition holds,
 * and keeps it in step with the parameters. Mixers::setMetadata stores the metadata and calls
 * update(), which picks an option, makes the columns of each group and then its channels. Each
 * channel asks every column for one cell, so columns must be complete before the first channel is
 * made. Cells share facts with the parameter manager, wrap them, or own fixed values. Rules and
 * axis presets then act inside a channel through fact signals, while Mixers listens to the same
 * facts for changes that concern the whole table.
 */
#include "Mixer.h"

#include "ActuatorsConfigLog.h"
#include "FactBitset.h"
#include "FactFloatAsBool.h"
#include "ParameterManager.h"

#include <algorithm>
#include <cmath>

namespace Mixer {

namespace {

// The wrappers are new objects owned by the given parent. In the default case the parameter's own
// fact is returned, so the caller must not treat the result as its property. The bit index matters
// only for Bitset.
Fact *wrapDisplayFact(QObject *parent, Fact *fact, ParamDisplayOption option, int bitIndex)
{
    switch (option) {
    case ParamDisplayOption::Bitset:
        return new FactBitset(parent, fact, bitIndex);
    case ParamDisplayOption::TrueIfPositive:
        return new FactFloatAsBool(parent, fact);
    default:
        return fact;
    }
}

// The unit vectors of the axis presets 1 to 6.
const float kPresetAxes[6][3] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}};

} // namespace

// The fact may be null: update() passes on the result of _lookup even when the vehicle lacks the
// parameter.
ConfigParameter::ConfigParameter(QObject *parent, Fact *fact, const QString &label, bool advanced)
    : QObject(parent)
    , _fact(fact)
    , _label(label)
    , _advanced(advanced)
{}

// ---- Cells

ChannelConfigInstance::ChannelConfigInstance(QObject *parent, Fact *fact, ChannelConfig *config)
    : QObject(parent)
    , _fact(fact)
    , _config(config)
{}

// Visibility has two independent halves, this one from the rule and one from the axis preset, and
// a column counts a cell as shown only if both are true. The signal is sent even without a change,
// so listeners compare before acting.
void ChannelConfigInstance::setVisibleRule(bool visible)
{
    _visibleRule = visible;
    emit visibleChanged();
}

void ChannelConfigInstance::setVisibleAxis(bool visible)
{
    _visibleAxis = visible;
    emit visibleChanged();
}

void ChannelConfigInstance::setEnabledRule(bool enabled)
{
    _enabledRule = enabled;
    emit enabledChanged();
}

void ChannelConfigInstance::instancesCreated(const QList<ChannelConfigInstance *> & /*instances*/) {}

ChannelConfigInstanceVirtualAxis::ChannelConfigInstanceVirtualAxis(QObject *parent, ChannelConfig *config)
    : ChannelConfigInstance(parent, nullptr, config)
{}

// Called once all cells of the channel exist, because this cell is created before the axis cells
// to its right. If an axis is absent or has no fact, the method leaves early and the cell keeps
// its null fact, which the other methods test for.
void ChannelConfigInstanceVirtualAxis::instancesCreated(const QList<ChannelConfigInstance *> &instances)
{
    for (ChannelConfigInstance *cell : instances) {
        switch (cell->config()->function()) {
        case Function::AxisX:
            _axes[0] = cell;
            break;
        case Function::AxisY:
            _axes[1] = cell;
            break;
        case Function::AxisZ:
            _axes[2] = cell;
            break;
        default:
            break;
        }
    }
    for (ChannelConfigInstance *axis : _axes) {
        if (!axis || !axis->fact()) {
            return;
        }
    }
    // This fact belongs to the cell and is no vehicle parameter. Its values 1 to 6 are the row in
    // kPresetAxes plus one, so the enum strings and the table rows must stay in the same order; 0
    // has no row.
    _fact = new Fact(-1, QString(), FactMetaData::valueTypeInt32, this);
    _fact->setEnumInfo({tr("Custom"), tr("Upwards"), tr("Downwards"), tr("Forwards"), tr("Backwards"), tr("Leftwards"),
                        tr("Rightwards")},
                       {0, 1, 2, 3, 4, 5, 6});
    // Done before the connection below, so the first match does not write the axes back. Passing
    // false hides the three axis cells if they already match a preset.
    setFactFromAxes(false);
    (void)connect(_fact, &Fact::rawValueChanged, this, &ChannelConfigInstanceVirtualAxis::setAxesFromFact);
    // Passing true keeps the axis cells on screen while they are edited by hand, even when the
    // numbers typed happen to match a preset.
    for (ChannelConfigInstance *axis : _axes) {
        (void)connect(axis->fact(), &Fact::rawValueChanged, this, [this] { setFactFromAxes(true); });
    }
    // The X cell stands for all three axes: its rule state is copied now and followed through the
    // two connections, which also carry over the channel's first applyRule.
    setVisibleRule(_axes[0]->visibleRule());
    setEnabledRule(_axes[0]->enabled());
    (void)connect(_axes[0], &ChannelConfigInstance::visibleChanged, this,
                  &ChannelConfigInstanceVirtualAxis::axisVisibleChanged);
    (void)connect(_axes[0], &ChannelConfigInstance::enabledChanged, this,
                  &ChannelConfigInstanceVirtualAxis::axisEnableChanged);
}

// Finds the preset that matches the three axis values and puts it in the fact: (0, 0, -1) is row 0
// and gives 1, while (0.7, 0, -0.7) matches no row and gives 0. The busy flag keeps
// setAxesFromFact from answering this write.
void ChannelConfigInstanceVirtualAxis::setFactFromAxes(bool keepVisible)
{
    if (_busy || !_fact) {
        return;
    }
    _busy = true;
    const float axis[3] = {_axes[0]->fact()->rawValue().toFloat(), _axes[1]->fact()->rawValue().toFloat(),
                           _axes[2]->fact()->rawValue().toFloat()};
    int preset = 0;
    for (int i = 0; i < 6 && preset == 0; ++i) {
        bool same = true;
        for (int k = 0; k < 3; ++k) {
            // The tolerance lets values that went through float rounding match: 0.999999 still
            // counts as 1.
            same = same && std::fabs(axis[k] - kPresetAxes[i][k]) < 1e-5f;
        }
        if (same) {
            preset = i + 1;
        }
    }
    _fact->setRawValue(preset);
    for (ChannelConfigInstance *cell : _axes) {
        cell->setVisibleAxis(preset == 0 || keepVisible);
    }
    _busy = false;
}

// Writes the chosen row to the axes, so preset 4 uses row 3 and sets (-1, 0, 0). Custom (0) leaves
// the numbers alone and only shows the axis cells. Without the busy flag, the first of the three
// writes would call setFactFromAxes on a half-written vector and could change the preset.
void ChannelConfigInstanceVirtualAxis::setAxesFromFact()
{
    if (_busy || !_fact) {
        return;
    }
    _busy = true;
    const int preset = _fact->rawValue().toInt();
    if (preset >= 1 && preset <= 6) {
        for (int k = 0; k < 3; ++k) {
            _axes[k]->fact()->setRawValue(kPresetAxes[preset - 1][k]);
        }
    }
    for (ChannelConfigInstance *cell : _axes) {
        cell->setVisibleAxis(preset == 0);
    }
    _busy = false;
}

void ChannelConfigInstanceVirtualAxis::axisVisibleChanged()
{
    // The X cell sends the same signal when only its axis half changes, for instance when a preset
    // hides it. Comparing the rule half ignores those cases, so this cell stays visible.
    if (_axes[0]->visibleRule() != visibleRule()) {
        setVisibleRule(_axes[0]->visibleRule());
    }
}

void ChannelConfigInstanceVirtualAxis::axisEnableChanged()
{
    if (_axes[0]->enabled() != enabled()) {
        setEnabledRule(_axes[0]->enabled());
    }
}

// ---- Columns

ChannelConfig::ChannelConfig(QObject *parent, const MixerItemParam &param, bool fromActuatorType)
    : QObject(parent)
    , _param(param)
    , _fromActuatorType(fromActuatorType)
{}

// Ends in one of three ways: a fact backed by a parameter, a read-only fact with a fixed value
// when the column names no parameter, or a cell with a null fact when the parameter does not
// exist. A cell is made in each case, so cells and columns keep the same positions.
ChannelConfigInstance *ChannelConfig::createInstance(int paramIndex, int actuatorTypeIndex,
                                                     ParameterManager *parameterManager,
                                                     const SubscribeCallback &subscribe)
{
    // Columns of the actuator type count across groups of that type, the others within their
    // group. With paramIndex 2 and an offset of 1, the name is formed for index 3.
    const int index = (_fromActuatorType ? actuatorTypeIndex : paramIndex) + _param.param.indexOffset;
    const QString name = _param.param.nameFor(index);
    Fact *fact = nullptr;
    if (!name.isEmpty() || _fromActuatorType) {
        if (parameterManager && parameterManager->parameterExists(-1, name)) {
            fact = wrapDisplayFact(this, parameterManager->getParameter(-1, name), _param.param.displayOption, index);
            // The wrapped fact is the one watched, so listener and cell see the same displayed
            // value.
            subscribe(_param.function, fact);
        } else {
            qCDebug(ActuatorsConfigLog) << "ActuatorOutputChannel: Param does not exist:" << name;
        }
    } else {
        fact = new Fact(-1, QString(), FactMetaData::valueTypeFloat, this);
        fact->metaData()->setReadOnly(true);
        fact->metaData()->setDecimalPlaces(4);
        float value = 0.f;
        // A single value serves every channel; a longer list is read by position. With three
        // values, paramIndex 3 is outside the list and the cell shows 0.
        if (_param.values.size() == 1) {
            value = _param.values.first();
        } else if (paramIndex >= 0 && paramIndex < _param.values.size()) {
            value = _param.values.at(paramIndex);
        }
        fact->forceSetRawValue(value);
    }
    return _register(new ChannelConfigInstance(this, fact, this));
}

// Both createInstance versions end here, so the column hears of visibility changes in each of its
// cells.
ChannelConfigInstance *ChannelConfig::_register(ChannelConfigInstance *instance)
{
    _instances.append(instance);
    (void)connect(instance, &ChannelConfigInstance::visibleChanged, this, &ChannelConfig::instanceVisibleChanged);
    return instance;
}

// The column stays visible as long as one cell has both visibility halves set, and it signals only
// when that result changes.
void ChannelConfig::instanceVisibleChanged()
{
    const bool visible = std::any_of(_instances.cbegin(), _instances.cend(), [](const ChannelConfigInstance *cell) {
        return cell->visibleRule() && cell->visibleAxis();
    });
    if (visible != _visible) {
        _visible = visible;
        emit visibleChanged();
    }
}

// The arguments are unused because this cell has no parameter of its own; its fact is made later
// in instancesCreated.
ChannelConfigInstance *ChannelConfigVirtualAxis::createInstance(int /*paramIndex*/, int /*actuatorTypeIndex*/,
                                                                ParameterManager * /*parameterManager*/,
                                                                const SubscribeCallback & /*subscribe*/)
{
    return _register(new ChannelConfigInstanceVirtualAxis(this, this));
}

// ---- Channels

MixerChannel::MixerChannel(QObject *parent, const QString &label, int outputFunction, int paramIndex,
                           int actuatorTypeIndex, QmlObjectListModel &channelConfigs,
                           ParameterManager *parameterManager, const std::optional<MixerRule> &rule,
                           const SubscribeCallback &subscribe)
    : QObject(parent)
    , _label(label)
    , _outputFunction(outputFunction)
    , _paramIndex(paramIndex)
    , _actuatorTypeIndex(actuatorTypeIndex)
    , _rule(rule)
    , _configInstances(new QmlObjectListModel(this))
{
    // Cells are appended in column order, so the index i below means the same cell in both lists
    // and can be stored as _ruleSelectIndex.
    QList<ChannelConfigInstance *> cells;
    for (int i = 0; i < channelConfigs.count(); ++i) {
        auto *config = channelConfigs.value<ChannelConfig *>(i);
        ChannelConfigInstance *cell =
            config->createInstance(paramIndex, actuatorTypeIndex, parameterManager, subscribe);
        cells.append(cell);
        _configInstances->append(cell);
    }
    if (_rule) {
        for (int i = 0; i < cells.size(); ++i) {
            ChannelConfigInstance *cell = cells.at(i);
            const QString identifier = cell->config()->identifier();
            if (!identifier.isEmpty() && identifier == _rule->selectIdentifier) {
                _ruleSelectIndex = i;
                if (cell->fact()) {
                    // Recording the present selector value keeps the first applyRule from taking
                    // it for a change.
                    _lastSelectorValue = cell->fact()->rawValue().toInt();
                }
            } else if (!identifier.isEmpty() && _rule->applyIdentifiers.contains(identifier)) {
                // The position in applyIdentifiers is also the position in the rule's item row, so
                // this index leads straight to the cell's limits.
                cell->setRuleApplyIndex(int(_rule->applyIdentifiers.lastIndexOf(identifier)));
            }
            // Changes to any cell with a fact run the rule, not just the selector's, so a limited
            // value typed by the user is clamped too. The axis preset cell has no fact yet and is
            // not connected.
            if (cell->fact()) {
                (void)connect(cell->fact(), &Fact::rawValueChanged, this, [this] { applyRule(false); });
            }
        }
    }
    // A separate pass, since a cell may look up any other cell of the channel, including those
    // after it.
    for (ChannelConfigInstance *cell : std::as_const(cells)) {
        cell->instancesCreated(cells);
    }
    // Passing true sets only visibility and enabling, so showing a channel does not write to the
    // vehicle's parameters.
    applyRule(true);
}

// Returns the first cell whose column has this function, or null; callers must also test the
// cell's fact, which can be null by itself.
ChannelConfigInstance *MixerChannel::cellOf(Function function) const
{
    for (int i = 0; i < _configInstances->count(); ++i) {
        auto *cell = _configInstances->value<ChannelConfigInstance *>(i);
        if (cell->config()->function() == function) {
            return cell;
        }
    }
    return nullptr;
}

// Looks up the row of items for the selector's value and applies it to the cells that have an
// entry in it: clamp, perhaps replace by the default, then show and enable. Writing a fact sends
// its change signal, which leads back here, so _applyingRule turns such nested calls away.
void MixerChannel::applyRule(bool noConstraints)
{
    if (!_rule || _ruleSelectIndex < 0 || _applyingRule) {
        return;
    }
    Fact *selector = _configInstances->value<ChannelConfigInstance *>(_ruleSelectIndex)->fact();
    if (!selector || selector->type() != FactMetaData::valueTypeInt32) {
        return;
    }
    _applyingRule = true;
    const int value = selector->rawValue().toInt();
    const auto items = _rule->items.constFind(value);
    for (int i = 0; i < _configInstances->count(); ++i) {
        auto *cell = _configInstances->value<ChannelConfigInstance *>(i);
        // A selector value without a row lifts the restrictions: all cells become visible and
        // enabled, and no number is changed.
        if (items == _rule->items.constEnd()) {
            cell->setVisibleRule(true);
            cell->setEnabledRule(true);
            continue;
        }
        if (!cell->fact() || cell->ruleApplyIndex() < 0 || cell->ruleApplyIndex() >= items->size()) {
            continue;
        }
        const MixerRuleItem &item = items->at(cell->ruleApplyIndex());
        double x = cell->fact()->rawValue().toDouble();
        bool changed = false;
        if (item.hasMin && x < item.min) {
            x = item.min;
            changed = true;
        }
        if (item.hasMax && x > item.max) {
            x = item.max;
            changed = true;
        }
        // The default wins over the clamped value, but only when the selector itself has changed.
        // With a default of 0.05, a cell at 0.3 goes to 0.05 on a new selector value, while a
        // later edit to 0.3 is merely checked against the limits.
        if (value != _lastSelectorValue && item.hasDefault) {
            x = item.defaultValue;
            changed = true;
        }
        if (changed && !noConstraints) {
            cell->fact()->setRawValue(x);
        }
        cell->setVisibleRule(!item.hidden);
        cell->setEnabledRule(!item.disabled);
    }
    // Stored after the loop, because every cell in it has to compare with the previous value.
    _lastSelectorValue = value;
    _applyingRule = false;
}

// Returns true only if the type is known and all three positions have facts. On false the
// structure may be partly filled: the kind is set in any case, and index and spin direction may be
// too, so use the position only on true.
bool MixerChannel::fillGeometry(const ActuatorTypes &actuatorTypes, const MixerActuatorGroup &group,
                                ActuatorGeometry &geometry) const
{
    geometry.kind = actuatorKindOf(group.actuatorType);
    const auto type = actuatorTypes.constFind(group.actuatorType);
    if (type == actuatorTypes.constEnd()) {
        return false;
    }
    geometry.index = _actuatorTypeIndex;
    geometry.labelIndexOffset = type->labelIndexOffset;
    ChannelConfigInstance *x = cellOf(Function::PositionX);
    ChannelConfigInstance *y = cellOf(Function::PositionY);
    ChannelConfigInstance *z = cellOf(Function::PositionZ);
    // A true value gives 2 and false gives 1; without such a cell the caller's value stays.
    if (ChannelConfigInstance *spin = cellOf(Function::SpinDirection); spin && spin->fact()) {
        geometry.spinDirection = spin->fact()->rawValue().toBool() ? 2 : 1;
    }
    if (!x || !y || !z || !x->fact() || !y->fact() || !z->fact()) {
        return false;
    }
    geometry.x = x->fact()->rawValue().toFloat();
    geometry.y = y->fact()->rawValue().toFloat();
    geometry.z = z->fact()->rawValue().toFloat();
    return true;
}

// ---- Groups

MixerConfigGroup::MixerConfigGroup(QObject *parent, const MixerActuatorGroup &group)
    : QObject(parent)
    , _group(group)
    , _channels(new QmlObjectListModel(this))
    , _channelConfigs(new QmlObjectListModel(this))
    , _configParams(new QmlObjectListModel(this))
{}

void MixerConfigGroup::addChannelConfig(ChannelConfig *config)
{
    _channelConfigs->append(config);
    emit channelConfigsChanged();
}

// Columns from this index on move one place to the right, so column numbers noted earlier no
// longer fit.
void MixerConfigGroup::insertChannelConfig(int index, ChannelConfig *config)
{
    _channelConfigs->insert(index, config);
    emit channelConfigsChanged();
}

void MixerConfigGroup::addChannel(MixerChannel *channel)
{
    _channels->append(channel);
    emit channelsChanged();
}

// ---- The mixer

Mixers::Mixers(ParameterManager *parameterManager, QObject *parent)
    : QObject(parent)
    , _groups(new QmlObjectListModel(this))
    , _parameterManager(parameterManager)
{}

QString Mixers::title() const
{
    return _selectedOption >= 0 ? _mixerOptions.at(_selectedOption).title : QString();
}

QString Mixers::helpUrl() const
{
    return _selectedOption >= 0 ? _mixerOptions.at(_selectedOption).helpUrl : QString();
}

// Gives an empty string while _selectedOption is -1, as title() and helpUrl() do, so callers need
// no separate test for a missing mixer.
QString Mixers::selectedMixerType() const
{
    return _selectedOption >= 0 ? _mixerOptions.at(_selectedOption).type : QString();
}

// Replaces all metadata before the rebuild, since update() reads every one of these members. It
// needs the parameters to be available, because the conditions are made from them here.
void Mixers::setMetadata(const ActuatorTypes &actuatorTypes, const QList<MixerOptionInfo> &mixerOptions,
                         const OutputFunctions &functions, const QList<MixerRule> &rules)
{
    _actuatorTypes = actuatorTypes;
    _mixerOptions = mixerOptions;
    _functions = functions;
    _rules = rules;
    _specificNames.clear();
    _optionConditions.clear();
    for (const MixerOptionInfo &option : std::as_const(_mixerOptions)) {
        // One condition per option, in the same order, so _selectedOption indexes both lists.
        _optionConditions.append(ParamCondition(option.option, _parameterManager));
    }
    update();
}

Fact *Mixers::_lookup(const QString &name) const
{
    if (_parameterManager && _parameterManager->parameterExists(-1, name)) {
        return _parameterManager->getParameter(-1, name);
    }
    qCDebug(ActuatorsConfigLog) << "Mixers: Param does not exist:" << name;
    return nullptr;
}

// Connects a fact once per set, however many cells or groups use it; a second connection would run
// the slot twice per change. The flag selects the slot as well as the set, and _unsubscribeAll
// relies on that pairing.
void Mixers::_subscribe(Fact *fact, bool geometry)
{
    if (!fact) {
        return;
    }
    QSet<Fact *> &facts = geometry ? _geometryFacts : _paramFacts;
    if (facts.contains(fact)) {
        return;
    }
    (void)connect(fact, &Fact::rawValueChanged, this, geometry ? &Mixers::geometryParamChanged : &Mixers::paramChanged);
    facts.insert(fact);
}

void Mixers::_unsubscribeAll()
{
    for (Fact *fact : std::as_const(_paramFacts)) {
        disconnect(fact, &Fact::rawValueChanged, this, &Mixers::paramChanged);
    }
    for (Fact *fact : std::as_const(_geometryFacts)) {
        disconnect(fact, &Fact::rawValueChanged, this, &Mixers::geometryParamChanged);
    }
    _paramFacts.clear();
    _geometryFacts.clear();
}

// Rebuilds everything from the stored metadata; no group or channel pointer should be kept across
// a call. Listeners learn of the new list from groupsChanged, which is sent on both ways out.
void Mixers::update()
{
    // The old channels go later: a rule whose selector change caused this rebuild still applies its defaults.
    _groups->clearAndDeleteContents();
    _specificNames.clear();
    // The sets can hold wrapper facts owned by the old columns. The disconnect is valid because
    // those objects are deleted later, not by the clearing above.
    _unsubscribeAll();

    _selectedOption = -1;
    for (int i = 0; i < _optionConditions.size(); ++i) {
        if (_optionConditions.at(i).evaluate()) {
            // The first option that holds wins, so the order of the metadata decides when several
            // do.
            _selectedOption = i;
            break;
        }
    }
    // Every option's parameter, not only the chosen one's: with no option holding, a change must still rebuild.
    for (const ParamCondition &condition : std::as_const(_optionConditions)) {
        _subscribe(condition.fact(), false);
    }
    qCDebug(ActuatorsConfigLog) << "selected mixer index:" << _selectedOption;
    if (_selectedOption < 0) {
        emit groupsChanged();
        return;
    }

    const SubscribeCallback subscribe = [this](Function function, Fact *fact) {
        // Changes to a Type cell go to paramChanged; all other cells, those of unspecified
        // function included, go to geometryParamChanged.
        _subscribe(fact, function != Function::Type);
    };
    // Counts the channels made so far for each type, so a second group of the same type continues
    // where the first stopped and no function is given out twice.
    QMap<QString, int> typeCounters;
    for (const MixerActuatorGroup &group : std::as_const(_mixerOptions.at(_selectedOption).groups)) {
        int count = group.fixedCount;
        Fact *countFact = nullptr;
        if (!group.countParameter.isEmpty()) {
            countFact = _lookup(group.countParameter);
            _subscribe(countFact, false);
            if (countFact) {
                count = countFact->rawValue().toInt();
            }
        }
        int counter = typeCounters.value(group.actuatorType, 0);
        const auto type = _actuatorTypes.constFind(group.actuatorType);
        const bool knownType = type != _actuatorTypes.constEnd();
        // A count the vehicle sends is capped by the functions its type has left, so no count hangs the page.
        const qint64 available =
            knownType ? qint64(type->functionMax) - type->functionMin + 1 - counter : qint64(kMaxChannelsWithoutType);
        // With functions 101 to 112 and 4 already used, 8 are left: a count of 20 becomes 8 and a
        // negative one 0. The subtraction is done in 64 bits so that extreme limits cannot
        // overflow it.
        count = int(std::clamp<qint64>(count, 0, std::max<qint64>(0, available)));

        auto *configGroup = new MixerConfigGroup(this, group);
        if (knownType) {
            for (const ParamSpec &spec : type->perItemParameters) {
                configGroup->addChannelConfig(
                    new ChannelConfig(configGroup, MixerItemParam{spec, {}, Function::Unspecified, {}}, true));
            }
        }
        int axisColumns[3] = {-1, -1, -1};
        std::optional<MixerRule> rule;
        for (const MixerItemParam &item : group.perItemParameters) {
            const int column = configGroup->channelConfigs()->count();
            configGroup->addChannelConfig(new ChannelConfig(configGroup, item, false));
            if (item.function == Function::AxisX) {
                axisColumns[0] = column;
            } else if (item.function == Function::AxisY) {
                axisColumns[1] = column;
            } else if (item.function == Function::AxisZ) {
                axisColumns[2] = column;
            }
            if (!item.identifier.isEmpty()) {
                // There is no break, so the last matching rule is kept, and a later column with a
                // match replaces the rule of an earlier one. A group thus has at most one rule.
                for (const MixerRule &candidate : std::as_const(_rules)) {
                    if (candidate.selectIdentifier == item.identifier) {
                        rule = candidate;
                    }
                }
            }
        }
        // The preset column needs all three axis columns and goes directly before the X column. It
        // is inserted only after the loop, so the recorded column numbers are still right when
        // used.
        if (axisColumns[0] >= 0 && axisColumns[1] >= 0 && axisColumns[2] >= 0) {
            const MixerItemParam &axisX =
                configGroup->channelConfigs()->value<ChannelConfig *>(axisColumns[0])->param();
            MixerItemParam axis;
            axis.param = axisX.param;
            axis.param.label = tr("Axis");
            axis.param.name.clear();
            axis.values = axisX.values;
            configGroup->insertChannelConfig(axisColumns[0], new ChannelConfigVirtualAxis(configGroup, axis, false));
        }
        if (!group.countParameter.isEmpty()) {
            configGroup->setCountParam(new ConfigParameter(configGroup, countFact, QString(), false));
        }
        for (int j = 0; j < count; ++j) {
            QString label;
            int function = 0;
            if (knownType) {
                // For example, counter 2 with functionMin 101 gives function 103. Without a known
                // type the function stays 0, which functionsInUse leaves out.
                function = counter + type->functionMin;
                label = _functions.value(function).label;
                if (label.isEmpty()) {
                    qCWarning(ActuatorsConfigLog) << "No label for output function" << function;
                }
                QString prefix;
                // A single prefix is a template: "Motor ${i}" becomes "Motor 1" for j = 0. Several
                // prefixes are taken by position, and channels beyond the list keep the plain
                // label.
                if (group.itemLabelPrefixes.size() == 1) {
                    prefix = group.itemLabelPrefixes.first();
                    prefix.replace(QLatin1String("${i}"), QString::number(j + 1));
                } else if (j < group.itemLabelPrefixes.size()) {
                    prefix = group.itemLabelPrefixes.at(j);
                }
                if (!prefix.isEmpty()) {
                    // The prefix "Front" and the label "Motor 1" give "Front (Motor 1)";
                    // _specificNames keeps just "Front" for labelForFunction.
                    label = prefix + QStringLiteral(" (") + label + QLatin1Char(')');
                    _specificNames.insert(function, prefix);
                }
            }
            // Both indexes are needed: j restarts at 0 in each group, while counter runs on
            // through all groups of the type.
            configGroup->addChannel(new MixerChannel(configGroup, label, function, j, counter,
                                                     *configGroup->channelConfigs(), _parameterManager, rule,
                                                     subscribe));
            ++counter;
        }
        for (const ParamSpec &spec : group.parameters) {
            Fact *fact = _lookup(spec.name);
            _subscribe(fact, false);
            configGroup->addConfigParam(new ConfigParameter(configGroup, fact, spec.label, spec.advanced));
        }
        _groups->append(configGroup);
        typeCounters.insert(group.actuatorType, counter);
    }
    emit groupsChanged();
}

// Collects the functions of the current channels, limited on request to groups marked as required.
// The result reflects the last update(), so ask again after groupsChanged.
QSet<int> Mixers::functionsInUse(bool requiredOnly) const
{
    QSet<int> functions;
    for (int g = 0; g < _groups->count(); ++g) {
        auto *group = _groups->value<MixerConfigGroup *>(g);
        if (requiredOnly && !group->group().required) {
            continue;
        }
        for (int c = 0; c < group->channels()->count(); ++c) {
            const int function = group->channels()->value<MixerChannel *>(c)->outputFunction();
            if (function != 0) {
                functions.insert(function);
            }
        }
    }
    return functions;
}

// Tries the names from most to least specific: the value of the channel's Type cell, then the
// label prefix saved by update(), then the general function label.
QString Mixers::labelForFunction(int function) const
{
    QList<MixerChannel *> channels;
    for (int g = 0; g < _groups->count(); ++g) {
        QmlObjectListModel *groupChannels = _groups->value<MixerConfigGroup *>(g)->channels();
        for (int c = 0; c < groupChannels->count(); ++c) {
            channels.append(groupChannels->value<MixerChannel *>(c));
        }
    }
    for (MixerChannel *channel : std::as_const(channels)) {
        ChannelConfigInstance *typeCell = channel->cellOf(Function::Type);
        if (channel->outputFunction() != function || !typeCell || !typeCell->fact()) {
            continue;
        }
        QString label = typeCell->fact()->enumOrValueString();
        const QVariant value = typeCell->fact()->rawValue();
        for (MixerChannel *other : std::as_const(channels)) {
            ChannelConfigInstance *otherType = other->cellOf(Function::Type);
            // Another function with the same type value would get the same text, so the function
            // label is added: two channels of type "Elevator" become "Elevator (Servo 1)" and
            // "Elevator (Servo 2)".
            if (other->outputFunction() != function && otherType && otherType->fact()
                && otherType->fact()->rawValue() == value) {
                label += QStringLiteral(" (") + _functions.value(function).label + QLatin1Char(')');
                break;
            }
        }
        return label;
    }
    if (_specificNames.contains(function)) {
        return _specificNames.value(function);
    }
    return _functions.value(function).label;
}

} // namespace Mixer
