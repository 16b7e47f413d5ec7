// Unit translators of FactMetaData: the translator functions, the two translation tables, the choice of a
// metadata object's translator pair and the application's unit conversion functions.

#include "FactMetaData.h"

#include <cmath>
#include <limits>

namespace {

using Kind = FactMetaData::UnitsKind;

// One fixed conversion from a raw unit, in which a fact's value is held, to a cooked unit, in
// which it is presented. rawTranslator takes raw to cooked and cookedTranslator takes cooked back
// to raw, so the two must be inverses: for "centi-degrees", 1250 becomes 12.5 deg and 12.5 becomes
// 1250. The names are compared without regard to case, and the first matching row is used.
struct BuiltInTranslation
{
    const char *rawUnits;
    const char *cookedUnits;
    FactMetaData::Translator rawTranslator;
    FactMetaData::Translator cookedTranslator;
};

// A conversion that applies only while the user's choice for this kind of quantity equals option.
// Several rows share a raw unit and differ in option, so the table needs a row for each choice
// that is to take effect. Metric choices have rows too, with identity translators, so that
// selecting them replaces a conversion set earlier.
struct UnitsSettingsTranslation
{
    const char *rawUnits;
    const char *cookedUnits;
    Kind kind;
    uint option;
    FactMetaData::Translator rawTranslator;
    FactMetaData::Translator cookedTranslator;
};

// Applied whatever the user's unit choices.
const BuiltInTranslation kBuiltInTranslations[] = {
    {"centi-degrees", "deg", FactMetaData::_centiDegreesToDegrees, FactMetaData::_degreesToCentiDegrees},
    {"radians", "deg", FactMetaData::_radiansToDegrees, FactMetaData::_degreesToRadians},
    {"rad", "deg", FactMetaData::_radiansToDegrees, FactMetaData::_degreesToRadians},
    {"gimbal-degrees", "deg", FactMetaData::_negateTranslator, FactMetaData::_negateTranslator},
    {"norm", "%", FactMetaData::_normToPercent, FactMetaData::_percentToNorm},
};

// Options: horizontal and vertical distance 0 feet, 1 metres; area 0 ft^2, 1 m^2, 2 km^2, 3 ha, 4 ac, 5 mi^2;
// speed 0 ft/s, 1 m/s, 2 mph, 3 km/h, 4 kn; temperature 0 C, 1 F; weight 0 g, 1 kg, 2 oz, 3 lbs.
const UnitsSettingsTranslation kUnitsSettingsTranslations[] = {
    {"m", "m", Kind::HorizontalDistance, 1, FactMetaData::_identityTranslator, FactMetaData::_identityTranslator},
    {"meter", "meter", Kind::HorizontalDistance, 1, FactMetaData::_identityTranslator,
     FactMetaData::_identityTranslator},
    {"meters", "meters", Kind::HorizontalDistance, 1, FactMetaData::_identityTranslator,
     FactMetaData::_identityTranslator},
    {"vertical m", "m", Kind::VerticalDistance, 1, FactMetaData::_identityTranslator,
     FactMetaData::_identityTranslator},
    {"cm/px", "cm/px", Kind::HorizontalDistance, 1, FactMetaData::_identityTranslator,
     FactMetaData::_identityTranslator},
    {"m/s", "m/s", Kind::Speed, 1, FactMetaData::_identityTranslator, FactMetaData::_identityTranslator},
    {"C", "C", Kind::Temperature, 0, FactMetaData::_identityTranslator, FactMetaData::_identityTranslator},
    {"m^2", "m^2", Kind::Area, 1, FactMetaData::_identityTranslator, FactMetaData::_identityTranslator},
    {"m", "ft", Kind::HorizontalDistance, 0, FactMetaData::_metersToFeet, FactMetaData::_feetToMeters},
    {"meter", "ft", Kind::HorizontalDistance, 0, FactMetaData::_metersToFeet, FactMetaData::_feetToMeters},
    {"meters", "ft", Kind::HorizontalDistance, 0, FactMetaData::_metersToFeet, FactMetaData::_feetToMeters},
    {"vertical m", "ft", Kind::VerticalDistance, 0, FactMetaData::_metersToFeet, FactMetaData::_feetToMeters},
    {"cm/px", "in/px", Kind::HorizontalDistance, 0, FactMetaData::_centimetersToInches,
     FactMetaData::_inchesToCentimeters},
    {"m^2", "km^2", Kind::Area, 2, FactMetaData::_squareMetersToSquareKilometers,
     FactMetaData::_squareKilometersToSquareMeters},
    {"m^2", "ha", Kind::Area, 3, FactMetaData::_squareMetersToHectares, FactMetaData::_hectaresToSquareMeters},
    {"m^2", "ft^2", Kind::Area, 0, FactMetaData::_squareMetersToSquareFeet,
     FactMetaData::_squareFeetToSquareMeters},
    {"m^2", "ac", Kind::Area, 4, FactMetaData::_squareMetersToAcres, FactMetaData::_acresToSquareMeters},
    {"m^2", "mi^2", Kind::Area, 5, FactMetaData::_squareMetersToSquareMiles,
     FactMetaData::_squareMilesToSquareMeters},
    {"m/s", "ft/s", Kind::Speed, 0, FactMetaData::_metersToFeet, FactMetaData::_feetToMeters},
    {"m/s", "mph", Kind::Speed, 2, FactMetaData::_metersPerSecondToMilesPerHour,
     FactMetaData::_milesPerHourToMetersPerSecond},
    {"m/s", "km/h", Kind::Speed, 3, FactMetaData::_metersPerSecondToKilometersPerHour,
     FactMetaData::_kilometersPerHourToMetersPerSecond},
    {"m/s", "kn", Kind::Speed, 4, FactMetaData::_metersPerSecondToKnots, FactMetaData::_knotsToMetersPerSecond},
    {"C", "F", Kind::Temperature, 1, FactMetaData::_celsiusToFahrenheit, FactMetaData::_fahrenheitToCelsius},
    {"g", "g", Kind::Weight, 0, FactMetaData::_identityTranslator, FactMetaData::_identityTranslator},
    {"g", "kg", Kind::Weight, 1, FactMetaData::_gramsToKilograms, FactMetaData::_kilogramsToGrams},
    {"g", "oz", Kind::Weight, 2, FactMetaData::_gramsToOunces, FactMetaData::_ouncesToGrams},
    {"g", "lbs", Kind::Weight, 3, FactMetaData::_gramsToPounds, FactMetaData::_poundsToGrams},
};

// Metric choices: no conversion. Used until the units settings provide the user's choices.
uint metricOption(Kind kind)
{
    // The number of the metric choice is not the same for each kind: for speed 1 is m/s and 0 is
    // ft/s, but for weight 0 is grams and 1 is kilograms. A new kind must be placed in the right
    // group, or its default would convert.
    switch (kind) {
    case Kind::HorizontalDistance:
    case Kind::VerticalDistance:
    case Kind::Area:
    case Kind::Speed:
        return 1;
    case Kind::Temperature:
    case Kind::Weight:
        break;
    }
    return 0;
}

// Holds the one provider shared by the whole application. It is returned by reference so that
// setUnitsOptionProvider() can replace it in place. It starts empty, which unitsOption() takes as
// a request for metric choices.
FactMetaData::UnitsOptionProvider &unitsOptionProvider()
{
    // Never destroyed: the settings manager, made before its first use, resets it when it goes at exit.
    static auto *provider = new FactMetaData::UnitsOptionProvider;
    return *provider;
}

// The row of the units-settings table for a raw unit and kind under the user's current choice.
const UnitsSettingsTranslation *findAppSettingsRow(const char *rawUnits, Kind kind)
{
    // The choice is read on each call, so a changed setting takes effect with the next conversion.
    // The translators stored in a FactMetaData object, by contrast, stay as they are until they
    // are selected again.
    const uint option = FactMetaData::unitsOption(kind);
    const QString units = QString::fromLatin1(rawUnits).toLower();
    for (const UnitsSettingsTranslation &row : kUnitsSettingsTranslations) {
        // Kind and option are compared first, and the strings are built only for rows that pass.
        // The returned pointer refers to the constant table, so it stays valid and nobody has to
        // free it.
        if (row.kind == kind && row.option == option && QString::fromLatin1(row.rawUnits).toLower() == units) {
            return &row;
        }
    }
    // Reached when the table has no row for the current choice, for example an option number
    // beyond those listed. The helpers below then fall back to the raw unit and the unchanged
    // value, so that unit and number still agree.
    return nullptr;
}

QString appUnitsString(const char *rawUnits, Kind kind)
{
    const UnitsSettingsTranslation *row = findAppSettingsRow(rawUnits, kind);
    return QString::fromLatin1(row ? row->cookedUnits : rawUnits);
}

// Converts from the raw unit to the user's unit with the row's rawTranslator. With feet chosen,
// 100 m becomes about 328.08.
QVariant appToCooked(const char *rawUnits, Kind kind, const QVariant &value)
{
    const UnitsSettingsTranslation *row = findAppSettingsRow(rawUnits, kind);
    return row ? row->rawTranslator(value) : value;
}

// The reverse of appToCooked(). It finds the same row but uses its cookedTranslator, so a value
// entered in the user's unit comes back in the raw unit as long as the choice has not changed in
// between.
QVariant appToRaw(const char *rawUnits, Kind kind, const QVariant &value)
{
    const UnitsSettingsTranslation *row = findAppSettingsRow(rawUnits, kind);
    return row ? row->cookedTranslator(value) : value;
}

} // namespace

