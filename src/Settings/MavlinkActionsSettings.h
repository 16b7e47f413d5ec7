#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// The names of the user's JSON files of custom MAVLink actions (fly view and joysticks), loaded from the save
// directory's "MavlinkActions" folder. The constructor clears the settings of the earlier custom-action scheme
// and tells the user about both old schemes.
class MavlinkActionsSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *flyViewActionsFile READ flyViewActionsFile CONSTANT)
    Q_PROPERTY(Fact *joystickActionsFile READ joystickActionsFile CONSTANT)

public:
    explicit MavlinkActionsSettings(QObject *parent = nullptr);

    Fact *flyViewActionsFile() { return _settingsFact(QStringLiteral("flyViewActionsFile")); }
    Fact *joystickActionsFile() { return _settingsFact(QStringLiteral("joystickActionsFile")); }

    /// The joystick command file of the earlier scheme, looked for in the current directory.
    static constexpr const char *legacyJoystickFileName = "JoystickMavCommands.json";

private:
    void _checkLegacyFlyViewActions();
    void _checkLegacyJoystickActions();
};
