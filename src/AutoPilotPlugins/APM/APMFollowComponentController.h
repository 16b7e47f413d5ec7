#pragma once

#include "Fact.h"
#include "FactPanelController.h"

#include <QtCore/QMap>


class FactMetaData;
class SettingsFact;

// The follow page's controller: the offset of the vehicle from the station as angle, distance and height,
// kept in the settings group "APMFollow", and whether the vehicle runs rover firmware.
class APMFollowComponentController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(Fact *angle READ angleFact CONSTANT)
    Q_PROPERTY(Fact *distance READ distanceFact CONSTANT)
    Q_PROPERTY(Fact *height READ heightFact CONSTANT)
    Q_PROPERTY(bool roverFirmware READ roverFirmware CONSTANT)

public:
    explicit APMFollowComponentController(QObject *parent = nullptr);
    ~APMFollowComponentController() override;

    Fact *angleFact() const;
    Fact *distanceFact() const;
    Fact *heightFact() const;
    bool roverFirmware() const;

    static constexpr const char *settingsGroup = "APMFollow";

private:
    QMap<QString, FactMetaData *> _metaDataMap;
    SettingsFact *_angleFact = nullptr;
    SettingsFact *_distanceFact = nullptr;
    SettingsFact *_heightFact = nullptr;
};
