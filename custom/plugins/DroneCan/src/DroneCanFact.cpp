#include "DroneCanFact.h"

#include <array>
#include <charconv>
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
    QVariant converted;
    const QString refusal = _convert(value, &converted);
    if (refusal != _refusal) {
        _refusal = refusal;
        emit refusalChanged();
    }
    if (!refusal.isEmpty()) {
        // Nothing is stored, so nothing is sent.
        emit valueUpdated();
        return false;
    }
    if (force || converted != _value) {
        _value = converted;
        emit valueChanged(_value);
    }
    emit valueUpdated();
    return true;
}

QString DroneCanFact::_convert(const QVariant &value, QVariant *converted) const
{
    *converted = value;
    if (!_value.isValid()) {
        return QString();
    }
    const QString typed = value.toString().trimmed();
    switch (_value.typeId()) {
    case QMetaType::Bool: {
        bool flag = false;
        if (!toBool(value, &flag)) {
            return tr("\"%1\" is not true, false, 1 or 0.").arg(typed);
        }
        *converted = flag;
        return QString();
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        qint64 number = 0;
        if (!toInt64(value, &number)) {
            return tr("\"%1\" is not a whole number.").arg(typed);
        }
        *converted = QVariant::fromValue<qint64>(number);
        return _limitRefusal(*converted, typed);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        double number = 0;
        if (!toDouble(value, &number)) {
            return tr("\"%1\" is not a number.").arg(typed);
        }
        // The node holds a real in single precision: a value that does not round to a finite one would arrive as
        // infinity. Half a unit of the last place above the largest single rounds to infinity.
        constexpr double kSingleLimit = double(std::numeric_limits<float>::max()) + 0x1p103;
        if (!(std::abs(number) < kSingleLimit)) {
            return tr("%1 is beyond the range of a single-precision number.").arg(typed);
        }
        *converted = _value.typeId() == QMetaType::Float ? QVariant(float(number)) : QVariant(number);
        return _limitRefusal(*converted, typed);
    }
    case QMetaType::QString:
        *converted = value.toString();
        return QString();
    default:
        return QString();
    }
}

QString DroneCanFact::_limitRefusal(const QVariant &number, const QString &typed) const
{
    // Each bound the node gave as a number holds; a pair that leaves no range (minimum not below maximum)
    // bounds nothing.
    const bool hasMin = _min.isValid() && _min.canConvert<double>() && _min.typeId() != QMetaType::QString;
    const bool hasMax = _max.isValid() && _max.canConvert<double>() && _max.typeId() != QMetaType::QString;
    if (hasMin && hasMax && !(_min.toDouble() < _max.toDouble())) {
        return QString();
    }
    // Compared in the parameter's own precision: a single-precision bound of 0.1 is the typed "0.1".
    const auto compare = [&number](const QVariant &bound) {
        if (number.typeId() == QMetaType::LongLong && bound.typeId() == QMetaType::LongLong) {
            return number.toLongLong() < bound.toLongLong() ? -1 : number.toLongLong() > bound.toLongLong() ? 1 : 0;
        }
        if (number.typeId() == QMetaType::Float) {
            const float a = number.toFloat();
            const float b = bound.toFloat();
            return a < b ? -1 : a > b ? 1 : 0;
        }
        const double a = number.toDouble();
        const double b = bound.toDouble();
        return a < b ? -1 : a > b ? 1 : 0;
    };
    const bool below = hasMin && compare(_min) < 0;
    const bool above = hasMax && compare(_max) > 0;
    if (!below && !above) {
        return QString();
    }
    if (hasMin && hasMax) {
        return tr("%1 is outside the node's range, %2 to %3.").arg(typed, minStr(), maxStr());
    }
    return below ? tr("%1 is below the node's minimum, %2.").arg(typed, minStr())
                 : tr("%1 is above the node's maximum, %2.").arg(typed, maxStr());
}

void DroneCanFact::setValueFromNode(const QVariant &value)
{
    if (value != _value) {
        _value = value;
        emit valueChanged(_value);
    }
    emit valueUpdated();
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
    if (value.typeId() == QMetaType::Float) {
        // The shortest text that reads back as this single-precision number ("0.1", not its double's digits).
        std::array<char, 32> text{};
        const auto end = std::to_chars(text.data(), text.data() + text.size(), value.toFloat()).ptr;
        return QString::fromLatin1(text.data(), end - text.data());
    }
    return value.isValid() ? value.toString() : QString();
}
