/*
 * Turns JSON metadata into objects through which a fact's value can be handled in two forms, raw
 * and cooked. Loading goes from file to define map, then to the fact array, then to a single fact
 * object; the defines come first because facts can refer to them by name. Choosing the raw units
 * also chooses a pair of translators, one for each direction, which link the raw limits and values
 * to the cooked views. The unit option provider is static and so shared by all objects, while the
 * chosen translators and unit texts are stored in each object.
 */
#pragma once

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>

// Describes the value of one Fact: its type, limits, units and translators, enumeration and bitmask labels,
// descriptions and flags. Also converts incoming values to the right type and checks them against the limits.
class FactMetaData : public QObject
{
    Q_OBJECT

public:
    // The numbers follow the order of the list, from 0 for valueTypeUint8 to 13 for
    // valueTypeCustom. Inserting a type in the middle shifts the later ones, which matters
    // wherever the number itself is stored or used as an index.
    enum ValueType_t {
        valueTypeUint8,
        valueTypeInt8,
        valueTypeUint16,
        valueTypeInt16,
        valueTypeUint32,
        valueTypeInt32,
        valueTypeUint64,
        valueTypeInt64,
        valueTypeFloat,
        valueTypeDouble,
        valueTypeString,
        valueTypeBool,
        valueTypeElapsedTimeInSeconds,
        valueTypeCustom,
    };
    // Registers the enum with Qt's meta-object system, so that names can be looked up with
    // QMetaEnum. It has to come after the enum declaration.
    Q_ENUM(ValueType_t)

    /// Converts a value between raw and cooked units.
    typedef QVariant (*Translator)(const QVariant &from);

    /// Full reference name ("Zvt.MetaData.Defines.<key>") to the defined text.
    typedef QMap<QString, QString> DefineMap_t;

    /// The unit kinds the user chooses display units for; each kind's option is a number (see unitsOption).
    enum class UnitsKind { HorizontalDistance, VerticalDistance, Area, Speed, Temperature, Weight };
    /// Gives the user's current option for a unit kind.
    typedef std::function<uint(UnitsKind kind)> UnitsOptionProvider;

    explicit FactMetaData(QObject *parent = nullptr);
    FactMetaData(ValueType_t type, QObject *parent = nullptr);
    FactMetaData(ValueType_t type, const QString &name, QObject *parent = nullptr);
    // Copies into a new object under the given parent. The parent has no default because QObject
    // cannot be copied in the ordinary way: the caller has to say who owns the copy.
    FactMetaData(const FactMetaData &other, QObject *parent);
    ~FactMetaData() override = default;

    // Has to be written by hand, since QObject's own assignment is deleted and the compiler
    // therefore cannot generate one. A field added to this class must be added to the copying as
    // well, or copies will silently lack it.
    FactMetaData &operator=(const FactMetaData &other);

    // Metadata files
    static QMap<QString, FactMetaData *> createMapFromJsonFile(const QString &jsonFilename, QObject *metaDataParent);
    // The map holds plain pointers and deletes nothing. Ownership goes through metaDataParent in
    // the usual QObject way, so the pointers must not be used after that parent is destroyed.
    static QMap<QString, FactMetaData *> createMapFromJsonArray(const QJsonArray &jsonArray,
                                                               const DefineMap_t &defineMap,
                                                               QObject *metaDataParent);
    /// Never null: a fact object that fails its checks gives a nameless valueTypeUint32 object.
    static FactMetaData *createFromJsonObject(const QJsonObject &json, const DefineMap_t &defineMap,
                                              QObject *metaDataParent);
    // Fills the caller's map, which the fact parsing then takes as a const input. It must
    // therefore run before any fact that refers to a define is read.
    static void loadDefineMap(const QJsonObject &defineObject, DefineMap_t &defineMap);

    // Type helpers
    static ValueType_t stringToType(const QString &typeString, bool &unknownType);
    static QString typeToString(ValueType_t type);
    // Depends on the type alone, not on a value, so it cannot tell the length of a particular
    // string.
    static size_t typeToSize(ValueType_t type);
    // Together with maxForType this is the range of the type itself, apart from any limits set on
    // an object. An 8-bit signed integer, for instance, holds -128 to 127, so a limit of 200 has
    // no place in it.
    static QVariant minForType(ValueType_t type);
    static QVariant maxForType(ValueType_t type);
    static QStringList splitTranslatedList(const QString &translatedList);

