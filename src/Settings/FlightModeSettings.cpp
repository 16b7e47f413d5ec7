/*
 * Names the flight mode group and registers its QML type.
 */
#include "FlightModeSettings.h"

FlightModeSettings::FlightModeSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("FlightMode"), QStringLiteral("FlightMode"), parent)
{
    _registerQmlType<FlightModeSettings>("FlightModeSettings");
}
