/*
 * Declares the tree of QObjects that QML shows as one table per actuator group. Mixers receives
 * the metadata and exposes the groups; a MixerConfigGroup holds its columns as ChannelConfig
 * objects and its rows as MixerChannel objects. A column doubles as the factory for its cells:
 * createInstance takes the indices of one actuator and returns the ChannelConfigInstance that
 * carries the Fact. Cell and column then refer to each other, the cell by a pointer and the column
 * by a list. Rules and axis presets act through separate flags in the cells, so neither overwrites
 * the other.
 */
#pragma once

#include "ActuatorGeometry.h"
#include "ActuatorMetadata.h"
#include "QmlObjectListModel.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <functional>
#include <optional>

#include "Fact.h"
class ParameterManager;

// The mixer geometry of the actuator page: the one mixer option whose condition holds, its actuator groups with one
// channel per actuator and one cell per per-item parameter, the rules that tie a channel's cells together, and the
// axis presets.
namespace Mixer {

/// Called for every vehicle parameter a cell binds.
using SubscribeCallback = std::function<void(Function, Fact *)>;

class ChannelConfig;

// A labelled parameter that belongs to a group instead of a single actuator; a group uses it for
// its count and for its further settings. The properties are CONSTANT, so QML gets no change
// signal for them. Only the value inside the Fact may change later, not which Fact is shown.
class ConfigParameter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(Fact *fact READ fact CONSTANT)
    Q_PROPERTY(bool advanced READ advanced CONSTANT)

public:
    ConfigParameter(QObject *parent, Fact *fact, const QString &label, bool advanced);

    QString label() const { return _label; }
    Fact *fact() const { return _fact; }
    bool advanced() const { return _advanced; }

private:
    Fact *_fact = nullptr;
    const QString _label;
    const bool _advanced;
};

/// One cell.
class ChannelConfigInstance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ChannelConfig *config READ config CONSTANT)
    Q_PROPERTY(Fact *fact READ fact CONSTANT)
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
    ChannelConfigInstance(QObject *parent, Fact *fact, ChannelConfig *config);

    ChannelConfig *config() const { return _config; }
    Fact *fact() const { return _fact; }
    // Both switches must be on. With the rule flag false and the axis flag true the cell stays
    // hidden, so showing the axis cells again cannot reveal one that a rule has hidden, and the
    // reverse holds too.
    bool visible() const { return _visibleRule && _visibleAxis; }
    bool visibleRule() const { return _visibleRule; }
    bool visibleAxis() const { return _visibleAxis; }
    bool enabled() const { return _enabledRule; }
    // Starts at -1, which is no valid list position, so test for a negative value before indexing
    // with it.
    int ruleApplyIndex() const { return _ruleApplyIndex; }
    void setRuleApplyIndex(int index) { _ruleApplyIndex = index; }
    void setVisibleRule(bool visible);
    void setVisibleAxis(bool visible);
    void setEnabledRule(bool enabled);

    /// Called on each cell of a channel once all its cells exist.
    virtual void instancesCreated(const QList<ChannelConfigInstance *> &instances);

signals:
    void visibleChanged();
    void enabledChanged();

protected:
    // Protected because the virtual axis cell has a constructor without a Fact parameter and needs
    // a way to supply its own. The fact property is CONSTANT, so this has to be set before QML
    // first reads the cell.
    Fact *_fact = nullptr;

private:
    ChannelConfig *_config = nullptr;
    int _ruleApplyIndex = -1;
    bool _visibleRule = true;
    bool _enabledRule = true;
    bool _visibleAxis = true;
};

/// The "Axis" preset cell in place of the three axis cells.
class ChannelConfigInstanceVirtualAxis : public ChannelConfigInstance
{
    Q_OBJECT

public:
    ChannelConfigInstanceVirtualAxis(QObject *parent, ChannelConfig *config);