    // Plain attributes
    ValueType_t type() const { return _type; }
    QString name() const { return _name; }
    QString shortDescription() const { return _shortDescription; }
    QString longDescription() const { return _longDescription; }
    QString category() const { return _category; }
    QString group() const { return _group; }
    QStringList bitmaskStrings() const { return _bitmaskStrings; }
    QVariantList bitmaskValues() const { return _bitmaskValues; }
    // Returned by value, so changing the returned list leaves the object alone. Entry i here
    // labels entry i of enumValues().
    QStringList enumStrings() const { return _enumStrings; }
    QVariantList enumValues() const { return _enumValues; }
    QVariant rawMax() const { return _rawMax; }
    QVariant rawMin() const { return _rawMin; }
    QVariant rawUserMin() const { return _rawUserMin; }
    QVariant rawUserMax() const { return _rawUserMax; }
    QString rawUnits() const { return _rawUnits; }
    QString cookedUnits() const { return _cookedUnits; }
    Translator rawTranslator() const { return _rawTranslator; }
    Translator cookedTranslator() const { return _cookedTranslator; }
    bool vehicleRebootRequired() const { return _vehicleRebootRequired; }
    bool zvtRebootRequired() const { return _zvtRebootRequired; }
    double rawIncrement() const { return _rawIncrement; }
    bool hasControl() const { return _hasControl; }
    bool readOnly() const { return _readOnly; }
    bool writeOnly() const { return _writeOnly; }
    bool volatileValue() const { return _volatile; }
    // Check this before rawDefaultValue(): the fallback of 0 looks the same as a real default of
    // 0.
    bool defaultValueAvailable() const { return _defaultValueAvailable; }
    /// The decimal places set on the object, -1 when not set (decimalPlaces() gives the derived number).
    int rawDecimalPlaces() const { return _decimalPlaces; }

    // This and the other inline setters only store the value. The class declares no signals, so
    // code that has already read an attribute is not told of a change.
    void setName(const QString &name) { _name = name; }
    void setShortDescription(const QString &shortDescription) { _shortDescription = shortDescription; }
    void setLongDescription(const QString &longDescription) { _longDescription = longDescription; }
    void setCategory(const QString &category) { _category = category; }
    void setGroup(const QString &group) { _group = group; }
    // Stored without a check. Passing -1 puts the object back to the "not set" state, in which
    // decimalPlaces() derives the number.
    void setDecimalPlaces(int decimalPlaces) { _decimalPlaces = decimalPlaces; }
    void setRawIncrement(double increment) { _rawIncrement = increment; }
    void setVehicleRebootRequired(bool rebootRequired) { _vehicleRebootRequired = rebootRequired; }
    void setZvtRebootRequired(bool rebootRequired) { _zvtRebootRequired = rebootRequired; }
    void setHasControl(bool hasControl) { _hasControl = hasControl; }
    // Independent of setWriteOnly(): setting one flag does not clear the other, and neither setter
    // touches the value handling.
    void setReadOnly(bool readOnly) { _readOnly = readOnly; }
    void setWriteOnly(bool writeOnly) { _writeOnly = writeOnly; }

    // Setters with rules
    void setRawDefaultValue(const QVariant &rawDefaultValue);
    /// The default; the integer 0 with a warning when none is available.
    QVariant rawDefaultValue() const;
    // The limits are in raw units. A limit known in cooked units has to be translated first.
    void setRawMin(const QVariant &rawMin);
    void setRawMax(const QVariant &rawMax);
    void setRawUserMin(const QVariant &rawUserMin);
    void setRawUserMax(const QVariant &rawUserMax);
    // The two lists are matched by position, so they need the same length and order.
    void setEnumInfo(const QStringList &strings, const QVariantList &values);
    void setBitmaskInfo(const QStringList &strings, const QVariantList &values);
    void addEnumInfo(const QString &name, const QVariant &value);
    void addBitmaskInfo(const QString &name, const QVariant &value);
    void removeEnumInfo(const QVariant &value);
    void setVolatileValue(bool bVolatile);
    /// Sets raw and cooked units to the text and chooses the translators.
    void setRawUnits(const QString &rawUnits);

    // Cooked views
    double cookedMin() const;
    // A double holds whole numbers exactly only up to 2^53. For 64-bit types near the end of their
    // range, rawMax() keeps the exact limit where this view rounds it.
    double cookedMax() const;
    // A QVariant rather than a double, so that it can also be invalid, which a number could not
    // express.
    QVariant cookedUserMin() const;
    QVariant cookedUserMax() const;
    double cookedIncrement() const;
    int decimalPlaces() const;

