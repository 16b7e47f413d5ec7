/*
 * Passes the group's names to the base class and registers its QML type.
 */
#include "FirmwareUpgradeSettings.h"

FirmwareUpgradeSettings::FirmwareUpgradeSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("FirmwareUpgrade"), QStringLiteral("FirmwareUpgrade"), parent)
{
    _registerQmlType<FirmwareUpgradeSettings>("FirmwareUpgradeSettings");
}
