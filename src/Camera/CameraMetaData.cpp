/*
 * Reads a camera catalogue from JSON into heap-allocated objects whose fields are const.
 * parseCameraMetaData() checks in stages: the file header, the root key that holds the array, then
 * each entry against one key table before a camera is built from it. A failure in the first two
 * stages gives an empty list, while a failure in an entry ends the loop and keeps the cameras
 * built so far.
 */
#include "CameraMetaData.h"

#include "JsonHelper.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QJsonArray>

ZVT_LOGGING_CATEGORY(CameraMetaDataLog, "zvt.camera.camerametadata")

CameraMetaData::CameraMetaData(const QString &canonicalName_, const QString &brand_, const QString &model_,
                               double sensorWidth_, double sensorHeight_, double imageWidth_, double imageHeight_,
                               double focalLength_, bool landscape_, bool fixedOrientation_,
                               double minTriggerInterval_, const QString &deprecatedTranslatedName_)
    : canonicalName(canonicalName_)
    , deprecatedTranslatedName(deprecatedTranslatedName_)
    , brand(brand_)
    , model(model_)
    , sensorWidth(sensorWidth_)
    , sensorHeight(sensorHeight_)
    , imageWidth(imageWidth_)
    , imageHeight(imageHeight_)
    , focalLength(focalLength_)
    , landscape(landscape_)
    , fixedOrientation(fixedOrientation_)
    , minTriggerInterval(minTriggerInterval_)
{
}

QList<CameraMetaData *> CameraMetaData::parseCameraMetaData(const QString &jsonFilePath)
{
    QList<CameraMetaData *> cameras;
    QString errorString;
    int version = 0;
    const QJsonObject root =
        JsonHelper::openInternalJsonFile(jsonFilePath, QStringLiteral("CameraMetaData"), 1, 1, version, errorString);
    // Failure is reported through errorString, not through the returned object, so the string is
    // what has to be tested.
    if (!errorString.isEmpty()) {
        qCWarning(CameraMetaDataLog) << "Internal Error:" << errorString;
        return cameras;
    }
    const QList<JsonHelper::KeyValidateInfo> rootKeys = {{"cameraMetaData", QJsonValue::Array, true}};
    if (!JsonHelper::validateKeys(root, rootKeys, errorString)) {
        qCWarning(CameraMetaDataLog) << errorString;
        return cameras;
    }

    const QList<JsonHelper::KeyValidateInfo> entryKeys = {
        {"canonicalName", QJsonValue::String, true},
        {"brand", QJsonValue::String, true},
        {"model", QJsonValue::String, true},
        {"sensorWidth", QJsonValue::Double, true},
        {"sensorHeight", QJsonValue::Double, true},
        {"imageWidth", QJsonValue::Double, true},
        {"imageHeight", QJsonValue::Double, true},
        {"focalLength", QJsonValue::Double, true},
        {"landscape", QJsonValue::Bool, true},
        {"fixedOrientation", QJsonValue::Bool, true},
        {"minTriggerInterval", QJsonValue::Double, true},
        {"deprecatedTranslatedName", QJsonValue::String, true},
    };
    const QJsonArray entries = root[QStringLiteral("cameraMetaData")].toArray();
    for (const QJsonValue &value : entries) {
        if (!value.isObject()) {
            qCWarning(CameraMetaDataLog) << "Entry in CameraMetaData array is not object";
            // Ends the loop instead of skipping the entry: if the second of three entries is bad,
            // the list holds the first camera alone.
            break;
        }
        const QJsonObject entry = value.toObject();
        if (!JsonHelper::validateKeys(entry, entryKeys, errorString)) {
            qCWarning(CameraMetaDataLog) << errorString;
            break;
        }
        // Five doubles stand in a row from sensorWidth to focalLength, so swapped arguments would
        // still compile; keep them in constructor order.
        cameras.append(new CameraMetaData(
            entry[QStringLiteral("canonicalName")].toString(), entry[QStringLiteral("brand")].toString(),
            entry[QStringLiteral("model")].toString(), entry[QStringLiteral("sensorWidth")].toDouble(),
            entry[QStringLiteral("sensorHeight")].toDouble(), entry[QStringLiteral("imageWidth")].toDouble(),
            entry[QStringLiteral("imageHeight")].toDouble(), entry[QStringLiteral("focalLength")].toDouble(),
            entry[QStringLiteral("landscape")].toBool(), entry[QStringLiteral("fixedOrientation")].toBool(),
            entry[QStringLiteral("minTriggerInterval")].toDouble(),
            entry[QStringLiteral("deprecatedTranslatedName")].toString()));
    }
    return cameras;
}
