/*
 * Checks the translation between raw units and the units the user chose, first through
 * FactMetaData objects, then through its static functions and QmlUnitsConversion. Choices come
 * from a provider callback that reads the array s_options, so a test picks a unit with setOption()
 * and then makes its calls. Metadata selects its translators when the raw units are set, whereas
 * the static functions look the choice up on each call; setOption() must therefore come before
 * setRawUnits(). The array is reset to metric before each test and row.
 */
#include "FactMetaData.h"
#include "QmlUnitsConversion.h"

#include <QtTest/QtTest>

#include <cmath>

using VT = FactMetaData::ValueType_t;
using Kind = FactMetaData::UnitsKind;

// Both enums are column types in the tables below, which need them in Qt's meta-type system.
Q_DECLARE_METATYPE(FactMetaData::ValueType_t)
Q_DECLARE_METATYPE(FactMetaData::UnitsKind)

namespace {

// The user's unit choices as the tests set them: horizontal, vertical, area, speed, temperature, weight.
uint s_options[6] = {1, 1, 1, 1, 0, 0};

// Option 1 is metres, square metres and metres per second in the first four places; temperature
// and weight have their metric unit, Celsius and grams, at 0. The array is overwritten in place,
// so the installed provider sees the new values.
void setMetric()
{
    const uint metric[6] = {1, 1, 1, 1, 0, 0};
    std::copy(std::begin(metric), std::end(metric), std::begin(s_options));
}

// The numeric value of the kind is the array index and must lie in 0 to 5. The option itself is
// not checked, which lets tests choose numbers that match no unit, such as 9.
void setOption(Kind kind, uint option)
{
    s_options[static_cast<int>(kind)] = option;
}

// The allowed error grows with the expected value: for 2500000 it is 0.0025, for 32.8 about 3e-8.
bool closeTo(double actual, double expected)
{
    // A relative error is useless around zero, as it would allow no deviation at all. The
    // Fahrenheit row, 32 F to 0 C, takes this branch.
    if (expected == 0) {
        return std::fabs(actual) < 1e-12;
    }
    return std::fabs(actual - expected) <= 1e-9 * std::fabs(expected);
}

} // namespace

class FactUnitsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. The lambda captures nothing and reads the array at call time, so
    // later setOption() calls take effect without installing it again.
    void initTestCase()
    {
        FactMetaData::setUnitsOptionProvider([](Kind kind) { return s_options[static_cast<int>(kind)]; });
    }
    // Runs before each test function and each data row, so an option set by one row cannot
    // influence the next. The warning rule lasts for one test function and is renewed here as
    // well.
    void init()
    {
        setMetric();
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }
    // The provider is static in FactMetaData; nullptr brings back the built-in default.
    void cleanupTestCase() { FactMetaData::setUnitsOptionProvider(nullptr); }

    void translation_data();
    void translation();
    void caseInsensitiveUnits();
    void integerFactsIgnoreSettings();
    void centiDegreesRounding_data();
    void centiDegreesRounding();
    void enumeratedFactStaysRaw();
    void selectionIsFixedAtSetTime();
    void unknownUnitsStayRaw();
    void defaultProviderIsMetric();

    void appUnitsStrings_data();
    void appUnitsStrings();
    void appConversions_data();
    void appConversions();
    void qmlUnitsConversion();
};

