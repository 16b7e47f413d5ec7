/*
 * Checks, reads and writes JSON in layers. Key checks test presence first and types second, and
 * the header checks build on them with file type and version range. openInternalJsonFile reads and
 * parses a resource itself, then runs the header check and translates the texts. One single-point
 * loader and one single-point writer carry all the coordinate list variants. Inner error texts are
 * passed up as they are or wrapped with the file or key name. The only changing state is a lazily
 * created translator behind a mutex, which the translating functions here do not fetch themselves.
 */
#include "JsonHelper.h"

#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonParseError>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QTranslator>

#include <cmath>

ZVT_LOGGING_CATEGORY(JsonHelperLog, "zvt.utilities.jsonhelper")

namespace {

// Looks the text up at run time under the fixed context "JsonHelper"; without a translation the
// source text comes back.
QString jsonTr(const char *text)
{
    return QCoreApplication::translate("JsonHelper", text);
}

// Marks a text that carries a hint for the translator lookup, in the form marker, hint, '#', text.
constexpr const char *kLocDisambiguation = "#loc.disambiguation#";
constexpr const char *kMavCmdInfoFileType = "MavCmdInfo";
constexpr const char *kFactMetaDataFileType = "FactMetaData";

QJsonValue translateValue(const QJsonValue &value, const QString &key, const QString &context, const QStringList &keys,
                          const QTranslator *translator);

// Works on a copy: the loop iterates over the original while results go into the copy, so writing
// cannot disturb the iterators. It calls translateValue, which calls back here for nested objects,
// so texts at any depth of objects are reached.
QJsonObject translateObjectImpl(const QJsonObject &jsonObject, const QString &context, const QStringList &keys,
                                const QTranslator *translator)
{
    QJsonObject result = jsonObject;
    for (auto it = jsonObject.constBegin(); it != jsonObject.constEnd(); ++it) {
        const QJsonValue::Type type = it.value().type();
        if (type == QJsonValue::String || type == QJsonValue::Array || type == QJsonValue::Object) {
            result[it.key()] = translateValue(it.value(), it.key(), context, keys, translator);
        }
    }
    return result;
}

QJsonValue translateValue(const QJsonValue &value, const QString &key, const QString &context, const QStringList &keys,
                          const QTranslator *translator)
{
    if (value.isString()) {
        // The key decides, not the depth: a listed key is translated in nested objects too.
        // Without a translator the tree is still walked, but its strings stay as they are.
        if (!translator || !keys.contains(key)) {
            return value;
        }
        QString text = value.toString();
        QString disambiguation;
        // "#loc.disambiguation#verb#Land" loses the marker and becomes "verb#Land"; the '#' at
        // index 4 then splits it into the hint "verb" and the text "Land". Without a second '#'
        // the rest is all text and there is no hint.
        if (text.startsWith(QLatin1String(kLocDisambiguation))) {
            text.remove(0, qstrlen(kLocDisambiguation));
            const qsizetype hash = text.indexOf(QLatin1Char('#'));
            if (hash >= 0) {
                disambiguation = text.left(hash);
                text = text.mid(hash + 1);
            }
        }
        // A named variable keeps the bytes alive while the translator reads them through a raw
        // pointer.
        const QByteArray disambiguationUtf8 = disambiguation.toUtf8();
        const QString translation = translator->translate(context.toUtf8().constData(), text.toUtf8().constData(),
                                                          disambiguation.isEmpty() ? nullptr : disambiguationUtf8.constData());
        // An empty result means that no translation was found, so the original value is kept.
        return translation.isEmpty() ? value : QJsonValue(translation);
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            // Only objects are translated; other elements stay as they are.
            const QJsonValue element = array.at(i);
            if (element.isObject()) {
                array[i] = translateObjectImpl(element.toObject(), context, keys, translator);
            }
        }
        return array;
    }
    if (value.isObject()) {
        return translateObjectImpl(value.toObject(), context, keys, translator);
    }
    return value;
}

} // namespace

