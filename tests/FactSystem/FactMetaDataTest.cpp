/*
 * Checks how FactMetaData stores a value type, its limits, units, default and enumeration lists,
 * and how it converts, validates and clamps values in raw and cooked form. Most checks are table
 * driven: a slot ending in _data fills rows, and the slot of the same name runs once per row,
 * reading the columns with QFETCH. Each test builds its own objects, so no state passes between
 * rows. Warnings are part of the contract here: init() turns an unannounced one into a failure, so
 * a test must announce an expected warning before the call that emits it.
 */
#include "FactMetaData.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using VT = FactMetaData::ValueType_t;

// Makes the enum known to Qt's meta-type system, so that it can be a table column type and be read
// back by QFETCH. The macro has to stand at global scope and needs the qualified name.
Q_DECLARE_METATYPE(FactMetaData::ValueType_t)

namespace {

// NaN held as a double inside a variant. NaN is not equal to itself, so tests that expect it have
// to use std::isnan on the result instead of comparing variants.
const QVariant kNaN = QVariant(std::numeric_limits<double>::quiet_NaN());

// Announces one warning whose text matches the pattern. It must run before the code that warns,
// one call covers one message, and Qt Test fails the test if the message does not arrive. Because
// the text is a regular expression, literal parentheses in it need escaping.
void expectWarning(const char *pattern)
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString::fromLatin1(pattern)));
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot ending in _data is not a test itself but is called to build the table for its partner, so
// the two names must stay in step.
class FactMetaDataTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. The setting lasts for one test function
    // only, which is why it is made here and not once at start-up. Messages announced with
    // ignoreMessage are exempt.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void constructedState();
    void typeLimits_data();
    void typeLimits();
    void typeToSize_data();
    void typeToSize();
    void stringToType_data();
    void stringToType();

    void convertRaw_data();
    void convertRaw();
    void convertCooked_data();
    void convertCooked();
    void clampValue_data();
    void clampValue();

    void setRawMaxMin();
    void setRawMaxRefused_data();
    void setRawMaxRefused();
    void userLimits();
    void defaultValue_data();
    void defaultValue();
    void unavailableDefault();

    void enumInfo();
    void bitmaskInfo();
    void removeEnumInfo();
    void volatileValue();

    void decimalPlaces_data();
    void decimalPlaces();
    void cookedViews();
    void splitTranslatedList_data();
    void splitTranslatedList();
    void copy();
};

// Pins the values a new object has before any setter runs. Other tests build on them, for example
// -1 decimal places and a NaN increment both meaning that nothing was set.
void FactMetaDataTest::constructedState()
{
    FactMetaData metaData(FactMetaData::valueTypeUint16, QStringLiteral("speed"));
    QCOMPARE(metaData.type(), FactMetaData::valueTypeUint16);
    QCOMPARE(metaData.name(), QStringLiteral("speed"));
    QCOMPARE(metaData.rawDecimalPlaces(), -1);
    QCOMPARE(metaData.defaultValueAvailable(), false);
    QCOMPARE(metaData.category(), QStringLiteral("Other"));
    QCOMPARE(metaData.group(), QStringLiteral("Misc"));
    // The raw limits start as the full range of the type, here 0 to 65535, whereas the user limits
    // start as invalid variants until something sets them.
    QCOMPARE(metaData.rawMin(), QVariant(0));
    QCOMPARE(metaData.rawMax(), QVariant(65535));
    QVERIFY(!metaData.rawUserMin().isValid());
    QVERIFY(!metaData.rawUserMax().isValid());
    // A NaN increment means that there is none. It needs isnan, since a comparison with NaN would
    // be false even when the value is right.
    QVERIFY(std::isnan(metaData.rawIncrement()));
    QCOMPARE(metaData.hasControl(), true);
    QCOMPARE(metaData.readOnly(), false);
    QCOMPARE(metaData.writeOnly(), false);
    QCOMPARE(metaData.volatileValue(), false);
    QCOMPARE(metaData.vehicleRebootRequired(), false);
    QCOMPARE(metaData.zvtRebootRequired(), false);
    // Translators are compared by function address, so this proves that the very same identity
    // function is installed and not just one that behaves alike.
    QVERIFY(metaData.rawTranslator() == &FactMetaData::_identityTranslator);
    QVERIFY(metaData.cookedTranslator() == &FactMetaData::_identityTranslator);

    // Without arguments the type falls back to a signed 32-bit integer and the name is empty.
    FactMetaData plain;
    QCOMPARE(plain.type(), FactMetaData::valueTypeInt32);
    QVERIFY(plain.name().isEmpty());
}

// Expected limits per type, plus the meta-type the variant must hold. Types of 8 and 16 bits,
// signed or not, keep their limits as plain int.
void FactMetaDataTest::typeLimits_data()
{
    QTest::addColumn<VT>("type");
    QTest::addColumn<QVariant>("min");
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<int>("metaType");

    QTest::newRow("Uint8") << VT::valueTypeUint8 << QVariant(0) << QVariant(255) << int(QMetaType::Int);
    QTest::newRow("Int8") << VT::valueTypeInt8 << QVariant(-128) << QVariant(127) << int(QMetaType::Int);
    QTest::newRow("Uint16") << VT::valueTypeUint16 << QVariant(0) << QVariant(65535) << int(QMetaType::Int);
    QTest::newRow("Int16") << VT::valueTypeInt16 << QVariant(-32768) << QVariant(32767) << int(QMetaType::Int);
    // The limits are held as unsigned int because 4294967295 does not fit into a signed 32-bit
    // integer.
    QTest::newRow("Uint32") << VT::valueTypeUint32 << QVariant(0u) << QVariant(4294967295u) << int(QMetaType::UInt);
    QTest::newRow("Int32") << VT::valueTypeInt32 << QVariant(std::numeric_limits<int>::min())
                           << QVariant(std::numeric_limits<int>::max()) << int(QMetaType::Int);
    QTest::newRow("Uint64") << VT::valueTypeUint64 << QVariant(qulonglong(0))
                            << QVariant(std::numeric_limits<qulonglong>::max()) << int(QMetaType::ULongLong);
    QTest::newRow("Int64") << VT::valueTypeInt64 << QVariant(std::numeric_limits<qlonglong>::min())
                           << QVariant(std::numeric_limits<qlonglong>::max()) << int(QMetaType::LongLong);
    // lowest() is the most negative value. For floating point types min() would be the smallest
    // positive normal number, which is no lower limit.
    QTest::newRow("Float") << VT::valueTypeFloat << QVariant(std::numeric_limits<float>::lowest())
                           << QVariant(std::numeric_limits<float>::max()) << int(QMetaType::Float);
    QTest::newRow("Double") << VT::valueTypeDouble << QVariant(std::numeric_limits<double>::lowest())
                            << QVariant(std::numeric_limits<double>::max()) << int(QMetaType::Double);
    // Stored as a double like valueTypeDouble, but elapsed time cannot be negative, so the lower
    // limit is 0 instead of the lowest double.
    QTest::newRow("ElapsedSeconds") << VT::valueTypeElapsedTimeInSeconds << QVariant(0.0)
                                    << QVariant(std::numeric_limits<double>::max()) << int(QMetaType::Double);
    QTest::newRow("Bool") << VT::valueTypeBool << QVariant(0) << QVariant(1) << int(QMetaType::Int);
    // String and custom values have no range. Both limits are invalid variants, whose meta-type id
    // is UnknownType.
    QTest::newRow("String") << VT::valueTypeString << QVariant() << QVariant() << int(QMetaType::UnknownType);
    QTest::newRow("Custom") << VT::valueTypeCustom << QVariant() << QVariant() << int(QMetaType::UnknownType);
}

