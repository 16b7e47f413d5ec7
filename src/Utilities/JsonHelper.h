#pragma once

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

class QTranslator;

// Versioned JSON files, key validation, coordinate arrays and translation of resource texts.
// Every function reports failure through its result and a user-visible error text; nothing throws.
namespace JsonHelper {

/// One row of a key-validation table.
struct KeyValidateInfo
{
    const char *key;
    QJsonValue::Type type;
    bool required;
};

constexpr const char *jsonFileTypeKey = "fileType";
constexpr const char *jsonVersionKey = "version";
constexpr const char *jsonGroundStationKey = "groundStation";
constexpr const char *jsonGroundStationValue = "Zavolta";
constexpr const char *translateKeysKey = "translateKeys";
constexpr const char *arrayIDKeysKey = "_arrayIDKeys";

// Key validation
bool validateKeys(const QJsonObject &jsonObject, const QList<KeyValidateInfo> &keyInfo, QString &errorString);
bool validateRequiredKeys(const QJsonObject &jsonObject, const QStringList &keys, QString &errorString);
bool validateKeyTypes(const QJsonObject &jsonObject, const QStringList &keys, const QList<QJsonValue::Type> &types,
                      QString &errorString);
/// "NULL", "Bool", "Double", "String", "Array", "Object", "Undefined" or "Unknown type: %1".
QString jsonValueTypeName(QJsonValue::Type type);

// File header
void saveFileHeader(QJsonObject &jsonObject, const QString &fileType, int version);
bool validateFileTypeAndVersion(const QJsonObject &jsonObject, const QString &expectedFileType, int minSupportedVersion,
                                int maxSupportedVersion, int &version, QString &errorString);
/// For files a user chooses: also requires "groundStation".
bool validateFileHeader(const QJsonObject &jsonObject, const QString &expectedFileType, int minSupportedVersion,
                        int maxSupportedVersion, int &version, QString &errorString);
/// Reads, checks and translates a JSON resource. Empty object on failure.
QJsonObject openInternalJsonFile(const QString &jsonFilename, const QString &expectedFileType, int minSupportedVersion,
                                 int maxSupportedVersion, int &version, QString &errorString);

// Parsing
bool parseJsonBytes(const QByteArray &bytes, QJsonDocument &jsonDoc, QString &errorString);
bool parseJsonFile(const QString &fileName, QJsonDocument &jsonDoc, QString &errorString);

// Coordinates: [latitude, longitude] or [latitude, longitude, altitude]; null stands for NaN.
// Latitude and longitude must be numbers: null or NaN is rejected.
bool loadGeoCoordinate(const QJsonValue &jsonValue, bool altitudeRequired, QGeoCoordinate &coordinate,
                       QString &errorString);
/// Reads the coordinate stored under key in jsonObject; errors name the key.
bool loadGeoCoordinate(const QJsonObject &jsonObject, const QString &key, bool altitudeRequired,
                       QGeoCoordinate &coordinate, QString &errorString);
void saveGeoCoordinate(const QGeoCoordinate &coordinate, bool writeAltitude, QJsonValue &jsonValue);
bool loadGeoCoordinateArray(const QJsonValue &jsonValue, bool altitudeRequired, QVariantList &rgVarPoints,
                            QString &errorString);
bool loadGeoCoordinateArray(const QJsonValue &jsonValue, bool altitudeRequired, QList<QGeoCoordinate> &rgPoints,
                            QString &errorString);
void saveGeoCoordinateArray(const QVariantList &rgVarPoints, bool writeAltitude, QJsonValue &jsonValue);
void saveGeoCoordinateArray(const QList<QGeoCoordinate> &rgPoints, bool writeAltitude, QJsonValue &jsonValue);
double doubleOrNaN(const QJsonValue &value);

// Translation of resource texts
/// Fills in "translateKeys" and "_arrayIDKeys" for "MavCmdInfo" and "FactMetaData" files; returns the keys to translate.
QStringList addDefaultTranslateKeys(QJsonObject &jsonObject);
/// Translates the string values of translateKeys with the application's JSON translator.
QJsonObject translateObject(const QJsonObject &jsonObject, const QString &translateContext,
                            const QStringList &translateKeys);
/// Same with an explicit translator (nullptr: nothing is translated).
QJsonObject translateObject(const QJsonObject &jsonObject, const QString &translateContext,
                            const QStringList &translateKeys, const QTranslator *translator);
/// The module's own process-wide translator, created on first request and destroyed with the application.
QTranslator *translator();

} // namespace JsonHelper