namespace JsonHelper {

QString jsonValueTypeName(QJsonValue::Type type)
{
    // The names for known types are fixed and not translated. The return after the switch catches
    // numbers outside the enumeration.
    switch (type) {
    case QJsonValue::Null:
        return QStringLiteral("NULL");
    case QJsonValue::Bool:
        return QStringLiteral("Bool");
    case QJsonValue::Double:
        return QStringLiteral("Double");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Array:
        return QStringLiteral("Array");
    case QJsonValue::Object:
        return QStringLiteral("Object");
    case QJsonValue::Undefined:
        return QStringLiteral("Undefined");
    }
    return jsonTr("Unknown type: %1").arg(static_cast<int>(type));
}

bool validateRequiredKeys(const QJsonObject &jsonObject, const QStringList &keys, QString &errorString)
{
    // Collects every missing key before failing, so one message names them all. A key whose value
    // is null counts as present.
    QStringList missing;
    for (const QString &key : keys) {
        if (!jsonObject.contains(key)) {
            missing.append(key);
        }
    }
    if (!missing.isEmpty()) {
        errorString = jsonTr("The following required keys are missing: %1").arg(missing.join(QStringLiteral(", ")));
        return false;
    }
    return true;
}

bool validateKeyTypes(const QJsonObject &jsonObject, const QStringList &keys, const QList<QJsonValue::Type> &types,
                      QString &errorString)
{
    // Keys and types are paired by index, and the shorter list ends the loop. Absent keys are
    // skipped, because presence is the business of validateRequiredKeys.
    for (qsizetype i = 0; i < types.size() && i < keys.size(); ++i) {
        const QString &key = keys.at(i);
        if (!jsonObject.contains(key)) {
            continue;
        }
        const QJsonValue::Type expected = types.at(i);
        const QJsonValue::Type actual = jsonObject.value(key).type();
        if (actual == expected) {
            continue;
        }
        // JSON stores a NaN double as null.
        if ((actual == QJsonValue::Null && expected == QJsonValue::Double)
            || (actual == QJsonValue::Double && expected == QJsonValue::Null)) {
            continue;
        }
        // The string "10" under "alt" where a number is expected reads "Incorrect value type -
        // key:type:expected alt:String:Double". Only the first mismatch is reported.
        errorString = jsonTr("Incorrect value type - key:type:expected %1:%2:%3")
                          .arg(key, jsonValueTypeName(actual), jsonValueTypeName(expected));
        return false;
    }
    return true;
}

bool validateKeys(const QJsonObject &jsonObject, const QList<KeyValidateInfo> &keyInfo, QString &errorString)
{
    // The required keys go first, so a missing key is reported before a wrong type. The second
    // pass takes the optional keys as well, which must have the right type if they are there.
    QStringList requiredKeys;
    for (const KeyValidateInfo &info : keyInfo) {
        if (info.required) {
            requiredKeys.append(QString::fromLatin1(info.key));
        }
    }
    if (!validateRequiredKeys(jsonObject, requiredKeys, errorString)) {
        return false;
    }

    QStringList keys;
    QList<QJsonValue::Type> types;
    for (const KeyValidateInfo &info : keyInfo) {
        keys.append(QString::fromLatin1(info.key));
        types.append(info.type);
    }
    return validateKeyTypes(jsonObject, keys, types, errorString);
}

void saveFileHeader(QJsonObject &jsonObject, const QString &fileType, int version)
{
    // Overwrites header entries that are already there and leaves the object's other keys alone.
    jsonObject[QLatin1String(jsonGroundStationKey)] = QLatin1String(jsonGroundStationValue);
    jsonObject[QLatin1String(jsonFileTypeKey)] = fileType;
    jsonObject[QLatin1String(jsonVersionKey)] = version;
}

bool validateFileTypeAndVersion(const QJsonObject &jsonObject, const QString &expectedFileType, int minSupportedVersion,
                                int maxSupportedVersion, int &version, QString &errorString)
{
    // The version is listed as Double because that is the type of JSON numbers.
    static const QList<KeyValidateInfo> keyInfo = {
        {jsonFileTypeKey, QJsonValue::String, true},
        {jsonVersionKey, QJsonValue::Double, true},
    };
    if (!validateKeys(jsonObject, keyInfo, errorString)) {
        return false;
    }

    const QString fileType = jsonObject.value(QLatin1String(jsonFileTypeKey)).toString();
    if (fileType != expectedFileType) {
        errorString = jsonTr("Incorrect file type key expected:%1 actual:%2").arg(expectedFileType, fileType);
        return false;
    }

    // version is set before the range checks, so the caller receives it even when it is rejected.
    // A null version passes the type check above and reads as 0, as does a fractional one such as
    // 1.5.
    version = jsonObject.value(QLatin1String(jsonVersionKey)).toInt();
    if (version < minSupportedVersion) {
        errorString = jsonTr("File version %1 is no longer supported").arg(version);
        return false;
    }
    if (version > maxSupportedVersion) {
        errorString = jsonTr("File version %1 is newer than current supported version %2").arg(version).arg(maxSupportedVersion);
        return false;
    }
    return true;
}

bool validateFileHeader(const QJsonObject &jsonObject, const QString &expectedFileType, int minSupportedVersion,
                        int maxSupportedVersion, int &version, QString &errorString)
{
    // Only the presence of a string is checked here; its text is not compared with
    // jsonGroundStationValue.
    static const QList<KeyValidateInfo> keyInfo = {
        {jsonGroundStationKey, QJsonValue::String, true},
    };
    if (!validateKeys(jsonObject, keyInfo, errorString)) {
        return false;
    }
    return validateFileTypeAndVersion(jsonObject, expectedFileType, minSupportedVersion, maxSupportedVersion, version,
                                      errorString);
}

QJsonObject openInternalJsonFile(const QString &jsonFilename, const QString &expectedFileType, int minSupportedVersion,
                                 int maxSupportedVersion, int &version, QString &errorString)
{
    QFile jsonFile(jsonFilename);
    if (!jsonFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errorString = jsonTr("Unable to open file: '%1', error: %2").arg(jsonFilename, jsonFile.errorString());
        return QJsonObject();
    }
    const QByteArray bytes = jsonFile.readAll();
    jsonFile.close();

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        errorString = jsonTr("Unable to parse json file: %1 error: %2 offset: %3")
                          .arg(jsonFilename, parseError.errorString())
                          .arg(parseError.offset);
        return QJsonObject();
    }
    if (!doc.isObject()) {
        errorString = jsonTr("Root of json file is not object: %1").arg(jsonFilename);
        return QJsonObject();
    }

