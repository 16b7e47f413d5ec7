#include "FinishVideoInitialization.h"

#include "VideoManager.h"

FinishVideoInitialization::FinishVideoInitialization(VideoManager *manager)
    : _manager(manager)
{
}

void FinishVideoInitialization::run()
{
    // Render jobs may run on the render thread; the manager lives on the GUI thread.
    QPointer<VideoManager> manager = _manager;
    if (manager) {
        QMetaObject::invokeMethod(
            manager.data(), [manager]() {
                if (manager) {
                    manager->_finishInitialization();
                }
            },
            Qt::QueuedConnection);
    }
}
