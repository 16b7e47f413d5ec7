/*
 * Supplies the base station's survey-in limits and fixed position as Facts from the "RTK" group.
 * Both sets of values are available at any time; useFixedBasePosition is a separate fact, and the
 * getters don't consult it.
 */
#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// The survey-in limits and the optional fixed position of an RTK base station (read when the base
// receiver connects; changes take effect after a restart).
class RTKSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *surveyInAccuracyLimit READ surveyInAccuracyLimit CONSTANT)
    Q_PROPERTY(Fact *surveyInMinObservationDuration READ surveyInMinObservationDuration CONSTANT)
    Q_PROPERTY(Fact *useFixedBasePosition READ useFixedBasePosition CONSTANT)
    Q_PROPERTY(Fact *fixedBasePositionLatitude READ fixedBasePositionLatitude CONSTANT)
    Q_PROPERTY(Fact *fixedBasePositionLongitude READ fixedBasePositionLongitude CONSTANT)
    Q_PROPERTY(Fact *fixedBasePositionAltitude READ fixedBasePositionAltitude CONSTANT)
    Q_PROPERTY(Fact *fixedBasePositionAccuracy READ fixedBasePositionAccuracy CONSTANT)

public:
    explicit RTKSettings(QObject *parent = nullptr);

    Fact *surveyInAccuracyLimit() { return _settingsFact(QStringLiteral("surveyInAccuracyLimit")); }
    Fact *surveyInMinObservationDuration() { return _settingsFact(QStringLiteral("surveyInMinObservationDuration")); }
    // Switching this doesn't clear or fill the position facts below, so an earlier position is
    // still there when it is turned on again.
    Fact *useFixedBasePosition() { return _settingsFact(QStringLiteral("useFixedBasePosition")); }
    // The parts of the position are separate facts with no common change signal. A listener that
    // runs between two writes sees the new latitude with the old longitude. Unlike latitudeFixed
    // in RemoteIDSettings, this getter adds no range correction of its own.
    Fact *fixedBasePositionLatitude() { return _settingsFact(QStringLiteral("fixedBasePositionLatitude")); }
    Fact *fixedBasePositionLongitude() { return _settingsFact(QStringLiteral("fixedBasePositionLongitude")); }
    Fact *fixedBasePositionAltitude() { return _settingsFact(QStringLiteral("fixedBasePositionAltitude")); }
    Fact *fixedBasePositionAccuracy() { return _settingsFact(QStringLiteral("fixedBasePositionAccuracy")); }
};
