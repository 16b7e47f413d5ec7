/*
 * Holds the rules for a fact's value (type, limits, default, enumerations, translators) and
 * converts input to the type's representation under them. Limits are stored raw and translated to
 * cooked ones on demand. convertToType yields both the value to store and the number as entered;
 * _convertAndValidate refuses a number outside the limits, while clampValue moves it to the nearer
 * one. The setters check against what is already set, so the hard limits go first, then the user
 * limits and the default.
 */
#include "FactMetaData.h"

#include "FactValueNumber.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QMetaEnum>
#include <QtCore/QRegularExpression>

#include <cmath>
#include <limits>

ZVT_LOGGING_CATEGORY(FactMetaDataLog, "zvt.factsystem.factmetadata")

using FactValueNumber::Number;

namespace {

struct TypeInfo
{
    FactMetaData::ValueType_t type;
    const char *name;
};

// Type names of the metadata files, in value order.
constexpr TypeInfo kTypeInfo[] = {
    {FactMetaData::valueTypeUint8, "Uint8"},
    {FactMetaData::valueTypeInt8, "Int8"},
    {FactMetaData::valueTypeUint16, "Uint16"},
    {FactMetaData::valueTypeInt16, "Int16"},
    {FactMetaData::valueTypeUint32, "Uint32"},
    {FactMetaData::valueTypeInt32, "Int32"},
    {FactMetaData::valueTypeUint64, "Uint64"},
    {FactMetaData::valueTypeInt64, "Int64"},
    {FactMetaData::valueTypeFloat, "Float"},
    {FactMetaData::valueTypeDouble, "Double"},
    {FactMetaData::valueTypeString, "String"},
    {FactMetaData::valueTypeBool, "Bool"},
    {FactMetaData::valueTypeElapsedTimeInSeconds, "ElapsedSeconds"},
    {FactMetaData::valueTypeCustom, "Custom"},
};

// The 8- and 16-bit types belong here because their values are kept in a 32-bit uint.
// heldIntegerRange and integerVariant must agree on this grouping, or a range would be checked for
// one representation and stored in another.
bool isUnsigned32Held(FactMetaData::ValueType_t type)
{
    return type == FactMetaData::valueTypeUint8 || type == FactMetaData::valueTypeUint16 ||
           type == FactMetaData::valueTypeUint32;
}

bool isSigned32Held(FactMetaData::ValueType_t type)
{
    return type == FactMetaData::valueTypeInt8 || type == FactMetaData::valueTypeInt16 ||
           type == FactMetaData::valueTypeInt32;
}

bool isIntegerType(FactMetaData::ValueType_t type)
{
    return isUnsigned32Held(type) || isSigned32Held(type) || type == FactMetaData::valueTypeUint64 ||
           type == FactMetaData::valueTypeInt64;
}

// Elapsed seconds are kept as a double and share its conversion and range check.
bool isDoubleHeld(FactMetaData::ValueType_t type)
{
    return type == FactMetaData::valueTypeDouble || type == FactMetaData::valueTypeElapsedTimeInSeconds;
}

// The range of the representation an integer type is held in (8- and 16-bit types are held as 32-bit).
void heldIntegerRange(FactMetaData::ValueType_t type, Number &minimum, Number &maximum)
{
    // The held range is wider than the narrow types: for Uint8 it ends at 4294967295, not 255. An
    // input of 300 thus converts, and it is the check against the limits, 255 by default, that
    // refuses it. With convertOnly there is no such check and 300 is accepted.
    if (isUnsigned32Held(type)) {
        minimum = Number::fromUnsigned(0);
        maximum = Number::fromUnsigned(std::numeric_limits<quint32>::max());
    } else if (isSigned32Held(type)) {
        minimum = Number::fromSigned(std::numeric_limits<qint32>::min());
        maximum = Number::fromSigned(std::numeric_limits<qint32>::max());
    } else if (type == FactMetaData::valueTypeUint64) {
        minimum = Number::fromUnsigned(0);
        maximum = Number::fromUnsigned(std::numeric_limits<quint64>::max());
    } else {
        // Left for Int64, since the callers pass integer types only.
        minimum = Number::fromSigned(std::numeric_limits<qint64>::min());
        maximum = Number::fromSigned(std::numeric_limits<qint64>::max());
    }
}

QVariant integerVariant(FactMetaData::ValueType_t type, const Number &n)
{
    // The casts do not check anything, so n must already lie in the held range of the type.
    // Callers ensure this by testing it first or by passing a bound of that range.
    if (isUnsigned32Held(type)) {
        return QVariant(static_cast<uint>(n.toUnsigned()));
    }
    if (isSigned32Held(type)) {
        return QVariant(static_cast<int>(n.toSigned()));
    }
    if (type == FactMetaData::valueTypeUint64) {
        return QVariant(static_cast<qulonglong>(n.toUnsigned()));
    }
    return QVariant(static_cast<qlonglong>(n.toSigned()));
}

// Integer bounds for a range check: real bounds move inward to whole numbers, and both stay within the
// representation the type is held in.
void integerBounds(FactMetaData::ValueType_t type, const QVariant &minimum, const QVariant &maximum, Number &lower,
                   Number &upper)
{
    Number heldMin, heldMax;
    heldIntegerRange(type, heldMin, heldMax);
    // The flag gives the direction: a lower bound is rounded up and an upper one down. Limits of
    // 0.5 and 9.7 leave the whole numbers 1 to 9; rounding outward would admit 0 and 10.
    lower = FactValueNumber::inwardInteger(FactValueNumber::fromVariant(minimum), true);
    upper = FactValueNumber::inwardInteger(FactValueNumber::fromVariant(maximum), false);
    // A bound that did not become an integer, or that lies outside the held range, gives way to
    // the edge of that range. A Uint32 with a cooked minimum of -10 is checked from 0. This is
    // also what lets callers pass the bounds to integerVariant.
    if (lower.kind != Number::Integer || FactValueNumber::compare(lower, heldMin).value_or(0) < 0) {
        lower = heldMin;
    }
    if (upper.kind != Number::Integer || FactValueNumber::compare(upper, heldMax).value_or(0) > 0) {
        upper = heldMax;
    }
}

} // namespace

