#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// Texts of the vehicle.
namespace VehicleConstants {

/// Shown by the guided-mode operations when the firmware plug-in does not report the guided-mode capability.
/// Built before main, before any translator is installed: it keeps its source text for the whole run.
inline const QString guidedModeNotSupportedText = QObject::tr("Guided mode not supported by Vehicle.");

} // namespace VehicleConstants
