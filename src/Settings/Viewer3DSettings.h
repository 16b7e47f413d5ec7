#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// The 3D viewer: on or off, the OSM file it shows, the building level height and the vehicles' altitude bias.
class Viewer3DSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *enabled READ enabled CONSTANT)
    Q_PROPERTY(Fact *osmFilePath READ osmFilePath CONSTANT)
    Q_PROPERTY(Fact *buildingLevelHeight READ buildingLevelHeight CONSTANT)
    Q_PROPERTY(Fact *altitudeBias READ altitudeBias CONSTANT)

public:
    explicit Viewer3DSettings(QObject *parent = nullptr);

    Fact *enabled() { return _settingsFact(QStringLiteral("enabled")); }
    Fact *osmFilePath() { return _settingsFact(QStringLiteral("osmFilePath")); }
    Fact *buildingLevelHeight() { return _settingsFact(QStringLiteral("buildingLevelHeight")); }
    Fact *altitudeBias() { return _settingsFact(QStringLiteral("altitudeBias")); }
};