void FactMetaDataTest::typeLimits()
{
    QFETCH(VT, type);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    QFETCH(int, metaType);
    QCOMPARE(FactMetaData::minForType(type), min);
    QCOMPARE(FactMetaData::maxForType(type), max);
    // Comparing variants converts between numeric types, so QVariant(0) equals QVariant(0u) and
    // the checks above would accept either. The held type therefore needs a check of its own.
    QCOMPARE(FactMetaData::minForType(type).metaType().id(), metaType);
    QCOMPARE(FactMetaData::maxForType(type).metaType().id(), metaType);
}

// A size of 0 serves two purposes in this table: it is the expected result and it marks a type for
// which typeToSize must also warn.
void FactMetaDataTest::typeToSize_data()
{
    QTest::addColumn<VT>("type");
    QTest::addColumn<int>("size");
    QTest::newRow("Uint8") << VT::valueTypeUint8 << 1;
    QTest::newRow("Int8") << VT::valueTypeInt8 << 1;
    QTest::newRow("Uint16") << VT::valueTypeUint16 << 2;
    QTest::newRow("Int16") << VT::valueTypeInt16 << 2;
    QTest::newRow("Uint32") << VT::valueTypeUint32 << 4;
    QTest::newRow("Int32") << VT::valueTypeInt32 << 4;
    QTest::newRow("Uint64") << VT::valueTypeUint64 << 8;
    QTest::newRow("Int64") << VT::valueTypeInt64 << 8;
    QTest::newRow("Float") << VT::valueTypeFloat << 4;
    QTest::newRow("Double") << VT::valueTypeDouble << 8;
    QTest::newRow("String") << VT::valueTypeString << 0;
    QTest::newRow("Bool") << VT::valueTypeBool << 0;
    QTest::newRow("ElapsedSeconds") << VT::valueTypeElapsedTimeInSeconds << 0;
    // Custom values have a fixed size of 128 bytes and count as supported, so no warning is
    // expected.
    QTest::newRow("Custom") << VT::valueTypeCustom << 128;
}

void FactMetaDataTest::typeToSize()
{
    QFETCH(VT, type);
    QFETCH(int, size);
    // The warning names the type, so the pattern is built from typeToString for the current row.
    // It is announced before the call below, as otherwise init()'s rule would fail the row.
    if (size == 0) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unsupported fact value type %1$")
                                                                  .arg(FactMetaData::typeToString(type))));
    }
    QCOMPARE(int(FactMetaData::typeToSize(type)), size);
}

// Names match without regard to case. Text that names no type yields valueTypeDouble, and only the
// flag tells this apart from a real "double".
void FactMetaDataTest::stringToType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<VT>("type");
    QTest::addColumn<bool>("unknown");
    QTest::newRow("Uint32") << "Uint32" << VT::valueTypeUint32 << false;
    QTest::newRow("uint32") << "uint32" << VT::valueTypeUint32 << false;
    QTest::newRow("UINT32") << "UINT32" << VT::valueTypeUint32 << false;
    QTest::newRow("int8") << "int8" << VT::valueTypeInt8 << false;
    QTest::newRow("uint64") << "uint64" << VT::valueTypeUint64 << false;
    QTest::newRow("Int64") << "Int64" << VT::valueTypeInt64 << false;
    QTest::newRow("float") << "float" << VT::valueTypeFloat << false;
    QTest::newRow("double") << "double" << VT::valueTypeDouble << false;
    QTest::newRow("string") << "String" << VT::valueTypeString << false;
    QTest::newRow("bool") << "bool" << VT::valueTypeBool << false;
    QTest::newRow("elapsedSeconds") << "elapsedSeconds" << VT::valueTypeElapsedTimeInSeconds << false;
    QTest::newRow("custom") << "custom" << VT::valueTypeCustom << false;
    // "integer" looks plausible but is not a known name, so it gives the double fallback with the
    // flag raised, just as the empty text does.
    QTest::newRow("integer") << "integer" << VT::valueTypeDouble << true;
    QTest::newRow("empty") << "" << VT::valueTypeDouble << true;
}

void FactMetaDataTest::stringToType()
{
    QFETCH(QString, text);
    QFETCH(VT, type);
    QFETCH(bool, unknown);
    // Starts as the opposite of the expected flag, so the row passes only if stringToType writes
    // the flag in both cases, known and unknown.
    bool unknownType = !unknown;
    QCOMPARE(FactMetaData::stringToType(text, unknownType), type);
    QCOMPARE(unknownType, unknown);
}

// Table columns shared by the conversion tests.
static void addConversionColumns()
{
    QTest::addColumn<VT>("type");
    QTest::addColumn<QVariant>("input");
    // When true, the limits are not tested and only the conversion to the type has to succeed.
    QTest::addColumn<bool>("convertOnly");
    QTest::addColumn<bool>("ok");
    // The value expected in the output argument, also for rows that fail, because a refused input
    // still leaves a defined value of the right type there.
    QTest::addColumn<QVariant>("typed");
    // The exact error text, empty on success.
    QTest::addColumn<QString>("error");
}

