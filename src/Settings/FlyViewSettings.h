/*
 * Gives QML one Fact for each stored option of the flight screen, plus one plain integer that
 * lives only in the object. The Fact getters share one path: each passes its own name to the base
 * class lookup and hands back the Fact for it, so values are read and written on the Fact and not
 * through this class. Their properties are CONSTANT because the pointer is expected to stay the
 * same for the object's life; a changed value is announced by the Fact itself. The integer takes
 * another path, with a member, a setter and a change signal.
 */
#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// Options of the flight screen: guided-action limits, compass and map behaviour, overlays, the instrument
// panel, control hand-over, the telemetry value panel and the trajectory colours.
class FlyViewSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(int metaDataDisplaySelectedId READ metaDataDisplaySelectedId WRITE setMetaDataDisplaySelectedId
                   NOTIFY metaDataDisplaySelectedIdChanged)

    Q_PROPERTY(Fact *guidedMinimumAltitude READ guidedMinimumAltitude CONSTANT)
    Q_PROPERTY(Fact *guidedMaximumAltitude READ guidedMaximumAltitude CONSTANT)
    Q_PROPERTY(Fact *showLogReplayStatusBar READ showLogReplayStatusBar CONSTANT)
    Q_PROPERTY(Fact *showAdditionalIndicatorsCompass READ showAdditionalIndicatorsCompass CONSTANT)
    Q_PROPERTY(Fact *lockNoseUpCompass READ lockNoseUpCompass CONSTANT)
    Q_PROPERTY(Fact *keepMapCenteredOnVehicle READ keepMapCenteredOnVehicle CONSTANT)
    Q_PROPERTY(Fact *showSimpleCameraControl READ showSimpleCameraControl CONSTANT)
    Q_PROPERTY(Fact *videoshowSimpleCameraControl READ videoshowSimpleCameraControl CONSTANT)
    Q_PROPERTY(Fact *showObstacleDistanceOverlay READ showObstacleDistanceOverlay CONSTANT)
    Q_PROPERTY(Fact *maxGoToLocationDistance READ maxGoToLocationDistance CONSTANT)
    Q_PROPERTY(Fact *forwardFlightGoToLocationLoiterRad READ forwardFlightGoToLocationLoiterRad CONSTANT)
    Q_PROPERTY(Fact *goToLocationRequiresConfirmInGuided READ goToLocationRequiresConfirmInGuided CONSTANT)
    Q_PROPERTY(Fact *updateHomePosition READ updateHomePosition CONSTANT)
    Q_PROPERTY(Fact *instrumentQmlFile2 READ instrumentQmlFile2 CONSTANT)
    Q_PROPERTY(Fact *requestControlAllowTakeover READ requestControlAllowTakeover CONSTANT)
    Q_PROPERTY(Fact *requestControlTimeout READ requestControlTimeout CONSTANT)
    Q_PROPERTY(Fact *metaDataDisplay READ metaDataDisplay CONSTANT)
    Q_PROPERTY(Fact *showDataAttitudeTelemetry READ showDataAttitudeTelemetry CONSTANT)
    Q_PROPERTY(Fact *telemetryPageCount READ telemetryPageCount CONSTANT)
    Q_PROPERTY(Fact *telemetryCurrentPage READ telemetryCurrentPage CONSTANT)
    Q_PROPERTY(Fact *telemetryLargePageCount READ telemetryLargePageCount CONSTANT)
    Q_PROPERTY(Fact *telemetryLargeCurrentPage READ telemetryLargeCurrentPage CONSTANT)
    Q_PROPERTY(Fact *showGPS2Trajectory READ showGPS2Trajectory CONSTANT)
    Q_PROPERTY(Fact *showGPS2TrajectoryColor READ showGPS2TrajectoryColor CONSTANT)
    Q_PROPERTY(Fact *showGPS1Trajectory READ showGPS1Trajectory CONSTANT)
    Q_PROPERTY(Fact *showGPS1TrajectoryColor READ showGPS1TrajectoryColor CONSTANT)
    Q_PROPERTY(Fact *showAHRSTrajectory READ showAHRSTrajectory CONSTANT)
    Q_PROPERTY(Fact *showAHRSTrajectoryColor READ showAHRSTrajectoryColor CONSTANT)
    Q_PROPERTY(Fact *showMultiVehicleTrajectory READ showMultiVehicleTrajectory CONSTANT)
    Q_PROPERTY(Fact *remoteIdScannerDisplay READ remoteIdScannerDisplay CONSTANT)
    Q_PROPERTY(Fact *telemetryLayoutType READ telemetryLayoutType CONSTANT)
    Q_PROPERTY(Fact *telemetryLabelTypeGlobal READ telemetryLabelTypeGlobal CONSTANT)
    Q_PROPERTY(Fact *telemetryLabelTypePerPageEnabled READ telemetryLabelTypePerPageEnabled CONSTANT)
    Q_PROPERTY(Fact *telemetryLabelTypePerItemEnabled READ telemetryLabelTypePerItemEnabled CONSTANT)
    Q_PROPERTY(Fact *telemetryFontSizeGlobal READ telemetryFontSizeGlobal CONSTANT)
    Q_PROPERTY(Fact *telemetryFontSizePerPageEnabled READ telemetryFontSizePerPageEnabled CONSTANT)
    Q_PROPERTY(Fact *telemetryFontSizePerItemEnabled READ telemetryFontSizePerItemEnabled CONSTANT)
    Q_PROPERTY(Fact *telemetryPresetEnabled READ telemetryPresetEnabled CONSTANT)
    Q_PROPERTY(Fact *telemetryPresetPosition READ telemetryPresetPosition CONSTANT)

