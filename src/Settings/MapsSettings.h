#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// The limits of the map tile cache on disk and in memory. Carries the older top-level keys "MaxDiskCache" and
// "MaxMemoryCache" into the group.
class MapsSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *maxCacheDiskSize READ maxCacheDiskSize CONSTANT)
    Q_PROPERTY(Fact *maxCacheMemorySize READ maxCacheMemorySize CONSTANT)

public:
    explicit MapsSettings(QObject *parent = nullptr);

    Fact *maxCacheDiskSize() { return _settingsFact(QStringLiteral("maxCacheDiskSize")); }
    Fact *maxCacheMemorySize() { return _settingsFact(QStringLiteral("maxCacheMemorySize")); }
};