// ---- Translators

QVariant FactMetaData::_centiDegreesToDegrees(const QVariant &centiDegrees)
{
    return QVariant(centiDegrees.toDouble() / 100.0);
}

// Unlike the other translators here this one gives a whole number, a qint32. It rounds to the
// nearest, with halves going away from zero: 12.346 gives 1234.6 and then 1235, and -12.346 gives
// -1235.
QVariant FactMetaData::_degreesToCentiDegrees(const QVariant &degrees)
{
    const double product = degrees.toDouble() * 100.0;
    // NaN passes through std::clamp() unchanged and cannot be cast to an integer, so it is turned
    // into 0 first.
    if (std::isnan(product)) {
        return QVariant(0);
    }
    // Truncation goes toward zero, so the half must carry the sign of the product; adding 0.5 to a
    // negative product would pull it toward zero instead of rounding it.
    const double rounded = std::trunc(product >= 0 ? product + 0.5 : product - 0.5);
    // Limiting comes before the cast, because casting a double outside the qint32 range is
    // undefined. An angle of 30000000 degrees gives 3000000000, which is held at 2147483647;
    // infinities end at the limits too.
    const double limited = std::clamp(rounded, static_cast<double>(std::numeric_limits<qint32>::min()),
                                      static_cast<double>(std::numeric_limits<qint32>::max()));
    return QVariant(static_cast<qint32>(limited));
}

