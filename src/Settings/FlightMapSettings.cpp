/*
 * Names the flight map group and registers its type with QML.
 */
#include "FlightMapSettings.h"

FlightMapSettings::FlightMapSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("FlightMap"), QStringLiteral("FlightMap"), parent)
{
    _registerQmlType<FlightMapSettings>("FlightMapSettings");
}
