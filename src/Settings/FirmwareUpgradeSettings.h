/*
 * Offers the stored choices of the firmware upgrade page as Facts; it holds no upgrade logic
 * itself.
 */
#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// Choices of the firmware upgrade page.
class FirmwareUpgradeSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *defaultFirmwareType READ defaultFirmwareType CONSTANT)
    Q_PROPERTY(Fact *apmChibiOS READ apmChibiOS CONSTANT)
    Q_PROPERTY(Fact *apmVehicleType READ apmVehicleType CONSTANT)
    Q_PROPERTY(Fact *firmwareDigestListUrl READ firmwareDigestListUrl CONSTANT)
    Q_PROPERTY(Fact *firmwareDigestListSha256 READ firmwareDigestListSha256 CONSTANT)

public:
    explicit FirmwareUpgradeSettings(QObject *parent = nullptr);

    Fact *defaultFirmwareType() { return _settingsFact(QStringLiteral("defaultFirmwareType")); }
    Fact *apmChibiOS() { return _settingsFact(QStringLiteral("apmChibiOS")); }
    Fact *apmVehicleType() { return _settingsFact(QStringLiteral("apmVehicleType")); }
    // The address of the digest list and its SHA-256 are two independent facts: this class does
    // not tie them together, so code that changes one has to consider the other.
    Fact *firmwareDigestListUrl() { return _settingsFact(QStringLiteral("firmwareDigestListUrl")); }
    Fact *firmwareDigestListSha256() { return _settingsFact(QStringLiteral("firmwareDigestListSha256")); }
};
