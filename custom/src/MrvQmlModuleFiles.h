#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// QML files of the edition's plug-ins as types of a QML module ("<Name>" from "<folder><Name>.qml", version 1.0),
// and module names that outlive their registrations.
namespace MrvQmlModuleFiles {

/// The module name as a string that lives as long as the program.
const char *keep(const QString &module);
/// Registers each name as the type of the file folder + name + ".qml" in the module, version 1.0.
void registerFiles(const char *module, const QString &folder, const QStringList &names);

} // namespace MrvQmlModuleFiles