// Covers parsing, rounding, saturation and range errors per type. Two kinds of failure are kept
// apart: input that gives no usable number reports "Invalid number", while a number outside the
// limits reports the range. Small unsigned types come back as unsigned int although their limits
// are held as int.
void FactMetaDataTest::convertRaw_data()
{
    addConversionColumns();
    const QString invalid = QStringLiteral("Invalid number");
    const QString u64Range = QStringLiteral("Value must be within 0 and 18446744073709551615");
    const QString i64Range =
        QStringLiteral("Value must be within -9223372036854775808 and 9223372036854775807");

    // Integer types held as 32-bit integers
    QTest::newRow("uint8 12") << VT::valueTypeUint8 << QVariant("12") << false << true << QVariant(12u) << "";
    // Without the range test 300 is accepted for an 8-bit type, because the value is carried in a
    // 32-bit integer and is not cut down to 8 bits.
    QTest::newRow("uint8 300 convert only") << VT::valueTypeUint8 << QVariant("300") << true << true
                                            << QVariant(300u) << "";
    // The same input with the range test on is refused, yet the output still holds 300 and is not
    // clamped to 255.
    QTest::newRow("uint8 300") << VT::valueTypeUint8 << QVariant("300") << false << false << QVariant(300u)
                               << "Value must be within 0 and 255";
    // A negative number for an unsigned type is a range error when limits are tested, and the
    // output becomes 0 instead of wrapping round to a huge value.
    QTest::newRow("uint8 -1") << VT::valueTypeUint8 << QVariant("-1") << false << false << QVariant(0u)
                              << "Value must be within 0 and 255";
    // With no range test there is no range to report, so the same -1 counts as a failed
    // conversion.
    QTest::newRow("uint8 -1 convert only") << VT::valueTypeUint8 << QVariant("-1") << true << false << QVariant(0u)
                                           << invalid;
    QTest::newRow("uint8 abc") << VT::valueTypeUint8 << QVariant("abc") << false << false << QVariant(0u) << invalid;
    // Text with a fraction is refused for integer types, unlike a numeric double, which is rounded
    // (see the int16 rows below).
    QTest::newRow("uint8 12.5") << VT::valueTypeUint8 << QVariant("12.5") << false << false << QVariant(0u)
                                << invalid;
    QTest::newRow("uint8 empty") << VT::valueTypeUint8 << QVariant("") << false << false << QVariant(0u) << invalid;
    // Blanks around the number are ignored, while text that is empty altogether is refused by the
    // row above.
    QTest::newRow("uint8 spaces") << VT::valueTypeUint8 << QVariant(" 7 ") << false << true << QVariant(7u) << "";
    QTest::newRow("int8 -128") << VT::valueTypeInt8 << QVariant("-128") << false << true << QVariant(-128) << "";
    QTest::newRow("int8 -129") << VT::valueTypeInt8 << QVariant("-129") << false << false << QVariant(-129)
                               << "Value must be within -128 and 127";
    QTest::newRow("int8 +127") << VT::valueTypeInt8 << QVariant("+127") << false << true << QVariant(127) << "";
    QTest::newRow("uint16 65536") << VT::valueTypeUint16 << QVariant("65536") << false << false << QVariant(65536u)
                                  << "Value must be within 0 and 65535";
    QTest::newRow("int16 -32769") << VT::valueTypeInt16 << QVariant(-32769) << false << false << QVariant(-32769)
                                  << "Value must be within -32768 and 32767";
    // A double is rounded to the nearest whole number, not truncated: 12.6 becomes 13. The next
    // row shows that a half goes away from zero, so -12.5 becomes -13.
    QTest::newRow("int16 double 12.6") << VT::valueTypeInt16 << QVariant(12.6) << false << true << QVariant(13) << "";
    QTest::newRow("int16 double -12.5") << VT::valueTypeInt16 << QVariant(-12.5) << false << true << QVariant(-13)
                                        << "";
    QTest::newRow("uint32 max") << VT::valueTypeUint32 << QVariant("4294967295") << false << true
                                << QVariant(4294967295u) << "";
    // One above the 32-bit maximum does not fit into the carrier type, so the output stops at
    // 4294967295 and the range is reported.
    QTest::newRow("uint32 max+1") << VT::valueTypeUint32 << QVariant("4294967296") << false << false
                                  << QVariant(4294967295u) << "Value must be within 0 and 4294967295";
    // The same text in convert-only mode leaves 0 and "Invalid number", not the saturated maximum.
    QTest::newRow("uint32 max+1 convert only") << VT::valueTypeUint32 << QVariant("4294967296") << true << false
                                               << QVariant(0u) << invalid;
    // The input is a signed int here and not text. It must not be reinterpreted as 4294967295,
    // which would pass the range test.
    QTest::newRow("uint32 int -1") << VT::valueTypeUint32 << QVariant(-1) << false << false << QVariant(0u)
                                   << "Value must be within 0 and 4294967295";
    QTest::newRow("uint32 bool") << VT::valueTypeUint32 << QVariant(true) << false << true << QVariant(1u) << "";
    QTest::newRow("int32 min") << VT::valueTypeInt32 << QVariant("-2147483648") << false << true
                               << QVariant(std::numeric_limits<int>::min()) << "";
    // One below the minimum saturates at -2147483648 in the same way as an overflow does at the
    // top.
    QTest::newRow("int32 min-1") << VT::valueTypeInt32 << QVariant("-2147483649") << false << false
                                 << QVariant(std::numeric_limits<int>::min())
                                 << "Value must be within -2147483648 and 2147483647";
    // NaN has no integer counterpart, so for an integer type it is an invalid number and not a
    // range error.
    QTest::newRow("int32 NaN") << VT::valueTypeInt32 << kNaN << false << false << QVariant(0) << invalid;
    QTest::newRow("int32 invalid variant") << VT::valueTypeInt32 << QVariant() << false << false << QVariant(0)
                                           << invalid;

    // 64-bit types
    QTest::newRow("uint64 max") << VT::valueTypeUint64 << QVariant("18446744073709551615") << false << true
                                << QVariant(std::numeric_limits<qulonglong>::max()) << "";
    // The limit is tested exactly to the last digit. A detour through double would not do, since
    // 18446744073709551615 and 18446744073709551616 round to the same double.
    QTest::newRow("uint64 max+1") << VT::valueTypeUint64 << QVariant("18446744073709551616") << false << false
                                  << QVariant(std::numeric_limits<qulonglong>::max()) << u64Range;
    QTest::newRow("uint64 -1") << VT::valueTypeUint64 << QVariant("-1") << false << false << QVariant(qulonglong(0))
                               << u64Range;
    // Thirty digits exceed any 64-bit integer, yet the text is still recognised as a number that
    // is too large, so it gives the range error and not "Invalid number".
    QTest::newRow("uint64 long text") << VT::valueTypeUint64 << QVariant("123456789012345678901234567890") << false
                                      << false << QVariant(std::numeric_limits<qulonglong>::max()) << u64Range;
    QTest::newRow("uint64 abc") << VT::valueTypeUint64 << QVariant("abc") << false << false
                                << QVariant(qulonglong(0)) << invalid;
    QTest::newRow("int64 min") << VT::valueTypeInt64 << QVariant("-9223372036854775808") << false << true
                               << QVariant(std::numeric_limits<qlonglong>::min()) << "";
    QTest::newRow("int64 max+1") << VT::valueTypeInt64 << QVariant("9223372036854775808") << false << false
                                 << QVariant(std::numeric_limits<qlonglong>::max()) << i64Range;
    QTest::newRow("int64 min-1") << VT::valueTypeInt64 << QVariant("-9223372036854775809") << false << false
                                 << QVariant(std::numeric_limits<qlonglong>::min()) << i64Range;
    // The unsigned maximum has the same bits as -1 in a signed 64-bit integer. The row requires it
    // to be seen as too large instead.
    QTest::newRow("int64 uint64 max") << VT::valueTypeInt64 << QVariant(std::numeric_limits<qulonglong>::max())
                                      << false << false << QVariant(std::numeric_limits<qlonglong>::max())
                                      << i64Range;
    // 1e19 lies above the signed maximum of about 9.22e18. Converting such a double directly to a
    // signed integer is undefined in C++, so it has to be caught first.
    QTest::newRow("int64 double 1e19") << VT::valueTypeInt64 << QVariant(1e19) << false << false
                                       << QVariant(std::numeric_limits<qlonglong>::max()) << i64Range;

    // Float and double
    QTest::newRow("float 1.5") << VT::valueTypeFloat << QVariant("1.5") << false << true << QVariant(1.5f) << "";
    QTest::newRow("float abc") << VT::valueTypeFloat << QVariant("abc") << false << false << QVariant(0.0f)
                               << invalid;
    // 1e39 is a valid double but exceeds the float maximum of about 3.4e38, so the output is
    // infinity and the range error is given. The limits are printed with six significant digits.
    QTest::newRow("float 1e39") << VT::valueTypeFloat << QVariant("1e39") << false << false
                                << QVariant(std::numeric_limits<float>::infinity())
                                << "Value must be within -3.40282e+38 and 3.40282e+38";
    // In convert-only mode the same magnitude is a failed conversion, which leaves 0 instead of
    // infinity.
    QTest::newRow("float 1e39 convert only") << VT::valueTypeFloat << QVariant(1e39) << true << false
                                             << QVariant(0.0f) << invalid;
    QTest::newRow("double 2.5") << VT::valueTypeDouble << QVariant("2.5") << false << true << QVariant(2.5) << "";
    // NaN is a legal double, so conversion alone succeeds. The next row adds the range test, and
    // there NaN is refused with the range message because it lies within no limits.
    QTest::newRow("double NaN convert only") << VT::valueTypeDouble << kNaN << true << true << kNaN << "";
    QTest::newRow("double NaN") << VT::valueTypeDouble << kNaN << false << false << kNaN
                                << "Value must be within -1.79769e+308 and 1.79769e+308";
    QTest::newRow("double abc") << VT::valueTypeDouble << QVariant("abc") << false << false << QVariant(0.0)
                                << invalid;
    // The int is converted to the double -1.0 first and is then refused by the lower limit of 0,
    // which a plain double would not have.
    QTest::newRow("elapsed -1") << VT::valueTypeElapsedTimeInSeconds << QVariant(-1) << false << false
                                << QVariant(-1.0) << "Value must be within 0 and 1.79769e+308";
    QTest::newRow("elapsed 3661") << VT::valueTypeElapsedTimeInSeconds << QVariant("3661") << false << true
                                  << QVariant(3661.0) << "";

    // Types without a range
    QTest::newRow("bool abc") << VT::valueTypeBool << QVariant("abc") << false << true << QVariant(true) << "";
    QTest::newRow("bool 0") << VT::valueTypeBool << QVariant(0) << false << true << QVariant(false) << "";
    QTest::newRow("string 12") << VT::valueTypeString << QVariant(12) << false << true << QVariant("12") << "";
    // Custom values are carried as a byte array, so text input changes its type but not its
    // content.
    QTest::newRow("custom") << VT::valueTypeCustom << QVariant("ab") << false << true << QVariant(QByteArray("ab"))
                            << "";
}