QVariant FactMetaData::_radiansToDegrees(const QVariant &radians)
{
    // The factor is 180 divided by pi, and the reverse function uses pi divided by 180. An angle
    // of 1.5707963 radians comes out as about 90 degrees.
    return QVariant(radians.toDouble() * 57.29577951308232);
}

QVariant FactMetaData::_degreesToRadians(const QVariant &degrees)
{
    return QVariant(degrees.toDouble() * 0.017453292519943295);
}

// Reverses the sign and is its own inverse, which is why the "gimbal-degrees" row uses it in both
// directions: 30 becomes -30 and -30 becomes 30.
QVariant FactMetaData::_negateTranslator(const QVariant &value)
{
    return QVariant(value.toDouble() * -1.0);
}

QVariant FactMetaData::_normToPercent(const QVariant &normalized)
{
    // Scales a fraction to a percentage, so 0.25 becomes 25. Values outside 0 to 1 are scaled in
    // the same way and not limited.
    return QVariant(normalized.toDouble() * 100.0);
}

QVariant FactMetaData::_percentToNorm(const QVariant &percent)
{
    return QVariant(percent.toDouble() / 100.0);
}

// One foot is exactly 0.3048 m. The table also uses this pair for m/s and ft/s, since the time
// unit is the same on both sides and only the length changes.
QVariant FactMetaData::_metersToFeet(const QVariant &meters)
{
    return QVariant(meters.toDouble() / 0.3048);
}

