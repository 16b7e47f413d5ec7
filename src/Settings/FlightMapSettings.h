/*
 * Offers the map choices to C++ and QML as Facts fetched by name.
 */
#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// The map provider, map type and elevation provider of the flight maps.
class FlightMapSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *mapProvider READ mapProvider CONSTANT)
    Q_PROPERTY(Fact *mapType READ mapType CONSTANT)
    Q_PROPERTY(Fact *elevationMapProvider READ elevationMapProvider CONSTANT)

public:
    explicit FlightMapSettings(QObject *parent = nullptr);

    // Provider and type are stored as separate facts, so a change of both reaches an observer in
    // two steps.
    Fact *mapProvider() { return _settingsFact(QStringLiteral("mapProvider")); }
    Fact *mapType() { return _settingsFact(QStringLiteral("mapType")); }
    Fact *elevationMapProvider() { return _settingsFact(QStringLiteral("elevationMapProvider")); }
};