void FactMetaDataTest::convertRaw()
{
    QFETCH(VT, type);
    QFETCH(QVariant, input);
    QFETCH(bool, convertOnly);
    QFETCH(bool, ok);
    QFETCH(QVariant, typed);
    QFETCH(QString, error);

    FactMetaData metaData(type);
    QVariant typedValue;
    // Holds leftover text on purpose: rows that succeed expect an empty error, so the call must
    // clear what was there before.
    QString errorString = QStringLiteral("stale");
    QCOMPARE(metaData.convertAndValidateRaw(input, convertOnly, typedValue, errorString), ok);
    QCOMPARE(errorString, error);
    // Checked apart from the value, because equal numbers of different types, such as 12 and 12u,
    // compare equal as variants.
    QCOMPARE(typedValue.metaType(), typed.metaType());
    // A NaN row cannot use the comparison in the other branch, since NaN differs from itself.
    if (typed.metaType().id() == QMetaType::Double && std::isnan(typed.toDouble())) {
        QVERIFY(std::isnan(typedValue.toDouble()));
    } else {
        QCOMPARE(typedValue, typed);
    }
}

// Input, output and messages are all in cooked units, while the limits are given raw and
// translated for the test. For centi-degrees, raw -9000 to 9000 becomes -90 to 90, so "45" passes
// and comes out as 45, not as 4500.
void FactMetaDataTest::convertCooked_data()
{
    QTest::addColumn<VT>("type");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QVariant>("rawMin");
    QTest::addColumn<QVariant>("rawMax");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QString>("error");

    QTest::newRow("centi-degrees in range") << VT::valueTypeInt16 << "centi-degrees" << QVariant(-9000)
                                            << QVariant(9000) << "45" << true << QVariant(45) << "";
    QTest::newRow("centi-degrees above") << VT::valueTypeInt16 << "centi-degrees" << QVariant(-9000)
                                         << QVariant(9000) << "91" << false << QVariant(91)
                                         << "Value must be within -90 and 90";
    // Cooked limits of an integer type round inward to whole numbers.
    QTest::newRow("centi-degrees type limits") << VT::valueTypeInt16 << "centi-degrees" << QVariant(-32768)
                                               << QVariant(32767) << "-328" << false << QVariant(-328)
                                               << "Value must be within -327 and 327";
    // Cooked input is parsed as the fact's own type. That type is an integer here, so "12.345" is
    // an invalid number even though the cooked unit itself could carry fractions.
    QTest::newRow("centi-degrees fraction") << VT::valueTypeInt16 << "centi-degrees" << QVariant(-9000)
                                            << QVariant(9000) << "12.345" << false << QVariant(0)
                                            << "Invalid number";
    // A sign-changing translator swaps the cooked limits.
    QTest::newRow("gimbal-degrees") << VT::valueTypeDouble << "gimbal-degrees" << QVariant(-90.0) << QVariant(30.0)
                                    << "80" << true << QVariant(80.0) << "";
    QTest::newRow("gimbal-degrees below") << VT::valueTypeDouble << "gimbal-degrees" << QVariant(-90.0)
                                          << QVariant(30.0) << "-31" << false << QVariant(-31.0)
                                          << "Value must be within -30 and 90";
    // Raw 0 to 1 is shown as 0 to 100, so 101 is just above the translated maximum.
    QTest::newRow("norm float") << VT::valueTypeFloat << "norm" << QVariant(0.0f) << QVariant(1.0f) << "101"
                                << false << QVariant(101.0f) << "Value must be within 0 and 100";
    // One radian is about 57.3 degrees, so 57 is just inside the cooked maximum.
    QTest::newRow("radians") << VT::valueTypeFloat << "rad" << QVariant(0.0f) << QVariant(1.0f) << "57" << true
                             << QVariant(57.0f) << "";
    // With empty units the cooked limits equal the raw ones, and the full unsigned 64-bit range
    // must reach the message digit for digit.
    QTest::newRow("uint64 type limits") << VT::valueTypeUint64 << "" << FactMetaData::minForType(VT::valueTypeUint64)
                                        << FactMetaData::maxForType(VT::valueTypeUint64) << "-5" << false
                                        << QVariant(qulonglong(0))
                                        << "Value must be within 0 and 18446744073709551615";
}