FactMetaData::FactMetaData(QObject *parent)
    : FactMetaData(valueTypeInt32, parent)
{
}

// New metadata admits the full range of its type, so a numeric type has limits from the start;
// String and Custom get invalid variants. The NaN increment means that none is set, which
// decimalPlaces() detects with isfinite.
FactMetaData::FactMetaData(ValueType_t type, QObject *parent)
    : QObject(parent)
    , _type(type)
    , _category(QStringLiteral("Other"))
    , _group(QStringLiteral("Misc"))
    , _rawMax(maxForType(type))
    , _rawMin(minForType(type))
    , _rawIncrement(std::numeric_limits<double>::quiet_NaN())
{
}

FactMetaData::FactMetaData(ValueType_t type, const QString &name, QObject *parent)
    : FactMetaData(type, parent)
{
    _name = name;
}

FactMetaData::FactMetaData(const FactMetaData &other, QObject *parent)
    : QObject(parent)
{
    *this = other;
}

// Copies field by field because QObject has no assignment; a member added to the class must be
// added here too, or copies lose it. The parent stays that of the target. The setters are
// bypassed, so limits and default arrive together as they were, without being checked against the
// target's old ones.
FactMetaData &FactMetaData::operator=(const FactMetaData &other)
{
    if (this == &other) {
        return *this;
    }
    _decimalPlaces = other._decimalPlaces;
    _rawDefaultValue = other._rawDefaultValue;
    _defaultValueAvailable = other._defaultValueAvailable;
    _bitmaskStrings = other._bitmaskStrings;
    _bitmaskValues = other._bitmaskValues;
    _enumStrings = other._enumStrings;
    _enumValues = other._enumValues;
    _category = other._category;
    _group = other._group;
    _longDescription = other._longDescription;
    _rawMax = other._rawMax;
    _rawMin = other._rawMin;
    _rawUserMin = other._rawUserMin;
    _rawUserMax = other._rawUserMax;
    _name = other._name;
    _shortDescription = other._shortDescription;
    _type = other._type;
    _rawUnits = other._rawUnits;
    _cookedUnits = other._cookedUnits;
    _rawTranslator = other._rawTranslator;
    _cookedTranslator = other._cookedTranslator;
    _vehicleRebootRequired = other._vehicleRebootRequired;
    _zvtRebootRequired = other._zvtRebootRequired;
    _rawIncrement = other._rawIncrement;
    _hasControl = other._hasControl;
    _readOnly = other._readOnly;
    _writeOnly = other._writeOnly;
    _volatile = other._volatile;
    return *this;
}

