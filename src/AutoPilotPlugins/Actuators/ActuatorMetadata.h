#pragma once

#include "ParamCondition.h"

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class Fact;
class QJsonArray;
class QJsonObject;

// The records read from the actuators metadata document, and the readers of its plain sections. The document's
// integer keys are decimal strings; a value of the wrong JSON type reads as empty, zero or false.

namespace Mixer {
/// The role of a mixer per-item parameter.
enum class Function { Unspecified = 0, PositionX, PositionY, PositionZ, SpinDirection, AxisX, AxisY, AxisZ, Type };
} // namespace Mixer

enum class ParamDisplayOption { Default = 0, TrueIfPositive = 1, Bitset = 2 };

/// MAVLink's ACTUATOR_CONFIGURATION values.
enum class ActuatorActionKind { Beep = 1, Mode3dOn = 2, Mode3dOff = 3, SpinDirection1 = 4, SpinDirection2 = 5 };

struct ParamSpec
{
    QString label;
    QString name;
    int indexOffset = 0;
    ParamDisplayOption displayOption = ParamDisplayOption::Default;
    bool advanced = false;

    static ParamSpec parse(const QJsonValue &value);
    /// The name with every "${i}" replaced by index.
    QString nameFor(int index) const;
};

struct OutputFunctionInfo
{
    QString label;
    QString note;
    ParamCondition noteCondition;
    bool excludeFromActuatorTesting = false;
    QString actuatorType;
};

struct ActuatorTypeValues
{
    float min = 0.f;
    float max = 0.f;
    float defaultValue = 0.f;
    bool reversible = false;
};

struct ActuatorTypeInfo
{
    int functionMin = 0;
    int functionMax = 0;
    int labelIndexOffset = 0;
    ActuatorTypeValues values;
    QList<ParamSpec> perItemParameters;

    bool contains(int function) const { return function >= functionMin && function <= functionMax; }
};

struct MixerItemParam
{
    ParamSpec param;
    QString identifier;
    Mixer::Function function = Mixer::Function::Unspecified;
    QList<float> values;
};

struct MixerActuatorGroup
{
    QString groupLabel;
    QString countParameter;
    int fixedCount = 0;
    QString actuatorType;
    bool required = false;
    QList<ParamSpec> parameters;
    QList<MixerItemParam> perItemParameters;
    QStringList itemLabelPrefixes;
};

struct MixerOptionInfo
{
    QString option;
    QString type;
    QString title;
    QString helpUrl;
    QList<MixerActuatorGroup> groups;
};

struct MixerRuleItem
{
    bool hasMin = false;
    bool hasMax = false;
    bool hasDefault = false;
    float min = 0.f;
    float max = 0.f;
    float defaultValue = 0.f;
    bool hidden = false;
    bool disabled = false;
};

struct MixerRule
{
    QString selectIdentifier;
    QStringList applyIdentifiers;
    QMap<int, QList<MixerRuleItem>> items;
};

using ActuatorTypes = QMap<QString, ActuatorTypeInfo>;
using OutputFunctions = QMap<int, OutputFunctionInfo>;

namespace ActuatorMetadata {

/// An integer value; 0 for anything else, also a number that is not integral.
int readInt(const QJsonValue &value);
/// A decimal object key; false when it is none.
bool readKey(const QString &key, int &value);
/// The keys of an object in ascending UTF-16 order.
QStringList sortedKeys(const QJsonObject &object);

/// "functions_v1"; the note conditions' facts go to watch.
OutputFunctions readFunctions(const QJsonObject &functions, ParameterManager *parameterManager,
                              const std::function<void(Fact *)> &watch);
/// "actuator-types" of "mixer_v1".
ActuatorTypes readActuatorTypes(const QJsonObject &types);
/// Gives each function of the table the name of the type whose range holds it.
void assignActuatorTypes(const ActuatorTypes &types, OutputFunctions &functions);
/// "config" of "mixer_v1".
QList<MixerOptionInfo> readMixerOptions(const QJsonArray &options);
/// "rules" of "mixer_v1".
QList<MixerRule> readRules(const QJsonArray &rules);

} // namespace ActuatorMetadata
