#pragma once

#include "AppSettings.h"
#include "MissionController.h"
#include "PlanMasterController.h"
#include "SettingsManager.h"

#include <QtCore/QDir>
#include <QtPositioning/QGeoCoordinate>

#include <memory>

// Plan view controllers and plan files of the mission save folder for the plan library's tests.
namespace PlanLibraryFiles {

inline QString missionFolder()
{
    return SettingsManager::instance()->appSettings()->missionSavePath();
}

/// A started plan view instance (the one that keeps the library's files).
inline std::unique_ptr<PlanMasterController> startedPlanView()
{
    auto plan = std::make_unique<PlanMasterController>();
    plan->setFlyView(false);
    plan->start();
    return plan;
}

/// Writes a plan of count waypoints to the mission folder under name, from a fly view instance (which keeps no
/// files of its own); its path.
inline QString writeWaypointPlan(const QString &name, int count)
{
    PlanMasterController writer;
    writer.start();
    writer.missionController()->setPlannedHomePosition(QGeoCoordinate(46.519, 6.569, 400));
    for (int i = 0; i < count; i++) {
        writer.missionController()->insertSimpleMissionItem(QGeoCoordinate(46.52 + i * 0.001, 6.57, 50), -1);
    }
    const QString path = QDir(missionFolder()).filePath(name);
    writer.saveToFile(path);
    return path;
}

} // namespace PlanLibraryFiles
