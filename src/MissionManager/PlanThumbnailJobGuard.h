#pragma once

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

class PlanMasterController;

// What a thumbnail job on the thread pool holds of its controller: the controller while it lives. The job
// reaches the controller only while holding the lock, so the controller cannot go away in between.
struct PlanThumbnailJobGuard
{
    explicit PlanThumbnailJobGuard(PlanMasterController *owner) : controller(owner) {}

    /// Called by the controller as it is destroyed.
    void release()
    {
        const QMutexLocker locker(&mutex);
        controller = nullptr;
    }

    QMutex mutex;
    PlanMasterController *controller = nullptr;
};
