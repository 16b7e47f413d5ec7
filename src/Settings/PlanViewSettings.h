/*
 * Offers the plan view's options to QML as Facts, each found by its name in the "PlanView" group.
 * The class holds no state of its own and enforces none of the options: code that builds or shows
 * a mission reads the fact and acts on it.
 */
#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// Options of the plan view and of mission planning.
class PlanViewSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *displayPresetsTabFirst READ displayPresetsTabFirst CONSTANT)
    Q_PROPERTY(Fact *showMissionItemStatus READ showMissionItemStatus CONSTANT)
    Q_PROPERTY(Fact *takeoffItemNotRequired READ takeoffItemNotRequired CONSTANT)
    Q_PROPERTY(Fact *allowMultipleLandingPatterns READ allowMultipleLandingPatterns CONSTANT)
    Q_PROPERTY(Fact *useConditionGate READ useConditionGate CONSTANT)
    Q_PROPERTY(Fact *showGimbalOnlyWhenSet READ showGimbalOnlyWhenSet CONSTANT)
    Q_PROPERTY(Fact *vtolTransitionDistance READ vtolTransitionDistance CONSTANT)
    Q_PROPERTY(Fact *leftPanelExpanded READ leftPanelExpanded CONSTANT)
    Q_PROPERTY(Fact *rightPanelExpanded READ rightPanelExpanded CONSTANT)

public:
    explicit PlanViewSettings(QObject *parent = nullptr);

    // The key has to match the stored name exactly; a typing error here compiles and asks for
    // another setting.
    Fact *displayPresetsTabFirst() { return _settingsFact(QStringLiteral("displayPresetsTabFirst")); }
    Fact *showMissionItemStatus() { return _settingsFact(QStringLiteral("showMissionItemStatus")); }
    // Phrased in the negative: true lifts a requirement, so a test for "takeoff needed" has to
    // invert the value.
    Fact *takeoffItemNotRequired() { return _settingsFact(QStringLiteral("takeoffItemNotRequired")); }
    Fact *allowMultipleLandingPatterns() { return _settingsFact(QStringLiteral("allowMultipleLandingPatterns")); }
    Fact *useConditionGate() { return _settingsFact(QStringLiteral("useConditionGate")); }
    Fact *showGimbalOnlyWhenSet() { return _settingsFact(QStringLiteral("showGimbalOnlyWhenSet")); }
    Fact *vtolTransitionDistance() { return _settingsFact(QStringLiteral("vtolTransitionDistance")); }
    // The panel state is a stored setting, not a member as with metaDataDisplaySelectedId in
    // FlyViewSettings. Each side has its own fact, so one panel can be open while the other is
    // closed.
    Fact *leftPanelExpanded() { return _settingsFact(QStringLiteral("leftPanelExpanded")); }
    Fact *rightPanelExpanded() { return _settingsFact(QStringLiteral("rightPanelExpanded")); }
};
