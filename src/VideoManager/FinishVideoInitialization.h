#pragma once

#include <QtCore/QPointer>
#include <QtCore/QRunnable>

class VideoManager;

// The video manager's last start-up step, scheduled as a render job of the main window: it hands the step
// back to the manager's own thread.
class FinishVideoInitialization : public QRunnable
{
public:
    explicit FinishVideoInitialization(VideoManager *manager);
    void run() override;

private:
    QPointer<VideoManager> _manager;
};
