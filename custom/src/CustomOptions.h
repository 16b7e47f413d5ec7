#pragma once

#include "ZvtOptions.h"

class CustomFlyViewOptions;
class ZvtCorePlugin;

// The edition's options: the firmware upgrade follows the advanced-UI switch, the fly view has its own
// options; everything else keeps the core's values.
class CustomOptions : public ZvtOptions
{
    Q_OBJECT

public:
    explicit CustomOptions(ZvtCorePlugin *plugin, QObject *parent = nullptr);

    bool showFirmwareUpgrade() const override;
    ZvtFlyViewOptions *flyView() const override;

private:
    ZvtCorePlugin *_plugin;
    CustomFlyViewOptions *_flyViewOptions;
};
