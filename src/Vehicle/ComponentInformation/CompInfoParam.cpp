/*
 * Answers lookups of parameter metadata from the component's JSON file, from the firmware
 * plug-in's file, or with a generated default. setJson() fills a table of exact names and a list
 * of indexed patterns; factMetaDataForName() searches them, but asks the firmware's file first
 * while _jsonMetadataMissing is set. The static functions serve that firmware path: they choose
 * between a cached PX4 file and the plug-in's internal one, and cacheMetaDataFile() adds files to
 * the cache, which lies beside the settings file.
 */
#include "CompInfoParam.h"

#include "CompInfoJson.h"
#include "FirmwarePlugin.h"
#include "FirmwarePluginManager.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>

ZVT_LOGGING_CATEGORY(CompInfoParamLog, "CompInfoParamLog")

namespace {
constexpr const char *kCachedMetaDataFilePrefix = "ParameterFactMetaData";
constexpr int kWantedMajor = 1;

// For PX4, whose autopilot number is 12, major version 1 gives "ParameterFactMetaData.12.1.xml".
// The search for cached files relies on this pattern.
QString cachedFileName(int major)
{
    return QStringLiteral("%1.%2.%3.xml").arg(QLatin1String(kCachedMetaDataFilePrefix)).arg(MAV_AUTOPILOT_PX4).arg(major);
}

/// A vehicle type of the class, for choosing the plug-in of a firmware.
MAV_TYPE mavTypeOfClass(ZvtMAVLink::VehicleClass_t vehicleClass)
{
    // Each case number equals the MAV_TYPE value it returns; any other class, 0 included, becomes
    // the generic type.
    switch (int(vehicleClass)) {
    case 1:
        return MAV_TYPE_FIXED_WING;
    case 2:
        return MAV_TYPE_QUADROTOR;
    case 7:
        return MAV_TYPE_AIRSHIP;
    case 10:
        return MAV_TYPE_GROUND_ROVER;
    case 12:
        return MAV_TYPE_SUBMARINE;
    case 20:
        return MAV_TYPE_VTOL_TAILSITTER_QUADROTOR;
    default:
        return MAV_TYPE_GENERIC;
    }
}
} // namespace

CompInfoParam::CompInfoParam(uint8_t compId_, Vehicle *vehicle_, QObject *parent)
    : CompInfo(1 /* COMP_METADATA_TYPE_PARAMETER */, compId_, vehicle_, parent)
{
}

QRegularExpression CompInfoParam::indexedNameExpression(const QString &pattern)
{
    // The name's other characters are literal: a "." or "+" in a parameter name matches only itself.
    QString expression = QRegularExpression::escape(pattern);
    // escape() has already put backslashes before the braces, so the placeholder is escaped too in
    // order to be found. "CAL{n}.X" then matches "CAL12.X" and captures 12, but matches neither
    // "CAL12_X" nor "MYCAL12.X".
    expression.replace(QRegularExpression::escape(QStringLiteral("{n}")), QStringLiteral("(\\d+)"));
    return QRegularExpression(QRegularExpression::anchoredPattern(expression));
}

void CompInfoParam::setJson(const QString &metadataJsonFileName)
{
    qCDebug(CompInfoParamLog) << "setJson: metadataJsonFileName" << metadataJsonFileName;
    if (metadataJsonFileName.isEmpty()) {
        return;
    }
    // An empty path returns before this point, so the firmware's metadata stays in use when
    // nothing was obtained. Any named file turns it off, even one that then cannot be read.
    _jsonMetadataMissing = false;

    QJsonArray parameters;
    if (!CompInfoJson::readVersionedArray(metadataJsonFileName, "parameters", compId, parameters, CompInfoParamLog())) {
        return;
    }
    for (const QJsonValue &element : parameters) {
        if (!element.isObject()) {
            qCWarning(CompInfoParamLog) << "Metadata json read failed: compid:" << compId
                                        << "parameters array contains non-object";
            // Entries read before the bad element stay in the tables; those after it are not read.
            return;
        }
        FactMetaData *metaData = FactMetaData::createFromJsonObject(element.toObject(), {}, this);
        // A name with a placeholder cannot be found by a map lookup, so it goes into a list whose
        // patterns are tried one after another.
        if (metaData->name().contains(QStringLiteral("{n}"))) {
            _indexedMetaData.append({indexedNameExpression(metaData->name()), metaData});
        } else {
            _metaDataByName[metaData->name()] = metaData;
        }
    }
}

