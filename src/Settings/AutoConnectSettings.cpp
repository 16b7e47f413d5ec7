#include "AutoConnectSettings.h"

#include "ZvtSettingsScope.h"

#include <QtCore/QSettings>

AutoConnectSettings::AutoConnectSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("AutoConnect"), QStringLiteral("AutoConnect"), parent)
{
    _registerQmlType<AutoConnectSettings>("AutoConnectSettings");

    // Older versions kept these settings (and whatever else) under "LinkManager".
    const ZvtSettingsScope settings;
    (void)moveSettingsGroup(*settings, QStringLiteral("LinkManager"), QStringLiteral("AutoConnect"));
}