// raw with cooked and cookedIn with rawOut are two separate pairs, one per direction. They need
// not be inverse to each other, because some factors are rounded differently for the two ways.
void FactUnitsTest::translation_data()
{
    QTest::addColumn<QString>("rawUnits");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<uint>("option");
    QTest::addColumn<QString>("cookedUnits");
    QTest::addColumn<double>("raw");
    QTest::addColumn<double>("cooked");
    QTest::addColumn<double>("cookedIn");
    QTest::addColumn<double>("rawOut");

    // These units are translated the same way under any setting; the kind is a filler, since
    // translation() sets an option for each row.
    const Kind any = Kind::HorizontalDistance;
    // Built-in rows, whatever the settings
    QTest::newRow("centi-degrees") << "centi-degrees" << any << 1u << "deg" << 1234.0 << 12.34 << 12.34 << 1234.0;
    QTest::newRow("radians") << "radians" << any << 1u << "deg" << M_PI << 180.0 << 90.0 << M_PI / 2;
    // Option 0 would turn lengths into feet, but angles are not touched by it.
    QTest::newRow("rad") << "rad" << any << 0u << "deg" << M_PI << 180.0 << 180.0 << M_PI;
    // The sign is flipped in both directions, so 10 becomes -10 and back.
    QTest::newRow("gimbal-degrees") << "gimbal-degrees" << any << 1u << "deg" << 10.0 << -10.0 << -10.0 << 10.0;
    QTest::newRow("norm") << "norm" << any << 1u << "%" << 0.5 << 50.0 << 25.0 << 0.25;

    // Units-settings rows
    QTest::newRow("m meters") << "m" << Kind::HorizontalDistance << 1u << "m" << 10.0 << 10.0 << 10.0 << 10.0;
    // Under metric settings the cooked name keeps the spelling of the raw one, "meter" or
    // "meters". The exception is "vertical m", which is shown as "m".
    QTest::newRow("meter meters") << "meter" << Kind::HorizontalDistance << 1u << "meter" << 7.0 << 7.0 << 7.0
                                  << 7.0;
    QTest::newRow("meters meters") << "meters" << Kind::HorizontalDistance << 1u << "meters" << 7.0 << 7.0 << 7.0
                                   << 7.0;
    QTest::newRow("vertical m meters") << "vertical m" << Kind::VerticalDistance << 1u << "m" << 5.0 << 5.0 << 5.0
                                       << 5.0;
    QTest::newRow("cm/px metric") << "cm/px" << Kind::HorizontalDistance << 1u << "cm/px" << 2.0 << 2.0 << 2.0
                                  << 2.0;
    QTest::newRow("m/s metric") << "m/s" << Kind::Speed << 1u << "m/s" << 3.0 << 3.0 << 3.0 << 3.0;
    QTest::newRow("C celsius") << "C" << Kind::Temperature << 0u << "C" << 21.0 << 21.0 << 21.0 << 21.0;
    QTest::newRow("m^2 square metres") << "m^2" << Kind::Area << 1u << "m^2" << 9.0 << 9.0 << 9.0 << 9.0;
    // 10 m / 0.3048 = 32.8084 ft, and in the other direction 10 ft * 0.3048 = 3.048 m.
    QTest::newRow("m feet") << "m" << Kind::HorizontalDistance << 0u << "ft" << 10.0 << 32.808398950131235 << 10.0
                            << 3.048;
    QTest::newRow("meter feet") << "meter" << Kind::HorizontalDistance << 0u << "ft" << 0.3048 << 1.0 << 1.0
                                << 0.3048;
    QTest::newRow("meters feet") << "meters" << Kind::HorizontalDistance << 0u << "ft" << 3.048 << 10.0 << 100.0
                                 << 30.48;
    QTest::newRow("vertical m feet") << "vertical m" << Kind::VerticalDistance << 0u << "ft" << 10.0
                                     << 32.808398950131235 << 10.0 << 3.048;
    // Image resolution follows the horizontal distance choice: 2.54 cm/px is 1 in/px.
    QTest::newRow("cm/px inches") << "cm/px" << Kind::HorizontalDistance << 0u << "in/px" << 2.54 << 1.0 << 1.0
                                  << 2.54;
    QTest::newRow("m^2 km^2") << "m^2" << Kind::Area << 2u << "km^2" << 2500000.0 << 2.5 << 2.5 << 2500000.0;
    QTest::newRow("m^2 hectares") << "m^2" << Kind::Area << 3u << "ha" << 25000.0 << 2.5 << 2.5 << 25000.0;
    // The two directions use separately rounded factors, 10.7639 and 0.0929. Their product is
    // about 0.99997, so a round trip would miss the tolerance of closeTo().
    QTest::newRow("m^2 ft^2") << "m^2" << Kind::Area << 0u << "ft^2" << 1.0 << 10.7639 << 10.0 << 0.929;
    QTest::newRow("m^2 acres") << "m^2" << Kind::Area << 4u << "ac" << 1000.0 << 0.247105 << 1.0 << 4046.86;
    QTest::newRow("m^2 mi^2") << "m^2" << Kind::Area << 5u << "mi^2" << 1000000.0 << 0.386102 << 1.0
                              << 2589988.11;
    QTest::newRow("m/s ft/s") << "m/s" << Kind::Speed << 0u << "ft/s" << 10.0 << 32.808398950131235 << 10.0
                              << 3.048;
    QTest::newRow("m/s mph") << "m/s" << Kind::Speed << 2u << "mph" << 1.0 << 2.2369362920544025 << 1.0 << 0.44704;
    // 10 m/s * 3.6 = 36 km/h.
    QTest::newRow("m/s km/h") << "m/s" << Kind::Speed << 3u << "km/h" << 10.0 << 36.0 << 36.0 << 10.0;
    // A knot is 1852 m per 3600 s, or 0.51444 m/s.
    QTest::newRow("m/s knots") << "m/s" << Kind::Speed << 4u << "kn" << 1.0 << 1.9438444924406046 << 1.0
                               << 0.5144444444444445;
    // The one conversion here with an offset: 100 * 1.8 + 32 = 212, and back (32 - 32) / 1.8 = 0.
    QTest::newRow("C fahrenheit") << "C" << Kind::Temperature << 1u << "F" << 100.0 << 212.0 << 32.0 << 0.0;
    QTest::newRow("g grams") << "g" << Kind::Weight << 0u << "g" << 12.0 << 12.0 << 12.0 << 12.0;
    QTest::newRow("g kg") << "g" << Kind::Weight << 1u << "kg" << 1000.0 << 1.0 << 1.5 << 1500.0;
    // One ounce is taken as 28.3495 g, so 2 oz give 56.699 g.
    QTest::newRow("g oz") << "g" << Kind::Weight << 2u << "oz" << 28.3495 << 1.0 << 2.0 << 56.699;
    QTest::newRow("g lbs") << "g" << Kind::Weight << 3u << "lbs" << 1000.0 << 2.2046244201837775 << 1.0
                           << 453.592;
}

