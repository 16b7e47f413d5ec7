/*
 * Binds the log viewer's option to the "LogViewer" settings group.
 */
#include "LogViewerSettings.h"

LogViewerSettings::LogViewerSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("LogViewer"), QStringLiteral("LogViewer"), parent)
{
}
