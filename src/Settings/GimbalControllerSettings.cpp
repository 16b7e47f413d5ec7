#include "GimbalControllerSettings.h"

#include "ZvtSettingsScope.h"

#include <QtCore/QSettings>

GimbalControllerSettings::GimbalControllerSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("GimbalController"), QStringLiteral("GimbalController"), parent)
{
    _registerQmlType<GimbalControllerSettings>("GimbalControllerSettings");

    // Older names of the same settings. A value under the new name is never overwritten (on a settings store
    // that ignores letter case the four case-only renames name one entry and nothing moves).
    const ZvtSettingsScope settings;
    settings->beginGroup(QStringLiteral("GimbalController"));
    moveSettingsKey(*settings, QStringLiteral("CameraHFov"), QStringLiteral("cameraHFov"));
    moveSettingsKey(*settings, QStringLiteral("CameraSlideSpeed"), QStringLiteral("cameraSlideSpeed"));
    moveSettingsKey(*settings, QStringLiteral("CameraVFov"), QStringLiteral("cameraVFov"));
    moveSettingsKey(*settings, QStringLiteral("ControlType"), QStringLiteral("clickAndDrag"));
    moveSettingsKey(*settings, QStringLiteral("EnableOnScreenControl"), QStringLiteral("enableOnScreenControl"));
    settings->endGroup();
}