QVariant FactMetaData::_feetToMeters(const QVariant &feet)
{
    return QVariant(feet.toDouble() * 0.3048);
}

// Used for "cm/px" to "in/px", where the pixel is common to both units and only the length is
// converted. One inch is exactly 2.54 cm.
QVariant FactMetaData::_centimetersToInches(const QVariant &centimeters)
{
    return QVariant(centimeters.toDouble() / 2.54);
}

QVariant FactMetaData::_inchesToCentimeters(const QVariant &inches)
{
    return QVariant(inches.toDouble() * 2.54);
}

QVariant FactMetaData::_squareMetersToSquareKilometers(const QVariant &squareMeters)
{
    return QVariant(squareMeters.toDouble() * 0.000001);
}

QVariant FactMetaData::_squareKilometersToSquareMeters(const QVariant &squareKilometers)
{
    return QVariant(squareKilometers.toDouble() * 1000000.0);
}

// One hectare is 10000 square metres, so 25000 m^2 becomes 2.5 ha.
QVariant FactMetaData::_squareMetersToHectares(const QVariant &squareMeters)
{
    return QVariant(squareMeters.toDouble() * 0.0001);
}

QVariant FactMetaData::_hectaresToSquareMeters(const QVariant &hectares)
{
    return QVariant(hectares.toDouble() * 10000.0);
}

QVariant FactMetaData::_squareMetersToSquareFeet(const QVariant &squareMeters)
{
    return QVariant(squareMeters.toDouble() * 10.7639);
}

QVariant FactMetaData::_squareFeetToSquareMeters(const QVariant &squareFeet)
{
    return QVariant(squareFeet.toDouble() * 0.0929);
}

// 10000 m^2, which is one hectare, becomes 2.47105 acres.
QVariant FactMetaData::_squareMetersToAcres(const QVariant &squareMeters)
{
    return QVariant(squareMeters.toDouble() * 0.000247105);
}

QVariant FactMetaData::_acresToSquareMeters(const QVariant &acres)
{
    return QVariant(acres.toDouble() * 4046.86);
}

QVariant FactMetaData::_squareMetersToSquareMiles(const QVariant &squareMeters)
{
    return QVariant(squareMeters.toDouble() * 0.000000386102);
}

QVariant FactMetaData::_squareMilesToSquareMeters(const QVariant &squareMiles)
{
    return QVariant(squareMiles.toDouble() * 2589988.11);
}

// Dividing by 1609.344 gives miles per second, and 3600 seconds make the hour: 10 m/s becomes
// about 22.37 mph.
QVariant FactMetaData::_metersPerSecondToMilesPerHour(const QVariant &metersPerSecond)
{
    return QVariant(metersPerSecond.toDouble() / 1609.344 * 3600.0);
}

QVariant FactMetaData::_milesPerHourToMetersPerSecond(const QVariant &milesPerHour)
{
    return QVariant(milesPerHour.toDouble() * 1609.344 / 3600.0);
}

// The same two steps with 1000 m to the kilometre, so 10 m/s becomes 36 km/h.
QVariant FactMetaData::_metersPerSecondToKilometersPerHour(const QVariant &metersPerSecond)
{
    return QVariant(metersPerSecond.toDouble() / 1000.0 * 3600.0);
}

QVariant FactMetaData::_kilometersPerHourToMetersPerSecond(const QVariant &kilometersPerHour)
{
    return QVariant(kilometersPerHour.toDouble() * 1000.0 / 3600.0);
}

// A knot is one nautical mile of 1852 m per hour, so 10 m/s becomes about 19.44 kn. The factor in
// the reverse function is 1852 divided by 3600.
QVariant FactMetaData::_metersPerSecondToKnots(const QVariant &metersPerSecond)
{
    return QVariant(metersPerSecond.toDouble() * 3600.0 / 1852.0);
}

QVariant FactMetaData::_knotsToMetersPerSecond(const QVariant &knots)
{
    return QVariant(knots.toDouble() * 0.5144444444444445);
}

// Scale first, then offset: 25 C gives 45 and then 77 F. This suits temperature readings; a
// difference between two temperatures would wrongly pick up the 32.
QVariant FactMetaData::_celsiusToFahrenheit(const QVariant &celsius)
{
    return QVariant(celsius.toDouble() * 1.8 + 32.0);
}

