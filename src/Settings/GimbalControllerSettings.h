/*
 * Exposes the gimbal options to QML as Facts, each looked up by name in the "GimbalController"
 * group. The constructor first renames five older keys, and since no getter can be called on the
 * object before that has run, the facts handed out afterwards are looked up under the current
 * names. The class only hands out facts; it moves no gimbal and reacts to no change.
 */
#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// On-screen gimbal control, the camera fields of view it assumes, gimbal speeds and what the gimbal indicators
// show. Carries five keys of an older naming forward.
class GimbalControllerSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *enableOnScreenControl READ enableOnScreenControl CONSTANT)
    Q_PROPERTY(Fact *clickAndDrag READ clickAndDrag CONSTANT)
    Q_PROPERTY(Fact *cameraVFov READ cameraVFov CONSTANT)
    Q_PROPERTY(Fact *cameraHFov READ cameraHFov CONSTANT)
    Q_PROPERTY(Fact *cameraSlideSpeed READ cameraSlideSpeed CONSTANT)
    Q_PROPERTY(Fact *showAzimuthIndicatorOnMap READ showAzimuthIndicatorOnMap CONSTANT)
    Q_PROPERTY(Fact *toolbarIndicatorShowAzimuth READ toolbarIndicatorShowAzimuth CONSTANT)
    Q_PROPERTY(Fact *toolbarIndicatorShowAcquireReleaseControl READ toolbarIndicatorShowAcquireReleaseControl CONSTANT)
    Q_PROPERTY(Fact *joystickButtonsSpeed READ joystickButtonsSpeed CONSTANT)
    Q_PROPERTY(Fact *zoomMinSpeed READ zoomMinSpeed CONSTANT)
    Q_PROPERTY(Fact *zoomMaxSpeed READ zoomMaxSpeed CONSTANT)

public:
    explicit GimbalControllerSettings(QObject *parent = nullptr);

    Fact *enableOnScreenControl() { return _settingsFact(QStringLiteral("enableOnScreenControl")); }
    // Takes over the value once stored as "ControlType". It is the one rename of the five that
    // changes more than letter case, so it also moves on a store that ignores case.
    Fact *clickAndDrag() { return _settingsFact(QStringLiteral("clickAndDrag")); }
    Fact *cameraVFov() { return _settingsFact(QStringLiteral("cameraVFov")); }
    Fact *cameraHFov() { return _settingsFact(QStringLiteral("cameraHFov")); }
    Fact *cameraSlideSpeed() { return _settingsFact(QStringLiteral("cameraSlideSpeed")); }
    Fact *showAzimuthIndicatorOnMap() { return _settingsFact(QStringLiteral("showAzimuthIndicatorOnMap")); }
    Fact *toolbarIndicatorShowAzimuth() { return _settingsFact(QStringLiteral("toolbarIndicatorShowAzimuth")); }
    Fact *toolbarIndicatorShowAcquireReleaseControl() { return _settingsFact(QStringLiteral("toolbarIndicatorShowAcquireReleaseControl")); }
    Fact *joystickButtonsSpeed() { return _settingsFact(QStringLiteral("joystickButtonsSpeed")); }
    Fact *zoomMinSpeed() { return _settingsFact(QStringLiteral("zoomMinSpeed")); }
    // A separate fact from zoomMinSpeed; this class doesn't check that the minimum stays below the
    // maximum.
    Fact *zoomMaxSpeed() { return _settingsFact(QStringLiteral("zoomMaxSpeed")); }
};
