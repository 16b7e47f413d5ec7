/*
 * Builds the object tree behind the output tabs and walks it for the rest of the page. A subgroup
 * collects its column descriptions first and its rows afterwards, and a row's constructor crosses
 * its index with those columns to find the vehicle parameter behind a cell. visitFunctionChannels
 * is the shared walk, on which both the function list and the check for existing parameters are
 * built. A parameter missing on the vehicle leaves a null fact behind instead of dropping the
 * cell.
 */
#include "ActuatorOutputs.h"

#include "ActuatorsConfigLog.h"
#include "FactBitset.h"
#include "FactFloatAsBool.h"
#include "ParameterManager.h"

namespace ActuatorOutputs {

ConfigParameter::ConfigParameter(QObject *parent, Fact *fact, const QString &label, ConfigParamFunction function)
    : QObject(parent)
    , _fact(fact)
    , _label(label)
    , _function(function)
{}

ChannelConfig::ChannelConfig(QObject *parent, const ParamSpec &param, ChannelParamFunction function,
                             const ParamCondition &visibility)
    : QObject(parent)
    , _param(param)
    , _function(function)
    , _visibility(visibility)
{}

ChannelConfigInstance::ChannelConfigInstance(QObject *parent, Fact *fact, ChannelConfig *config)
    : QObject(parent)
    , _fact(fact)
    , _config(config)
{}

ActuatorOutputChannel::ActuatorOutputChannel(QObject *parent, const QString &label, int paramIndex,
                                             QmlObjectListModel &channelConfigs, ParameterManager *parameterManager,
                                             const std::function<void(Fact *)> &watch)
    : QObject(parent)
    , _label(label)
    , _paramIndex(paramIndex)
    , _configInstances(new QmlObjectListModel(this))
{
    // Cells follow the column order, so the subgroup's channel configs must be complete before a
    // row is built; a column appended later gets no cell in this row.
    for (int i = 0; i < channelConfigs.count(); ++i) {
        auto *config = channelConfigs.value<ChannelConfig *>(i);
        // With a param-index of 1 and an offset of -1 the index is 0, and a name such as
        // OUT_FUNC${i} becomes OUT_FUNC0.
        const int index = paramIndex + config->param().indexOffset;
        const QString name = config->param().nameFor(index);
        Fact *fact = nullptr;
        if (parameterManager && parameterManager->parameterExists(-1, name)) {
            fact = parameterManager->getParameter(-1, name);
            if (config->param().displayOption == ParamDisplayOption::Bitset) {
                // The wrapper replaces the raw parameter fact, so both the cell and the watch
                // callback get the wrapper.
                fact = new FactBitset(config, fact, index);
            } else if (config->param().displayOption == ParamDisplayOption::TrueIfPositive) {
                fact = new FactFloatAsBool(config, fact);
            }
            if (watch) {
                watch(fact);
            }
        } else {
            qCDebug(ActuatorsConfigLog) << "ActuatorOutputChannel: Param does not exist:" << name;
        }
        // Added even with a null fact, which keeps a row's cells lined up with the columns;
        // readers have to test fact().
        _configInstances->append(new ChannelConfigInstance(this, fact, config));
    }
}

ActuatorOutputSubgroup::ActuatorOutputSubgroup(QObject *parent, const QString &label)
    : QObject(parent)
    , _label(label)
    , _channels(new QmlObjectListModel(this))
    , _channelConfigs(new QmlObjectListModel(this))
    , _configParams(new QmlObjectListModel(this))
{}

void ActuatorOutputSubgroup::appendChannel(ActuatorOutputChannel *channel)
{
    _channels->append(channel);
    emit channelsChanged();
}

void ActuatorOutputSubgroup::appendChannelConfig(ChannelConfig *config)
{
    _channelConfigs->append(config);
    emit channelConfigsChanged();
}

void ActuatorOutputSubgroup::appendConfigParam(ConfigParameter *param)
{
    // One primary parameter is kept apart from the list; a second one replaces and deletes the
    // first. The property is CONSTANT and sends no signal, so this must be finished before QML
    // reads it.
    if (param->function() == ConfigParamFunction::Primary) {
        delete _primaryParam;
        _primaryParam = param;
    } else {
        _configParams->append(param);
    }
}

ActuatorOutput::ActuatorOutput(QObject *parent, const QString &label, const ParamCondition &groupVisibility)
    : QObject(parent)
    , _label(label)
    , _groupVisibility(groupVisibility)
    , _subgroups(new QmlObjectListModel(this))
    , _configParams(new QmlObjectListModel(this))
{
    // The condition's fact can be null, and then the visibility has no change to report.
    if (Fact *fact = _groupVisibility.fact()) {
        (void)connect(fact, &Fact::rawValueChanged, this, &ActuatorOutput::groupsVisibleChanged);
    }
}

void ActuatorOutput::appendSubgroup(ActuatorOutputSubgroup *subgroup)
{
    _subgroups->append(subgroup);
    emit subgroupsChanged();
}

void ActuatorOutput::appendConfigParam(ConfigParameter *param)
{
    if (param->function() == ConfigParamFunction::Enable) {
        delete _enableParam;
        _enableParam = param;
    } else {
        _configParams->append(param);
    }
}

void ActuatorOutput::visitFunctionChannels(const FunctionChannelVisitor &visitor)
{
    for (int s = 0; s < _subgroups->count(); ++s) {
        auto *subgroup = _subgroups->value<ActuatorOutputSubgroup *>(s);
        for (int c = 0; c < subgroup->channels()->count(); ++c) {
            auto *channel = subgroup->channels()->value<ActuatorOutputChannel *>(c);
            for (int i = 0; i < channel->configInstances()->count(); ++i) {
                auto *cell = channel->configInstances()->value<ChannelConfigInstance *>(i);
                // Cells without a parameter are skipped, so a visitor can dereference the fact it
                // gets.
                if (cell->fact() && cell->config()->function() == ChannelParamFunction::OutputFunction) {
                    visitor(subgroup, cell, cell->fact());
                }
            }
        }
    }
}

// Appends to facts without clearing it. Two channels set to the same function give two entries,
// since the list holds facts and not function numbers.
void ActuatorOutput::getAllChannelFunctions(QList<Fact *> &facts)
{
    visitFunctionChannels(
        [&facts](ActuatorOutputSubgroup *, ChannelConfigInstance *, Fact *fact) { facts.append(fact); });
}

bool ActuatorOutput::hasExistingOutputFunctionParams()
{
    bool found = false;
    visitFunctionChannels([&found](ActuatorOutputSubgroup *, ChannelConfigInstance *, Fact *) { found = true; });
    return found;
}

void ActuatorOutput::clearNotes()
{
    _notes.clear();
    emit notesChanged();
}

void ActuatorOutput::addNote(const QString &note)
{
    _notes.append(note);
    emit notesChanged();
}

} // namespace ActuatorOutputs