QVariant FactMetaData::_fahrenheitToCelsius(const QVariant &fahrenheit)
{
    // The offset has to come off before scaling, the reverse order of the function above: 77 F
    // gives 45 and then 25 C.
    return QVariant((fahrenheit.toDouble() - 32.0) * 0.5555555555555556);
}

QVariant FactMetaData::_gramsToKilograms(const QVariant &grams)
{
    return QVariant(grams.toDouble() / 1000.0);
}

QVariant FactMetaData::_kilogramsToGrams(const QVariant &kilograms)
{
    return QVariant(kilograms.toDouble() * 1000.0);
}

// Based on the avoirdupois ounce of 28.3495 g, so 1000 g becomes about 35.27 oz.
QVariant FactMetaData::_gramsToOunces(const QVariant &grams)
{
    return QVariant(grams.toDouble() / 28.3495);
}

QVariant FactMetaData::_ouncesToGrams(const QVariant &ounces)
{
    return QVariant(ounces.toDouble() * 28.3495);
}

// Based on the avoirdupois pound of 453.592 g, so 1000 g becomes about 2.205 lbs.
QVariant FactMetaData::_gramsToPounds(const QVariant &grams)
{
    return QVariant(grams.toDouble() / 453.592);
}

QVariant FactMetaData::_poundsToGrams(const QVariant &pounds)
{
    return QVariant(pounds.toDouble() * 453.592);
}

// ---- Translator selection

void FactMetaData::setRawUnits(const QString &rawUnits)
{
    _rawUnits = rawUnits;
    // The cooked unit starts out equal to the raw one, so a unit that neither table handles is
    // shown under its own name. This has to precede the selection, which overwrites it when a row
    // matches.
    _cookedUnits = rawUnits;
    selectBuiltInTranslators();
}

// Sets the unit name and both translators in one place, so that a displayed unit always changes
// together with the functions that produce its values.
void FactMetaData::_setBuiltInTranslator(const QString &cookedUnits, Translator rawTranslator,
                                         Translator cookedTranslator)
{
    _cookedUnits = cookedUnits;
    _rawTranslator = rawTranslator;
    _cookedTranslator = cookedTranslator;
}

// Tries the cases in order of priority: labelled facts are left unconverted, then the fixed table
// is searched, and only then the table that depends on the user's choices. The fixed conversions
// apply to every value type, integers included.
void FactMetaData::selectBuiltInTranslators()
{
    // The values of such facts stand for labels or bits, not quantities. Scaling them would leave
    // numbers that no longer match the labels, so the identity translators are set and the raw
    // unit is kept.
    if (!_enumStrings.isEmpty() || !_bitmaskStrings.isEmpty()) {
        _setBuiltInTranslator(_rawUnits, _identityTranslator, _identityTranslator);
        return;
    }

    const QString units = _rawUnits.toLower();
    for (const BuiltInTranslation &row : kBuiltInTranslations) {
        if (QString::fromLatin1(row.rawUnits).toLower() == units) {
            _setBuiltInTranslator(QString::fromLatin1(row.cookedUnits), row.rawTranslator, row.cookedTranslator);
            return;
        }
    }

    selectUnitsSettingsTranslators();
}

// Applies the user's unit choice to float and double facts only. An integer fact keeps its raw
// unit, because a converted value such as 3 ft back to 0.9144 m could not be held in an integer.
void FactMetaData::selectUnitsSettingsTranslators()
{
    if (!_enumStrings.isEmpty() || (_type != valueTypeFloat && _type != valueTypeDouble)) {
        return;
    }

    const QString units = _rawUnits.toLower();
    for (const UnitsSettingsTranslation &row : kUnitsSettingsTranslations) {
        // Both the unit and the current choice must match. A float fact in "m" with feet chosen
        // takes the row for "ft" and _metersToFeet; with metres chosen it takes the identity row.
        if (QString::fromLatin1(row.rawUnits).toLower() == units && unitsOption(row.kind) == row.option) {
            _setBuiltInTranslator(QString::fromLatin1(row.cookedUnits), row.rawTranslator, row.cookedTranslator);
            return;
        }
    }
}

