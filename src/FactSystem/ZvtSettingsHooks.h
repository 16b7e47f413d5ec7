#pragma once

#include "ZvtRegisteredInstance.h"

#include <QtCore/QString>

class FactMetaData;
class Vehicle;

// The edition's say over settings: which settings groups show and how a setting's metadata is adjusted
// before its fact uses it. The core plug-in registers itself (setInstance); without it every group shows
// and metadata stays as the files have it.
class ZvtSettingsHooks : public ZvtRegisteredInstance<ZvtSettingsHooks>
{
public:
    virtual ~ZvtSettingsHooks();

    /// Asked once by every settings group when it is created.
    virtual bool overrideSettingsGroupVisibility(const QString &name);
    /// Asked when a fact is built from a settings group's metadata; false hides the setting.
    virtual bool adjustSettingMetaData(const QString &settingsGroup, FactMetaData &metaData);
    /// The vehicle confirmed a user's change of a parameter that needs a vehicle reboot; text is the prompt.
    /// The edition's reboot manager answers it; by default nothing is shown.
    virtual void vehicleRebootRequired(Vehicle *vehicle, const QString &text);
};
