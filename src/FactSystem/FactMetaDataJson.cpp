// Fact metadata files: turning a JSON resource, an array of fact objects or a single fact object into
// FactMetaData objects.

#include "FactMetaData.h"

#include "JsonHelper.h"

#include <QtCore/QJsonValue>
#include <QtCore/QLoggingCategory>

#include <cmath>
#include <limits>

// Builds FactMetaData objects in three nested steps: createMapFromJsonFile() opens and checks a
// document, createMapFromJsonArray() walks its facts, and createFromJsonObject() turns one fact
// into an object. The document's defines are loaded first, because a fact's enum lists may name a
// define instead of spelling out the text. Problems go to the log, not to the caller: a document
// that fails its checks gives an empty map, and a fact with bad keys or an unknown type still
// gives an object. Within one fact, labels are stored before the units, since the choice of unit
// translators looks at the labels.
Q_DECLARE_LOGGING_CATEGORY(FactMetaDataLog)

namespace {

constexpr const char *kNameJsonKey = "name";
constexpr const char *kTypeJsonKey = "type";
constexpr const char *kShortDescriptionJsonKey = "shortDesc";
constexpr const char *kLongDescriptionJsonKey = "longDesc";
constexpr const char *kUnitsJsonKey = "units";
constexpr const char *kDecimalPlacesJsonKey = "decimalPlaces";
constexpr const char *kDefaultValueJsonKey = "default";
constexpr const char *kIncrementJsonKey = "increment";
constexpr const char *kMinJsonKey = "min";
constexpr const char *kMaxJsonKey = "max";
constexpr const char *kUserMinJsonKey = "userMin";
constexpr const char *kUserMaxJsonKey = "userMax";
constexpr const char *kHasControlJsonKey = "control";
constexpr const char *kZvtRebootRequiredJsonKey = "zvtRebootRequired";
constexpr const char *kRebootRequiredJsonKey = "rebootRequired";
constexpr const char *kVolatileJsonKey = "volatile";
constexpr const char *kCategoryJsonKey = "category";
constexpr const char *kGroupJsonKey = "group";
constexpr const char *kEnumStringsJsonKey = "enumStrings";
constexpr const char *kEnumValuesJsonKey = "enumValues";
constexpr const char *kValuesJsonKey = "values";
constexpr const char *kBitmaskJsonKey = "bitmask";
constexpr const char *kDescriptionJsonKey = "description";
constexpr const char *kValueJsonKey = "value";
constexpr const char *kIndexJsonKey = "index";

constexpr const char *kFileType = "FactMetaData";
constexpr int kSupportedVersion = 1;

// Turns a key constant into the QString that the Qt JSON lookups take. The constants stay plain
// character pointers so that they can also be put straight into the KeyValidateInfo lists.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Gives a type's name as a plain character pointer, which QDebug prints without the quotes it puts
// around a QString. Each name is converted on first use and kept in a static array, so the
// returned pointer stays valid after the call.
const char *typeName(FactMetaData::ValueType_t type)
{
    // Indexed directly by the enum value; the extra element makes valueTypeCustom itself a valid
    // index. A type numbered above valueTypeCustom would need a larger array.
    static QByteArray names[FactMetaData::valueTypeCustom + 1];
    QByteArray &name = names[type];
    if (name.isEmpty()) {
        name = FactMetaData::typeToString(type).toLatin1();
    }
    return name.constData();
}

// Width in bits of the value a bitmask label can address: the integer types their own width, every other type
// the 32 bits of the integer its labels are held in.
int bitmaskWidth(FactMetaData::ValueType_t type)
{
    switch (type) {
    case FactMetaData::valueTypeUint8:
    case FactMetaData::valueTypeInt8:
        return 8;
    case FactMetaData::valueTypeUint16:
    case FactMetaData::valueTypeInt16:
        return 16;
    case FactMetaData::valueTypeUint64:
    case FactMetaData::valueTypeInt64:
        return 64;
    default:
        break;
    }
    return 32;
}

// Gives the raw value that has only bit number index set, in an integer type chosen by the fact's
// type. The index must already lie within bitmaskWidth(), because shifting a 64-bit value by 64 or
// more, or by a negative count, is undefined. Index 3 gives 8; for a 64-bit type index 40 gives
// 1099511627776.
QVariant bitmaskValue(FactMetaData::ValueType_t type, int index)
{
    // The shift is done in 64 bits for every type; shifting a plain int would fail for the upper
    // half of a 64-bit mask.
    const quint64 bit = quint64(1) << index;
    if (type == FactMetaData::valueTypeUint64) {
        return QVariant(static_cast<qulonglong>(bit));
    }
    if (type == FactMetaData::valueTypeInt64) {
        return QVariant(static_cast<qlonglong>(bit));
    }
    // Going through quint32 keeps the bit pattern of the top bit: index 31 gives 0x80000000, which
    // is held in the int as -2147483648.
    return QVariant(static_cast<int>(static_cast<quint32>(bit)));
}

// The index of a bitmask entry as an integer; -1 when it is no whole number within the range of an int.
int bitmaskIndex(const QJsonValue &value)
{
    if (!value.isDouble()) {
        return 0;
    }
    const double d = value.toDouble();
    // The range is tested before the cast below, since casting a double that does not fit in an
    // int is undefined. So 5.0 gives 5, while 2.5 and 3000000000 both give -1, which the caller's
    // range check then rejects.
    if (d != std::trunc(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
        return -1;
    }
    return static_cast<int>(d);
}

// Converts a file value (convert-only) for a setter; logs the item's warning when it does not convert.
bool convertFileValue(const FactMetaData *metaData, const QJsonValue &jsonValue, const char *warning,
                      QVariant &typedValue)
{
    // The flag passed below asks for conversion only, so a file's value is not held against the
    // fact's limits here. Callers use typedValue only after a true result; after false they skip
    // the setter, and the object keeps the value it had.
    QString errorString;
    const QVariant value = jsonValue.toVariant();
    if (metaData->convertAndValidateRaw(value, true /* convertOnly */, typedValue, errorString)) {
        return true;
    }
    qCWarning(FactMetaDataLog) << warning << "name:" << metaData->name() << "type:" << typeName(metaData->type())
                               << "value:" << value << "error:" << errorString;
    return false;
}

// Reads an array of {"description", <valueKey>} objects; an absent array is no error.
template<typename T, typename Convert>
bool parseDescribedArray(const QJsonObject &jsonObject, const char *arrayKey, const char *valueKey,
                         QStringList &rgDescriptions, QList<T> &rgValues, QString &errorString, Convert convert)
{
    // The outputs are cleared first, so nothing from an earlier parser's attempt survives.
    // createFromJsonObject() relies on this when it hands the same label list and error string to
    // one parser after another.
    rgDescriptions.clear();
    rgValues.clear();
    errorString.clear();

    if (!jsonObject.contains(key(arrayKey))) {
        return true;
    }

    // Built on each call because the name of the value key differs between callers: "value" for
    // enum entries and "index" for bitmask entries.
    const QList<JsonHelper::KeyValidateInfo> keyInfoList = {
        {kDescriptionJsonKey, QJsonValue::String, true},
        {valueKey, QJsonValue::Double, true},
    };

    const QJsonArray array = jsonObject.value(key(arrayKey)).toArray();
    for (const QJsonValue &element : array) {
        // The first bad element ends the parse. Entries read before it stay in the lists, so a
        // caller must look at the result or errorString before using them.
        if (!element.isObject()) {
            errorString = QStringLiteral("Value in \"values\" array is not an object.");
            return false;
        }
        const QJsonObject object = element.toObject();
        QString validateError;
        if (!JsonHelper::validateKeys(object, keyInfoList, validateError)) {
            errorString = QStringLiteral("Object in \"values\" array failed validation '%2'.").arg(validateError);
            return false;
        }
        // Both lists grow together, one entry each per object, so that position i in one belongs
        // to position i in the other.
        rgDescriptions.append(object.value(key(kDescriptionJsonKey)).toString());
        rgValues.append(convert(object.value(key(valueKey))));
    }
    return true;
}

} // namespace

// Gives a map from fact name to metadata object, or an empty map when the document cannot be
// opened or its root keys fail validation. A caller can tell failure from a document without facts
// only by the log.
QMap<QString, FactMetaData *> FactMetaData::createMapFromJsonFile(const QString &jsonFilename,
                                                                  QObject *metaDataParent)
{
    QMap<QString, FactMetaData *> metaDataMap;

    QString errorString;
    int version = 0;
    const QJsonObject jsonObject = JsonHelper::openInternalJsonFile(
        jsonFilename, key(kFileType), kSupportedVersion, kSupportedVersion, version, errorString);
    // A filled error string is the sign of failure here; the returned object is not examined until
    // this test has passed.
    if (!errorString.isEmpty()) {
        qCWarning(FactMetaDataLog) << "Internal Error:" << errorString;
        return metaDataMap;
    }

    static const QList<JsonHelper::KeyValidateInfo> rootKeyInfo = {
        {kDefineFixedName, QJsonValue::Object, false},
        {kFactsFixedName, QJsonValue::Array, true},
    };
    if (!JsonHelper::validateKeys(jsonObject, rootKeyInfo, errorString)) {
        qCWarning(FactMetaDataLog) << "Json document incorrect format:" << errorString;
        return metaDataMap;
    }

    DefineMap_t defineMap;
    // When the document has no defines, toObject() gives an empty object and the map stays empty,
    // so enum texts are later taken literally.
    loadDefineMap(jsonObject.value(key(kDefineFixedName)).toObject(), defineMap);
    return createMapFromJsonArray(jsonObject.value(key(kFactsFixedName)).toArray(), defineMap, metaDataParent);
}

// Adds each define under the section name, a dot and its own name, which is the full text a fact
// has to write to refer to it. Entries already in defineMap are kept unless they have the same
// key. A define that is not a string is stored as empty text, as QJsonValue::toString() gives for
// other types.
void FactMetaData::loadDefineMap(const QJsonObject &defineObject, DefineMap_t &defineMap)
{
    for (auto it = defineObject.constBegin(); it != defineObject.constEnd(); ++it) {
        defineMap[key(kDefineFixedName) + QLatin1Char('.') + it.key()] = it.value().toString();
    }
}

QMap<QString, FactMetaData *> FactMetaData::createMapFromJsonArray(const QJsonArray &jsonArray,
                                                                   const DefineMap_t &defineMap,
                                                                   QObject *metaDataParent)
{
    QMap<QString, FactMetaData *> metaDataMap;
    // An element that is not an object is logged and passed over, so one bad entry does not cost
    // the rest of the array.
    for (const QJsonValue &jsonValue : jsonArray) {
        if (!jsonValue.isObject()) {
            qCWarning(FactMetaDataLog) << "JsonValue is not an object";
            continue;
        }
        // The result is never null, even for a fact that fails validation, so its name can be read
        // without a test.
        FactMetaData *metaData = createFromJsonObject(jsonValue.toObject(), defineMap, metaDataParent);
        if (metaDataMap.contains(metaData->name())) {
            qCWarning(FactMetaDataLog) << "Duplicate fact name:" << metaData->name();
            // The first fact with a name wins. The later one is in no map and would otherwise
            // linger, so it is deleted here, after its name has been logged.
            delete metaData;
        } else {
            metaDataMap[metaData->name()] = metaData;
        }
    }
    return metaDataMap;
}

// Builds one metadata object in stages: check the keys, resolve the type, collect labels, then
// apply units, limits, default and flags. A bad optional value is logged and left out while the
// rest of the fact is still applied. The object is created with metaDataParent as its parent.
FactMetaData *FactMetaData::createFromJsonObject(const QJsonObject &json, const DefineMap_t &defineMap,
                                                 QObject *metaDataParent)
{
    // "default" and "increment" are not listed, so their JSON types are not checked here. They are
    // tested later by conversion to the fact's type, which lets a default be a number, a string or
    // null.
    static const QList<JsonHelper::KeyValidateInfo> keyInfoList = {
        {kNameJsonKey, QJsonValue::String, true},
        {kTypeJsonKey, QJsonValue::String, true},
        {kShortDescriptionJsonKey, QJsonValue::String, false},
        {kLongDescriptionJsonKey, QJsonValue::String, false},
        {kUnitsJsonKey, QJsonValue::String, false},
        {kDecimalPlacesJsonKey, QJsonValue::Double, false},
        {kMinJsonKey, QJsonValue::Double, false},
        {kMaxJsonKey, QJsonValue::Double, false},
        {kUserMinJsonKey, QJsonValue::Double, false},
        {kUserMaxJsonKey, QJsonValue::Double, false},
        {kHasControlJsonKey, QJsonValue::Bool, false},
        {kZvtRebootRequiredJsonKey, QJsonValue::Bool, false},
        {kRebootRequiredJsonKey, QJsonValue::Bool, false},
        {kCategoryJsonKey, QJsonValue::String, false},
        {kGroupJsonKey, QJsonValue::String, false},
        {kVolatileJsonKey, QJsonValue::Bool, false},
        {kBitmaskJsonKey, QJsonValue::Array, false},
        {kValuesJsonKey, QJsonValue::Array, false},
        {kEnumValuesJsonKey, QJsonValue::String, false},
        {kEnumStringsJsonKey, QJsonValue::String, false},
    };

    QString errorString;
    if (!JsonHelper::validateKeys(json, keyInfoList, errorString)) {
        qCWarning(FactMetaDataLog) << errorString;
        // Callers expect an object in every case, so a fact that fails validation is represented
        // by a uint32 object on which none of the file's values have been set. An unknown type
        // below is handled the same way.
        return new FactMetaData(valueTypeUint32, metaDataParent);
    }

    bool unknownType = false;
    const QString typeText = json.value(key(kTypeJsonKey)).toString();
    const ValueType_t type = stringToType(typeText, unknownType);
    if (unknownType) {
        qCWarning(FactMetaDataLog) << "Unknown type" << typeText;
        return new FactMetaData(valueTypeUint32, metaDataParent);
    }

    FactMetaData *metaData = new FactMetaData(type, metaDataParent);
    metaData->_name = json.value(key(kNameJsonKey)).toString();

    // Labels: "values", else "bitmask", else "enumStrings"/"enumValues".
    QStringList labels;
    // Each label source fills its own value list, because the values differ in form: numbers, bit
    // positions or text. The two flags below record which list runs parallel to labels.
    QList<double> valueDescriptionValues;
    QList<int> bitIndices;
    QStringList enumValueTexts;
    bool bitmaskLabels = false;
    bool enumFromValues = false;

    if (!_parseValueDescriptionArray(json, labels, valueDescriptionValues, errorString)) {
        qCWarning(FactMetaDataLog) << qPrintable(
            QStringLiteral("FactMetaData::createFromJsonObject _parseValueDescriptionArray for '%1' failed. %2")
                .arg(metaData->name(), errorString));
    }
    // Set only when "values" supplied labels. If it did not, the next sources are tried, so a fact
    // that has both "values" and "bitmask" uses "values" alone.
    enumFromValues = !labels.isEmpty();
    if (labels.isEmpty()) {
        // Each parser clears errorString at its start, so the text tested after these steps comes
        // from the last parser that ran.
        if (!_parseBitmaskArray(json, labels, bitIndices, errorString)) {
            qCWarning(FactMetaDataLog) << qPrintable(
                QStringLiteral("FactMetaData::createFromJsonObject _parseBitmaskArray for '%1' failed. %2")
                    .arg(metaData->name(), errorString));
        }
        bitmaskLabels = !labels.isEmpty();
    }
    if (labels.isEmpty()) {
        if (!_parseEnum(metaData->name(), json, defineMap, labels, enumValueTexts, errorString)) {
            qCWarning(FactMetaDataLog) << qPrintable(
                QStringLiteral("FactMetaData::createFromJsonObject _parseEnum for '%1' failed. %2")
                    .arg(metaData->name(), errorString));
        }
    }

    // A failed parse may leave partly filled lists or lists of unequal length. Skipping the whole
    // loop then keeps the indexing by i within bounds and adds no labels at all.
    if (errorString.isEmpty()) {
        const int width = bitmaskWidth(type);
        for (qsizetype i = 0; i < labels.count(); i++) {
            if (bitmaskLabels) {
                const int index = bitIndices[i];
                // This check must come before bitmaskValue(), which shifts by the index. For a
                // uint8 fact, index 7 gives the value 128, while index 8 is logged and only that
                // label is dropped.
                if (index < 0 || index >= width) {
                    qCWarning(FactMetaDataLog)
                        << qPrintable(QStringLiteral("FactMetaData::createFromJsonObject bitmask index for %1 out of "
                                                     "range.")
                                          .arg(metaData->name()))
                        << "type:" << typeName(type) << "index:" << index << "bits:" << width;
                    continue;
                }
                metaData->addBitmaskInfo(labels[i], bitmaskValue(type, index));
            } else {
                // Numbers come from "values" and text from "enumValues"; both go through the same
                // conversion to the fact's type below.
                const QVariant value = enumFromValues ? QVariant(valueDescriptionValues[i])
                                                      : QVariant(enumValueTexts[i]);
                QVariant typedValue;
                QString enumError;
                // Label and value are added together or not at all. The file's min and max have
                // not been applied at this point, so they play no part in this validation.
                if (metaData->convertAndValidateRaw(value, false /* validate */, typedValue, enumError)) {
                    metaData->addEnumInfo(labels[i], typedValue);
                } else {
                    qCWarning(FactMetaDataLog)
                        << qPrintable(QStringLiteral("FactMetaData::createFromJsonObject convertAndValidateRaw on enum "
                                                     "value for %1 failed.")
                                          .arg(metaData->name()))
                        << "type:" << typeName(type) << "value:" << value << "error:" << enumError;
                }
            }
        }
    }

    // The fallback -1 is stored when the key is absent and also when the number is not whole:
    // toInt() gives its default for 2.5.
    metaData->_decimalPlaces = json.value(key(kDecimalPlacesJsonKey)).toInt(-1);
    metaData->_shortDescription = json.value(key(kShortDescriptionJsonKey)).toString();
    metaData->_longDescription = json.value(key(kLongDescriptionJsonKey)).toString();

    // This has to follow the label loop: setRawUnits() chooses the translators at once, and it
    // picks identity translators for a fact that has labels.
    if (json.contains(key(kUnitsJsonKey))) {
        metaData->setRawUnits(json.value(key(kUnitsJsonKey)).toString());
    }

    // The limits come before the default, so that a default is tested against the fact's own range.
    QVariant typedValue;
    // The presence test comes first, so that an absent key neither logs a warning nor replaces the
    // object's existing limit. The optional values below follow the same pattern and share
    // typedValue, which is read only after a successful conversion.
    if (json.contains(key(kMinJsonKey)) &&
        convertFileValue(metaData, json.value(key(kMinJsonKey)), "Invalid min value,", typedValue)) {
        metaData->setRawMin(typedValue);
    }
    if (json.contains(key(kMaxJsonKey)) &&
        convertFileValue(metaData, json.value(key(kMaxJsonKey)), "Invalid max value,", typedValue)) {
        metaData->setRawMax(typedValue);
    }

    if (json.contains(key(kDefaultValueJsonKey))) {
        const QJsonValue jsonDefault = json.value(key(kDefaultValueJsonKey));
        // JSON has no notation for NaN, so null stands for it in float and double facts. This case
        // is taken before any conversion; a null for another type goes through convertFileValue()
        // like any other value.
        if (jsonDefault.isNull() && (type == valueTypeFloat || type == valueTypeDouble)) {
            metaData->setRawDefaultValue(type == valueTypeFloat
                                             ? QVariant(std::numeric_limits<float>::quiet_NaN())
                                             : QVariant(std::numeric_limits<double>::quiet_NaN()));
        } else if (convertFileValue(metaData, jsonDefault, "Invalid default value,", typedValue)) {
            metaData->setRawDefaultValue(typedValue);
        }
    }

    if (json.contains(key(kIncrementJsonKey)) &&
        convertFileValue(metaData, json.value(key(kIncrementJsonKey)), "Invalid increment value,", typedValue)) {
        // The value is first converted to the fact's own type and only then to double, so the
        // increment is one that this type can represent.
        metaData->setRawIncrement(typedValue.toDouble());
    }

    if (json.contains(key(kUserMinJsonKey)) &&
        convertFileValue(metaData, json.value(key(kUserMinJsonKey)), "Invalid userMin value,", typedValue)) {
        metaData->setRawUserMin(typedValue);
    }
    if (json.contains(key(kUserMaxJsonKey)) &&
        convertFileValue(metaData, json.value(key(kUserMaxJsonKey)), "Invalid userMax value,", typedValue)) {
        metaData->setRawUserMax(typedValue);
    }

    // These flags are set whether or not the key is present. Only "control" defaults to true; the
    // others default to false.
    metaData->setHasControl(json.value(key(kHasControlJsonKey)).toBool(true));
    metaData->setZvtRebootRequired(json.value(key(kZvtRebootRequiredJsonKey)).toBool(false));
    metaData->setVehicleRebootRequired(json.value(key(kRebootRequiredJsonKey)).toBool(false));
    metaData->setVolatileValue(json.value(key(kVolatileJsonKey)).toBool(false));

    // Group and category are set only when given, so without the keys the object keeps the values
    // it already has instead of receiving empty text.
    if (json.contains(key(kGroupJsonKey))) {
        metaData->setGroup(json.value(key(kGroupJsonKey)).toString());
    }
    if (json.contains(key(kCategoryJsonKey))) {
        metaData->setCategory(json.value(key(kCategoryJsonKey)).toString());
    }

    return metaData;
}

// Reads labels and values from two delimited strings and splits each into a list. With no
// "enumStrings" key it succeeds with empty lists, and "enumValues" is not looked at. The values
// stay text; the caller converts them to the fact's type.
bool FactMetaData::_parseEnum(const QString &name, const QJsonObject &jsonObject, const DefineMap_t &defineMap,
                              QStringList &rgDescriptions, QStringList &rgValues, QString &errorString)
{
    rgDescriptions.clear();
    rgValues.clear();
    errorString.clear();

    if (!jsonObject.contains(key(kEnumStringsJsonKey))) {
        return true;
    }

    QString strings = jsonObject.value(key(kEnumStringsJsonKey)).toString();
    // The whole string is looked up as a define name and, when there is none, used as it stands. A
    // name embedded in a longer list is therefore not replaced.
    strings = defineMap.value(strings, strings);
    rgDescriptions = splitTranslatedList(strings);

    QString values = jsonObject.value(key(kEnumValuesJsonKey)).toString();
    values = defineMap.value(values, values);
    rgValues = splitTranslatedList(values);

    // Labels and values are paired by position, so three labels with two values cannot be matched.
    // The lists are left filled, and the error text tells the caller not to use them.
    if (rgDescriptions.count() != rgValues.count()) {
        errorString = QStringLiteral("Enum strings/values count mismatch - name: '%1' strings: '%2'[%3] values: '%4'[%5]")
                          .arg(name, strings)
                          .arg(rgDescriptions.count())
                          .arg(values)
                          .arg(rgValues.count());
        return false;
    }
    return true;
}

// Keeps the numbers as doubles, whatever the fact's type; createFromJsonObject() converts them to
// that type when it adds the labels.
bool FactMetaData::_parseValueDescriptionArray(const QJsonObject &jsonObject, QStringList &rgDescriptions,
                                               QList<double> &rgValues, QString &errorString)
{
    return parseDescribedArray(jsonObject, kValuesJsonKey, kValueJsonKey, rgDescriptions, rgValues, errorString,
                               [](const QJsonValue &value) { return value.toDouble(); });
}

// Bit positions are collected here, not mask values: an index of 4 stays 4 until bitmaskValue()
// turns it into 16. An index that bitmaskIndex() cannot represent is stored as -1, so the lists
// stay parallel and the caller drops that one label.
bool FactMetaData::_parseBitmaskArray(const QJsonObject &jsonObject, QStringList &rgDescriptions,
                                      QList<int> &rgValues, QString &errorString)
{
    return parseDescribedArray(jsonObject, kBitmaskJsonKey, kIndexJsonKey, rgDescriptions, rgValues, errorString,
                               bitmaskIndex);
}
