#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

// Exact handling of the numbers a fact holds: 64-bit integers of either signedness and doubles are compared
// without loss, and conversions refuse values the target cannot hold instead of wrapping them.
namespace FactValueNumber {

struct Number
{
    enum Kind { None, Integer, Real };
    Kind kind = None;
    bool negative = false;  ///< Integer: sign (never set for zero)
    quint64 magnitude = 0;  ///< Integer: absolute value
    double real = 0;        ///< Real

    static Number fromSigned(qint64 value);
    static Number fromUnsigned(quint64 value);
    static Number fromReal(double value);

    bool isNaN() const;
    QString toString() const; ///< integers in full, reals in "g" format with six digits
    qint64 toSigned() const;
    quint64 toUnsigned() const;
};

/// The number a variant holds: integers, bools, floats and doubles as they are; texts parsed; anything else None.
Number fromVariant(const QVariant &value);

/// Negative, zero or positive; no result when either side is not a number (NaN, invalid, text that is no number).
std::optional<int> compare(const Number &a, const Number &b);
std::optional<int> compare(const QVariant &a, const QVariant &b);

/// The integer nearest to a real, toward the inside of a range: ceiling for a lower bound, floor for an upper one.
/// Integers come back unchanged; reals beyond the 64-bit range saturate there.
Number inwardInteger(const Number &bound, bool lowerBound);

/// The integer a value stands for: integer variants and bools as they are, reals rounded half away from zero,
/// texts in decimal integer syntax (sign and digits, surrounding white space allowed) of any length. Integers
/// beyond the 64-bit range come back as an infinite Real; NaN, infinities and other texts give None.
Number integerInput(const QVariant &value);

/// Whether an integer number lies within [minimum, maximum].
bool within(const Number &value, const Number &minimum, const Number &maximum);

/// The number a value stands for as a double; false when it is no number.
bool realInput(const QVariant &value, double &result);

} // namespace FactValueNumber