void FactUnitsTest::translation()
{
    QFETCH(QString, rawUnits);
    QFETCH(Kind, kind);
    QFETCH(uint, option);
    QFETCH(QString, cookedUnits);
    QFETCH(double, raw);
    QFETCH(double, cooked);
    QFETCH(double, cookedIn);
    QFETCH(double, rawOut);

    // Has to precede setRawUnits() in the loop, which fixes the translators for good.
    setOption(kind, option);
    // Both floating-point types must get the same translators. The values passed in are doubles
    // either way, so one tolerance serves both.
    for (VT type : {VT::valueTypeDouble, VT::valueTypeFloat}) {
        FactMetaData metaData(type);
        metaData.setRawUnits(rawUnits);
        QCOMPARE(metaData.rawUnits(), rawUnits);
        QCOMPARE(metaData.cookedUnits(), cookedUnits);
        // On failure the actual value is printed with 17 digits, enough to tell any two doubles
        // apart.
        QVERIFY2(closeTo(metaData.rawTranslator()(QVariant(raw)).toDouble(), cooked),
                 qPrintable(QString::number(metaData.rawTranslator()(QVariant(raw)).toDouble(), 'g', 17)));
        QVERIFY2(closeTo(metaData.cookedTranslator()(QVariant(cookedIn)).toDouble(), rawOut),
                 qPrintable(QString::number(metaData.cookedTranslator()(QVariant(cookedIn)).toDouble(), 'g', 17)));
    }
}

// The table lookup ignores case, while rawUnits() returns the text exactly as it was given. A
// settings row and a built-in row are both tried.
void FactUnitsTest::caseInsensitiveUnits()
{
    setOption(Kind::Speed, 3);
    FactMetaData metaData(FactMetaData::valueTypeDouble);
    metaData.setRawUnits(QStringLiteral("M/S"));
    QCOMPARE(metaData.rawUnits(), QStringLiteral("M/S"));
    QCOMPARE(metaData.cookedUnits(), QStringLiteral("km/h"));

    FactMetaData builtIn(FactMetaData::valueTypeDouble);
    builtIn.setRawUnits(QStringLiteral("Centi-Degrees"));
    QCOMPARE(builtIn.cookedUnits(), QStringLiteral("deg"));
}