void FactMetaDataTest::convertCooked()
{
    QFETCH(VT, type);
    QFETCH(QString, units);
    QFETCH(QVariant, rawMin);
    QFETCH(QVariant, rawMax);
    QFETCH(QString, input);
    QFETCH(bool, ok);
    QFETCH(QVariant, typed);
    QFETCH(QString, error);

    FactMetaData metaData(type);
    metaData.setRawUnits(units);
    metaData.setRawMin(rawMin);
    metaData.setRawMax(rawMax);
    QVariant typedValue;
    QString errorString;
    QCOMPARE(metaData.convertAndValidateCooked(QVariant(input), false, typedValue, errorString), ok);
    QCOMPARE(errorString, error);
    QCOMPARE(typedValue, typed);
}

// All rows share the raw limits -10 and 20 set in clampValue(). Clamping works on cooked input, so
// rows with units meet translated limits.
void FactMetaDataTest::clampValue_data()
{
    QTest::addColumn<VT>("type");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("clamped");

    QTest::newRow("int below") << VT::valueTypeInt32 << "" << "-50" << true << QVariant(-10);
    QTest::newRow("int above") << VT::valueTypeInt32 << "" << "50" << true << QVariant(20);
    QTest::newRow("int inside") << VT::valueTypeInt32 << "" << "5" << true << QVariant(5);
    // The number does not even fit into 32 bits, but it is still a number, so it is clamped to 20
    // and not reported as a failure.
    QTest::newRow("int far above") << VT::valueTypeInt32 << "" << "99999999999" << true << QVariant(20);
    // Only input that is no number makes the call fail, and the output is then 0, which here
    // happens to lie inside the limits. The return value is what tells the cases apart.
    QTest::newRow("int abc") << VT::valueTypeInt32 << "" << "abc" << false << QVariant(0);
    QTest::newRow("double above") << VT::valueTypeDouble << "" << "20.5" << true << QVariant(20.0);
    // NaN is neither below the minimum nor above the maximum, so it passes through unclamped and
    // the call succeeds.
    QTest::newRow("double NaN stays") << VT::valueTypeDouble << "" << "nan" << true
                                      << QVariant(std::numeric_limits<double>::quiet_NaN());
    // Raw -10 to 20 is -0.1 to 0.2 degrees. Rounded inward to whole numbers both limits become 0,
    // so 1 is clamped to 0.
    QTest::newRow("centi-degrees") << VT::valueTypeInt32 << "centi-degrees" << "1" << true << QVariant(0);
    QTest::newRow("float below") << VT::valueTypeFloat << "" << "-11" << true << QVariant(-10.0f);
}

void FactMetaDataTest::clampValue()
{
    QFETCH(VT, type);
    QFETCH(QString, units);
    QFETCH(QString, input);
    QFETCH(bool, ok);
    QFETCH(QVariant, clamped);

    FactMetaData metaData(type);
    metaData.setRawUnits(units);
    // The limits are passed as int for every type under test, so the float and double rows also
    // show that the clamped result has the fact's type and not that of the limit.
    metaData.setRawMin(-10);
    metaData.setRawMax(20);
    QVariant typedValue;
    QCOMPARE(metaData.clampValue(QVariant(input), typedValue), ok);
    if (clamped.metaType().id() == QMetaType::Double && std::isnan(clamped.toDouble())) {
        QVERIFY(std::isnan(typedValue.toDouble()));
    } else {
        QCOMPARE(typedValue, clamped);
    }
}

// Covers accepted changes to the limits and their effect on the user limits; refused ones are in
// setRawMaxRefused().
void FactMetaDataTest::setRawMaxMin()
{
    FactMetaData metaData(FactMetaData::valueTypeInt32);
    metaData.setRawMax(10);
    // A new maximum is measured against the range of the type and not against the previous
    // maximum, so it can be raised again from 10 to 20.
    metaData.setRawMax(20);
    QCOMPARE(metaData.rawMax(), QVariant(20));
    metaData.setRawMin(-5);
    QCOMPARE(metaData.rawMin(), QVariant(-5));

    // Lowering the raw maximum pulls a user maximum above it down.
    metaData.setRawUserMax(15);
    QCOMPARE(metaData.rawUserMax(), QVariant(15));
    metaData.setRawMax(12);
    QCOMPARE(metaData.rawUserMax(), QVariant(12));
    // The same rule at the lower end: raising the raw minimum from -5 to -2 lifts a user minimum
    // of -4 to -2, so the user range stays inside the raw one.
    metaData.setRawUserMin(-4);
    metaData.setRawMin(-2);
    QCOMPARE(metaData.rawUserMin(), QVariant(-2));

    // NaN limits are allowed for float and double.
    FactMetaData d(FactMetaData::valueTypeDouble);
    d.setRawMax(kNaN);
    QVERIFY(std::isnan(d.rawMax().toDouble()));

    // Types without limit tests take any value.
    FactMetaData s(FactMetaData::valueTypeString);
    s.setRawMax(QStringLiteral("zzz"));
    QCOMPARE(s.rawMax(), QVariant(QStringLiteral("zzz")));
}

