#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// Texts of the firmware plug-in base.
namespace FirmwarePluginConstants {

/// Shown by the base's guided-mode operations. Built before main, before any translator is installed: it keeps
/// its source text for the whole run.
inline const QString guidedModeNotSupportedText = QObject::tr("Guided mode not supported by Vehicle.");

} // namespace FirmwarePluginConstants