// Feet are selected, yet facts that are not float or double keep "m". Built-in rows are different:
// centiDegreesRounding() shows one applied to an int16 fact.
void FactUnitsTest::integerFactsIgnoreSettings()
{
    setOption(Kind::HorizontalDistance, 0);
    for (VT type : {VT::valueTypeUint32, VT::valueTypeInt16, VT::valueTypeBool, VT::valueTypeString,
                    VT::valueTypeElapsedTimeInSeconds}) {
        FactMetaData metaData(type);
        metaData.setRawUnits(QStringLiteral("m"));
        QCOMPARE(metaData.cookedUnits(), QStringLiteral("m"));
        // Comparing with the address of the identity function is stricter than comparing results,
        // as it proves that no other translator was chosen.
        QVERIFY(metaData.rawTranslator() == &FactMetaData::_identityTranslator);
    }
}

// Covers rounding to the nearest whole number with halves going away from zero: 1234.5 becomes
// 1235 and -1234.5 becomes -1235, while 0.4 becomes 0 and -0.6 becomes -1.
void FactUnitsTest::centiDegreesRounding_data()
{
    QTest::addColumn<double>("cooked");
    QTest::addColumn<int>("raw");
    QTest::newRow("12.345") << 12.345 << 1235;
    QTest::newRow("-12.345") << -12.345 << -1235;
    QTest::newRow("0.004") << 0.004 << 0;
    QTest::newRow("-0.006") << -0.006 << -1;
}

void FactUnitsTest::centiDegreesRounding()
{
    QFETCH(double, cooked);
    QFETCH(int, raw);
    FactMetaData metaData(FactMetaData::valueTypeInt16);
    metaData.setRawUnits(QStringLiteral("centi-degrees"));
    QCOMPARE(metaData.cookedUnits(), QStringLiteral("deg"));
    const QVariant result = metaData.cookedTranslator()(QVariant(cooked));
    // The translator returns a plain int for this int16 fact, not a double with a whole value.
    // toInt() alone would hide the difference.
    QCOMPARE(result.metaType().id(), int(QMetaType::Int));
    QCOMPARE(result.toInt(), raw);
}

// Enum and bitmask entries are listed as raw values, and a translated number such as 3.28 for the
// entry 1.0 would no longer match. Both orders are tried: entries added after the units undo the
// translation, entries added before prevent it, even for a built-in unit.
void FactUnitsTest::enumeratedFactStaysRaw()
{
    setOption(Kind::HorizontalDistance, 0);
    FactMetaData metaData(FactMetaData::valueTypeDouble);
    metaData.setRawUnits(QStringLiteral("m"));
    QCOMPARE(metaData.cookedUnits(), QStringLiteral("ft"));
    metaData.setEnumInfo({QStringLiteral("Near"), QStringLiteral("Far")}, {QVariant(1.0), QVariant(100.0)});
    QCOMPARE(metaData.cookedUnits(), QStringLiteral("m"));
    QVERIFY(metaData.rawTranslator() == &FactMetaData::_identityTranslator);

    FactMetaData bitmask(FactMetaData::valueTypeDouble);
    bitmask.setBitmaskInfo({QStringLiteral("a")}, {QVariant(1)});
    bitmask.setRawUnits(QStringLiteral("norm"));
    QCOMPARE(bitmask.cookedUnits(), QStringLiteral("norm"));
    QVERIFY(bitmask.rawTranslator() == &FactMetaData::_identityTranslator);
}

void FactUnitsTest::selectionIsFixedAtSetTime()
{
    setOption(Kind::HorizontalDistance, 0);
    FactMetaData metaData(FactMetaData::valueTypeDouble);
    metaData.setRawUnits(QStringLiteral("m"));
    // Changed after setRawUnits() on purpose: this metadata object stays with feet, and a new
    // choice reaches it only if its units are set again.
    setOption(Kind::HorizontalDistance, 1);
    QCOMPARE(metaData.cookedUnits(), QStringLiteral("ft"));
    QVERIFY(closeTo(metaData.rawTranslator()(QVariant(10.0)).toDouble(), 32.808398950131235));
    // The application functions read the choice afresh on every call.
    QCOMPARE(FactMetaData::appSettingsHorizontalDistanceUnitsString(), QStringLiteral("m"));
}

