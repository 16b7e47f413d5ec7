/*
 * Reads a component's general metadata file into a table keyed by metadata type, from which
 * copyUrisTo() fills the other consumers. setJson() has to run first, or they get only empty
 * defaults. A file that cannot be used leaves the table as it was, while a bad entry is skipped on
 * its own.
 */
#include "CompInfoGeneral.h"

#include "CompInfoJson.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QVariant>

ZVT_LOGGING_CATEGORY(CompInfoGeneralLog, "CompInfoGeneralLog")

CompInfoGeneral::CompInfoGeneral(uint8_t compId_, Vehicle *vehicle_, QObject *parent)
    : CompInfo(0 /* COMP_METADATA_TYPE_GENERAL */, compId_, vehicle_, parent)
{
}

// Replaces the whole location record of compInfo, so a URI it held before is lost even when the
// table has no entry for its type.
void CompInfoGeneral::copyUrisTo(CompInfo *compInfo) const
{
    compInfo->setTypeInfo(_typeTable.value(compInfo->type, MetadataTypeInfo()));
}

// A value that is not a string gives the same empty result as a missing key, so the check for a
// required URI catches both.
static QString stringOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

void CompInfoGeneral::setJson(const QString &metadataJsonFileName)
{
    if (metadataJsonFileName.isEmpty()) {
        return;
    }
    QJsonArray types;
    if (!CompInfoJson::readVersionedArray(metadataJsonFileName, "metadataTypes", compId, types, CompInfoGeneralLog())) {
        return;
    }
    for (const QJsonValue &element : types) {
        const QJsonObject object = element.toObject();
        const QJsonValue typeValue = object.value(QStringLiteral("type"));
        // Only whole numbers in the range of int pass: 4 gives 4, while 2.5 or the string "4"
        // gives -1 and the entry is skipped.
        const int type = (typeValue.isDouble() && typeValue.toDouble() == double(typeValue.toInt(-1)))
                             ? typeValue.toInt(-1)
                             : -1;
        if (type == -1) {
            continue;
        }
        MetadataTypeInfo info;
        info.uri = stringOf(object, "uri");
        info.fileCrcValid = object.contains(QStringLiteral("fileCrc"));
        // Read through 64 bits, because a CRC above 2147483647 does not fit in an int: 4294967295
        // arrives unchanged.
        info.fileCrc = quint32(object.value(QStringLiteral("fileCrc")).toVariant().toLongLong());
        info.uriFallback = stringOf(object, "uriFallback");
        info.fileCrcFallbackValid = object.contains(QStringLiteral("fileCrcFallback"));
        info.fileCrcFallback = quint32(object.value(QStringLiteral("fileCrcFallback")).toVariant().toLongLong());
        info.translationUri = stringOf(object, "translationUri");
        info.translationUriFallback = stringOf(object, "translationUriFallback");
        // Only the main URI and its CRC are required; fallback and translation fields may be
        // absent.
        if (info.uri.isEmpty() || !info.fileCrcValid) {
            qCDebug(CompInfoGeneralLog) << "Metadata missing fields: type:uri:crcValid" << type << info.uri
                                        << info.fileCrcValid;
            continue;
        }
        // A later entry of the same type replaces the earlier one.
        _typeTable[type] = info;
        qCDebug(CompInfoGeneralLog) << "Metadata type : uri : crc" << type << info.uri << info.fileCrc;
    }
}
