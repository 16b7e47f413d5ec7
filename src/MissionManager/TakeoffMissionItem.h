#pragma once

#include "SimpleMissionItem.h"

class MissionSettingsItem;

// The simple item of a takeoff command. Besides the takeoff point it manages the plan's launch point, which the
// mission settings item keeps as the planned home: whether the two coincide, where the takeoff point goes when
// only the launch point is known, and the wizard state of a plan that still needs a launch point.
class TakeoffMissionItem : public SimpleMissionItem
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate launchCoordinate READ launchCoordinate WRITE setLaunchCoordinate
                   NOTIFY launchCoordinateChanged)
    Q_PROPERTY(bool launchTakeoffAtSameLocation READ launchTakeoffAtSameLocation
                   WRITE setLaunchTakeoffAtSameLocation NOTIFY launchTakeoffAtSameLocationChanged)

public:
    TakeoffMissionItem(PlanMasterController *masterController, bool flyView, MissionSettingsItem *settingsItem,
                       bool forLoad);
    TakeoffMissionItem(MAV_CMD takeoffCommand, PlanMasterController *masterController, bool flyView,
                       MissionSettingsItem *settingsItem, bool forLoad);
    TakeoffMissionItem(const MissionItem &missionItem, PlanMasterController *masterController, bool flyView,
                       MissionSettingsItem *settingsItem, bool forLoad);
    ~TakeoffMissionItem() override;

    /// The catalogue calls the command a takeoff.
    static bool isTakeoffCommand(MAV_CMD command);

    QGeoCoordinate launchCoordinate() const;
    void setLaunchCoordinate(const QGeoCoordinate &launchCoordinate);
    bool launchTakeoffAtSameLocation() const { return _launchTakeoffAtSameLocation; }
    void setLaunchTakeoffAtSameLocation(bool launchTakeoffAtSameLocation);

    bool isTakeoffItem() const override { return true; }
    double specifiedFlightSpeed() const override { return qQNaN(); }
    double specifiedGimbalYaw() const override { return qQNaN(); }
    double specifiedGimbalPitch() const override { return qQNaN(); }
    QString mapVisualQML() const override { return QStringLiteral("TakeoffItemMapVisual.qml"); }
    void setCoordinate(const QGeoCoordinate &coordinate) override;
    bool load(const QJsonObject &json, int sequenceNumber, QString &errorString) override;
    bool loadFromText(QTextStream &stream) override;

signals:
    void launchCoordinateChanged(const QGeoCoordinate &launchCoordinate);
    void launchTakeoffAtSameLocationChanged(bool launchTakeoffAtSameLocation);

private:
    void _init(bool forLoad);
    void _initLaunchTakeoffAtSameLocation();
    void _storeLaunchTakeoffAtSameLocation(bool launchTakeoffAtSameLocation);

    MissionSettingsItem *_settingsItem = nullptr;
    bool _launchTakeoffAtSameLocation = true;
};
