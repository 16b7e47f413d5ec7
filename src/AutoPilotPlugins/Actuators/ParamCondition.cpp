#include "ParamCondition.h"

#include "ActuatorsConfigLog.h"
#include "Fact.h"
#include "ParameterManager.h"

#include <QtCore/QRegularExpression>

ParamCondition::ParamCondition(const QString &condition, ParameterManager *parameterManager)
{
    if (condition == QLatin1String("true")) {
        return;
    }
    if (condition == QLatin1String("false")) {
        _operation = Operation::AlwaysFalse;
        return;
    }
    static const QRegularExpression pattern(QStringLiteral("^([0-9A-Za-z_-]+)([\\!=<>]+)(-?\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(condition);
    if (!match.hasMatch()) {
        return;
    }
    _parameter = match.captured(1);
    const QString operation = match.captured(2);
    _value = match.captured(3).toInt();
    if (operation == QLatin1String(">")) {
        _operation = Operation::GreaterThan;
    } else if (operation == QLatin1String(">=")) {
        _operation = Operation::GreaterEqual;
    } else if (operation == QLatin1String("==")) {
        _operation = Operation::Equal;
    } else if (operation == QLatin1String("!=")) {
        _operation = Operation::NotEqual;
    } else if (operation == QLatin1String("<")) {
        _operation = Operation::LessThan;
    } else if (operation == QLatin1String("<=")) {
        _operation = Operation::LessEqual;
    } else {
        qCWarning(ActuatorsConfigLog) << "Unknown condition operation: " << operation;
    }
    qCDebug(ActuatorsConfigLog) << "Condition: Param:" << _parameter << "op:" << operation << "value:" << _value;
    if (parameterManager && parameterManager->parameterExists(-1, _parameter)) {
        Fact *fact = parameterManager->getParameter(-1, _parameter);
        if (fact->type() == FactMetaData::valueTypeBool || fact->type() == FactMetaData::valueTypeInt32) {
            _fact = fact;
        } else {
            qCDebug(ActuatorsConfigLog) << "Condition: Unsupported param type:" << int(fact->type());
        }
    } else {
        qCDebug(ActuatorsConfigLog) << "Condition: Param does not exist:" << _parameter;
    }
}

bool ParamCondition::evaluate() const
{
    if (_operation == Operation::AlwaysFalse) {
        return false;
    }
    if (_operation == Operation::AlwaysTrue || _parameter.isEmpty()) {
        return true;
    }
    if (!_fact) {
        return false;
    }
    const int value = _fact->rawValue().toInt();
    switch (_operation) {
    case Operation::GreaterThan:
        return value > _value;
    case Operation::GreaterEqual:
        return value >= _value;
    case Operation::Equal:
        return value == _value;
    case Operation::NotEqual:
        return value != _value;
    case Operation::LessThan:
        return value < _value;
    case Operation::LessEqual:
        return value <= _value;
    default:
        return true;
    }
}
