#pragma once

#include "PlanLibraryHooks.h"

// The edition's answers to the plan library: PlanListItem entries and the WebP thumbnails of PlanThumbnail.
// Registers itself while it lives.
class MrvPlanLibraryHooks : public PlanLibraryHooks
{
public:
    MrvPlanLibraryHooks();
    ~MrvPlanLibraryHooks() override;

    MrvPlanLibraryHooks(const MrvPlanLibraryHooks &) = delete;
    MrvPlanLibraryHooks &operator=(const MrvPlanLibraryHooks &) = delete;

    QObject *createListItem(const ListEntry &entry, QObject *parent) override;
    QString thumbnailPath(const QString &planPath) override;
    QString previewUrl(const QString &planPath) override;
    void copyThumbnail(const QString &fromPlan, const QString &toPlan) override;
    void renameThumbnail(const QString &fromPlan, const QString &toPlan) override;
    void removeThumbnail(const QString &planPath) override;
    ThumbnailDraft draftThumbnail(MissionController *missionController) override;
    bool saveThumbnail(const QImage &image, const QString &thumbnailPath) override;
};
