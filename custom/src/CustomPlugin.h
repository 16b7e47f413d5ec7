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
    /// Replaces the four colours of every name of the edition's colour table.
    void adjustPaletteColor(const QString &colorName, ZvtPalette::ColorSet &colors) override;
    /// The edition's telemetry bars get their own layouts; every other grid the core's.
    void factValueGridCreateDefaultSettings(FactValueGrid *factValueGrid) override;

private:
    CustomPlugin();
};
