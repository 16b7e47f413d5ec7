#include "DroneCanFact.h"

#include <cmath>
#include <limits>

DroneCanFact::DroneCanFact(int nodeId, const QString &name, QObject *parent)
    : QObject(parent)
    , _nodeId(nodeId)
    , _name(name)
{
}

bool DroneCanFact::toInt64(const QVariant &value, qint64 *result)
{
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        *result = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            return false;
        }
        *result = qint64(value.toULongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // 2^63 is the first double above the range.
        if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
            return false;
        }
        *result = qint64(std::llround(d));
        return true;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        *result = value.toString().trimmed().toLongLong(&ok);
        return ok;
    default:
        *result = value.toLongLong(&ok);
        return ok;
    }
}

bool DroneCanFact::setValue(const QVariant &value, bool force)
{
    QVariant converted = value;
    if (_value.isValid()) {
        switch (_value.typeId()) {
        case QMetaType::Bool:
            converted = value.toBool();
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            qint64 number = 0;
            if (!toInt64(value, &number)) {
                emit valueUpdated();
                return false;
            }
            converted = QVariant::fromValue<qint64>(number);
            break;
        }
        case QMetaType::Double:
            converted = value.toDouble();
            break;
        case QMetaType::QString:
            converted = value.toString();
            break;
        case QMetaType::Float:
            converted = value.toFloat();
            break;
        default:
            break;
        }
    }
    if (force || converted != _value) {
        _value = converted;
        emit valueChanged(_value);
    }
    emit valueUpdated();
    return true;
}

void DroneCanFact::setMin(const QVariant &min)
{
    if (min != _min) {
        _min = min;
        emit minChanged(_min);
    }
}

void DroneCanFact::setMax(const QVariant &max)
{
    if (max != _max) {
        _max = max;
        emit maxChanged(_max);
    }
}

void DroneCanFact::setDefaultValue(const QVariant &defaultValue)
{
    if (defaultValue != _defaultValue) {
        _defaultValue = defaultValue;
        emit defaultValueChanged(_defaultValue);
    }
}

QString DroneCanFact::_text(const QVariant &value)
{
    return value.isValid() ? value.toString() : QString();
}