    // Conversion and validation
    bool convertAndValidateRaw(const QVariant &rawValue, bool convertOnly, QVariant &typedValue,
                               QString &errorString) const;
    // The value is taken in cooked units, unlike in convertAndValidateRaw(). Setting convertOnly
    // asks for the type conversion without the limit check. Results come back through the two
    // reference parameters, so use typedValue only after a true return.
    bool convertAndValidateCooked(const QVariant &cookedValue, bool convertOnly, QVariant &typedValue,
                                  QString &errorString) const;
    // Takes no error string, as it is meant to bring a value within the limits instead of
    // reporting it. A false return still has to be handled, since typedValue is then not a usable
    // result.
    bool clampValue(const QVariant &cookedValue, QVariant &typedValue) const;

    // Translators
    void selectBuiltInTranslators();
    // The choice is kept in the object as function pointers and a unit text. A later change of the
    // user's units therefore does not reach an existing object until its translators are selected
    // again.
    void selectUnitsSettingsTranslators();

    // The user's unit choices. Until a provider is set, every kind reads the metric option (no conversion).
    static void setUnitsOptionProvider(UnitsOptionProvider provider);
    // Reads the option at the time of the call, through the one provider shared by the whole
    // program. Set the provider before creating objects whose units depend on it.
    static uint unitsOption(UnitsKind kind);

    // Application unit conversions, following the user's current unit choices
    static QString appSettingsHorizontalDistanceUnitsString();
    static QString appSettingsVerticalDistanceUnitsString();
    static QString appSettingsAreaUnitsString();
    static QString appSettingsSpeedUnitsString();
    static QString appSettingsWeightUnitsString();
    // Unlike an object's stored translators, this and its companions look up the unit choice on
    // each call. A number converted before the user changes units must not be converted back
    // afterwards, because the reverse call would use the new unit.
    static QVariant metersToAppSettingsHorizontalDistanceUnits(const QVariant &meters);
    static QVariant appSettingsHorizontalDistanceUnitsToMeters(const QVariant &distance);
    static QVariant metersToAppSettingsVerticalDistanceUnits(const QVariant &meters);
    static QVariant appSettingsVerticalDistanceUnitsToMeters(const QVariant &distance);
    static QVariant squareMetersToAppSettingsAreaUnits(const QVariant &squareMeters);
    static QVariant appSettingsAreaUnitsToSquareMeters(const QVariant &area);
    static QVariant metersSecondToAppSettingsSpeedUnits(const QVariant &metersSecond);
    static QVariant appSettingsSpeedUnitsToMetersSecond(const QVariant &speed);
    static QVariant gramsToAppSettingsWeightUnits(const QVariant &grams);
    static QVariant appSettingsWeightUnitsToGrams(const QVariant &weight);

    // Part of the metadata format: references in the files are spelled with this prefix, a dot and
    // the key. Changing it here breaks the lookup of existing references.
    static constexpr const char *kDefineFixedName = "Zvt.MetaData.Defines";
    static constexpr const char *kFactsFixedName = "Zvt.MetaData.Facts";

    // Translators (public so that the tables and tests can name them)
    static QVariant _identityTranslator(const QVariant &from) { return from; }
    // One degree is 100 centidegrees, so 4500 becomes 45. As with the other pairs below, the two
    // functions must be exact opposites, or a value drifts when it is shown and written back.
    static QVariant _centiDegreesToDegrees(const QVariant &centiDegrees);
    static QVariant _degreesToCentiDegrees(const QVariant &degrees);
    static QVariant _radiansToDegrees(const QVariant &radians);
    static QVariant _degreesToRadians(const QVariant &degrees);
    // Needs no partner, because negating twice gives the first value again. It also reverses
    // order, so the larger raw value becomes the smaller cooked one.
    static QVariant _negateTranslator(const QVariant &value);
    // Normalized 0.25 corresponds to 25 percent.
    static QVariant _normToPercent(const QVariant &normalized);
    static QVariant _percentToNorm(const QVariant &percent);
    static QVariant _metersToFeet(const QVariant &meters);
    static QVariant _feetToMeters(const QVariant &feet);
    static QVariant _centimetersToInches(const QVariant &centimeters);
    static QVariant _inchesToCentimeters(const QVariant &inches);
    static QVariant _squareMetersToSquareKilometers(const QVariant &squareMeters);
    static QVariant _squareKilometersToSquareMeters(const QVariant &squareKilometers);
    static QVariant _squareMetersToHectares(const QVariant &squareMeters);
    static QVariant _hectaresToSquareMeters(const QVariant &hectares);
    static QVariant _squareMetersToSquareFeet(const QVariant &squareMeters);
    static QVariant _squareFeetToSquareMeters(const QVariant &squareFeet);
    static QVariant _squareMetersToAcres(const QVariant &squareMeters);
    static QVariant _acresToSquareMeters(const QVariant &acres);
    static QVariant _squareMetersToSquareMiles(const QVariant &squareMeters);
    static QVariant _squareMilesToSquareMeters(const QVariant &squareMiles);
    static QVariant _metersPerSecondToMilesPerHour(const QVariant &metersPerSecond);
    static QVariant _milesPerHourToMetersPerSecond(const QVariant &milesPerHour);
    static QVariant _metersPerSecondToKilometersPerHour(const QVariant &metersPerSecond);
    static QVariant _kilometersPerHourToMetersPerSecond(const QVariant &kilometersPerHour);
    static QVariant _metersPerSecondToKnots(const QVariant &metersPerSecond);
    static QVariant _knotsToMetersPerSecond(const QVariant &knots);
    // Contains an offset as well as a factor, so it suits readings and not differences: 20 °C is
    // 68 °F, but a rise of 20 °C is a rise of 36 °F.
    static QVariant _celsiusToFahrenheit(const QVariant &celsius);
    static QVariant _fahrenheitToCelsius(const QVariant &fahrenheit);
    static QVariant _gramsToKilograms(const QVariant &grams);
    static QVariant _kilogramsToGrams(const QVariant &kilograms);
    static QVariant _gramsToOunces(const QVariant &grams);
    static QVariant _ouncesToGrams(const QVariant &ounces);
    static QVariant _gramsToPounds(const QVariant &grams);
    static QVariant _poundsToGrams(const QVariant &pounds);