FactMetaData *CompInfoParam::factMetaDataForName(const QString &name, FactMetaData::ValueType_t type)
{
    if (_jsonMetadataMissing && vehicle) {
        FirmwarePlugin *plugin = vehicle->firmwarePlugin();
        // The firmware's file is loaded at the first lookup that needs it and then kept; a load
        // that gave null is tried again at the next lookup. Only component 1 gets it, so other
        // components go straight to the tables below.
        if (!_firmwareMetaData && compId == 1 && plugin) {
            int major = -1;
            int minor = -1;
            const QString path =
                _parameterMetaDataFile(vehicle, MAV_AUTOPILOT(vehicle->firmwareType()), major, minor);
            qCDebug(CompInfoParamLog) << "Loading meta data the old way file" << path;
            _firmwareMetaData = plugin->loadParameterMetaData(path);
        }
        if (_firmwareMetaData && plugin) {
            // A name that the plug-in does not know falls through to the tables and the default.
            // What the plug-in does return is not stored here, so it is asked again for each
            // lookup.
            if (FactMetaData *metaData = plugin->getMetaDataForFact(_firmwareMetaData, name, type,
                                                                    MAV_TYPE(vehicle->vehicleType()))) {
                return metaData;
            }
        }
    }

    if (FactMetaData *metaData = _metaDataByName.value(name)) {
        return metaData;
    }

    FactMetaData *answer = nullptr;
    for (const auto &[expression, patternMetaData] : std::as_const(_indexedMetaData)) {
        const QRegularExpressionMatch match = expression.match(name);
        // Two texts are the whole match and one index, so a pattern with "{n}" twice is passed
        // over. For the pattern "CAL_GYRO{n}_ID", the name "CAL_GYRO2_ID" gets a copy of the
        // metadata with "{n}" replaced by 2 in both descriptions.
        if (match.hasMatch() && match.capturedTexts().size() == 2) {
            const QString index = match.captured(1);
            answer = new FactMetaData(*patternMetaData, this);
            answer->setName(name);
            // replace() changes the string in place, so it works on copies: the pattern's own
            // descriptions must keep "{n}" for the next index.
            QString shortDescription = patternMetaData->shortDescription();
            QString longDescription = patternMetaData->longDescription();
            answer->setShortDescription(shortDescription.replace(QStringLiteral("{n}"), index));
            answer->setLongDescription(longDescription.replace(QStringLiteral("{n}"), index));
        }
    }
    if (!answer) {
        answer = new FactMetaData(type, this);
        answer->setName(name);
        const qsizetype underscore = name.indexOf(QLatin1Char('_'));
        // The group is the text before the first underscore: "BAT_LOW" goes into "BAT", while
        // "SPEED" and "_X" get no group from here.
        if (underscore > 0) {
            answer->setGroup(name.left(underscore));
        }
        if (compId != 1) {
            answer->setCategory(tr("Component %1").arg(compId));
        }
    }
    // Later lookups of this name return the same object from the map, whatever type they ask for.
    _metaDataByName[name] = answer;
    return answer;
}

FirmwarePlugin *CompInfoParam::pluginForAutopilot(MAV_AUTOPILOT firmwareType)
{
    FirmwarePluginManager *manager = FirmwarePluginManager::instance();
    const QList<ZvtMAVLink::VehicleClass_t> classes =
        manager->supportedVehicleClasses(ZvtMAVLink::firmwareClass(firmwareType));
    // A firmware class without supported vehicles uses class 0, which leads to the generic vehicle
    // type.
    const ZvtMAVLink::VehicleClass_t vehicleClass = classes.isEmpty() ? ZvtMAVLink::VehicleClass_t(0) : classes.first();
    return manager->firmwarePluginForAutopilot(firmwareType, mavTypeOfClass(vehicleClass));
}

QString CompInfoParam::cacheDirectory()
{
    return QFileInfo(ZvtAppServices::settingsFilePath()).absolutePath();
}

