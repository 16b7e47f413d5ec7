/*
 * Names the 3D viewer's settings group and registers its QML type.
 */
#include "Viewer3DSettings.h"

Viewer3DSettings::Viewer3DSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("Viewer3D"), QStringLiteral("Viewer3D"), parent)
{
    _registerQmlType<Viewer3DSettings>("Viewer3DSettings");
}
