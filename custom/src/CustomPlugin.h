#pragma once

#include "ZvtCorePlugin.h"

// The edition's core plug-in.
class CustomPlugin : public ZvtCorePlugin
{
    Q_OBJECT

public:
    /// The process-wide edition plug-in, created on the first call.
    static CustomPlugin *instance();

    bool overrideSettingsGroupVisibility(const QString &name) override;
    bool adjustSettingMetaData(const QString &settingsGroup, FactMetaData &metaData) override;

private:
    CustomPlugin();
};
