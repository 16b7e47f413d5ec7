#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

class Fact;
class ParameterManager;

// A condition of the actuator metadata: one vehicle parameter compared with an integer ("CA_AIRFRAME==1"),
// or "true"/"false". Text that is no comparison holds always.
class ParamCondition
{
public:
    enum class Operation { AlwaysTrue, AlwaysFalse, GreaterThan, GreaterEqual, Equal, NotEqual, LessThan, LessEqual };

    ParamCondition() = default;
    ParamCondition(const QString &condition, ParameterManager *parameterManager);

    bool evaluate() const;
    /// The parameter's fact; null when the vehicle lacks it or it is neither boolean nor 32-bit integer.
    Fact *fact() const { return _fact; }
    Operation operation() const { return _operation; }
    QString parameter() const { return _parameter; }
    qint32 value() const { return _value; }

private:
    QString _parameter;
    Operation _operation = Operation::AlwaysTrue;
    qint32 _value = 0;
    QPointer<Fact> _fact;
};