    // The preset needs the other cells of its row, which the constructor cannot receive because
    // cells are created one by one. This hook delivers them afterwards.
    void instancesCreated(const QList<ChannelConfigInstance *> &instances) override;

public slots:
    void setFactFromAxes(bool keepVisible = false);
    void setAxesFromFact();
    void axisVisibleChanged();
    void axisEnableChanged();

private:
    // Null until the sibling cells are known, so code that can run earlier must test each pointer.
    // The array only refers to the cells and does not own them.
    ChannelConfigInstance *_axes[3] = {nullptr, nullptr, nullptr};
    bool _busy = false;
};

/// One column.
class ChannelConfig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(bool advanced READ advanced CONSTANT)

public:
    ChannelConfig(QObject *parent, const MixerItemParam &param, bool fromActuatorType);

    QString label() const { return _param.param.label; }
    bool visible() const { return _visible; }
    bool advanced() const { return _param.param.advanced; }
    Function function() const { return _param.function; }
    QString identifier() const { return _param.identifier; }
    const MixerItemParam &param() const { return _param; }

    // Virtual so that a kind of column can choose the cell class it puts in a row. The row's
    // indices are passed in on each call, which lets one column object serve all rows of the
    // group.
    virtual ChannelConfigInstance *createInstance(int paramIndex, int actuatorTypeIndex,
                                                  ParameterManager *parameterManager,
                                                  const SubscribeCallback &subscribe);

public slots:
    void instanceVisibleChanged();

signals:
    void visibleChanged();

protected:
    // The list of cells is private, so a subclass that overrides createInstance can enter its cell
    // in the column only through this call.
    ChannelConfigInstance *_register(ChannelConfigInstance *instance);

private:
    // A copy held by value, so the column does not depend on the lifetime of the metadata it was
    // built from. The reference returned by param() is valid only as long as the column.
    const MixerItemParam _param;
    const bool _fromActuatorType;
    bool _visible = true;
    QList<ChannelConfigInstance *> _instances;
};

class ChannelConfigVirtualAxis : public ChannelConfig
{
    Q_OBJECT

public:
    using ChannelConfig::ChannelConfig;

    ChannelConfigInstance *createInstance(int paramIndex, int actuatorTypeIndex, ParameterManager *parameterManager,
                                          const SubscribeCallback &subscribe) override;
};

/// One row: one actuator.
class MixerChannel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QmlObjectListModel *configInstances READ configInstances NOTIFY configInstancesChanged)

public:
    // The columns come by reference and must exist before the row, since a cell is made by its
    // column.
    MixerChannel(QObject *parent, const QString &label, int outputFunction, int paramIndex, int actuatorTypeIndex,
                 QmlObjectListModel &channelConfigs, ParameterManager *parameterManager,
                 const std::optional<MixerRule> &rule, const SubscribeCallback &subscribe);

    QString label() const { return _label; }
    int outputFunction() const { return _outputFunction; }
    QmlObjectListModel *configInstances() { return _configInstances; }

    Q_INVOKABLE void applyRule(bool noConstraints = false);
    bool fillGeometry(const ActuatorTypes &actuatorTypes, const MixerActuatorGroup &group,
                      ActuatorGeometry &geometry) const;
    /// The cell of this function, or null.
    ChannelConfigInstance *cellOf(Function function) const;

signals:
    void configInstancesChanged();

private:
    // This and the three fields below are const: a row cannot be moved to another actuator or
    // function. A changed mixer therefore needs new rows, not edited ones.
    const QString _label;
    const int _outputFunction;
    const int _paramIndex;
    const int _actuatorTypeIndex;
    // Empty when the constructor got no rule, so test it before use. Being a copy, it does not
    // change when the rule list in Mixers does.
    std::optional<MixerRule> _rule;
    QmlObjectListModel *_configInstances = nullptr;
    int _ruleSelectIndex = -1;
    int _lastSelectorValue = 0;
    bool _applyingRule = false;
};

class MixerConfigGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QmlObjectListModel *channels READ channels NOTIFY channelsChanged)
    Q_PROPERTY(QmlObjectListModel *channelConfigs READ channelConfigs NOTIFY channelConfigsChanged)
    Q_PROPERTY(ConfigParameter *countParam READ countParam CONSTANT)
    Q_PROPERTY(QmlObjectListModel *configParams READ configParams CONSTANT)

public:
    MixerConfigGroup(QObject *parent, const MixerActuatorGroup &group);

    QString label() const { return _group.groupLabel; }
    QmlObjectListModel *channels() { return _channels; }
    QmlObjectListModel *channelConfigs() { return _channelConfigs; }
    ConfigParameter *countParam() const { return _countParam; }
    QmlObjectListModel *configParams() { return _configParams; }
    const MixerActuatorGroup &group() const { return _group; }

    void addChannelConfig(ChannelConfig *config);
    void insertChannelConfig(int index, ChannelConfig *config);
    void addChannel(MixerChannel *channel);
    // countParam has no change signal, so call this before the group is handed to QML; a later
    // call would leave the old value in existing bindings. The pointer stays null if it is never
    // called.
    void setCountParam(ConfigParameter *param) { _countParam = param; }
    void addConfigParam(ConfigParameter *param) { _configParams->append(param); }

signals:
    void channelsChanged();
    void channelConfigsChanged();

private:
    const MixerActuatorGroup _group;
    QmlObjectListModel *_channels = nullptr;
    QmlObjectListModel *_channelConfigs = nullptr;
    ConfigParameter *_countParam = nullptr;
    QmlObjectListModel *_configParams = nullptr;
};

class Mixers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QmlObjectListModel *groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(QString title READ title NOTIFY groupsChanged)
    Q_PROPERTY(QString helpUrl READ helpUrl NOTIFY groupsChanged)

public:
    /// The most channels one group gets, whatever a count parameter says, when its type has no function range.
    static constexpr int kMaxChannelsWithoutType = 256;

    Mixers(ParameterManager *parameterManager, QObject *parent = nullptr);

    QmlObjectListModel *groups() { return _groups; }
    // Title, help link and groups share groupsChanged as their notifier, so one emission refreshes
    // all three in QML.
    QString title() const;
    QString helpUrl() const;
    QString selectedMixerType() const;
    const ActuatorTypes &actuatorTypes() const { return _actuatorTypes; }

    void setMetadata(const ActuatorTypes &actuatorTypes, const QList<MixerOptionInfo> &mixerOptions,
                     const OutputFunctions &functions, const QList<MixerRule> &rules);
    // Returns a set, so a function used by several actuators appears once and the size is not an
    // actuator count.
    QSet<int> functionsInUse(bool requiredOnly) const;
    QString labelForFunction(int function) const;

public slots:
    void update();

signals:
    void groupsChanged();
    void paramChanged();
    void geometryParamChanged();

private:
    Fact *_lookup(const QString &name) const;
    void _subscribe(Fact *fact, bool geometry);
    void _unsubscribeAll();

    // Sets hold a Fact once even when several cells bind the same parameter. Geometry parameters
    // have a set of their own, matching the separate geometryParamChanged signal.
    QSet<Fact *> _paramFacts;
    QSet<Fact *> _geometryFacts;
    ActuatorTypes _actuatorTypes;
    QList<MixerOptionInfo> _mixerOptions;
    QList<ParamCondition> _optionConditions;
    OutputFunctions _functions;
    QList<MixerRule> _rules;
    // Index of the chosen mixer option; -1 means none is chosen, so check it before indexing the
    // option list.
    int _selectedOption = -1;
    QmlObjectListModel *_groups = nullptr;
    QMap<int, QString> _specificNames;
    ParameterManager *_parameterManager = nullptr;
};

} // namespace Mixer