// ---- Type helpers

FactMetaData::ValueType_t FactMetaData::stringToType(const QString &typeString, bool &unknownType)
{
    for (const TypeInfo &info : kTypeInfo) {
        if (typeString.compare(QLatin1String(info.name), Qt::CaseInsensitive) == 0) {
            unknownType = false;
            return info.type;
        }
    }
    // Double is also a valid answer, so only the flag tells an unknown name from "Double".
    unknownType = true;
    return valueTypeDouble;
}

QString FactMetaData::typeToString(ValueType_t type)
{
    // Gives the enumerator's key, such as "valueTypeUint8", not the "Uint8" of the metadata files,
    // so the result cannot be fed back to stringToType.
    return QString::fromLatin1(QMetaEnum::fromType<ValueType_t>().valueToKey(type));
}

// The size in bytes of a value of the type, where Custom is a fixed block of 128. String, Bool and
// ElapsedTimeInSeconds have none here: they log a warning and give 0, which callers must not take
// for a usable length.
size_t FactMetaData::typeToSize(ValueType_t type)
{
    switch (type) {
    case valueTypeUint8:
    case valueTypeInt8:
        return 1;
    case valueTypeUint16:
    case valueTypeInt16:
        return 2;
    case valueTypeUint32:
    case valueTypeInt32:
    case valueTypeFloat:
        return 4;
    case valueTypeUint64:
    case valueTypeInt64:
    case valueTypeDouble:
        return 8;
    case valueTypeCustom:
        return 128;
    case valueTypeString:
    case valueTypeBool:
    case valueTypeElapsedTimeInSeconds:
        break;
    }
    qCWarning(FactMetaDataLog) << "Unsupported fact value type" << typeToString(type).toLatin1().constData();
    return 0;
}

QVariant FactMetaData::minForType(ValueType_t type)
{
    switch (type) {
    case valueTypeUint8:
    case valueTypeUint16:
        return QVariant(0);
    case valueTypeUint32:
        return QVariant(std::numeric_limits<quint32>::min());
    case valueTypeInt8:
        return QVariant(static_cast<int>(std::numeric_limits<qint8>::min()));
    case valueTypeInt16:
        return QVariant(static_cast<int>(std::numeric_limits<qint16>::min()));
    case valueTypeInt32:
        return QVariant(std::numeric_limits<qint32>::min());
    case valueTypeUint64:
        return QVariant(static_cast<qulonglong>(std::numeric_limits<quint64>::min()));
    case valueTypeInt64:
        return QVariant(static_cast<qlonglong>(std::numeric_limits<qint64>::min()));
    case valueTypeFloat:
        // lowest() rather than min(), which for floating-point types is the smallest positive
        // normal number and would shut out zero and all negatives.
        return QVariant(std::numeric_limits<float>::lowest());
    case valueTypeDouble:
        return QVariant(std::numeric_limits<double>::lowest());
    case valueTypeElapsedTimeInSeconds:
        // Elapsed time is held as a double but starts at 0, so negative times fall outside its
        // default limits.
        return QVariant(0.0);
    case valueTypeBool:
        return QVariant(0);
    case valueTypeString:
    case valueTypeCustom:
        break;
    }
    // An invalid variant means no limit; _limitAllowed lets a value pass beside a bound that is no
    // number.
    return QVariant();
}

QVariant FactMetaData::maxForType(ValueType_t type)
{
    switch (type) {
    case valueTypeUint8:
        return QVariant(static_cast<int>(std::numeric_limits<quint8>::max()));
    case valueTypeUint16:
        return QVariant(static_cast<int>(std::numeric_limits<quint16>::max()));
    case valueTypeUint32:
        return QVariant(std::numeric_limits<quint32>::max());
    case valueTypeInt8:
        return QVariant(static_cast<int>(std::numeric_limits<qint8>::max()));
    case valueTypeInt16:
        return QVariant(static_cast<int>(std::numeric_limits<qint16>::max()));
    case valueTypeInt32:
        return QVariant(std::numeric_limits<qint32>::max());
    case valueTypeUint64:
        return QVariant(static_cast<qulonglong>(std::numeric_limits<quint64>::max()));
    case valueTypeInt64:
        return QVariant(static_cast<qlonglong>(std::numeric_limits<qint64>::max()));
    case valueTypeFloat:
        return QVariant(std::numeric_limits<float>::max());
    case valueTypeDouble:
    case valueTypeElapsedTimeInSeconds:
        return QVariant(std::numeric_limits<double>::max());
    case valueTypeBool:
        // Validation and clamping skip Bool because it is not numeric, but setRawDefaultValue does
        // compare a default with these 0 and 1 bounds.
        return QVariant(1);
    case valueTypeString:
    case valueTypeCustom:
        break;
    }
    return QVariant();
}