void FactUnitsTest::unknownUnitsStayRaw()
{
    // No speed unit has the option 9, so metadata keeps the raw unit and the identity translator,
    // without a warning.
    setOption(Kind::Speed, 9);
    FactMetaData metaData(FactMetaData::valueTypeDouble);
    metaData.setRawUnits(QStringLiteral("m/s"));
    QCOMPARE(metaData.cookedUnits(), QStringLiteral("m/s"));
    QVERIFY(metaData.rawTranslator() == &FactMetaData::_identityTranslator);

    // Without a matching row the conversion functions give the argument back unchanged, type included.
    setOption(Kind::Weight, 9);
    // The text "12" must come back as text; a conversion by a factor of 1 would have made it a
    // number.
    QCOMPARE(FactMetaData::gramsToAppSettingsWeightUnits(QVariant(QStringLiteral("12"))),
             QVariant(QStringLiteral("12")));
    QCOMPARE(FactMetaData::appSettingsSpeedUnitsToMetersSecond(QVariant(7)), QVariant(7));

    // A unit that is in no table is passed through under its own name, whatever the settings.
    FactMetaData other(FactMetaData::valueTypeDouble);
    other.setRawUnits(QStringLiteral("rpm"));
    QCOMPARE(other.cookedUnits(), QStringLiteral("rpm"));
    QVERIFY(other.rawTranslator() == &FactMetaData::_identityTranslator);
}

void FactUnitsTest::defaultProviderIsMetric()
{
    FactMetaData::setUnitsOptionProvider(nullptr);
    // The default answers match what setMetric() writes, so tests behave alike with either
    // provider until an option is changed.
    QCOMPARE(FactMetaData::unitsOption(Kind::HorizontalDistance), 1u);
    QCOMPARE(FactMetaData::unitsOption(Kind::Area), 1u);
    QCOMPARE(FactMetaData::unitsOption(Kind::Temperature), 0u);
    QCOMPARE(FactMetaData::unitsOption(Kind::Weight), 0u);
    QCOMPARE(FactMetaData::appSettingsSpeedUnitsString(), QStringLiteral("m/s"));
    // QtTest calls initTestCase() just once, so the array-based provider must be installed again
    // by hand. Otherwise setOption() would have no effect in the tests that follow.
    initTestCase();
}

// Rows named "none" use an option that matches no unit and expect the metric name instead.
// Temperature has no row, since the switch in appUnitsStrings() makes no call for it.
void FactUnitsTest::appUnitsStrings_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<uint>("option");
    QTest::addColumn<QString>("units");

    QTest::newRow("horizontal feet") << Kind::HorizontalDistance << 0u << "ft";
    QTest::newRow("horizontal meters") << Kind::HorizontalDistance << 1u << "m";
    QTest::newRow("horizontal none") << Kind::HorizontalDistance << 7u << "m";
    QTest::newRow("vertical feet") << Kind::VerticalDistance << 0u << "ft";
    QTest::newRow("vertical meters") << Kind::VerticalDistance << 1u << "m";
    QTest::newRow("vertical none") << Kind::VerticalDistance << 7u << "m";
    QTest::newRow("area ft^2") << Kind::Area << 0u << "ft^2";
    QTest::newRow("area m^2") << Kind::Area << 1u << "m^2";
    QTest::newRow("area km^2") << Kind::Area << 2u << "km^2";
    QTest::newRow("area ha") << Kind::Area << 3u << "ha";
    QTest::newRow("area ac") << Kind::Area << 4u << "ac";
    QTest::newRow("area mi^2") << Kind::Area << 5u << "mi^2";
    QTest::newRow("area none") << Kind::Area << 6u << "m^2";
    QTest::newRow("speed ft/s") << Kind::Speed << 0u << "ft/s";
    QTest::newRow("speed m/s") << Kind::Speed << 1u << "m/s";
    QTest::newRow("speed mph") << Kind::Speed << 2u << "mph";
    QTest::newRow("speed km/h") << Kind::Speed << 3u << "km/h";
    QTest::newRow("speed kn") << Kind::Speed << 4u << "kn";
    QTest::newRow("speed none") << Kind::Speed << 5u << "m/s";
    QTest::newRow("weight g") << Kind::Weight << 0u << "g";
    QTest::newRow("weight kg") << Kind::Weight << 1u << "kg";
    QTest::newRow("weight oz") << Kind::Weight << 2u << "oz";
    QTest::newRow("weight lbs") << Kind::Weight << 3u << "lbs";
    QTest::newRow("weight none") << Kind::Weight << 4u << "g";
}

