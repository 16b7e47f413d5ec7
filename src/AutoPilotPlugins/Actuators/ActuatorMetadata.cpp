/*
 * Turns the actuator metadata JSON into plain structures for output functions, actuator types,
 * mixer options and rules. The readers are tolerant: a missing or wrongly typed field becomes an
 * empty string, zero or false, and an entry that cannot be used is skipped, in some cases with a
 * log line. Functions and types are read separately, then assignActuatorTypes() writes the type
 * names into the function table, so it has to run after both. Mixer options and rules do not
 * depend on those two tables.
 */
#include "ActuatorMetadata.h"

#include "ActuatorsConfigLog.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

// A value that is not an object reads as an empty one and gives a spec without label or name. An
// unknown "show-as" is logged and leaves the display option at its default.
ParamSpec ParamSpec::parse(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    ParamSpec spec;
    spec.label = object.value(QLatin1String("label")).toString();
    spec.name = object.value(QLatin1String("name")).toString();
    spec.indexOffset = ActuatorMetadata::readInt(object.value(QLatin1String("index-offset")));
    const QString showAs = object.value(QLatin1String("show-as")).toString();
    if (showAs == QLatin1String("true-if-positive")) {
        spec.displayOption = ParamDisplayOption::TrueIfPositive;
    } else if (showAs == QLatin1String("bitset")) {
        spec.displayOption = ParamDisplayOption::Bitset;
    } else if (!showAs.isEmpty()) {
        qCDebug(ActuatorsConfigLog) << "Unknown param display option (show-as):" << showAs;
    }
    spec.advanced = object.value(QLatin1String("advanced")).toBool();
    return spec;
}

// Works on a copy because replace() edits in place. Each "${i}" is replaced: "OUT${i}_MIN" with
// index 2 gives "OUT2_MIN". The spec's indexOffset is not added here, so the caller passes the
// final number.
QString ParamSpec::nameFor(int index) const
{
    QString result = name;
    return result.replace(QLatin1String("${i}"), QString::number(index));
}

namespace ActuatorMetadata {

// 4.0 gives 4, while 4.5, the string "4", a missing value and 3000000000 all give 0. Callers
// cannot tell these from a real 0.
int readInt(const QJsonValue &value)
{
    if (!value.isDouble()) {
        return 0;
    }
    const double number = value.toDouble();
    // The range is tested before the cast, because converting a double outside the int range is
    // undefined behaviour.
    if (std::floor(number) != number || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max())) {
        return 0;
    }
    return int(number);
}

// The base is fixed at 10, so "010" is ten and "0x10" is refused. On failure value is set to 0, so
// the caller must look at the result.
bool readKey(const QString &key, int &value)
{
    bool ok = false;
    value = key.toInt(&ok, 10);
    return ok;
}

// The order is by text, not by number: "10" comes before "2". It fixes the order in which entries
// are handled and logged.
QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    return keys;
}

// Entries whose key is not a number or whose label is empty are left out. The actuator type is not
// set here; assignActuatorTypes() fills it in.
OutputFunctions readFunctions(const QJsonObject &functions, ParameterManager *parameterManager,
                              const std::function<void(Fact *)> &watch)
{
    OutputFunctions table;
    for (const QString &key : sortedKeys(functions)) {
        int id = 0;
        if (!readKey(key, id)) {
            continue;
        }
        const QJsonObject object = functions.value(key).toObject();
        OutputFunctionInfo info;
        info.label = object.value(QLatin1String("label")).toString();
        if (info.label.isEmpty()) {
            continue;
        }
        const QJsonObject note = object.value(QLatin1String("note")).toObject();
        info.note = note.value(QLatin1String("text")).toString();
        info.noteCondition = ParamCondition(note.value(QLatin1String("condition")).toString(), parameterManager);
        // An empty std::function would throw when called. The callback runs for each function
        // kept, also one without a note, whose condition is built from an empty string.
        if (watch) {
            watch(info.noteCondition.fact());
        }
        info.excludeFromActuatorTesting = object.value(QLatin1String("exclude-from-actuator-testing")).toBool();
        table.insert(id, info);
    }
    return table;
}