QStringList FactMetaData::splitTranslatedList(const QString &translatedList)
{
    // Translated lists may be separated by the full-width comma U+FF0C or the ideographic comma
    // U+3001, as is usual in Chinese and Japanese text. The expression is static so that it is
    // compiled once.
    static const QRegularExpression separators(QStringLiteral("[,\uFF0C\u3001]"));
    QStringList items;
    const QStringList pieces = translatedList.split(separators, Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        // Blank pieces are dropped, so "a, ,b" gives two items and "b" moves up to second place. A
        // caller that pairs the items with values by position should compare the counts first.
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) {
            items.append(trimmed);
        }
    }
    return items;
}

// ---- Limits and default

bool FactMetaData::_isNumericType() const
{
    // Bool, String and Custom are left out; their values pass validation and clamping without a
    // range check.
    return isIntegerType(_type) || _type == valueTypeFloat || isDoubleHeld(_type);
}

// Whether a value may become a limit (or default) beside an existing bound: a maximum must not exceed it, a
// minimum must not lie below it. A NaN value is allowed for float and double; a bound that is no number
// leaves the value free.
bool FactMetaData::_limitAllowed(const QVariant &value, const QVariant &limit, bool isMax) const
{
    // NaN is settled before the bound is looked at, since it has no order against any number: the
    // floating-point types may take it, integer types may not.
    const Number v = FactValueNumber::fromVariant(value);
    if (v.isNaN()) {
        return _type == valueTypeFloat || isDoubleHeld(_type);
    }
    const Number l = FactValueNumber::fromVariant(limit);
    if (l.kind == Number::None || l.isNaN()) {
        return true;
    }
    const std::optional<int> c = FactValueNumber::compare(v, l);
    // Two values that cannot be ordered count as a refusal, so that nothing becomes a limit
    // without having been compared.
    if (!c) {
        return false;
    }
    return isMax ? *c <= 0 : *c >= 0;
}

void FactMetaData::setRawMax(const QVariant &rawMax)
{
    // ElapsedTimeInSeconds, Bool, String and Custom are not tested and take the limit as given.
    const bool limitTested = isIntegerType(_type) || _type == valueTypeFloat || _type == valueTypeDouble;
    if (!limitTested || _limitAllowed(rawMax, maxForType(_type), true)) {
        _rawMax = rawMax;
        // The user maximum may not exceed the hard one. With a user maximum of 80, setting the
        // maximum to 50 brings both to 50; raising the maximum again later does not bring the 80
        // back.
        if (_rawUserMax.isValid() && FactValueNumber::compare(_rawUserMax, _rawMax).value_or(0) > 0) {
            _rawUserMax = _rawMax;
        }
    } else {
        qCWarning(FactMetaDataLog) << "Attempt to set max above allowable value for fact:" << _name
                                   << ", value attempted:" << rawMax << ", type:"
                                   << typeToString(_type).toLatin1().constData() << ", max for type:"
                                   << maxForType(_type);
        // A refused limit does not leave the old one in place. For a Uint8, an attempted maximum
        // of 300 sets the maximum to 255, and the user maximum as well, even if none was set
        // before.
        _rawMax = maxForType(_type);
        _rawUserMax = _rawMax;
    }
}

void FactMetaData::setRawMin(const QVariant &rawMin)
{
    const bool limitTested = isIntegerType(_type) || _type == valueTypeFloat || _type == valueTypeDouble;
    if (!limitTested || _limitAllowed(rawMin, minForType(_type), false)) {
        _rawMin = rawMin;
        // The mirror of setRawMax: a user minimum of 5 becomes 10 when the minimum rises to 10.
        if (_rawUserMin.isValid() && FactValueNumber::compare(_rawUserMin, _rawMin).value_or(0) < 0) {
            _rawUserMin = _rawMin;
        }
    } else {
        qCWarning(FactMetaDataLog) << "Attempt to set min below allowable value for fact:" << _name
                                   << ", value attempted:" << rawMin << ", type:"
                                   << typeToString(_type).toLatin1().constData() << ", min for type:"
                                   << minForType(_type);
        _rawMin = minForType(_type);
        _rawUserMin = _rawMin;
    }
}

