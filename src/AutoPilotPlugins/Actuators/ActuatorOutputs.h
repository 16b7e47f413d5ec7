/*
 * Declares the objects that QML binds to for the output tabs. They are filled from the metadata by
 * appending and read through properties afterwards; labels and parameters are CONSTANT, while
 * visibility and notes have change signals. Facts are held as plain pointers that are null when
 * the vehicle lacks the parameter. Visibility is recomputed on each read: a group listens to its
 * own condition fact, whereas a column's signal has to be raised from outside.
 */
#pragma once

#include "ActuatorMetadata.h"
#include "QmlObjectListModel.h"

#include <QtCore/QObject>
#include <QtCore/QSet>

#include <functional>

#include "Fact.h"
class ParameterManager;

// The output side of the actuator page: output groups (tabs) with their parameters, subgroups with a channel
// table, and the cells of that table bound to vehicle parameters by index.
namespace ActuatorOutputs {

// Enable marks the parameter a group keeps in enableParam, Primary the one a subgroup keeps in
// primaryParam. Other combinations go to configParams, including an Enable given to a subgroup.
enum class ConfigParamFunction { None = 0, Enable = 1, Primary = 2 };
// Role of a column. OutputFunction is the one visitFunctionChannels looks for; cells of other
// roles are passed over there.
enum class ChannelParamFunction { None = 0, OutputFunction = 1, Disarmed = 2, Minimum = 3, Maximum = 4, Failsafe = 5 };

/// One group or subgroup parameter.
class ConfigParameter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(Fact *fact READ fact CONSTANT)

public:
    ConfigParameter(QObject *parent, Fact *fact, const QString &label, ConfigParamFunction function);

    QString label() const { return _label; }
    Fact *fact() const { return _fact; }
    ConfigParamFunction function() const { return _function; }

private:
    // Null when the vehicle has no parameter of that name.
    Fact *_fact = nullptr;
    const QString _label;
    const ConfigParamFunction _function;
};

/// One column of a channel table: a per-channel parameter.
class ChannelConfig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool advanced READ advanced CONSTANT)
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)

public:
    ChannelConfig(QObject *parent, const ParamSpec &param, ChannelParamFunction function,
                  const ParamCondition &visibility);

    QString label() const { return _param.label; }
    bool advanced() const { return _param.advanced; }
    // Evaluated on each read, with no cached result, so a binding is right again once
    // visibleChanged makes it read anew.
    bool visible() const { return _visibility.evaluate(); }
    const ParamSpec &param() const { return _param; }
    ChannelParamFunction function() const { return _function; }

signals:
    // Not raised by this class: Actuators::parametersChanged emits it for the columns after a
    // watched parameter changes.
    void visibleChanged();

private:
    const ParamSpec _param;
    const ChannelParamFunction _function;
    const ParamCondition _visibility;
};

/// One cell.
class ChannelConfigInstance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ChannelConfig *config READ config CONSTANT)
    Q_PROPERTY(Fact *fact READ fact CONSTANT)

public:
    ChannelConfigInstance(QObject *parent, Fact *fact, ChannelConfig *config);

    ChannelConfig *config() const { return _config; }
    // Null for a parameter the vehicle lacks; otherwise the parameter itself or a bitset or bool
    // wrapper around it.
    Fact *fact() const { return _fact; }

private:
    Fact *_fact = nullptr;
    ChannelConfig *_config = nullptr;
};

/// One row.
class ActuatorOutputChannel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QmlObjectListModel *configInstances READ configInstances NOTIFY configInstancesChanged)

public:
    ActuatorOutputChannel(QObject *parent, const QString &label, int paramIndex, QmlObjectListModel &channelConfigs,
                          ParameterManager *parameterManager, const std::function<void(Fact *)> &watch);

    QString label() const { return _label; }
    // Index from the metadata before a column's indexOffset is added, so it can differ from the
    // number in a parameter's name.
    int paramIndex() const { return _paramIndex; }
    QmlObjectListModel *configInstances() { return _configInstances; }

signals:
    void configInstancesChanged();

private:
    const QString _label;
    const int _paramIndex;
    QmlObjectListModel *_configInstances = nullptr;
};

