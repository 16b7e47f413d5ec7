/*
 * Forwards the plan library's requests to PlanListItem and the static functions of PlanThumbnail,
 * keeping no data of its own. The constructor makes this object the library's instance and the
 * destructor withdraws it. Only draftThumbnail() does more than forward: it takes a snapshot of
 * the mission, draws the route at once and hands back a closure for the slower render over map
 * tiles.
 */
#include "MrvPlanLibraryHooks.h"

#include "PlanListItem.h"
#include "PlanThumbnail.h"

namespace {

constexpr double kMapSpanDegrees = 2.0;

} // namespace

MrvPlanLibraryHooks::MrvPlanLibraryHooks()
{
    PlanLibraryHooks::setInstance(this);
}

MrvPlanLibraryHooks::~MrvPlanLibraryHooks()
{
    PlanLibraryHooks::unregister(this);
}

QObject *MrvPlanLibraryHooks::createListItem(const ListEntry &entry, QObject *parent)
{
    return new PlanListItem(entry.filePath, entry.fileName, entry.displayName, entry.vehicleTypeName,
                            entry.vehicleMavType, entry.firmwareType, entry.isVehicleTemp, entry.boundVehicleId,
                            entry.isEditing, entry.canDelete, parent);
}

QString MrvPlanLibraryHooks::thumbnailPath(const QString &planPath)
{
    return PlanThumbnail::thumbnailPath(planPath);
}

QString MrvPlanLibraryHooks::previewUrl(const QString &planPath)
{
    return PlanThumbnail::previewUrl(planPath);
}

void MrvPlanLibraryHooks::copyThumbnail(const QString &fromPlan, const QString &toPlan)
{
    PlanThumbnail::copyThumbnail(fromPlan, toPlan);
}

void MrvPlanLibraryHooks::renameThumbnail(const QString &fromPlan, const QString &toPlan)
{
    PlanThumbnail::renameThumbnail(fromPlan, toPlan);
}

void MrvPlanLibraryHooks::removeThumbnail(const QString &planPath)
{
    PlanThumbnail::removeThumbnail(planPath);
}

PlanLibraryHooks::ThumbnailDraft MrvPlanLibraryHooks::draftThumbnail(MissionController *missionController)
{
    const PlanThumbnail::Snapshot snapshot = PlanThumbnail::snapshotFromMission(missionController);
    ThumbnailDraft draft;
    draft.hasContent = snapshot.hasContent();
    if (!draft.hasContent) {
        return draft;
    }
    // The bounds compared are already padded by 15 percent a side, so a route 1.6 degrees tall
    // counts as 1.6 + 2 * 0.24 = 2.08 and exceeds the span of 2.0.
    draft.exceedsMapSpan = PlanThumbnail::spanExceeds(snapshot, kMapSpanDegrees, kMapSpanDegrees);
    draft.routeOnly = PlanThumbnail::renderRouteOnly(snapshot);
    // The snapshot is captured by value, so the closure touches neither the controller nor this
    // object when it runs later.
    draft.renderWithMap = [snapshot](const std::function<bool()> &cancelled) {
        return PlanThumbnail::renderWithMap(snapshot, cancelled);
    };
    return draft;
}

bool MrvPlanLibraryHooks::saveThumbnail(const QImage &image, const QString &thumbnailPath)
{
    return PlanThumbnail::saveWebp(image, thumbnailPath);
}
