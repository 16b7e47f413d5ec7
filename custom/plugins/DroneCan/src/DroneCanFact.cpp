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

bool DroneCanFact::toBool(const QVariant &value, bool *result)
{
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray) {
        *result = value.toBool();
        return value.canConvert<bool>();
    }
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) {
        *result = true;
    } else if (text == QLatin1String("false") || text == QLatin1String("0")) {
        *result = false;
    } else {
        return false;
    }
    return true;
}

bool DroneCanFact::toDouble(const QVariant &value, double *result)
{
    bool ok = false;
    *result = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray
                  ? value.toString().trimmed().toDouble(&ok)
                  : value.toDouble(&ok);
    return ok && std::isfinite(*result);
}

bool DroneCanFact::setValue(const QVariant &value, bool force)
{
    QVariant converted = value;
    if (_value.isValid()) {
        // Text that does not convert to the value's type is refused: nothing is stored, so nothing is sent.
        bool convertible = true;
        switch (_value.typeId()) {
        case QMetaType::Bool: {
            bool flag = false;
            convertible = toBool(value, &flag);
            converted = flag;
            break;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            qint64 number = 0;
            if (!toInt64(value, &number) || !_withinNodeLimits(QVariant::fromValue<qint64>(number))) {
                emit valueUpdated();
                return false;
            }
            converted = QVariant::fromValue<qint64>(number);
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            // The node holds a real as a single-precision number: a value beyond its range would arrive as infinity.
            double number = 0;
            convertible = toDouble(value, &number) && std::abs(number) <= double(std::numeric_limits<float>::max())
                          && _withinNodeLimits(QVariant(number));
            converted = _value.typeId() == QMetaType::Float ? QVariant(float(number)) : QVariant(number);
            break;
        }
        case QMetaType::QString:
            converted = value.toString();
            break;
        default:
            break;
        }
        if (!convertible) {
            emit valueUpdated();
            return false;
        }
    }
    if (force || converted != _value) {
        _value = converted;
        emit valueChanged(_value);
    }
    emit valueUpdated();
    return true;
}

void DroneCanFact::setValueFromNode(const QVariant &value)
{
    if (value != _value) {
        _value = value;
        emit valueChanged(_value);
    }
    emit valueUpdated();
}

bool DroneCanFact::_withinNodeLimits(const QVariant &number) const
{
    // Each bound the node gave as a number holds; a pair that leaves no range (minimum not below maximum)
    // bounds nothing.
    const bool hasMin = _min.isValid() && _min.canConvert<double>() && _min.typeId() != QMetaType::QString;
    const bool hasMax = _max.isValid() && _max.canConvert<double>() && _max.typeId() != QMetaType::QString;
    if (hasMin && hasMax && !(_min.toDouble() < _max.toDouble())) {
        return true;
    }
    const auto below = [&number](const QVariant &bound) {
        return number.typeId() == QMetaType::LongLong && bound.typeId() == QMetaType::LongLong
                   ? number.toLongLong() < bound.toLongLong()
                   : number.toDouble() < bound.toDouble();
    };
    const auto above = [&number](const QVariant &bound) {
        return number.typeId() == QMetaType::LongLong && bound.typeId() == QMetaType::LongLong
                   ? number.toLongLong() > bound.toLongLong()
                   : number.toDouble() > bound.toDouble();
    };
    return !(hasMin && below(_min)) && !(hasMax && above(_max));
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