ActuatorTypes readActuatorTypes(const QJsonObject &types)
{
    ActuatorTypes result;
    for (const QString &name : sortedKeys(types)) {
        const QJsonObject object = types.value(name).toObject();
        ActuatorTypeInfo info;
        // Both bounds are inclusive. If both are missing they read as 0, a range that covers
        // function 0 alone.
        info.functionMin = readInt(object.value(QLatin1String("function-min")));
        info.functionMax = readInt(object.value(QLatin1String("function-max")));
        info.labelIndexOffset = readInt(object.value(QLatin1String("label-index-offset")));
        const QJsonObject values = object.value(QLatin1String("values")).toObject();
        info.values.min = float(values.value(QLatin1String("min")).toDouble());
        info.values.max = float(values.value(QLatin1String("max")).toDouble());
        info.values.defaultValue = float(values.value(QLatin1String("default")).toDouble());
        // JSON has no NaN, so a separate flag stands for it and overrides any "default" number.
        if (values.value(QLatin1String("default-is-nan")).toBool()) {
            info.values.defaultValue = std::numeric_limits<float>::quiet_NaN();
        }
        info.values.reversible = values.value(QLatin1String("reversible")).toBool();
        for (const QJsonValue &param : object.value(QLatin1String("per-item-parameters")).toArray()) {
            info.perItemParameters.append(ParamSpec::parse(param));
        }
        result.insert(name, info);
    }
    return result;
}

void assignActuatorTypes(const ActuatorTypes &types, OutputFunctions &functions)
{
    // Walks the table's entries inside each range, not every number of a range the vehicle sends.
    for (auto type = types.constBegin(); type != types.constEnd(); ++type) {
        // "DEFAULT" is no range of its own, and a range whose end lies below its start holds
        // nothing.
        if (type.key() == QLatin1String("DEFAULT") || type->functionMax < type->functionMin) {
            continue;
        }
        // Relies on the table being sorted by id. With ids 0, 101, 102 and 201, a range of 101 to
        // 112 starts at 101, marks 102 and stops at 201. Where ranges overlap, the type visited
        // later overwrites the earlier name.
        for (auto it = functions.lowerBound(type->functionMin); it != functions.end() && it.key() <= type->functionMax;
             ++it) {
            it->actuatorType = type.key();
        }
    }
}

namespace {

Mixer::Function readMixerFunction(const QString &text)
{
    static const QMap<QString, Mixer::Function> functions{
        {QStringLiteral("posx"), Mixer::Function::PositionX},
        {QStringLiteral("posy"), Mixer::Function::PositionY},
        {QStringLiteral("posz"), Mixer::Function::PositionZ},
        {QStringLiteral("spin-dir"), Mixer::Function::SpinDirection},
        {QStringLiteral("axisx"), Mixer::Function::AxisX},
        {QStringLiteral("axisy"), Mixer::Function::AxisY},
        {QStringLiteral("axisz"), Mixer::Function::AxisZ},
        {QStringLiteral("type"), Mixer::Function::Type},
    };
    // A parameter without a function is normal and passes quietly; an unknown name gives the same
    // result but is logged.
    if (text.isEmpty()) {
        return Mixer::Function::Unspecified;
    }
    if (!functions.contains(text)) {
        qCWarning(ActuatorsConfigLog) << "Unknown param function:" << text;
        return Mixer::Function::Unspecified;
    }
    return functions.value(text);
}

// The count is read before the per-item parameters and the label prefixes, because both are
// checked against fixedCount.
MixerActuatorGroup readActuatorGroup(const QJsonObject &object)
{
    MixerActuatorGroup group;
    group.groupLabel = object.value(QLatin1String("group-label")).toString();
    const QJsonValue count = object.value(QLatin1String("count"));
    // A string names the parameter that holds the count; anything else is read as a fixed number.
    if (count.isString()) {
        group.countParameter = count.toString();
    } else {
        group.fixedCount = readInt(count);
    }
    group.actuatorType = object.value(QLatin1String("actuator-type")).toString();
    group.required = object.value(QLatin1String("required")).toBool();
    for (const QJsonValue &param : object.value(QLatin1String("parameters")).toArray()) {
        group.parameters.append(ParamSpec::parse(param));
    }
    for (const QJsonValue &value : object.value(QLatin1String("per-item-parameters")).toArray()) {
        const QJsonObject param = value.toObject();
        MixerItemParam item;
        item.param = ParamSpec::parse(param);
        item.identifier = param.value(QLatin1String("identifier")).toString();
        item.function = readMixerFunction(param.value(QLatin1String("function")).toString());
        // Without a parameter name the item carries constants: one per actuator, or a single one
        // for all. With a fixed count of 4, lists of 4 or 1 are kept; a list of 3 drops this item
        // only, and the group goes on.
        if (item.param.name.isEmpty()) {
            for (const QJsonValue &number : param.value(QLatin1String("value")).toArray()) {
                item.values.append(float(number.toDouble()));
            }
            if (item.values.size() != group.fixedCount && item.values.size() != 1) {
                qCWarning(ActuatorsConfigLog)
                    << "Invalid mixer param config:" << group.fixedCount << "," << item.values.size();
                continue;
            }
        }
        group.perItemParameters.append(item);
    }
    const QJsonValue prefix = object.value(QLatin1String("item-label-prefix"));
    if (prefix.isString()) {
        group.itemLabelPrefixes.append(prefix.toString());
    } else if (prefix.isArray()) {
        const QJsonArray prefixes = prefix.toArray();
        for (const QJsonValue &entry : prefixes) {
            group.itemLabelPrefixes.append(entry.toString());
        }
        // Unlike the constants above, a list of the wrong length is logged but kept: 3 prefixes
        // for 4 actuators stay 3. One prefix or an empty list gives no warning, so code that
        // indexes the list must check its size.
        if (prefixes.size() != group.fixedCount && prefixes.size() > 1) {
            qCWarning(ActuatorsConfigLog)
                << "Invalid mixer config (item-label-prefix):" << group.fixedCount << "," << prefixes.size();
        }
    }
    return group;
}

} // namespace

