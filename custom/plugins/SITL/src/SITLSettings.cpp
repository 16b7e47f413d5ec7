/*
 * Registers SITLSettings with QML as a type that scripts can name but not create.
 */
#include "SITLSettings.h"

#include <QtQml/QQmlEngine>

SITLSettings::SITLSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("SITL"), QStringLiteral("SITL"), parent)
{
    qmlRegisterUncreatableType<SITLSettings>("Morvane.Plugins.QmlModes", 1, 0, "SITLSettings", QStringLiteral("Reference only"));
}