void FactMetaData::setRawUserMax(const QVariant &rawUserMax)
{
    // An invalid variant removes the user limit; cookedUserMax() then returns an invalid variant
    // too.
    if (!rawUserMax.isValid()) {
        _rawUserMax = QVariant();
        return;
    }
    const bool limitTested = isIntegerType(_type) || _type == valueTypeFloat || _type == valueTypeDouble;
    // Compared with the hard maximum rather than the type's, so _rawMax has to be set first. With
    // a maximum of 100, a user maximum of 150 is stored as 100.
    if (!limitTested || _limitAllowed(rawUserMax, _rawMax, true)) {
        _rawUserMax = rawUserMax;
    } else {
        qCWarning(FactMetaDataLog) << "Attempt to set user max above allowable value for fact:" << _name
                                   << ", value attempted:" << rawUserMax << ", type:"
                                   << typeToString(_type).toLatin1().constData() << ", max:" << _rawMax;
        _rawUserMax = _rawMax;
    }
}

void FactMetaData::setRawUserMin(const QVariant &rawUserMin)
{
    if (!rawUserMin.isValid()) {
        _rawUserMin = QVariant();
        return;
    }
    const bool limitTested = isIntegerType(_type) || _type == valueTypeFloat || _type == valueTypeDouble;
    // Here too the hard limit counts: with a minimum of 10, a user minimum of 3 is stored as 10.
    if (!limitTested || _limitAllowed(rawUserMin, _rawMin, false)) {
        _rawUserMin = rawUserMin;
    } else {
        qCWarning(FactMetaDataLog) << "Attempt to set user min below allowable value for fact:" << _name
                                   << ", value attempted:" << rawUserMin << ", type:"
                                   << typeToString(_type).toLatin1().constData() << ", min:" << _rawMin;
        _rawUserMin = _rawMin;
    }
}

void FactMetaData::setRawDefaultValue(const QVariant &rawDefaultValue)
{
    // Strings are taken unchecked, and NaN is accepted for every type. Other defaults must lie
    // within both limits, which have to be set before: later limit changes do not check the
    // default again. A refused default leaves the previous one, if any, in force.
    if (_type == valueTypeString ||
        (_limitAllowed(rawDefaultValue, _rawMin, false) && _limitAllowed(rawDefaultValue, _rawMax, true)) ||
        FactValueNumber::fromVariant(rawDefaultValue).isNaN()) {
        _rawDefaultValue = rawDefaultValue;
        _defaultValueAvailable = true;
    } else {
        qCWarning(FactMetaDataLog) << "Attempt to set default value which is outside min/max range";
    }
}

QVariant FactMetaData::rawDefaultValue() const
{
    if (_defaultValueAvailable) {
        return _rawDefaultValue;
    }
    // The answer is an int 0 whatever the type, so ask defaultValueAvailable first where a missing
    // default matters.
    qCWarning(FactMetaDataLog) << "Attempt to access unavailable default value";
    return QVariant(0);
}

// ---- Enumerations and bitmasks

void FactMetaData::setEnumInfo(const QStringList &strings, const QVariantList &values)
{
    // Strings and values are paired by index. Lists of different length are refused as a whole and
    // the previous enumeration stays.
    if (strings.count() != values.count()) {
        qCWarning(FactMetaDataLog) << "Count mismatch strings:values" << strings.count() << values.count();
        return;
    }
    _enumStrings = strings;
    _enumValues = values;
    // Comes after both lists are stored, so that the translators are chosen with the new
    // enumeration in place.
    selectBuiltInTranslators();
}

void FactMetaData::setBitmaskInfo(const QStringList &strings, const QVariantList &values)
{
    if (strings.count() != values.count()) {
        qCWarning(FactMetaDataLog) << "Count mismatch strings:values" << strings.count() << values.count();
        return;
    }
    _bitmaskStrings = strings;
    _bitmaskValues = values;
    selectBuiltInTranslators();
}

void FactMetaData::addEnumInfo(const QString &name, const QVariant &value)
{
    // One entry goes to each list, which keeps the indexes paired. Unlike setEnumInfo, this does
    // not select the translators again.
    _enumStrings << name;
    _enumValues << value;
}

