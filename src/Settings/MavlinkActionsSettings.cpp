/*
 * Sets up the custom MAVLink action settings and, during construction, looks for leftovers of two
 * earlier schemes. Old fly view keys are deleted and reported, while an old joystick file is only
 * reported. No old value is converted, so the user has to set the actions up again.
 */
#include "MavlinkActionsSettings.h"

#include "ZvtAppServices.h"
#include "ZvtSettingsScope.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

ZVT_LOGGING_CATEGORY(MavlinkActionsSettingsLog, "zvt.settings.mavlinkactionssettings")

MavlinkActionsSettings::MavlinkActionsSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("MavlinkActions"), QStringLiteral("MavlinkActions"), parent)
{
    _registerQmlType<MavlinkActionsSettings>("MavlinkActionsSettings");
    _checkLegacyFlyViewActions();
    _checkLegacyJoystickActions();
}

void MavlinkActionsSettings::_checkLegacyFlyViewActions()
{
    static const QString enableKey = QStringLiteral("enableCustomActions");
    static const QString definitionsKey = QStringLiteral("customActionsDefinitions");

    const ZvtSettingsScope settings;
    settings->beginGroup(QStringLiteral("FlyView"));
    // Either key alone is enough to trigger the clean-up. Once both are removed this test ends the
    // method at later starts, so the message doesn't come back each time.
    if (!settings->contains(enableKey) && !settings->contains(definitionsKey)) {
        return;
    }
    qCDebug(MavlinkActionsSettingsLog) << "Removing the old fly view custom action settings";
    // Removing a key that isn't there does nothing in QSettings, so both calls are fine when only
    // one key was stored.
    settings->remove(enableKey);
    settings->remove(definitionsKey);
    settings->endGroup();
    ZvtAppServices::instance()->showAppMessage(
        tr("Support for Fly View custom actions has changed. The location of the files has changed. "
           "You will need to setup up your settings again from Fly View Settings."));
}

// Only tests for the file and leaves it untouched, so the message returns at each construction
// until the user deletes it.
void MavlinkActionsSettings::_checkLegacyJoystickActions()
{
    const QString fileName = QString::fromLatin1(legacyJoystickFileName);
    if (!QFileInfo::exists(fileName)) {
        return;
    }
    ZvtAppServices::instance()->showAppMessage(
        tr("Support for Joystick custom actions has changed. The format and location of the files has "
           "changed. New setting is available from Fly View Settings. File format is documented in "
           "user guide. Delete the %1 file to disable this warning")
            .arg(fileName));
}
