/*
 * Passes the plug-in's name and log category to its base class and supplies the description text.
 */
#include "RadioSettings.h"

#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(RadioSettingsLog, "gcs.plugins.radiosettings")

RadioSettings::RadioSettings(QObject *parent)
    : MrvFeatureSwitchPlugin(QStringLiteral("RadioSettings"), &RadioSettingsLog, parent)
{
}

QString RadioSettings::description() const
{
    return QStringLiteral("提供遥控器设置功能，替换原有的APM Radio组件");
}
