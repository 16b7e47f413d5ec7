/*
 * Hands out the named array of a metadata file only after parsing, the key check and the version
 * check have passed, in that order. On a failure the caller's array is left untouched, so the
 * return value must be tested before the array is used.
 */
#include "CompInfoJson.h"

#include "JsonHelper.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

bool CompInfoJson::readVersionedArray(const QString &fileName, const char *arrayKey, uint8_t compId,
                                      QJsonArray &array, const QLoggingCategory &category)
{
    QJsonDocument doc;
    QString errorString;
    if (!JsonHelper::parseJsonFile(fileName, doc, errorString)) {
        qCWarning(category) << "Metadata json file open failed: compid:" << compId << errorString;
        return false;
    }
    const QJsonObject root = doc.object();
    const QList<JsonHelper::KeyValidateInfo> keys = {
        {"version", QJsonValue::Double, true},
        {arrayKey, QJsonValue::Array, true},
    };
    if (!JsonHelper::validateKeys(root, keys, errorString)) {
        qCWarning(category) << "Metadata json validation failed: compid:" << compId << errorString;
        return false;
    }
    // toInt() gives 0 for a number that is not whole, so a version of 1.5 is refused here as well.
    const int version = root.value(QStringLiteral("version")).toInt();
    if (version != 1) {
        qCWarning(category) << "Metadata json unsupported version" << version;
        return false;
    }
    array = root.value(QLatin1String(arrayKey)).toArray();
    return true;
}