    QJsonObject root = doc.object();
    // Kept apart from errorString so that the message can be wrapped with the file name.
    QString headerError;
    if (!validateFileTypeAndVersion(root, expectedFileType, minSupportedVersion, maxSupportedVersion, version, headerError)) {
        errorString = jsonTr("Json file: '%1'. %2").arg(jsonFilename, headerError);
        return QJsonObject();
    }

    // Must run before the translation, since it supplies the key list and adds the defaults to
    // root, which the returned object then carries. The context is the bare file name: for
    // ":/json/Foo.json" it is "Foo.json", so renaming a file cuts it off from its translations
    // while moving it does not.
    const QStringList translateKeys = addDefaultTranslateKeys(root);
    return translateObject(root, QFileInfo(jsonFilename).fileName(), translateKeys);
}

bool parseJsonBytes(const QByteArray &bytes, QJsonDocument &jsonDoc, QString &errorString)
{
    QJsonParseError parseError;
    // The caller's document is replaced even on failure, by a null document. The root may be an
    // object or an array; callers check which one they got.
    jsonDoc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        return true;
    }
    if (JsonHelperLog().isDebugEnabled()) {
        // Shows up to 200 bytes around the error: offset 250 starts at 150, while offset 30 would
        // give -70 and is clamped to 0.
        const qsizetype start = qMax(static_cast<qsizetype>(parseError.offset) - 100, qsizetype(0));
        qCDebug(JsonHelperLog).noquote() << "Json read error" << bytes.mid(start, 200);
    }
    errorString = parseError.errorString();
    return false;
}

bool parseJsonFile(const QString &fileName, QJsonDocument &jsonDoc, QString &errorString)
{
    QFile jsonFile(fileName);
    if (!jsonFile.open(QIODevice::ReadOnly)) {
        errorString = jsonTr("File open failed: file:error %1 %2").arg(fileName, jsonFile.errorString());
        return false;
    }
    const QByteArray bytes = jsonFile.readAll();
    jsonFile.close();
    // A failure to open returns earlier and leaves jsonDoc as it was; from here on it is
    // overwritten.
    return parseJsonBytes(bytes, jsonDoc, errorString);
}

double doubleOrNaN(const QJsonValue &value)
{
    return value.isNull() ? std::numeric_limits<double>::quiet_NaN() : value.toDouble();
}