void FactUnitsTest::appUnitsStrings()
{
    QFETCH(Kind, kind);
    QFETCH(uint, option);
    QFETCH(QString, units);
    setOption(kind, option);
    QString actual;
    switch (kind) {
    case Kind::HorizontalDistance:
        actual = FactMetaData::appSettingsHorizontalDistanceUnitsString();
        break;
    case Kind::VerticalDistance:
        actual = FactMetaData::appSettingsVerticalDistanceUnitsString();
        break;
    case Kind::Area:
        actual = FactMetaData::appSettingsAreaUnitsString();
        break;
    case Kind::Speed:
        actual = FactMetaData::appSettingsSpeedUnitsString();
        break;
    case Kind::Weight:
        actual = FactMetaData::appSettingsWeightUnitsString();
        break;
    // Present so that the switch names all six kinds. No row gets here; actual would stay empty.
    case Kind::Temperature:
        break;
    }
    QCOMPARE(actual, units);
}

// One pair per row is checked in both directions: raw must convert to cooked, and cooked back to
// raw. Rows with an unmatched option expect the number unchanged.
void FactUnitsTest::appConversions_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<uint>("option");
    QTest::addColumn<double>("raw");
    QTest::addColumn<double>("cooked");

    QTest::newRow("horizontal feet") << Kind::HorizontalDistance << 0u << 3.048 << 10.0;
    QTest::newRow("horizontal meters") << Kind::HorizontalDistance << 1u << 3.048 << 3.048;
    QTest::newRow("horizontal none") << Kind::HorizontalDistance << 7u << 3.048 << 3.048;
    QTest::newRow("vertical feet") << Kind::VerticalDistance << 0u << 30.48 << 100.0;
    QTest::newRow("vertical meters") << Kind::VerticalDistance << 1u << 30.48 << 30.48;
    // 10 * 10.7639 = 107.639 ft^2. On the way back 107.639 * 0.0929 gives about 9.9997, within the
    // 0.01 allowed for areas.
    QTest::newRow("area ft^2") << Kind::Area << 0u << 10.0 << 107.639;
    QTest::newRow("area km^2") << Kind::Area << 2u << 3000000.0 << 3.0;
    QTest::newRow("area ha") << Kind::Area << 3u << 25000.0 << 2.5;
    QTest::newRow("area ac") << Kind::Area << 4u << 10000.0 << 2.47105;
    QTest::newRow("area mi^2") << Kind::Area << 5u << 10000000.0 << 3.86102;
    QTest::newRow("area none") << Kind::Area << 6u << 12.0 << 12.0;
    QTest::newRow("speed ft/s") << Kind::Speed << 0u << 3.048 << 10.0;
    QTest::newRow("speed mph") << Kind::Speed << 2u << 0.44704 << 1.0;
    QTest::newRow("speed km/h") << Kind::Speed << 3u << 10.0 << 36.0;
    // Written as a quotient, because a shortened constant such as 0.5144 would fail the 1e-9
    // tolerance.
    QTest::newRow("speed kn") << Kind::Speed << 4u << 1852.0 / 3600.0 << 1.0;
    QTest::newRow("weight kg") << Kind::Weight << 1u << 2500.0 << 2.5;
    QTest::newRow("weight oz") << Kind::Weight << 2u << 283.495 << 10.0;
    QTest::newRow("weight lbs") << Kind::Weight << 3u << 453.592 << 1.0;
    QTest::newRow("weight none") << Kind::Weight << 9u << 5.0 << 5.0;
}

void FactUnitsTest::appConversions()
{
    QFETCH(Kind, kind);
    QFETCH(uint, option);
    QFETCH(double, raw);
    QFETCH(double, cooked);
    // Both directions are computed after this call, as the static functions read the option when
    // they are called.
    setOption(kind, option);

    QVariant toCooked;
    QVariant toRaw;
    switch (kind) {
    case Kind::HorizontalDistance:
        toCooked = FactMetaData::metersToAppSettingsHorizontalDistanceUnits(raw);
        toRaw = FactMetaData::appSettingsHorizontalDistanceUnitsToMeters(cooked);
        break;
    case Kind::VerticalDistance:
        toCooked = FactMetaData::metersToAppSettingsVerticalDistanceUnits(raw);
        toRaw = FactMetaData::appSettingsVerticalDistanceUnitsToMeters(cooked);
        break;
    case Kind::Area:
        toCooked = FactMetaData::squareMetersToAppSettingsAreaUnits(raw);
        toRaw = FactMetaData::appSettingsAreaUnitsToSquareMeters(cooked);
        break;
    case Kind::Speed:
        toCooked = FactMetaData::metersSecondToAppSettingsSpeedUnits(raw);
        toRaw = FactMetaData::appSettingsSpeedUnitsToMetersSecond(cooked);
        break;
    case Kind::Weight:
        toCooked = FactMetaData::gramsToAppSettingsWeightUnits(raw);
        toRaw = FactMetaData::appSettingsWeightUnitsToGrams(cooked);
        break;
    case Kind::Temperature:
        break;
    }
    // The way to cooked units is checked strictly for areas too, because the table holds the
    // results of the same rounded factors.
    QVERIFY2(closeTo(toCooked.toDouble(), cooked), qPrintable(QString::number(toCooked.toDouble(), 'g', 17)));
    // Area factors are rounded constants, so the way back is only close.
    const double back = toRaw.toDouble();
    // Areas may be off by a thousandth of the raw value on the way back; the other kinds must
    // return within the tolerance of closeTo().
    QVERIFY2(kind == Kind::Area ? std::fabs(back - raw) <= 1e-3 * raw : closeTo(back, raw),
             qPrintable(QString::number(back, 'g', 17)));

}