void FactMetaData::addBitmaskInfo(const QString &name, const QVariant &value)
{
    _bitmaskStrings << name;
    _bitmaskValues << value;
}

void FactMetaData::removeEnumInfo(const QVariant &value)
{
    const qsizetype index = _enumValues.indexOf(value);
    if (index < 0) {
        qCWarning(FactMetaDataLog) << "Value does not exist in fact:" << value;
        return;
    }
    // The same index leaves both lists, otherwise the later texts would belong to the wrong
    // values. Only the first match is removed if the value occurs twice.
    _enumValues.removeAt(index);
    _enumStrings.removeAt(index);
}

void FactMetaData::setVolatileValue(bool bVolatile)
{
    _volatile = bVolatile;
    // Volatile implies read-only, but not the reverse: clearing the flag leaves _readOnly as it
    // is.
    if (_volatile) {
        _readOnly = true;
    }
}

// ---- Cooked views

void FactMetaData::_cookedLimits(QVariant &cookedMin, QVariant &cookedMax) const
{
    cookedMin = _rawTranslator(_rawMin);
    cookedMax = _rawTranslator(_rawMax);
    // A translator may reverse the order. If it negates, raw limits 0 and 100 become 0 and -100;
    // after the swap the range is -100 to 0. Without it no value would pass the range check.
    if (FactValueNumber::compare(cookedMin, cookedMax).value_or(0) > 0) {
        std::swap(cookedMin, cookedMax);
    }
}

double FactMetaData::cookedMin() const
{
    // Goes through double, which cannot hold every 64-bit integer beyond 2^53. Validation
    // therefore takes its limits from _cookedLimits, which keeps them as variants.
    const double a = _rawTranslator(_rawMin).toDouble();
    const double b = _rawTranslator(_rawMax).toDouble();
    return std::min(a, b);
}

double FactMetaData::cookedMax() const
{
    const double a = _rawTranslator(_rawMin).toDouble();
    const double b = _rawTranslator(_rawMax).toDouble();
    return std::max(a, b);
}

QVariant FactMetaData::cookedUserMin() const
{
    return _rawUserMin.isValid() ? _rawTranslator(_rawUserMin) : QVariant();
}

QVariant FactMetaData::cookedUserMax() const
{
    return _rawUserMax.isValid() ? _rawTranslator(_rawUserMax) : QVariant();
}

double FactMetaData::cookedIncrement() const
{
    return _rawTranslator(QVariant(_rawIncrement)).toDouble();
}

int FactMetaData::decimalPlaces() const
{
    bool incrementAnswered = false;
    int incrementDecimalPlaces = 0;
    const double increment = cookedIncrement();
    if (std::isfinite(increment)) {
        const double fraction = std::fabs(increment - std::trunc(increment));
        incrementAnswered = true;
        // A whole increment is answered apart, because log10(0) is minus infinity and has no int
        // value.
        incrementDecimalPlaces = fraction == 0 ? 0 : -static_cast<int>(std::ceil(std::log10(fraction)));
    }

    // -1 means that no number of places was set; one that was set wins over the increment.
    if (_decimalPlaces != -1) {
        return _decimalPlaces;
    }
    if (incrementAnswered) {
        return incrementDecimalPlaces;
    }

    // Without an increment, the size of one raw unit in cooked units decides, so that larger
    // factors show fewer decimals. An unchanged unit gives 3 - 0 = 3 places, a factor of 100 gives
    // 3 - 2 = 1, and a factor of 0.001 gives 3 + 3 = 6.
    const double translatedOne = std::fabs(_rawTranslator(QVariant(1.0)).toDouble());
    const double places = 3.0 - std::log10(translatedOne);
    if (std::isnan(places)) {
        return 3;
    }
    // The clamp comes before the cast: a unit translated to 0 makes places infinite, which becomes
    // 25 here but could not be cast to int.
    return static_cast<int>(std::trunc(std::clamp(places, 0.0, 25.0)));
}

// ---- Conversion and validation

bool FactMetaData::convertAndValidateRaw(const QVariant &rawValue, bool convertOnly, QVariant &typedValue,
                                         QString &errorString) const
{
    return _convertAndValidate(rawValue, convertOnly, false, typedValue, errorString);
}

