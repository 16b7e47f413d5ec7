/*
 * Looks up each parameter record by name in an autopilot's metadata and adds what it finds to the
 * record in place. For ArduPilot the vehicle text gives a family prefix, the prefix and version
 * give a resource file, and the family also picks the vehicle type for the lookup; for PX4 the
 * file is fixed. Both ways end in the same pass over the records. When the ArduPilot family or
 * file is not found, the records stay as they were.
 */
#include "LogViewerParamMetaData.h"

#include "APMParameterMetaData.h"
#include "PX4ParameterMetaData.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QFile>

ZVT_LOGGING_CATEGORY(LogViewerParamMetaDataLog, "AnalyzeView.LogViewerParamMetaData")

namespace LogViewerParamMetaData {

namespace {

const QString kPX4MetaDataFile = QStringLiteral(":/FirmwarePlugin/PX4/PX4ParameterFactMetaData.xml");

QString apmPath(const QString &prefix, int major, int minor)
{
    return QString::fromLatin1(APMParameterMetaData::kMetaDataFileTemplate).arg(prefix).arg(major).arg(minor);
}

// The vehicle type whose section of the metadata file belongs to the family.
MAV_TYPE apmMavType(const QString &prefix)
{
    if (prefix == QLatin1String("Plane")) {
        return MAV_TYPE_FIXED_WING;
    }
    if (prefix == QLatin1String("Rover")) {
        return MAV_TYPE_GROUND_ROVER;
    }
    if (prefix == QLatin1String("Sub")) {
        return MAV_TYPE_SUBMARINE;
    }
    // Copter, and any prefix not named above.
    return MAV_TYPE_QUADROTOR;
}

// One pass over the records with either loader; each record is written back at its own position.
template<typename Loader>
void annotateParameters(QVariantList &parameters, Loader &loader, MAV_TYPE vehicleType)
{
    for (qsizetype i = 0; i < parameters.size(); i++) {
        // toMap() yields a copy, so the additions take effect only through the write-back at the
        // end of the loop body.
        QVariantMap entry = parameters.at(i).toMap();
        const QString name = entry.value(QStringLiteral("name")).toString();
        const bool isFloat = entry.value(QStringLiteral("isFloat")).toBool();
        const FactMetaData *metaData = loader.metaDataForFact(
            name, vehicleType, isFloat ? FactMetaData::valueTypeDouble : FactMetaData::valueTypeInt32);
        // A parameter without metadata gets none of the keys added below, so readers must expect
        // them to be absent.
        if (!metaData) {
            continue;
        }
        entry.insert(QStringLiteral("decimalPlaces"), metaData->decimalPlaces());
        entry.insert(QStringLiteral("units"), metaData->rawUnits());
        entry.insert(QStringLiteral("shortDescription"), metaData->shortDescription());
        entry.insert(QStringLiteral("enumStrings"), metaData->enumStrings());
        entry.insert(QStringLiteral("enumValues"), metaData->enumValues());
        parameters[i] = entry;
    }
}

} // namespace

QString apmFilePrefix(const QString &vehicleType)
{
    if (vehicleType == QLatin1String("ArduCopter")) {
        return QStringLiteral("Copter");
    }
    if (vehicleType == QLatin1String("ArduPlane")) {
        return QStringLiteral("Plane");
    }
    if (vehicleType == QLatin1String("ArduRover")) {
        return QStringLiteral("Rover");
    }
    if (vehicleType == QLatin1String("ArduSub")) {
        return QStringLiteral("Sub");
    }
    return {};
}

QString findAPMMetaDataFile(const QString &prefix, int major, int minor)
{
    // Walks down from the wanted version; for 4.2 it tries 4.2 and 4.1, then moves to 3.10, where
    // the test on the major number ends the loop.
    while (major >= 4 && minor > 0) {
        const QString path = apmPath(prefix, major, minor);
        if (QFile::exists(path)) {
            return path;
        }
        if (--minor == 0) {
            minor = 10;
            major--;
        }
    }
    // Upward from 4.0, so the oldest existing file wins, even one newer than the wanted version.
    for (int m = 0; m <= 9; m++) {
        const QString path = apmPath(prefix, 4, m);
        if (QFile::exists(path)) {
            return path;
        }
    }
    return {};
}

void applyAPMMetaData(QVariantList &parameters, const QString &vehicleType, int major, int minor)
{
    if (parameters.isEmpty()) {
        return;
    }
    const QString prefix = apmFilePrefix(vehicleType);
    if (prefix.isEmpty()) {
        qCDebug(LogViewerParamMetaDataLog) << "Unknown APM vehicle type:" << vehicleType;
        return;
    }
    // A major below 4, as with an unknown version, becomes 9 and a negative minor becomes 99: -1
    // and -1 start the search at 9.99, and it works down to the first file that exists.
    const QString path = findAPMMetaDataFile(prefix, major >= 4 ? major : 9, minor >= 0 ? minor : 99);
    if (path.isEmpty()) {
        qCDebug(LogViewerParamMetaDataLog).nospace() << "No APM metadata file found for " << vehicleType << " " << major
                                                     << "." << minor;
        return;
    }
    qCDebug(LogViewerParamMetaDataLog) << "Loading APM metadata:" << path;
    APMParameterMetaData loader;
    loader.loadParameterFactMetaDataFile(path);
    annotateParameters(parameters, loader, apmMavType(prefix));
}

void applyPX4MetaData(QVariantList &parameters)
{
    if (parameters.isEmpty()) {
        return;
    }
    PX4ParameterMetaData loader;
    loader.loadParameterFactMetaDataFile(kPX4MetaDataFile);
    // The vehicle family plays no part here: quadrotor is passed for every PX4 log.
    annotateParameters(parameters, loader, MAV_TYPE_QUADROTOR);
}

} // namespace LogViewerParamMetaData