bool loadGeoCoordinate(const QJsonValue &jsonValue, bool altitudeRequired, QGeoCoordinate &coordinate,
                       QString &errorString)
{
    if (!jsonValue.isArray()) {
        errorString = jsonTr("value for coordinate is not array");
        return false;
    }
    const QJsonArray array = jsonValue.toArray();
    // The size must match exactly: three values are rejected when no altitude is asked for. This
    // also makes the fixed indexes below valid.
    const int count = altitudeRequired ? 3 : 2;
    if (array.size() != count) {
        errorString = jsonTr("Coordinate array must contain %1 values").arg(count);
        return false;
    }
    for (const QJsonValue &element : array) {
        // Null is let through here because the altitude may be unknown; latitude and longitude are
        // tested for it separately.
        if (element.type() != QJsonValue::Double && element.type() != QJsonValue::Null) {
            errorString = jsonTr("Coordinate array may only contain double values, found: %1").arg(static_cast<int>(element.type()));
            return false;
        }
    }

    const double latitude = doubleOrNaN(array.at(0));
    const double longitude = doubleOrNaN(array.at(1));
    // A position without latitude or longitude is no position: only the altitude may be unknown.
    if (std::isnan(latitude)) {
        errorString = jsonTr("Coordinate value for %1 is null or not a number").arg(QStringLiteral("latitude"));
        return false;
    }
    if (std::isnan(longitude)) {
        errorString = jsonTr("Coordinate value for %1 is null or not a number").arg(QStringLiteral("longitude"));
        return false;
    }

    QGeoCoordinate result(latitude, longitude);
    if (altitudeRequired) {
        result.setAltitude(doubleOrNaN(array.at(2)));
    }
    // Assigned last, so every failure leaves the caller's coordinate unchanged.
    coordinate = result;
    return true;
}

bool loadGeoCoordinate(const QJsonObject &jsonObject, const QString &key, bool altitudeRequired,
                       QGeoCoordinate &coordinate, QString &errorString)
{
    if (!validateRequiredKeys(jsonObject, {key}, errorString)) {
        return false;
    }
    // The array loader does not know the key, so its message is wrapped here. The missing-key
    // message above already names it.
    QString coordinateError;
    if (!loadGeoCoordinate(jsonObject.value(key), altitudeRequired, coordinate, coordinateError)) {
        errorString = jsonTr("Key '%1': %2").arg(key, coordinateError);
        return false;
    }
    return true;
}

void saveGeoCoordinate(const QGeoCoordinate &coordinate, bool writeAltitude, QJsonValue &jsonValue)
{
    QJsonArray array;
    array.append(coordinate.latitude());
    array.append(coordinate.longitude());
    // The flag has to match altitudeRequired on loading, because the loader insists on the exact
    // count. An unknown altitude is NaN, becomes null in the JSON text and loads as NaN again.
    if (writeAltitude) {
        array.append(coordinate.altitude());
    }
    jsonValue = array;
}

bool loadGeoCoordinateArray(const QJsonValue &jsonValue, bool altitudeRequired, QVariantList &rgVarPoints,
                            QString &errorString)
{
    if (!jsonValue.isArray()) {
        errorString = jsonTr("value for coordinate array is not array");
        return false;
    }
    const QJsonArray array = jsonValue.toArray();
    // Cleared only once the value is known to be an array. If the third element is bad, the list
    // holds the first two; an empty array succeeds with an empty list.
    rgVarPoints.clear();
    for (const QJsonValue &element : array) {
        QGeoCoordinate coordinate;
        if (!loadGeoCoordinate(element, altitudeRequired, coordinate, errorString)) {
            return false;
        }
        rgVarPoints.append(QVariant::fromValue(coordinate));
    }
    return true;
}

bool loadGeoCoordinateArray(const QJsonValue &jsonValue, bool altitudeRequired, QList<QGeoCoordinate> &rgPoints,
                            QString &errorString)
{
    // Loads into a temporary list, so rgPoints keeps its old content on failure, unlike the
    // QVariantList overload.
    QVariantList varPoints;
    if (!loadGeoCoordinateArray(jsonValue, altitudeRequired, varPoints, errorString)) {
        return false;
    }
    rgPoints.clear();
    for (const QVariant &point : std::as_const(varPoints)) {
        rgPoints.append(point.value<QGeoCoordinate>());
    }
    return true;
}