bool FactMetaData::convertAndValidateCooked(const QVariant &cookedValue, bool convertOnly, QVariant &typedValue,
                                            QString &errorString) const
{
    // The flag only selects cooked limits. The value itself is not translated, so typedValue comes
    // back cooked.
    return _convertAndValidate(cookedValue, convertOnly, true, typedValue, errorString);
}

namespace {

// A bool would not do: a number too large for the type gives a range message when limits are
// checked, but counts as an invalid number when they are not.
enum class Conversion {
    Failed, ///< not a number of the type's kind
    Held,   ///< converted to the type's representation
    Beyond, ///< a number the representation cannot hold
};

// Converts to the type's own representation. The number the input stands for is kept in `number` (integer
// types) or `real` (float and double), so that the range check judges the input, not its held form. On failure
// the typed value is 0 of the representation.
Conversion convertToType(FactMetaData::ValueType_t type, const QVariant &value, QVariant &typedValue,
                         Number &number, double &real)
{
    switch (type) {
    case FactMetaData::valueTypeUint8:
    case FactMetaData::valueTypeInt8:
    case FactMetaData::valueTypeUint16:
    case FactMetaData::valueTypeInt16:
    case FactMetaData::valueTypeUint32:
    case FactMetaData::valueTypeInt32:
    case FactMetaData::valueTypeUint64:
    case FactMetaData::valueTypeInt64: {
        Number heldMin, heldMax;
        heldIntegerRange(type, heldMin, heldMax);
        number = FactValueNumber::integerInput(value);
        if (number.kind == Number::None) {
            typedValue = integerVariant(type, Number::fromUnsigned(0));
            return Conversion::Failed;
        }
        if (FactValueNumber::within(number, heldMin, heldMax)) {
            typedValue = integerVariant(type, number);
            return Conversion::Held;
        }
        // The nearer edge is stored while number keeps the input. For Int32, 5000000000 gives a
        // typed value of 2147483647 and a number that is still 5000000000.
        const bool below = FactValueNumber::compare(number, heldMin).value_or(0) < 0;
        typedValue = integerVariant(type, below ? heldMin : heldMax);
        return Conversion::Beyond;
    }
    case FactMetaData::valueTypeFloat: {
        if (!FactValueNumber::realInput(value, real)) {
            typedValue = QVariant(0.0f);
            return Conversion::Failed;
        }
        typedValue = QVariant(static_cast<float>(real));
        // Only finite input counts as beyond: 1e39 does, while an infinity is itself a float value
        // and is left to the range check.
        if (std::isfinite(real) && std::fabs(real) > std::numeric_limits<float>::max()) {
            return Conversion::Beyond;
        }
        return Conversion::Held;
    }
    case FactMetaData::valueTypeDouble:
    case FactMetaData::valueTypeElapsedTimeInSeconds: {
        const bool ok = FactValueNumber::realInput(value, real);
        typedValue = QVariant(real);
        return ok ? Conversion::Held : Conversion::Failed;
    }
    // String, Bool and Custom use QVariant's own conversions and are never reported as failed.
    case FactMetaData::valueTypeString:
        typedValue = QVariant(value.toString());
        return Conversion::Held;
    case FactMetaData::valueTypeBool:
        typedValue = QVariant(value.toBool());
        return Conversion::Held;
    case FactMetaData::valueTypeCustom:
        typedValue = QVariant(value.toByteArray());
        return Conversion::Held;
    }
    return Conversion::Failed;
}

} // namespace

