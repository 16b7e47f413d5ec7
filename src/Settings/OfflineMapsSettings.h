#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// The zoom range and tile limit offered for downloading a tile set for offline use.
class OfflineMapsSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *minZoomLevelDownload READ minZoomLevelDownload CONSTANT)
    Q_PROPERTY(Fact *maxZoomLevelDownload READ maxZoomLevelDownload CONSTANT)
    Q_PROPERTY(Fact *maxTilesForDownload READ maxTilesForDownload CONSTANT)

public:
    explicit OfflineMapsSettings(QObject *parent = nullptr);

    Fact *minZoomLevelDownload() { return _settingsFact(QStringLiteral("minZoomLevelDownload")); }
    Fact *maxZoomLevelDownload() { return _settingsFact(QStringLiteral("maxZoomLevelDownload")); }
    Fact *maxTilesForDownload() { return _settingsFact(QStringLiteral("maxTilesForDownload")); }
};
