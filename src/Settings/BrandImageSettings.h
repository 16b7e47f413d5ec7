/*
 * Offers the two brand images to C++ and QML as Facts fetched by name.
 */
#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// User-selected brand images for the indoor and outdoor colour schemes.
class BrandImageSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *userBrandImageIndoor READ userBrandImageIndoor CONSTANT)
    Q_PROPERTY(Fact *userBrandImageOutdoor READ userBrandImageOutdoor CONSTANT)

public:
    explicit BrandImageSettings(QObject *parent = nullptr);

    // Indoor and outdoor are independent facts, so setting one image leaves the other as it was.
    Fact *userBrandImageIndoor() { return _settingsFact(QStringLiteral("userBrandImageIndoor")); }
    Fact *userBrandImageOutdoor() { return _settingsFact(QStringLiteral("userBrandImageOutdoor")); }
};