/// An action a subgroup's channels support.
struct SupportedAction
{
    ActuatorActionKind kind = ActuatorActionKind::Beep;
    // Evaluated whenever the action list is rebuilt, so an action can come and go with a
    // parameter.
    ParamCondition condition;
    // Empty means no restriction by type; otherwise the output function's actuator type must be in
    // the set.
    QSet<QString> actuatorTypes;
};

// A channel table with its own parameters and actions. Columns must be appended before rows,
// because a row creates its cells from the columns present at that time.
class ActuatorOutputSubgroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QmlObjectListModel *channels READ channels NOTIFY channelsChanged)
    Q_PROPERTY(QmlObjectListModel *channelConfigs READ channelConfigs NOTIFY channelConfigsChanged)
    Q_PROPERTY(ConfigParameter *primaryParam READ primaryParam CONSTANT)
    Q_PROPERTY(QmlObjectListModel *configParams READ configParams CONSTANT)

public:
    ActuatorOutputSubgroup(QObject *parent, const QString &label);

    QString label() const { return _label; }
    QmlObjectListModel *channels() { return _channels; }
    QmlObjectListModel *channelConfigs() { return _channelConfigs; }
    ConfigParameter *primaryParam() const { return _primaryParam; }
    QmlObjectListModel *configParams() { return _configParams; }
    const QList<SupportedAction> &supportedActions() const { return _supportedActions; }

    void appendChannel(ActuatorOutputChannel *channel);
    void appendChannelConfig(ChannelConfig *config);
    void appendConfigParam(ConfigParameter *param);
    void appendSupportedAction(const SupportedAction &action) { _supportedActions.append(action); }

signals:
    void channelsChanged();
    void channelConfigsChanged();

private:
    const QString _label;
    QmlObjectListModel *_channels = nullptr;
    QmlObjectListModel *_channelConfigs = nullptr;
    ConfigParameter *_primaryParam = nullptr;
    QmlObjectListModel *_configParams = nullptr;
    QList<SupportedAction> _supportedActions;
};

/// One output group.
class ActuatorOutput : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool groupsVisible READ groupsVisible NOTIFY groupsVisibleChanged)
    Q_PROPERTY(QmlObjectListModel *subgroups READ subgroups NOTIFY subgroupsChanged)
    Q_PROPERTY(ConfigParameter *enableParam READ enableParam CONSTANT)
    Q_PROPERTY(QmlObjectListModel *configParams READ configParams CONSTANT)
    Q_PROPERTY(QStringList notes READ notes NOTIFY notesChanged)

public:
    using FunctionChannelVisitor = std::function<void(ActuatorOutputSubgroup *, ChannelConfigInstance *, Fact *)>;

    ActuatorOutput(QObject *parent, const QString &label, const ParamCondition &groupVisibility);

    QString label() const { return _label; }
    bool groupsVisible() const { return _groupVisibility.evaluate(); }
    QmlObjectListModel *subgroups() { return _subgroups; }
    // Null when no Enable parameter was given. A non-null one can still have a null fact, so check
    // both.
    ConfigParameter *enableParam() const { return _enableParam; }
    QmlObjectListModel *configParams() { return _configParams; }
    QStringList notes() const { return _notes; }

    void appendSubgroup(ActuatorOutputSubgroup *subgroup);
    void appendConfigParam(ConfigParameter *param);
    /// Every cell of an output-function column that has a fact, in subgroup, channel and column order.
    void visitFunctionChannels(const FunctionChannelVisitor &visitor);
    void getAllChannelFunctions(QList<Fact *> &facts);
    // False marks a group without a usable function column; Actuators drops it unless its enable
    // parameter exists.
    bool hasExistingOutputFunctionParams();
    void clearNotes();
    void addNote(const QString &note);

signals:
    void groupsVisibleChanged();
    void subgroupsChanged();
    void notesChanged();

private:
    const QString _label;
    const ParamCondition _groupVisibility;
    QmlObjectListModel *_subgroups = nullptr;
    ConfigParameter *_enableParam = nullptr;
    QmlObjectListModel *_configParams = nullptr;
    // Rebuilt on each parameter update: cleared first, then filled in channel order.
    QStringList _notes;
};

} // namespace ActuatorOutputs
