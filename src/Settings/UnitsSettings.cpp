/*
 * Offers one setting for each kind of unit, built when it is first asked for. Every public getter
 * hands its own cached pointer and its kind to _unitsFact(), which turns a static table entry into
 * a fact whose raw value is an index into the table's strings. option() reads that index back
 * through unitsFact(). Only position ties the strings to the enums of the header, so the two must
 * keep the same order. The first default comes from the system locale by way of defaultOption(),
 * which leaves the metric case to metricOption().
 */
#include "UnitsSettings.h"

#include "SettingsFact.h"

#include <QtCore/QCoreApplication>

using Kind = FactMetaData::UnitsKind;

namespace {

// The string at position i is the label for raw value i. The texts are untranslated source
// strings.
struct UnitsFactInfo
{
    const char *name;
    const char *shortDescription;
    QList<const char *> strings;
};

// The tables are local statics, built on the first call and alive until the program ends, so the
// returned reference stays valid. QT_TRANSLATE_NOOP only marks the texts for extraction; the
// lookup waits until a fact is built, by which time translators can be installed.
const UnitsFactInfo &unitsFactInfo(Kind kind)
{
    static const UnitsFactInfo horizontal{
        "horizontalDistanceUnits", QT_TRANSLATE_NOOP("UnitsSettings", "Horizontal Distance"),
        {QT_TRANSLATE_NOOP("UnitsSettings", "Feet"), QT_TRANSLATE_NOOP("UnitsSettings", "Meters")}};
    static const UnitsFactInfo vertical{
        "verticalDistanceUnits", QT_TRANSLATE_NOOP("UnitsSettings", "Vertical Distance"),
        {QT_TRANSLATE_NOOP("UnitsSettings", "Feet"), QT_TRANSLATE_NOOP("UnitsSettings", "Meters")}};
    // Same order as AreaUnits: index 5, "SquareMiles", is AreaUnitsSquareMiles. An entry inserted
    // in the middle would shift the meaning of the later indices, so a new unit belongs at the end
    // of both lists.
    static const UnitsFactInfo area{"areaUnits",
                                    QT_TRANSLATE_NOOP("UnitsSettings", "Area"),
                                    {QT_TRANSLATE_NOOP("UnitsSettings", "SquareFeet"),
                                     QT_TRANSLATE_NOOP("UnitsSettings", "SquareMeters"),
                                     QT_TRANSLATE_NOOP("UnitsSettings", "SquareKilometers"),
                                     QT_TRANSLATE_NOOP("UnitsSettings", "Hectares"),
                                     QT_TRANSLATE_NOOP("UnitsSettings", "Acres"),
                                     QT_TRANSLATE_NOOP("UnitsSettings", "SquareMiles")}};
    static const UnitsFactInfo speed{"speedUnits",
                                     QT_TRANSLATE_NOOP("UnitsSettings", "Speed"),
                                     {QT_TRANSLATE_NOOP("UnitsSettings", "Feet/second"),
                                      QT_TRANSLATE_NOOP("UnitsSettings", "Meters/second"),
                                      QT_TRANSLATE_NOOP("UnitsSettings", "Miles/hour"),
                                      QT_TRANSLATE_NOOP("UnitsSettings", "Kilometers/hour"),
                                      QT_TRANSLATE_NOOP("UnitsSettings", "Knots")}};
    static const UnitsFactInfo temperature{
        "temperatureUnits", QT_TRANSLATE_NOOP("UnitsSettings", "Temperature"),
        {QT_TRANSLATE_NOOP("UnitsSettings", "Celsius"), QT_TRANSLATE_NOOP("UnitsSettings", "Fahrenheit")}};
    static const UnitsFactInfo weight{"weightUnits",
                                      QT_TRANSLATE_NOOP("UnitsSettings", "Weight"),
                                      {QT_TRANSLATE_NOOP("UnitsSettings", "Grams"),
                                       QT_TRANSLATE_NOOP("UnitsSettings", "Kilograms"),
                                       QT_TRANSLATE_NOOP("UnitsSettings", "Ounces"),
                                       QT_TRANSLATE_NOOP("UnitsSettings", "Pounds")}};
    // Without a default label the compiler can warn when a new kind is not handled. Weight leaves
    // the switch for the final return, which gives every path a result.
    switch (kind) {
    case Kind::HorizontalDistance:
        return horizontal;
    case Kind::VerticalDistance:
        return vertical;
    case Kind::Area:
        return area;
    case Kind::Speed:
        return speed;
    case Kind::Temperature:
        return temperature;
    case Kind::Weight:
        break;
    }
    return weight;
}

// The context has to equal the one in the QT_TRANSLATE_NOOP marks; under another context the
// lookup finds nothing and returns the English text.
QString translated(const char *text)
{
    return QCoreApplication::translate("UnitsSettings", text);
}

} // namespace