QString CompInfoParam::_parameterMetaDataFile(const Vehicle *vehicle_, MAV_AUTOPILOT firmwareType,
                                              int &majorVersion, int &minorVersion)
{
    FirmwarePlugin *plugin = pluginForAutopilot(firmwareType);
    // Only PX4 files are cached. For other firmware both version arguments keep the values the
    // caller gave them.
    if (firmwareType != MAV_AUTOPILOT_PX4) {
        return plugin->_internalParameterMetaDataFile(vehicle_);
    }

    const QDir dir(cacheDirectory());
    QString cacheFile;
    int cacheMajor = -1;
    int cacheMinor = -1;
    bool cacheHit = false;

    const QString directFile = dir.absoluteFilePath(cachedFileName(kWantedMajor));
    if (QFile::exists(directFile)) {
        plugin->parameterMetaDataVersion(directFile, cacheMajor, cacheMinor);
        // The major version is read from the file's content and must agree with the one in its
        // name; a file that disagrees is logged and not used.
        if (cacheMajor == kWantedMajor) {
            qCDebug(CompInfoParamLog) << "Direct cache hit on file:major:minor" << directFile << cacheMajor << cacheMinor;
            cacheFile = directFile;
            cacheHit = true;
        } else {
            qCWarning(CompInfoParamLog) << "Parameter meta data cache corruption:" << directFile
                                        << "major version does not match file name" << "actual:excepted"
                                        << cacheMajor << kWantedMajor;
        }
    }

    if (!cacheHit) {
        const QString wildcard =
            QStringLiteral("%1.%2.*.xml").arg(QLatin1String(kCachedMetaDataFilePrefix)).arg(MAV_AUTOPILOT_PX4);
        // The wildcard also lets through names such as "ParameterFactMetaData.12.old.xml"; the
        // expression accepts only digits in that place and captures them.
        const QRegularExpression expression(QRegularExpression::anchoredPattern(
            QStringLiteral("%1\\.%2\\.(\\d*)\\.xml").arg(QLatin1String(kCachedMetaDataFilePrefix)).arg(MAV_AUTOPILOT_PX4)));
        int best = -1;
        QString bestFile;
        for (const QString &fileName : dir.entryList({wildcard}, QDir::Files, QDir::Name)) {
            const QRegularExpressionMatch match = expression.match(fileName);
            bool ok = false;
            const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : -1;
            // Keeps the highest major version below the wanted one. An empty number matches the
            // expression but fails the conversion, so ok rules it out.
            if (ok && number < kWantedMajor && number > best) {
                best = number;
                bestFile = dir.absoluteFilePath(fileName);
            }
        }
        if (!bestFile.isEmpty()) {
            plugin->parameterMetaDataVersion(bestFile, cacheMajor, cacheMinor);
            if (cacheMajor == best) {
                qCDebug(CompInfoParamLog) << "Indirect cache hit on file:major:minor:want" << bestFile << cacheMajor
                                          << cacheMinor << kWantedMajor;
                cacheFile = bestFile;
                cacheHit = true;
            } else {
                qCWarning(CompInfoParamLog) << "Parameter meta data cache corruption:" << bestFile
                                            << "major version does not match file name" << "actual:excepted"
                                            << cacheMajor << best;
            }
        }
    }

    int internalMajor = -1;
    int internalMinor = -1;
    const QString internalFile = plugin->_internalParameterMetaDataFile(vehicle_);
    plugin->parameterMetaDataVersion(internalFile, internalMajor, internalMinor);
    qCDebug(CompInfoParamLog) << "Internal metadata file:major:minor" << internalFile << internalMajor << internalMinor;

    QString result;
    // The cached file wins only with the wanted major version, and then only if the internal file
    // has another major or a lower minor. A cached 1.5 beats an internal 1.3; at equal versions
    // the internal file is taken.
    if (cacheHit && cacheMajor == kWantedMajor && (internalMajor != kWantedMajor || cacheMinor > internalMinor)) {
        majorVersion = cacheMajor;
        minorVersion = cacheMinor;
        result = cacheFile;
    } else {
        majorVersion = internalMajor;
        minorVersion = internalMinor;
        result = internalFile;
    }
    qCDebug(CompInfoParamLog) << "_parameterMetaDataFile returning file:major:minor" << result << majorVersion
                              << minorVersion;
    return result;
}

void CompInfoParam::cacheMetaDataFile(const QString &metaDataFile)
{
    FirmwarePlugin *plugin = pluginForAutopilot(MAV_AUTOPILOT_PX4);
    int newMajor = -1;
    int newMinor = -1;
    plugin->parameterMetaDataVersion(metaDataFile, newMajor, newMinor);
    if (newMajor != kWantedMajor) {
        newMajor = kWantedMajor;
        ZvtAppServices::instance()->showAppMessage(tr("Internal Error: Parameter MetaData major must be 1"));
    }
    qCDebug(CompInfoParamLog) << "ParameterManager::cacheMetaDataFile file:major;minor" << metaDataFile << newMajor
                              << newMinor;

    int currentMajor = -1;
    int currentMinor = -1;
    const QString current = _parameterMetaDataFile(nullptr, MAV_AUTOPILOT_PX4, currentMajor, currentMinor);
    qCDebug(CompInfoParamLog) << "ParameterManager::cacheMetaDataFile cacheHit file:firmware:major;minor" << current
                              << currentMajor << currentMinor;
    if (!current.isEmpty() && currentMajor == newMajor) {
        // A file older than the one in use is not cached: 1.4 against a current 1.5 ends here,
        // while an equal or higher minor goes on.
        if (newMinor < currentMinor) {
            return;
        }
        (void)QFile::remove(current);
    }
    // QFile::copy() does not overwrite, so a cached file of this name must be gone before the copy
    // can succeed.
    const QString target = QDir(cacheDirectory()).absoluteFilePath(cachedFileName(newMajor));
    qCDebug(CompInfoParamLog) << "ParameterManager::cacheMetaDataFile caching file:" << target;
    (void)QFile::copy(metaDataFile, target);
}
