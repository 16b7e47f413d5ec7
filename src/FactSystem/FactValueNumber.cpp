/*
 * Turns variants into a sign-and-magnitude integer or a double, and compares the two kinds without
 * converting integers to double, which would lose digits above 2^53. fromVariant and integerInput
 * both produce a Number: the first keeps fractions, the second rounds reals and takes only
 * whole-number texts. compare orders two Numbers and gives no result for None or NaN, and within
 * builds on it. Zero must not be marked negative, because integer comparison looks at the signs
 * first.
 */
#include "FactValueNumber.h"

#include <cmath>
#include <limits>

namespace FactValueNumber {

namespace {

// 2^64, which a double holds exactly; the largest quint64, 2^64 - 1, would round up to this value,
// so range tests use >= against it.
constexpr double kTwoTo64 = 18446744073709551616.0;

bool isRealType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

bool isSignedIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        return true;
    default:
        return false;
    }
}

bool isUnsignedIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isTextType(int typeId)
{
    return typeId == QMetaType::QString || typeId == QMetaType::QByteArray;
}

// Among two negatives the larger magnitude is the smaller number: -5 against -3 gives -1.
int compareIntegers(const Number &a, const Number &b)
{
    if (a.negative != b.negative) {
        return a.negative ? -1 : 1;
    }
    if (a.magnitude == b.magnitude) {
        return 0;
    }
    const bool aSmallerMagnitude = a.magnitude < b.magnitude;
    if (a.negative) {
        return aSmallerMagnitude ? 1 : -1;
    }
    return aSmallerMagnitude ? -1 : 1;
}

// An integral real strictly inside (-2^64, 2^64) as an integer.
Number integralRealToInteger(double integral)
{
    Number n;
    n.kind = Number::Integer;
    n.negative = integral < 0;
    n.magnitude = static_cast<quint64>(std::fabs(integral));
    if (n.magnitude == 0) {
        n.negative = false;
    }
    return n;
}

// The floor is compared first, and the fraction counts only on a tie: 2.5 against 2 ties at 2 and
// then gives 1, while -2.5 against -2 has floor -3 and gives -1 at once. NaN must be excluded by
// the caller, as it would pass both range tests.
int compareRealInteger(double real, const Number &integer)
{
    if (real >= kTwoTo64) {
        return 1;
    }
    if (real <= -kTwoTo64) {
        return -1;
    }
    const double floored = std::floor(real);
    const int c = compareIntegers(integralRealToInteger(floored), integer);
    if (c != 0) {
        return c;
    }
    return real > floored ? 1 : 0;
}

} // namespace

Number Number::fromSigned(qint64 value)
{
    Number n;
    n.kind = Integer;
    n.negative = value < 0;
    // Negating the smallest qint64 would overflow, so the value is moved by one before and after:
    // -2^63 gives 2^63 - 1, then 2^63 as unsigned.
    n.magnitude = value < 0 ? static_cast<quint64>(-(value + 1)) + 1 : static_cast<quint64>(value);
    return n;
}

Number Number::fromUnsigned(quint64 value)
{
    Number n;
    n.kind = Integer;
    n.magnitude = value;
    return n;
}

Number Number::fromReal(double value)
{
    Number n;
    n.kind = Real;
    n.real = value;
    return n;
}

bool Number::isNaN() const
{
    return kind == Real && std::isnan(real);
}

QString Number::toString() const
{
    switch (kind) {
    case Integer:
        return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude);
    case Real:
        return QString::number(real, 'g', 6);
    case None:
        break;
    }
    return QString();
}

qint64 Number::toSigned() const
{
    // Truncates toward zero; the cast is defined only for values that fit, so the range has to be
    // checked before the call.
    if (kind == Real) {
        return static_cast<qint64>(real);
    }
    if (negative) {
        // The reverse of fromSigned: magnitude 2^63 becomes -(2^63 - 1) - 1, without forming +2^63
        // as a signed value.
        return magnitude == 0 ? 0 : -static_cast<qint64>(magnitude - 1) - 1;
    }
    return static_cast<qint64>(magnitude);
}

quint64 Number::toUnsigned() const
{
    if (kind == Real) {
        return static_cast<quint64>(real);
    }
    // A negative integer gives 0 instead of a wrapped value.
    return negative ? 0 : magnitude;
}

