/*
 * Ties the firmware-upgrade option to the plug-in's advanced-UI switch and hands out the one
 * fly-view object made in the constructor.
 */
#include "CustomOptions.h"

#include "CustomFlyViewOptions.h"
#include "ZvtCorePlugin.h"

CustomOptions::CustomOptions(ZvtCorePlugin *plugin, QObject *parent)
    : ZvtOptions(parent)
    , _plugin(plugin)
    , _flyViewOptions(new CustomFlyViewOptions(this, this))
{
}

bool CustomOptions::showFirmwareUpgrade() const
{
    return _plugin->showAdvancedUI();
}

ZvtFlyViewOptions *CustomOptions::flyView() const
{
    return _flyViewOptions;
}