    // The only one of the three parsers that takes the define map, so references to defined text
    // can be resolved here. The values come out as text and still need converting to the fact's
    // type before they go to setEnumInfo().
    static bool _parseEnum(const QString &name, const QJsonObject &jsonObject, const DefineMap_t &defineMap,
                           QStringList &rgDescriptions, QStringList &rgValues, QString &errorString);
    // Delivers the values as doubles, which are exact for integers up to 2^53. They too must be
    // converted to the fact's own type.
    static bool _parseValueDescriptionArray(const QJsonObject &jsonObject, QStringList &rgDescriptions,
                                            QList<double> &rgValues, QString &errorString);
    static bool _parseBitmaskArray(const QJsonObject &jsonObject, QStringList &rgDescriptions,
                                   QList<int> &rgValues, QString &errorString);

private:
    // Shared form of the two public conversions, with cooked telling in which units the value is
    // given. The limits compared against must be in the same units.
    bool _convertAndValidate(const QVariant &value, bool convertOnly, bool cooked, QVariant &typedValue,
                             QString &errorString) const;
    bool _isNumericType() const;
    // One check for both ends of the range, with isMax saying which way the comparison goes.
    bool _limitAllowed(const QVariant &value, const QVariant &limit, bool isMax) const;
    // Gives both ends together because a translator can swap them. Raw limits of -5 and 20 negate
    // to 5 and -20, so the lower cooked limit then belongs to the raw maximum.
    void _cookedLimits(QVariant &cookedMin, QVariant &cookedMax) const;
    // Takes the unit text and both translators in one call so that they change together. A new
    // text with an old translator would label numbers with the wrong unit.
    void _setBuiltInTranslator(const QString &cookedUnits, Translator rawTranslator, Translator cookedTranslator);

    // There is no setter for the type, because the stored limits, default and enum values are all
    // meant to be of this type.
    ValueType_t _type = valueTypeInt32;
    int _decimalPlaces = -1;
    QVariant _rawDefaultValue = 0;
    // Kept apart from the value because 0 is itself a legitimate default.
    bool _defaultValueAvailable = false;
    QStringList _bitmaskStrings;
    QVariantList _bitmaskValues;
    QStringList _enumStrings;
    QVariantList _enumValues;
    QString _category;
    QString _group;
    QString _longDescription;
    QVariant _rawMax;
    QVariant _rawMin;
    QVariant _rawUserMin;
    QVariant _rawUserMax;
    QString _name;
    QString _shortDescription;
    QString _rawUnits;
    QString _cookedUnits;
    // A plain function pointer, so it can carry no state; a lambda with captures does not fit.
    // Starting from the identity means that raw and cooked values are equal until units are
    // chosen, and that the pointer can be called without a null check.
    Translator _rawTranslator = _identityTranslator;
    Translator _cookedTranslator = _identityTranslator;
    bool _vehicleRebootRequired = false;
    bool _zvtRebootRequired = false;
    double _rawIncrement;
    bool _hasControl = true;
    bool _readOnly = false;
    bool _writeOnly = false;
    bool _volatile = false;
};
