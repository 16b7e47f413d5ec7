#include "AutoConnectSettings.h"

#include "ZvtAppServices.h"

#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>

AutoConnectSettings::AutoConnectSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("AutoConnect"), QStringLiteral("AutoConnect"), parent)
{
    _registerQmlType<AutoConnectSettings>("AutoConnectSettings");

    // Older versions kept these settings (and whatever else) under "LinkManager".
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    (void)moveSettingsGroup(*settings, QStringLiteral("LinkManager"), QStringLiteral("AutoConnect"));
}