// Limits that the type cannot represent. The patterns repeat the spacing that qWarning() puts
// between items, and the first two rows also pin how the variants are printed, with their
// parentheses escaped.
void FactMetaDataTest::setRawMaxRefused_data()
{
    QTest::addColumn<VT>("type");
    QTest::addColumn<bool>("isMax");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("warning");

    QTest::newRow("uint8 max 300") << VT::valueTypeUint8 << true << QVariant(300)
                                   << "^Attempt to set max above allowable value for fact: \"f\" , value attempted: "
                                      "QVariant\\(int, 300\\) , type: valueTypeUint8 , max for type: "
                                      "QVariant\\(int, 255\\)$";
    QTest::newRow("uint8 min -1") << VT::valueTypeUint8 << false << QVariant(-1)
                                  << "^Attempt to set min below allowable value for fact: \"f\" , value attempted: "
                                     "QVariant\\(int, -1\\) , type: valueTypeUint8 , min for type: "
                                     "QVariant\\(int, 0\\)$";
    // This pattern and those below it match only the start of the message, leaving the printed
    // numbers and type open.
    QTest::newRow("int64 max above") << VT::valueTypeInt64 << true
                                     << QVariant(std::numeric_limits<qulonglong>::max())
                                     << "^Attempt to set max above allowable value for fact:";
    QTest::newRow("float max 1e39") << VT::valueTypeFloat << true << QVariant(1e39)
                                    << "^Attempt to set max above allowable value for fact:";
    // NaN is refused as a limit for an integer type, whereas setRawMaxMin() shows that a double
    // accepts it.
    QTest::newRow("int32 max NaN") << VT::valueTypeInt32 << true << kNaN
                                   << "^Attempt to set max above allowable value for fact:";
}

void FactMetaDataTest::setRawMaxRefused()
{
    QFETCH(VT, type);
    QFETCH(bool, isMax);
    QFETCH(QVariant, value);
    QFETCH(QString, warning);

    FactMetaData metaData(type, QStringLiteral("f"));
    // Announced before the setter is called, because the warning comes from inside the setter.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    if (isMax) {
        metaData.setRawMax(value);
        QCOMPARE(metaData.rawMax(), FactMetaData::maxForType(type));
        // A refused limit falls back to the limit of the type, and the user limit is set along
        // with it, although on a new object it is still invalid.
        QCOMPARE(metaData.rawUserMax(), FactMetaData::maxForType(type));
    } else {
        metaData.setRawMin(value);
        QCOMPARE(metaData.rawMin(), FactMetaData::minForType(type));
        QCOMPARE(metaData.rawUserMin(), FactMetaData::minForType(type));
    }
}

void FactMetaDataTest::userLimits()
{
    FactMetaData metaData(FactMetaData::valueTypeUint8, QStringLiteral("f"));
    metaData.setRawMax(100);
    metaData.setRawMin(10);

    metaData.setRawUserMax(50);
    QCOMPARE(metaData.rawUserMax(), QVariant(50));
    // 150 would fit the type, but user limits are bounded by the raw limits, here 10 to 100. The
    // message therefore prints the maximum of the fact and not that of the type.
    expectWarning("^Attempt to set user max above allowable value for fact: \"f\" , value attempted: "
                  "QVariant\\(int, 150\\) , type: valueTypeUint8 , max: QVariant\\(int, 100\\)$");
    metaData.setRawUserMax(150);
    // A refused user maximum does not keep the earlier 50 but moves to the raw maximum.
    QCOMPARE(metaData.rawUserMax(), QVariant(100));

    metaData.setRawUserMin(20);
    QCOMPARE(metaData.rawUserMin(), QVariant(20));
    expectWarning("^Attempt to set user min below allowable value for fact: \"f\" , value attempted: "
                  "QVariant\\(int, 5\\) , type: valueTypeUint8 , min: QVariant\\(int, 10\\)$");
    // 5 lies below the raw minimum, so the user minimum drops from 20 to 10 and not to the
    // requested value.
    metaData.setRawUserMin(5);
    QCOMPARE(metaData.rawUserMin(), QVariant(10));

    // User limits do not take part in validation.
    QVariant typed;
    QString error;
    QVERIFY(metaData.convertAndValidateRaw(QVariant(95), false, typed, error));
}

// Both limits are inclusive, as the "at max" row shows with 10 in a range of 0 to 10. Invalid
// limits in a row mean that none are to be set.
void FactMetaDataTest::defaultValue_data()
{
    QTest::addColumn<VT>("type");
    QTest::addColumn<QVariant>("min");
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("taken");

    QTest::newRow("inside") << VT::valueTypeInt32 << QVariant(0) << QVariant(10) << QVariant(5) << true;
    QTest::newRow("at max") << VT::valueTypeInt32 << QVariant(0) << QVariant(10) << QVariant(10) << true;
    QTest::newRow("above") << VT::valueTypeInt32 << QVariant(0) << QVariant(10) << QVariant(11) << false;
    QTest::newRow("below") << VT::valueTypeInt32 << QVariant(0) << QVariant(10) << QVariant(-1) << false;
    // NaN is accepted as a default although the limits are 0 and 1, unlike in
    // convertAndValidateRaw, which refuses it.
    QTest::newRow("double NaN") << VT::valueTypeDouble << QVariant(0.0) << QVariant(1.0) << kNaN << true;
    QTest::newRow("string") << VT::valueTypeString << QVariant() << QVariant() << QVariant("any") << true;
    QTest::newRow("elapsed negative") << VT::valueTypeElapsedTimeInSeconds << QVariant(0.0) << QVariant(10.0)
                                      << QVariant(-1.0) << false;
    QTest::newRow("uint64 max") << VT::valueTypeUint64 << QVariant(qulonglong(0))
                                << QVariant(std::numeric_limits<qulonglong>::max())
                                << QVariant(std::numeric_limits<qulonglong>::max()) << true;
}

void FactMetaDataTest::defaultValue()
{
    QFETCH(VT, type);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    QFETCH(QVariant, value);
    QFETCH(bool, taken);

    FactMetaData metaData(type);
    // For the string row the limits are left as constructed, as that type has no range.
    if (min.isValid()) {
        metaData.setRawMin(min);
        metaData.setRawMax(max);
    }
    if (!taken) {
        expectWarning("^Attempt to set default value which is outside min/max range$");
    }
    // A value outside the limits is refused as a whole: it warns and leaves the fact without a
    // default instead of clamping.
    metaData.setRawDefaultValue(value);
    QCOMPARE(metaData.defaultValueAvailable(), taken);
    // The stored default is read back only when one was taken. Reading a missing default warns,
    // and init() would turn that into a failure.
    if (taken && value.metaType().id() == QMetaType::Double && std::isnan(value.toDouble())) {
        QVERIFY(std::isnan(metaData.rawDefaultValue().toDouble()));
    } else if (taken) {
        QCOMPARE(metaData.rawDefaultValue(), value);
    }
}