// Goes through properties and invokeMethod by name, as QML does, so it also checks that the
// members are visible to the meta-object system and not just that they compute correctly.
void FactUnitsTest::qmlUnitsConversion()
{
    // Created before the options are set; the results below still follow them, so the object keeps
    // no copy of the choices from its construction.
    QmlUnitsConversion conversion;
    setOption(Kind::HorizontalDistance, 0);
    setOption(Kind::Speed, 4);
    setOption(Kind::Weight, 1);
    setOption(Kind::Area, 3);
    setOption(Kind::VerticalDistance, 0);

    QCOMPARE(conversion.property("appSettingsHorizontalDistanceUnitsString").toString(), QStringLiteral("ft"));
    QCOMPARE(conversion.property("appSettingsVerticalDistanceUnitsString").toString(), QStringLiteral("ft"));
    QCOMPARE(conversion.property("appSettingsAreaUnitsString").toString(), QStringLiteral("ha"));
    QCOMPARE(conversion.property("appSettingsWeightUnitsString").toString(), QStringLiteral("kg"));
    QCOMPARE(conversion.property("appSettingsSpeedUnitsString").toString(), QStringLiteral("kn"));

    QVariant result;
    // invokeMethod returns false when the name or the argument types do not match, so its result
    // is verified before the value is used.
    QVERIFY(QMetaObject::invokeMethod(&conversion, "metersToAppSettingsHorizontalDistanceUnits",
                                      Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, QVariant(3.048))));
    QVERIFY(closeTo(result.toDouble(), 10.0));
    // Kilograms are selected, so 2.0 is read as 2 kg and gives 2000 g. The variable result is
    // overwritten by each call.
    QVERIFY(QMetaObject::invokeMethod(&conversion, "appSettingsWeightUnitsToGrams", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QVariant(2.0))));
    QVERIFY(closeTo(result.toDouble(), 2000.0));
    // With hectares chosen, 20000 m^2 / 10000 = 2 ha.
    QVERIFY(QMetaObject::invokeMethod(&conversion, "squareMetersToAppSettingsAreaUnits",
                                      Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, QVariant(20000.0))));
    QVERIFY(closeTo(result.toDouble(), 2.0));
    QVERIFY(QMetaObject::invokeMethod(&conversion, "metersSecondToAppSettingsSpeedUnits",
                                      Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, QVariant(1852.0 / 3600.0))));
    QVERIFY(closeTo(result.toDouble(), 1.0));

    // The angle functions work on plain doubles and do not depend on the unit choices, hence the
    // different argument type.
    double angle = 0;
    QVERIFY(QMetaObject::invokeMethod(&conversion, "degreesToRadians", Q_RETURN_ARG(double, angle),
                                      Q_ARG(double, 180.0)));
    QVERIFY(closeTo(angle, M_PI));
    QVERIFY(QMetaObject::invokeMethod(&conversion, "radiansToDegrees", Q_RETURN_ARG(double, angle),
                                      Q_ARG(double, M_PI / 2)));
    QVERIFY(closeTo(angle, 90.0));
}

// Brings its own main(), so this test is built as a separate program from other tests that do the
// same.
QTEST_GUILESS_MAIN(FactUnitsTest)
#include "FactUnitsTest.moc"