// No entry is skipped, even one without fields, so a position in the result equals the position in
// the JSON array.
QList<MixerOptionInfo> readMixerOptions(const QJsonArray &options)
{
    QList<MixerOptionInfo> result;
    for (const QJsonValue &value : options) {
        const QJsonObject object = value.toObject();
        MixerOptionInfo option;
        option.option = object.value(QLatin1String("option")).toString();
        option.type = object.value(QLatin1String("type")).toString();
        option.title = object.value(QLatin1String("title")).toString();
        option.helpUrl = object.value(QLatin1String("help-url")).toString();
        for (const QJsonValue &group : object.value(QLatin1String("actuators")).toArray()) {
            option.groups.append(readActuatorGroup(group.toObject()));
        }
        result.append(option);
    }
    return result;
}

QList<MixerRule> readRules(const QJsonArray &rules)
{
    QList<MixerRule> result;
    for (const QJsonValue &value : rules) {
        const QJsonObject object = value.toObject();
        MixerRule rule;
        rule.selectIdentifier = object.value(QLatin1String("select-identifier")).toString();
        // Read before the rows, whose length is checked against this list.
        for (const QJsonValue &identifier : object.value(QLatin1String("apply-identifiers")).toArray()) {
            rule.applyIdentifiers.append(identifier.toString());
        }
        const QJsonObject items = object.value(QLatin1String("items")).toObject();
        for (const QString &key : sortedKeys(items)) {
            int selector = 0;
            if (!readKey(key, selector)) {
                continue;
            }
            const QJsonArray row = items.value(key).toArray();
            // Entry n of a row applies to identifier n, so a row of another length cannot be
            // matched. With two identifiers, a row of three is dropped while the rule and its
            // other rows stay.
            if (row.size() != rule.applyIdentifiers.size()) {
                qCWarning(ActuatorsConfigLog)
                    << "Rules: unexpected num items in " << row << "expected:" << rule.applyIdentifiers.size();
                continue;
            }
            QList<MixerRuleItem> entries;
            for (const QJsonValue &entryValue : row) {
                const QJsonObject entry = entryValue.toObject();
                MixerRuleItem item;
                // The flags tell a missing limit from a limit of 0, since both read as 0 below.
                // Test them before using min, max or defaultValue.
                item.hasMin = entry.contains(QLatin1String("min"));
                item.hasMax = entry.contains(QLatin1String("max"));
                item.hasDefault = entry.contains(QLatin1String("default"));
                item.min = float(entry.value(QLatin1String("min")).toDouble());
                item.max = float(entry.value(QLatin1String("max")).toDouble());
                item.defaultValue = float(entry.value(QLatin1String("default")).toDouble());
                item.hidden = entry.value(QLatin1String("hidden")).toBool();
                item.disabled = entry.value(QLatin1String("disabled")).toBool();
                entries.append(item);
            }
            // The key is the selector value as a number, so the row under "2" is stored for
            // selector 2.
            rule.items.insert(selector, entries);
        }
        result.append(rule);
    }
    return result;
}

} // namespace ActuatorMetadata