// ---- The user's unit choices

void FactMetaData::setUnitsOptionProvider(UnitsOptionProvider provider)
{
    unitsOptionProvider() = std::move(provider);
}

uint FactMetaData::unitsOption(UnitsKind kind)
{
    const UnitsOptionProvider &provider = unitsOptionProvider();
    // An empty provider must not be called, so the metric option is used until one is set.
    // Conversions can therefore be requested before the settings exist.
    return provider ? provider(kind) : metricOption(kind);
}

// ---- Application unit conversions

QString FactMetaData::appSettingsHorizontalDistanceUnitsString()
{
    return appUnitsString("m", Kind::HorizontalDistance);
}

// Does its own lookup instead of using appUnitsString(), whose fallback would be the table name
// "vertical m". That name only separates altitudes from horizontal distances and is not meant for
// display, so the fallback here is "m".
QString FactMetaData::appSettingsVerticalDistanceUnitsString()
{
    const UnitsSettingsTranslation *row = findAppSettingsRow("vertical m", Kind::VerticalDistance);
    return row ? QString::fromLatin1(row->cookedUnits) : QStringLiteral("m");
}

QString FactMetaData::appSettingsAreaUnitsString()
{
    return appUnitsString("m^2", Kind::Area);
}

QString FactMetaData::appSettingsSpeedUnitsString()
{
    return appUnitsString("m/s", Kind::Speed);
}

QString FactMetaData::appSettingsWeightUnitsString()
{
    return appUnitsString("g", Kind::Weight);
}

// Follows the horizontal choice alone. Feet may be chosen for altitude and metres for distance, so
// a height has to go through the vertical function instead.
QVariant FactMetaData::metersToAppSettingsHorizontalDistanceUnits(const QVariant &meters)
{
    return appToCooked("m", Kind::HorizontalDistance, meters);
}

// Gives metres only if distance is in the unit chosen at the time of the call: with feet chosen,
// 100 is read as 100 ft and becomes 30.48.
QVariant FactMetaData::appSettingsHorizontalDistanceUnitsToMeters(const QVariant &distance)
{
    return appToRaw("m", Kind::HorizontalDistance, distance);
}

QVariant FactMetaData::metersToAppSettingsVerticalDistanceUnits(const QVariant &meters)
{
    // The raw unit and the kind must agree, since a row has to match both; plain "m" combined with
    // the vertical kind would find no row and return the value unconverted.
    return appToCooked("vertical m", Kind::VerticalDistance, meters);
}

QVariant FactMetaData::appSettingsVerticalDistanceUnitsToMeters(const QVariant &distance)
{
    return appToRaw("vertical m", Kind::VerticalDistance, distance);
}

// With hectares chosen, 25000 becomes 2.5. appSettingsAreaUnitsString() looks up the same row, so
// its text is the right unit for this number.
QVariant FactMetaData::squareMetersToAppSettingsAreaUnits(const QVariant &squareMeters)
{
    return appToCooked("m^2", Kind::Area, squareMeters);
}

QVariant FactMetaData::appSettingsAreaUnitsToSquareMeters(const QVariant &area)
{
    return appToRaw("m^2", Kind::Area, area);
}

// With option 3, km/h, 10 becomes 36; with option 1 the identity row is used and 10 stays 10.
QVariant FactMetaData::metersSecondToAppSettingsSpeedUnits(const QVariant &metersSecond)
{
    return appToCooked("m/s", Kind::Speed, metersSecond);
}

QVariant FactMetaData::appSettingsSpeedUnitsToMetersSecond(const QVariant &speed)
{
    return appToRaw("m/s", Kind::Speed, speed);
}

// The input must be in grams, the one raw unit the table has for weight. With kilograms chosen,
// 1500 becomes 1.5.
QVariant FactMetaData::gramsToAppSettingsWeightUnits(const QVariant &grams)
{
    return appToCooked("g", Kind::Weight, grams);
}

// The reverse lookup for entered weights: with pounds chosen, 2 becomes 907.184 g.
QVariant FactMetaData::appSettingsWeightUnitsToGrams(const QVariant &weight)
{
    return appToRaw("g", Kind::Weight, weight);
}
