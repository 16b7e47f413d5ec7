#pragma once

#include <QtCore/QString>

// How the plan master controller names a vehicle's temporary plan files: "%1_%2", or "%1_%2_%3" with a label,
// where %1 is vehicleTempPrefix or sitlTempPrefix.
namespace PlanMasterControllerConstants {

/// The directory of the temporary plan files, made when first needed.
inline const QString vehicleTempDirectory = QStringLiteral(".Mrv_VTEMP");
/// Marks the edited copy of a temporary plan file; a name ending in it is the name without it.
inline const QString editorSuffix = QStringLiteral("-editor");
/// First part of the name for a real vehicle.
inline const QString vehicleTempPrefix = QStringLiteral("vehicle");
/// First part of the name for a simulated vehicle.
inline const QString sitlTempPrefix = QStringLiteral("sitl");

/// The folder plans are saved in (the missionSavePath setting), empty without settings.
QString missionSavePath();

} // namespace PlanMasterControllerConstants