public:
    // Also registers the type name with QML, so constructing the object has an effect beyond the
    // object itself.
    explicit FlyViewSettings(QObject *parent = nullptr);

    // The string is the lookup key, and the compiler can't compare it with the getter's name. If
    // only one of them is renamed, the code still builds but asks for a different setting.
    Fact *guidedMinimumAltitude() { return _settingsFact(QStringLiteral("guidedMinimumAltitude")); }
    // Independent of the minimum as far as this class goes: it returns each limit as stored and
    // doesn't compare the two. Code that needs an ordered pair has to compare them itself.
    Fact *guidedMaximumAltitude() { return _settingsFact(QStringLiteral("guidedMaximumAltitude")); }
    Fact *showLogReplayStatusBar() { return _settingsFact(QStringLiteral("showLogReplayStatusBar")); }
    Fact *showAdditionalIndicatorsCompass() { return _settingsFact(QStringLiteral("showAdditionalIndicatorsCompass")); }
    Fact *lockNoseUpCompass() { return _settingsFact(QStringLiteral("lockNoseUpCompass")); }
    Fact *keepMapCenteredOnVehicle() { return _settingsFact(QStringLiteral("keepMapCenteredOnVehicle")); }
    Fact *showSimpleCameraControl() { return _settingsFact(QStringLiteral("showSimpleCameraControl")); }
    // A separate setting from showSimpleCameraControl, with its own key. The lower-case "show"
    // inside the name is part of that key, so changing the spelling would look up another setting
    // and leave the stored choice behind under the old one.
    Fact *videoshowSimpleCameraControl() { return _settingsFact(QStringLiteral("videoshowSimpleCameraControl")); }
    Fact *showObstacleDistanceOverlay() { return _settingsFact(QStringLiteral("showObstacleDistanceOverlay")); }
    Fact *maxGoToLocationDistance() { return _settingsFact(QStringLiteral("maxGoToLocationDistance")); }
    Fact *forwardFlightGoToLocationLoiterRad() { return _settingsFact(QStringLiteral("forwardFlightGoToLocationLoiterRad")); }
    Fact *goToLocationRequiresConfirmInGuided() { return _settingsFact(QStringLiteral("goToLocationRequiresConfirmInGuided")); }
    Fact *updateHomePosition() { return _settingsFact(QStringLiteral("updateHomePosition")); }
    // The trailing 2 belongs to the key; without it the lookup would ask for a different setting.
    Fact *instrumentQmlFile2() { return _settingsFact(QStringLiteral("instrumentQmlFile2")); }
    Fact *requestControlAllowTakeover() { return _settingsFact(QStringLiteral("requestControlAllowTakeover")); }
    // Returned as stored whatever requestControlAllowTakeover holds, since neither getter looks at
    // the other's fact.
    Fact *requestControlTimeout() { return _settingsFact(QStringLiteral("requestControlTimeout")); }
    // Not to be confused with metaDataDisplaySelectedId: this is a Fact from the settings group,
    // the other a plain member. Setting the member leaves this fact untouched.
    Fact *metaDataDisplay() { return _settingsFact(QStringLiteral("metaDataDisplay")); }
    Fact *showDataAttitudeTelemetry() { return _settingsFact(QStringLiteral("showDataAttitudeTelemetry")); }
    Fact *telemetryPageCount() { return _settingsFact(QStringLiteral("telemetryPageCount")); }
    // The count and the current page are two facts that this class doesn't tie together. If the
    // count goes from 5 to 2 while the current page is 4, nothing in these getters changes the 4,
    // so a reader has to compare the two before using the page as an index.
    Fact *telemetryCurrentPage() { return _settingsFact(QStringLiteral("telemetryCurrentPage")); }
    Fact *telemetryLargePageCount() { return _settingsFact(QStringLiteral("telemetryLargePageCount")); }
    // The "Large" pair has its own keys, so changing the page here doesn't move
    // telemetryCurrentPage.
    Fact *telemetryLargeCurrentPage() { return _settingsFact(QStringLiteral("telemetryLargeCurrentPage")); }
    Fact *showGPS2Trajectory() { return _settingsFact(QStringLiteral("showGPS2Trajectory")); }
    // Colour and visibility are separate facts, so turning showGPS2Trajectory off leaves the
    // chosen colour in place for the next time it is turned on. The GPS1 and AHRS pairs work the
    // same way.
    Fact *showGPS2TrajectoryColor() { return _settingsFact(QStringLiteral("showGPS2TrajectoryColor")); }
    Fact *showGPS1Trajectory() { return _settingsFact(QStringLiteral("showGPS1Trajectory")); }
    Fact *showGPS1TrajectoryColor() { return _settingsFact(QStringLiteral("showGPS1TrajectoryColor")); }
    Fact *showAHRSTrajectory() { return _settingsFact(QStringLiteral("showAHRSTrajectory")); }
    Fact *showAHRSTrajectoryColor() { return _settingsFact(QStringLiteral("showAHRSTrajectoryColor")); }
    // Has no colour fact beside it in this class, unlike the GPS1, GPS2 and AHRS trajectories.
    Fact *showMultiVehicleTrajectory() { return _settingsFact(QStringLiteral("showMultiVehicleTrajectory")); }
    Fact *remoteIdScannerDisplay() { return _settingsFact(QStringLiteral("remoteIdScannerDisplay")); }
    Fact *telemetryLayoutType() { return _settingsFact(QStringLiteral("telemetryLayoutType")); }
    // This getter and the next two return three separate facts and apply no precedence among them;
    // whoever draws the labels has to combine them.
    Fact *telemetryLabelTypeGlobal() { return _settingsFact(QStringLiteral("telemetryLabelTypeGlobal")); }
    Fact *telemetryLabelTypePerPageEnabled() { return _settingsFact(QStringLiteral("telemetryLabelTypePerPageEnabled")); }
    Fact *telemetryLabelTypePerItemEnabled() { return _settingsFact(QStringLiteral("telemetryLabelTypePerItemEnabled")); }
    // The same arrangement of three facts as for the label type, under separate keys, so a change
    // to the label facts has no effect on the font size facts.
    Fact *telemetryFontSizeGlobal() { return _settingsFact(QStringLiteral("telemetryFontSizeGlobal")); }
    Fact *telemetryFontSizePerPageEnabled() { return _settingsFact(QStringLiteral("telemetryFontSizePerPageEnabled")); }
    Fact *telemetryFontSizePerItemEnabled() { return _settingsFact(QStringLiteral("telemetryFontSizePerItemEnabled")); }
    Fact *telemetryPresetEnabled() { return _settingsFact(QStringLiteral("telemetryPresetEnabled")); }
    Fact *telemetryPresetPosition() { return _settingsFact(QStringLiteral("telemetryPresetPosition")); }

    /// Not stored: lasts until the program ends.
    int metaDataDisplaySelectedId() const { return _metaDataDisplaySelectedId; }
    // Accepts any id without a range check and emits only when the value differs from the current
    // one.
    void setMetaDataDisplaySelectedId(int id);

signals:
    // Carries no argument: listeners read the value back through the getter. The setter assigns
    // the member before it emits, so they already see the new id.
    void metaDataDisplaySelectedIdChanged();

private:
    // Because it starts at -1, a first call with -1 emits nothing, while a first call with 0 does.
    int _metaDataDisplaySelectedId = -1;
};
