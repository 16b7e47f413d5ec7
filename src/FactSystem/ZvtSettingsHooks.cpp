/*
 * Supplies the permissive defaults that an edition overrides, and takes the object out of
 * registration when it is destroyed.
 */
#include "ZvtSettingsHooks.h"

ZvtSettingsHooks::~ZvtSettingsHooks()
{
    unregister(this);
}

bool ZvtSettingsHooks::overrideSettingsGroupVisibility(const QString & /*name*/)
{
    return true;
}

bool ZvtSettingsHooks::adjustSettingMetaData(const QString & /*settingsGroup*/, FactMetaData & /*metaData*/)
{
    return true;
}

void ZvtSettingsHooks::vehicleRebootRequired(Vehicle * /*vehicle*/, const QString & /*text*/)
{
}
