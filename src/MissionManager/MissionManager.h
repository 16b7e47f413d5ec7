#pragma once

#include "PlanManager.h"

#include <QtPositioning/QGeoCoordinate>

// The transfer engine of a vehicle's mission: follows the current and last flown item, builds and uploads a
// resume mission, and sends the guided-mode item of ArduPilot vehicles.
class MissionManager : public PlanManager
{
    Q_OBJECT

public:
    explicit MissionManager(Vehicle *vehicle);
    ~MissionManager() override;

    /// Uploads a mission that restarts the cached one at resumeIndex; ends with resumeMissionReady or
    /// resumeMissionUploadFail.
    void generateResumeMission(int resumeIndex);
    /// Sends the single guided-mode item (ArduPilot): go to coordinate, or only change altitude.
    Q_INVOKABLE void writeArduPilotGuidedMissionItem(const QGeoCoordinate &coordinate, bool altChangeOnly);

private slots:
    void _mavlinkMessageReceived(const mavlink_message_t &message);

private:
    void _handleHeartbeat(const mavlink_message_t &message);
    void _updateMissionIndex(int index);

    int _pendingLastCurrentIndex = -1;
};
