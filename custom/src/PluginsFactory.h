#pragma once

#include <QtCore/QString>

/// The build-time switch of the plug-in of that name; false, with a log line, for a name not in the table.
bool isPluginEnabled(const QString &name);
/// Creates every switched-on plug-in in table order and hands each to the registry.
void createPlugins();
/// Makes the switched-on plug-ins that are made before the others (their own instance); createPlugins registers
/// them in their turn.
void createEarlyPlugins();
