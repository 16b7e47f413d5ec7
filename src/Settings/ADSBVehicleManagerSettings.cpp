/*
 * Names the settings group for the base class and registers the type for QML.
 */
#include "ADSBVehicleManagerSettings.h"

ADSBVehicleManagerSettings::ADSBVehicleManagerSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("ADSBVehicleManager"), QStringLiteral("ADSBVehicleManager"), parent)
{
    _registerQmlType<ADSBVehicleManagerSettings>("ADSBVehicleManagerSettings");
}