bool FactMetaData::_convertAndValidate(const QVariant &value, bool convertOnly, bool cooked, QVariant &typedValue,
                                       QString &errorString) const
{
    errorString.clear();
    Number number;
    double real = 0;
    const Conversion conversion = convertToType(_type, value, typedValue, number, real);

    // A number the type cannot hold is refused by the range check when it runs; otherwise it is no valid number.
    bool converted = conversion == Conversion::Held || (conversion == Conversion::Beyond && !convertOnly);

    // A number beyond the representation enters here on purpose. It cannot pass as its stored edge
    // value, because integerBounds stays within the held range and the float branch tests for it.
    if (!convertOnly && converted && _isNumericType()) {
        QVariant minimum = _rawMin;
        QVariant maximum = _rawMax;
        if (cooked) {
            _cookedLimits(minimum, maximum);
        }
        if (isIntegerType(_type)) {
            Number lower, upper;
            integerBounds(_type, minimum, maximum, lower, upper);
            // For a Uint32 with the default limits, 5000000000 is stored as 4294967295, which
            // would pass; the number as entered does not.
            if (!FactValueNumber::within(number, lower, upper)) {
                errorString = tr("Value must be within %1 and %2").arg(lower.toString(), upper.toString());
            }
        } else if (_type == valueTypeFloat) {
            // The limits are rounded to float like the value. As a float, 0.1 is slightly more
            // than the double 0.1, so a maximum of 0.1 kept as double would refuse an input of
            // 0.1.
            const float lower = cooked ? static_cast<float>(minimum.toDouble()) : minimum.toFloat();
            const float upper = cooked ? static_cast<float>(maximum.toDouble()) : maximum.toFloat();
            const float f = typedValue.toFloat();
            // Written as a negated "inside" test so that NaN, for which each comparison is false,
            // is refused. The test for Beyond is separate because a number just above the largest
            // float can round back onto it.
            if (conversion == Conversion::Beyond || !(f >= lower && f <= upper)) {
                errorString = tr("Value must be within %1 and %2")
                                  .arg(QString::number(static_cast<double>(lower), 'g', 6),
                                       QString::number(static_cast<double>(upper), 'g', 6));
            }
        } else {
            const double lower = minimum.toDouble();
            const double upper = maximum.toDouble();
            if (!(real >= lower && real <= upper)) {
                errorString = tr("Value must be within %1 and %2")
                                  .arg(QString::number(lower, 'g', 6), QString::number(upper, 'g', 6));
            }
        }
    }

    if (!converted) {
        errorString += tr("Invalid number");
        // The typed value still holds an edge of the range or an overflowed float. Converting 0
        // replaces it with a zero of the right representation, the same result as for input that
        // is no number; real only serves as scratch space by now.
        if (conversion == Conversion::Beyond) {
            QVariant zero;
            Number none;
            convertToType(_type, QVariant(0), zero, none, real);
            typedValue = zero;
        }
    }
    // After a failed range check typedValue still holds the converted input, so callers must go by
    // the return value.
    return converted && errorString.isEmpty();
}

// Input, limits and result are all cooked. False means that the input is no number of this type,
// and typedValue is then 0; a number outside the limits is moved and still gives true.
bool FactMetaData::clampValue(const QVariant &cookedValue, QVariant &typedValue) const
{
    Number number;
    double real = 0;
    const Conversion conversion = convertToType(_type, cookedValue, typedValue, number, real);
    if (conversion == Conversion::Failed) {
        return false;
    }
    if (!_isNumericType()) {
        return true;
    }

    QVariant minimum, maximum;
    _cookedLimits(minimum, maximum);
    if (isIntegerType(_type)) {
        Number lower, upper;
        integerBounds(_type, minimum, maximum, lower, upper);
        // Compares the number as entered, so one that the type cannot hold is moved too: with a
        // maximum of 100, 5000000000 gives 100. Fractional limits have been moved inward, so a
        // maximum of 9.7 turns 12 into 9.
        if (FactValueNumber::compare(number, lower).value_or(0) < 0) {
            typedValue = integerVariant(_type, lower);
        } else if (FactValueNumber::compare(number, upper).value_or(0) > 0) {
            typedValue = integerVariant(_type, upper);
        }
    } else if (_type == valueTypeFloat) {
        // The same rounding to float as in _convertAndValidate, so that a value moved to a limit
        // passes the range check there.
        const float lower = static_cast<float>(minimum.toDouble());
        const float upper = static_cast<float>(maximum.toDouble());
        const float f = typedValue.toFloat();
        // For a number beyond float the sign of the input picks the limit, whatever the conversion
        // made of it: -1e39 goes to the lower limit, 1e39 to the upper.
        if (f < lower || (conversion == Conversion::Beyond && real < 0)) {
            typedValue = QVariant(lower);
        } else if (f > upper || (conversion == Conversion::Beyond && real > 0)) {
            typedValue = QVariant(upper);
        }
    } else {
        const double lower = minimum.toDouble();
        const double upper = maximum.toDouble();
        // Both comparisons are false for NaN, so a NaN from the conversion stays as it is.
        if (real < lower) {
            typedValue = QVariant(lower);
        } else if (real > upper) {
            typedValue = QVariant(upper);
        }
    }
    return true;
}
