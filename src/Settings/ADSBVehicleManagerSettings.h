/*
 * Gives QML and C++ access to three server settings, each fetched by name from the base class.
 */
#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// Connection to an ADS-B server speaking the SBS-1 format.
class ADSBVehicleManagerSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *adsbServerConnectEnabled READ adsbServerConnectEnabled CONSTANT)
    Q_PROPERTY(Fact *adsbServerHostAddress READ adsbServerHostAddress CONSTANT)
    Q_PROPERTY(Fact *adsbServerPort READ adsbServerPort CONSTANT)

public:
    explicit ADSBVehicleManagerSettings(QObject *parent = nullptr);

    // The text is the lookup key. CONSTANT refers to the Fact pointer; a changed value is
    // announced by the Fact itself.
    Fact *adsbServerConnectEnabled() { return _settingsFact(QStringLiteral("adsbServerConnectEnabled")); }
    Fact *adsbServerHostAddress() { return _settingsFact(QStringLiteral("adsbServerHostAddress")); }
    Fact *adsbServerPort() { return _settingsFact(QStringLiteral("adsbServerPort")); }
};