Number fromVariant(const QVariant &value)
{
    const int typeId = value.metaType().id();
    if (typeId == QMetaType::Bool) {
        return Number::fromUnsigned(value.toBool() ? 1 : 0);
    }
    if (isSignedIntegerType(typeId)) {
        return Number::fromSigned(value.toLongLong());
    }
    if (isUnsignedIntegerType(typeId)) {
        return Number::fromUnsigned(value.toULongLong());
    }
    if (isRealType(typeId)) {
        return Number::fromReal(value.toDouble());
    }
    if (isTextType(typeId)) {
        bool ok = false;
        // Signed is tried first, then unsigned for texts above 2^63 - 1, and double last because
        // it would round long integers: 9223372036854775808 fails the first and is kept exactly by
        // the second.
        const qint64 s = value.toLongLong(&ok);
        if (ok) {
            return Number::fromSigned(s);
        }
        const quint64 u = value.toULongLong(&ok);
        if (ok) {
            return Number::fromUnsigned(u);
        }
        const double d = value.toDouble(&ok);
        if (ok) {
            return Number::fromReal(d);
        }
    }
    return Number();
}

std::optional<int> compare(const Number &a, const Number &b)
{
    if (a.kind == Number::None || b.kind == Number::None || a.isNaN() || b.isNaN()) {
        return std::nullopt;
    }
    if (a.kind == Number::Integer && b.kind == Number::Integer) {
        return compareIntegers(a, b);
    }
    if (a.kind == Number::Real && b.kind == Number::Real) {
        return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
    }
    if (a.kind == Number::Real) {
        return compareRealInteger(a.real, b);
    }
    // The arguments are swapped here, so the sign is turned back.
    return -compareRealInteger(b.real, a);
}

std::optional<int> compare(const QVariant &a, const QVariant &b)
{
    return compare(fromVariant(a), fromVariant(b));
}

Number inwardInteger(const Number &bound, bool lowerBound)
{
    if (bound.kind != Number::Real || std::isnan(bound.real)) {
        return bound;
    }
    // A bound of 2.3 becomes 3 as a minimum and 2 as a maximum, so rounding never admits an
    // integer the real bound excludes. Infinities pass through unchanged and saturate below.
    const double integral = lowerBound ? std::ceil(bound.real) : std::floor(bound.real);
    if (integral >= kTwoTo64) {
        return Number::fromUnsigned(std::numeric_limits<quint64>::max());
    }
    if (integral <= -kTwoTo64) {
        Number n = Number::fromUnsigned(std::numeric_limits<quint64>::max());
        n.negative = true;
        return n;
    }
    return integralRealToInteger(integral);
}

Number integerInput(const QVariant &value)
{
    const int typeId = value.metaType().id();
    if (typeId == QMetaType::Bool || isSignedIntegerType(typeId) || isUnsignedIntegerType(typeId)) {
        return fromVariant(value);
    }
    if (isRealType(typeId)) {
        const double d = value.toDouble();
        if (!std::isfinite(d)) {
            return Number();
        }
        const double rounded = std::round(d);
        if (rounded >= kTwoTo64 || rounded <= -kTwoTo64) {
            // Stays a real, which compare can still order against integers, so within gives false
            // for integer limits.
            return Number::fromReal(rounded);
        }
        return integralRealToInteger(rounded);
    }
    if (isTextType(typeId)) {
        const QString text = value.toString().trimmed();
        qsizetype i = 0;
        bool negative = false;
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            negative = text[i] == QLatin1Char('-');
            i++;
        }
        // An empty text or a lone sign has no digits and is no number.
        if (i == text.size()) {
            return Number();
        }
        quint64 magnitude = 0;
        bool overflow = false;
        for (; i < text.size(); i++) {
            const QChar c = text[i];
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return Number();
            }
            const quint64 digit = static_cast<quint64>(c.unicode() - '0');
            // Tests before multiplying, as the product would wrap. After 1844674407370955161 a
            // digit 5 still fits and gives 2^64 - 1, while a 6 lowers the quotient to
            // 1844674407370955160 and counts as overflow. The loop runs on after an overflow, so a
            // later non-digit still gives None.
            if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10) {
                overflow = true;
            } else {
                magnitude = magnitude * 10 + digit;
            }
        }
        if (overflow) {
            return Number::fromReal(negative ? -std::numeric_limits<double>::infinity()
                                             : std::numeric_limits<double>::infinity());
        }
        Number n = Number::fromUnsigned(magnitude);
        n.negative = negative && magnitude != 0;
        return n;
    }
    bool ok = false;
    // Other types go through QVariant's own conversion, whereas fromVariant gives None for them.
    const qint64 s = value.toLongLong(&ok);
    return ok ? Number::fromSigned(s) : Number();
}

bool within(const Number &value, const Number &minimum, const Number &maximum)
{
    const std::optional<int> low = compare(value, minimum);
    const std::optional<int> high = compare(value, maximum);
    // No result on either side, as from None or a NaN limit, counts as outside.
    return low && high && *low >= 0 && *high <= 0;
}

bool realInput(const QVariant &value, double &result)
{
    bool ok = false;
    result = value.toDouble(&ok);
    if (!ok) {
        // The result is written on failure too, so only the return value tells a failed conversion
        // from a true zero.
        result = 0;
    }
    return ok;
}

} // namespace FactValueNumber