void saveGeoCoordinateArray(const QVariantList &rgVarPoints, bool writeAltitude, QJsonValue &jsonValue)
{
    QJsonArray array;
    for (const QVariant &point : rgVarPoints) {
        QJsonValue value;
        saveGeoCoordinate(point.value<QGeoCoordinate>(), writeAltitude, value);
        array.append(value);
    }
    jsonValue = array;
}

void saveGeoCoordinateArray(const QList<QGeoCoordinate> &rgPoints, bool writeAltitude, QJsonValue &jsonValue)
{
    // Wraps the points as variants so that both overloads share one writer and produce the same
    // layout.
    QVariantList varPoints;
    for (const QGeoCoordinate &point : rgPoints) {
        varPoints.append(QVariant::fromValue(point));
    }
    saveGeoCoordinateArray(varPoints, writeAltitude, jsonValue);
}

QStringList addDefaultTranslateKeys(QJsonObject &jsonObject)
{
    const QString fileType = jsonObject.value(QLatin1String(jsonFileTypeKey)).toString();
    // Without a file type no defaults can be chosen, and the object is left as it is.
    if (fileType.isEmpty()) {
        return QStringList(QString());
    }

    QString translateKeys;
    // Values already in the file win over the defaults, and the two entries are handled
    // independently: a file with its own translateKeys still gets the default _arrayIDKeys. The
    // array ID keys are only stored in the object, not returned.
    auto defaults = [&](const char *defaultTranslateKeys, const char *defaultArrayIDKeys) {
        if (jsonObject.contains(QLatin1String(translateKeysKey))) {
            translateKeys = jsonObject.value(QLatin1String(translateKeysKey)).toString();
        } else {
            translateKeys = QString::fromLatin1(defaultTranslateKeys);
            jsonObject[QLatin1String(translateKeysKey)] = translateKeys;
        }
        if (!jsonObject.contains(QLatin1String(arrayIDKeysKey))) {
            jsonObject[QLatin1String(arrayIDKeysKey)] = QString::fromLatin1(defaultArrayIDKeys);
        }
    };

    // Other file types get no defaults, and a translateKeys entry of theirs is not read.
    if (fileType == QLatin1String(kMavCmdInfoFileType)) {
        defaults("label,enumStrings,friendlyName,description,category", "rawName,comment");
    } else if (fileType == QLatin1String(kFactMetaDataFileType)) {
        defaults("default,shortDesc,longDesc,enumStrings", "name");
    }
    // Blanks are not trimmed, so "a, b" yields "a" and " b", and the second would not match a key
    // "b".
    return translateKeys.split(QLatin1Char(','));
}

QJsonObject translateObject(const QJsonObject &jsonObject, const QString &translateContext,
                            const QStringList &translateKeys, const QTranslator *translator)
{
    return translateObjectImpl(jsonObject, translateContext, translateKeys, translator);
}

QJsonObject translateObject(const QJsonObject &jsonObject, const QString &translateContext,
                            const QStringList &translateKeys)
{
    // The translator is looked up on each call, so a change affects later calls and not objects
    // already translated. It comes from the application services, not from translator() below.
    return translateObjectImpl(jsonObject, translateContext, translateKeys, ZvtAppServices::instance()->jsonTranslator());
}

QTranslator *translator()
{
    // Guards the check and the creation together, so two threads asking at once get the same
    // object. Use of the returned pointer is outside the lock.
    static QMutex s_mutex;
    // A QPointer turns null when the translator is destroyed, so a later call creates a new one
    // instead of returning a dangling pointer.
    static QPointer<QTranslator> s_translator;
    QMutexLocker locker(&s_mutex);
    if (!s_translator) {
        s_translator = new QTranslator();
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QTranslator *created = s_translator.data();
            // The direct connection deletes the translator while the application object is being
            // destroyed, without needing an event loop. Because the translator is also the context
            // object, deleting it earlier drops the connection and prevents a second delete. If no
            // application exists at creation, no such clean-up is set up.
            QObject::connect(app, &QObject::destroyed, created, [created]() { delete created; }, Qt::DirectConnection);
        }
    }
    return s_translator.data();
}

} // namespace JsonHelper