UnitsSettings::UnitsSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("Units"), QStringLiteral("Units"), parent)
{
    _registerQmlType<UnitsSettings>("UnitsSettings");
}

// The two imperial systems share every answer but weight: the UK system gives grams (0), the US
// one ounces (2). The system is a parameter, so the result does not depend on the machine's
// locale.
uint UnitsSettings::defaultOption(Kind kind, QLocale::MeasurementSystem system)
{
    if (system == QLocale::MetricSystem) {
        return metricOption(kind);
    }
    switch (kind) {
    case Kind::HorizontalDistance:
        return HorizontalDistanceUnitsFeet;
    case Kind::VerticalDistance:
        return VerticalDistanceUnitsFeet;
    case Kind::Area:
        return AreaUnitsSquareMiles;
    case Kind::Speed:
        return SpeedUnitsMilesPerHour;
    case Kind::Temperature:
        return TemperatureUnitsFarenheit;
    case Kind::Weight:
        break;
    }
    // Only the United States system weighs in ounces.
    return system == QLocale::ImperialUSSystem ? WeightUnitsOz : WeightUnitsGrams;
}

// The index differs by kind: 1 for both distances, area and speed, but 0 for temperature and
// weight. Callers therefore cannot compare against one fixed number.
uint UnitsSettings::metricOption(Kind kind)
{
    switch (kind) {
    case Kind::HorizontalDistance:
        return HorizontalDistanceUnitsMeters;
    case Kind::VerticalDistance:
        return VerticalDistanceUnitsMeters;
    case Kind::Area:
        return AreaUnitsSquareMeters;
    case Kind::Speed:
        return SpeedUnitsMetersPerSecond;
    case Kind::Temperature:
        return TemperatureUnitsCelsius;
    case Kind::Weight:
        break;
    }
    return WeightUnitsGrams;
}

// The pointer is taken by reference so that the assignment at the end fills the caller's member.
// Later calls return that same object, which the CONSTANT properties of the class rely on.
SettingsFact *UnitsSettings::_unitsFact(SettingsFact *&fact, Kind kind)
{
    if (fact) {
        return fact;
    }
    const UnitsFactInfo &info = unitsFactInfo(kind);

    QStringList strings;
    QVariantList values;
    for (qsizetype i = 0; i < info.strings.size(); i++) {
        strings << translated(info.strings.at(i));
        // Held as unsigned integers, the type of the fact's raw value, so that values compare equal.
        values << QVariant::fromValue(static_cast<uint>(i));
    }

    auto *metaData = new FactMetaData(FactMetaData::valueTypeUint32, this);
    metaData->setName(QString::fromLatin1(info.name));
    metaData->setShortDescription(translated(info.shortDescription));
    metaData->setEnumInfo(strings, values);
    // Worked out once, when the fact is built: for area a metric locale gives 1 and a US one gives
    // 5. A locale changed afterwards does not alter it.
    metaData->setRawDefaultValue(defaultOption(kind, QLocale::system().measurementSystem()));
    metaData->setZvtRebootRequired(true);

    fact = new SettingsFact(settingsGroup(), metaData, this);
    return fact;
}

// In each of these getters the member and the kind must belong together, because _unitsFact()
// looks at the kind only while the member is still null.
Fact *UnitsSettings::horizontalDistanceUnits()
{
    return _unitsFact(_horizontalDistanceUnitsFact, Kind::HorizontalDistance);
}

Fact *UnitsSettings::verticalDistanceUnits()
{
    return _unitsFact(_verticalDistanceUnitsFact, Kind::VerticalDistance);
}

Fact *UnitsSettings::areaUnits()
{
    return _unitsFact(_areaUnitsFact, Kind::Area);
}

Fact *UnitsSettings::speedUnits()
{
    return _unitsFact(_speedUnitsFact, Kind::Speed);
}

Fact *UnitsSettings::temperatureUnits()
{
    return _unitsFact(_temperatureUnitsFact, Kind::Temperature);
}

Fact *UnitsSettings::weightUnits()
{
    return _unitsFact(_weightUnitsFact, Kind::Weight);
}

// Goes through the getters, so a fact that does not exist yet is created here and the result is
// not null.
Fact *UnitsSettings::unitsFact(Kind kind)
{
    switch (kind) {
    case Kind::HorizontalDistance:
        return horizontalDistanceUnits();
    case Kind::VerticalDistance:
        return verticalDistanceUnits();
    case Kind::Area:
        return areaUnits();
    case Kind::Speed:
        return speedUnits();
    case Kind::Temperature:
        return temperatureUnits();
    case Kind::Weight:
        break;
    }
    return weightUnits();
}

// The number has a meaning only together with its kind: 1 is meters for a distance but Fahrenheit
// for a temperature.
uint UnitsSettings::option(Kind kind)
{
    return unitsFact(kind)->rawValue().toUInt();
}
