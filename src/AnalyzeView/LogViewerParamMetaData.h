#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantList>

// Completes a flight log's parameter records with the autopilot's parameter documentation: decimal places, units,
// short description and enumeration labels.
namespace LogViewerParamMetaData {

/// Uses the metadata file of the log's vehicle family and firmware version (negative numbers: no version).
void applyAPMMetaData(QVariantList &parameters, const QString &vehicleType, int major, int minor);
void applyPX4MetaData(QVariantList &parameters);

/// "ArduCopter" -> "Copter", ... ; empty for any other text.
QString apmFilePrefix(const QString &vehicleType);
/// The newest metadata resource at or below the version, then the oldest 4.x one; empty when none exists.
QString findAPMMetaDataFile(const QString &prefix, int major, int minor);

} // namespace LogViewerParamMetaData
