#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QQuickWindow;

// The process-wide video manager. So far what the start-up and shut-down call: streams, receivers and sinks
// come with the video subsystem.
class VideoManager : public QObject
{
    Q_OBJECT

public:
    /// Created on first use; null once it has been destroyed at exit.
    static VideoManager *instance();
    static void registerQmlTypes();

    /// Binds the manager to the main window that shows the video.
    void init(QQuickWindow *mainWindow);
    bool initialized() const { return _initialized; }

    /// Stops every video receiver.
    void stopVideo();
    /// Hands every receiver's sink back to the core plug-in.
    void _cleanupSinks();

private:
    VideoManager();

    QPointer<QQuickWindow> _mainWindow;
    bool _initialized = false;
};