void FactMetaDataTest::unavailableDefault()
{
    FactMetaData metaData(FactMetaData::valueTypeInt32);
    expectWarning("^Attempt to access unavailable default value$");
    // Reading a default that was not set is not fatal: it warns and gives 0, so callers have to
    // ask defaultValueAvailable() to tell this from a real default of 0.
    QCOMPARE(metaData.rawDefaultValue(), QVariant(0));
}

// Strings and values are two parallel lists joined by index, so every change has to keep them at
// the same length.
void FactMetaDataTest::enumInfo()
{
    FactMetaData metaData(FactMetaData::valueTypeDouble);
    metaData.setRawUnits(QStringLiteral("m"));
    metaData.setEnumInfo({QStringLiteral("Low"), QStringLiteral("High")}, {QVariant(1.0), QVariant(2.0)});
    QCOMPARE(metaData.enumStrings(), QStringList({QStringLiteral("Low"), QStringLiteral("High")}));
    QCOMPARE(metaData.enumValues(), QVariantList({QVariant(1.0), QVariant(2.0)}));
    // An enumerated fact always gets the identity pair and keeps its units.
    QVERIFY(metaData.rawTranslator() == &FactMetaData::_identityTranslator);
    QCOMPARE(metaData.cookedUnits(), QStringLiteral("m"));

    expectWarning("^Count mismatch strings:values 3 2$");
    // Three strings against two values would break the pairing, so the whole call is refused and
    // the two earlier entries stay as they were.
    metaData.setEnumInfo({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {QVariant(1), QVariant(2)});
    QCOMPARE(metaData.enumStrings().count(), 2);
    QCOMPARE(metaData.enumValues().count(), 2);

    // Adds one string and one value together at the end, which keeps the lists paired by
    // construction.
    metaData.addEnumInfo(QStringLiteral("Top"), QVariant(3.0));
    QCOMPARE(metaData.enumStrings().last(), QStringLiteral("Top"));
    QCOMPARE(metaData.enumValues().last(), QVariant(3.0));
}

// The bitmask lists follow the same pairing rule as the enumeration lists.
void FactMetaDataTest::bitmaskInfo()
{
    FactMetaData metaData(FactMetaData::valueTypeUint32);
    metaData.setBitmaskInfo({QStringLiteral("A"), QStringLiteral("B")}, {QVariant(1), QVariant(2)});
    QCOMPARE(metaData.bitmaskStrings().count(), 2);
    expectWarning("^Count mismatch strings:values 1 2$");
    metaData.setBitmaskInfo({QStringLiteral("A")}, {QVariant(1), QVariant(2)});
    // The mismatched call, one string for two values, must leave the earlier lists untouched and
    // not half replaced.
    QCOMPARE(metaData.bitmaskStrings(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    metaData.addBitmaskInfo(QStringLiteral("C"), QVariant(4));
    QCOMPARE(metaData.bitmaskValues().count(), 3);
}

void FactMetaDataTest::removeEnumInfo()
{
    FactMetaData metaData(FactMetaData::valueTypeUint8);
    metaData.setEnumInfo({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                         {QVariant(0u), QVariant(1u), QVariant(2u)});
    // The entry is looked up by value, and the string at the same index goes with it: removing 1
    // drops "b" and leaves "a" with 0 and "c" with 2.
    metaData.removeEnumInfo(QVariant(1u));
    QCOMPARE(metaData.enumStrings(), QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(metaData.enumValues(), QVariantList({QVariant(0u), QVariant(2u)}));
    expectWarning("^Value does not exist in fact: QVariant\\(uint, 7\\)$");
    // A value that is not in the list only causes a warning and removes nothing.
    metaData.removeEnumInfo(QVariant(7u));
    QCOMPARE(metaData.enumValues().count(), 2);
}

void FactMetaDataTest::volatileValue()
{
    FactMetaData metaData(FactMetaData::valueTypeDouble);
    // Making a fact volatile also makes it read-only.
    metaData.setVolatileValue(true);
    QVERIFY(metaData.volatileValue());
    QVERIFY(metaData.readOnly());
    // The link works in one direction only. Clearing the volatile flag leaves the fact read-only.
    metaData.setVolatileValue(false);
    QVERIFY(!metaData.volatileValue());
    QVERIFY(metaData.readOnly());
}

// Three sources are tried in order: explicit places, then the increment, then a default that
// depends on the units. Explicit places of -1 and a NaN increment mean not set, so such a row
// falls through to the next source.
void FactMetaDataTest::decimalPlaces_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<int>("explicitPlaces");
    QTest::addColumn<double>("increment");
    QTest::addColumn<int>("places");

    const double none = std::numeric_limits<double>::quiet_NaN();
    // An explicit 0 is a real setting and wins, although the increment of 0.01 alone would give 2.
    QTest::newRow("explicit 0 wins over 0.01") << "" << 0 << 0.01 << 0;
    QTest::newRow("increment 0.01") << "" << -1 << 0.01 << 2;
    QTest::newRow("increment 0.1") << "" << -1 << 0.1 << 1;
    // The expected places equal the negative base 10 logarithm of the increment with its fraction
    // cut off: 0.05 gives 1.30 and so 1, while 0.5 gives 0.30 and 0.25 gives 0.60, both 0.
    // Increments of 1 or more need no places.
    QTest::newRow("increment 0.05") << "" << -1 << 0.05 << 1;
    QTest::newRow("increment 0.5") << "" << -1 << 0.5 << 0;
    QTest::newRow("increment 0.25") << "" << -1 << 0.25 << 0;
    QTest::newRow("increment 5") << "" << -1 << 5.0 << 0;
    // With neither source set, the default is 3 places for untranslated values.
    QTest::newRow("identity") << "" << -1 << none << 3;
    QTest::newRow("radians") << "rad" << -1 << none << 1;
    // The default follows the scale of the translation. One raw step is 0.01 degrees, which adds
    // two places to the 3; for "norm" the factor of 100 takes two away and leaves 1. A change of
    // sign alone changes nothing.
    QTest::newRow("centi-degrees") << "centi-degrees" << -1 << none << 5;
    QTest::newRow("gimbal-degrees") << "gimbal-degrees" << -1 << none << 3;
    QTest::newRow("norm") << "norm" << -1 << none << 1;
    // The increment is translated before its places are counted: raw 10 is 0.1 degrees, which
    // needs 1 place, whereas 10 itself would give 0.
    QTest::newRow("centi-degrees increment 10") << "centi-degrees" << -1 << 10.0 << 1;
}

void FactMetaDataTest::decimalPlaces()
{
    QFETCH(QString, units);
    QFETCH(int, explicitPlaces);
    QFETCH(double, increment);
    QFETCH(int, places);

    FactMetaData metaData(FactMetaData::valueTypeDouble);
    metaData.setRawUnits(units);
    // Passing -1 is the same as not setting the places, so rows without an explicit value need no
    // branch here, and a NaN increment works likewise.
    metaData.setDecimalPlaces(explicitPlaces);
    metaData.setRawIncrement(increment);
    QCOMPARE(metaData.decimalPlaces(), places);
}

// Looks at the cooked getters through a translator that negates, since this exposes mistakes in
// the order of the limits.
void FactMetaDataTest::cookedViews()
{
    FactMetaData metaData(FactMetaData::valueTypeDouble);
    metaData.setRawUnits(QStringLiteral("gimbal-degrees"));
    metaData.setRawMin(-90.0);
    metaData.setRawMax(30.0);
    // Raw -90 to 30 turns into 90 and -30, and the getters hand them back in ascending order, so
    // the cooked minimum comes from the raw maximum.
    QCOMPARE(metaData.cookedMin(), -30.0);
    QCOMPARE(metaData.cookedMax(), 90.0);
    // An unset user limit stays invalid and is not translated into a number.
    QVERIFY(!metaData.cookedUserMin().isValid());
    metaData.setRawUserMin(-45.0);
    // With only the user minimum set, its cooked form is the plain translation, so -45 becomes 45.
    QCOMPARE(metaData.cookedUserMin(), QVariant(45.0));
    // The NaN that means no increment survives the translation.
    QVERIFY(std::isnan(metaData.cookedIncrement()));
    metaData.setRawIncrement(2.0);
    // The increment goes through the same translator as a value, so its sign flips as well.
    QCOMPARE(metaData.cookedIncrement(), -2.0);

    FactMetaData text(FactMetaData::valueTypeString);
    // A string fact has invalid limits, and the cooked getters return plain doubles, so the result
    // is 0.0.
    QCOMPARE(text.cookedMin(), 0.0);
    QCOMPARE(text.cookedMax(), 0.0);
}

// The ASCII, full-width and ideographic commas all separate items, as translated text may use any
// of them. Items are trimmed and empty ones dropped.
void FactMetaDataTest::splitTranslatedList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("mixed commas") << QString::fromUtf8("One，Two、Three, Four")
                                  << QStringList({"One", "Two", "Three", "Four"});
    QTest::newRow("double comma") << "a,,b" << QStringList({"a", "b"});
    QTest::newRow("spaces") << "  a , b  ,c " << QStringList({"a", "b", "c"});
    // The middle piece is a single blank. It disappears only because pieces are trimmed before the
    // test for emptiness.
    QTest::newRow("blank piece") << "a, ,b" << QStringList({"a", "b"});
    // Empty text must give an empty list and not a list with one empty item, which a plain
    // QString::split would return.
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("one") << "single" << QStringList({"single"});
}

void FactMetaDataTest::splitTranslatedList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(FactMetaData::splitTranslatedList(text), items);
}

// The source is given settings that differ from a new object's, such as hasControl false and the
// category "Flight", so a field left out of the copy shows up as a mismatch.
void FactMetaDataTest::copy()
{
    // Declared before the copy, so that the copy is destroyed first and leaves its parent. In the
    // opposite order the parent would delete a child that lives on the stack.
    QObject parent;
    FactMetaData source(FactMetaData::valueTypeFloat, QStringLiteral("alt"));
    source.setShortDescription(QStringLiteral("Altitude"));
    source.setLongDescription(QStringLiteral("Height above home"));
    source.setCategory(QStringLiteral("Flight"));
    source.setGroup(QStringLiteral("Position"));
    source.setRawUnits(QStringLiteral("norm"));
    source.setRawMin(0.0f);
    source.setRawMax(1.0f);
    // The user maximum and the default are checked against the raw limits when they are set, so
    // 0.5 and 0.25 have to come after the range 0 to 1.
    source.setRawUserMax(0.5f);
    source.setRawDefaultValue(0.25f);
    source.setDecimalPlaces(2);
    source.setRawIncrement(0.1);
    source.setVehicleRebootRequired(true);
    source.setZvtRebootRequired(true);
    source.setHasControl(false);
    source.setWriteOnly(true);
    // Also sets the read-only flag, which is how the check of readOnly() on the copy gets its
    // value without a setter call of its own.
    source.setVolatileValue(true);
    // An enumerated fact uses the identity translators instead of those for "norm". The checks
    // below therefore compare cooked units and translator with the source and not with fixed
    // values.
    source.setEnumInfo({QStringLiteral("x")}, {QVariant(0.0f)});

    // The parent is an argument of its own because a copy does not take over the source's place in
    // the object tree.
    FactMetaData copy(source, &parent);
    QCOMPARE(copy.parent(), &parent);
    QCOMPARE(copy.type(), FactMetaData::valueTypeFloat);
    QCOMPARE(copy.name(), QStringLiteral("alt"));
    QCOMPARE(copy.shortDescription(), QStringLiteral("Altitude"));
    QCOMPARE(copy.longDescription(), QStringLiteral("Height above home"));
    QCOMPARE(copy.category(), QStringLiteral("Flight"));
    QCOMPARE(copy.group(), QStringLiteral("Position"));
    QCOMPARE(copy.rawUnits(), QStringLiteral("norm"));
    QCOMPARE(copy.cookedUnits(), source.cookedUnits());
    QCOMPARE(copy.rawMax(), QVariant(1.0f));
    QCOMPARE(copy.rawUserMax(), QVariant(0.5f));
    QCOMPARE(copy.rawDefaultValue(), QVariant(0.25f));
    QCOMPARE(copy.rawDecimalPlaces(), 2);
    QCOMPARE(copy.rawIncrement(), 0.1);
    QVERIFY(copy.vehicleRebootRequired());
    QVERIFY(copy.zvtRebootRequired());
    QVERIFY(!copy.hasControl());
    QVERIFY(copy.writeOnly());
    QVERIFY(copy.readOnly());
    QVERIFY(copy.volatileValue());
    QCOMPARE(copy.enumStrings(), source.enumStrings());
    QVERIFY(copy.rawTranslator() == source.rawTranslator());

    // Starts with another type and no name, so both checks fail unless the assignment really
    // replaces what was there.
    FactMetaData assigned(FactMetaData::valueTypeInt8);
    assigned = source;
    QCOMPARE(assigned.type(), FactMetaData::valueTypeFloat);
    QCOMPARE(assigned.name(), QStringLiteral("alt"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(FactMetaDataTest)
#include "FactMetaDataTest.moc"
