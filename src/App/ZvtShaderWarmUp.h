#pragma once

#include <QtCore/QObject>

#include <atomic>

class QOffscreenSurface;
class QOpenGLContext;
class QQmlEngine;
class QQuickItem;
class QQuickRenderControl;
class QQuickWindow;
class QRhiRenderPassDescriptor;
class QRhiSwapChain;
class QThread;
class QUrl;
class QWindow;

// Draws a small scene of the kinds of items the main window's first frame draws, once, early in the start, on a
// thread of its own with a GL context of its own and into the default framebuffer of a surface of the window's
// format. The GL driver keeps the shaders it compiles for it in its shader cache, where the window's first frame
// (which the GUI thread waits for) finds them instead of compiling them.
class ZvtShaderWarmUp : public QObject
{
    Q_OBJECT

public:
    explicit ZvtShaderWarmUp(QObject *parent = nullptr);
    /// Waits for a drawing still running, then releases what it used (see release()).
    ~ZvtShaderWarmUp() override;

    enum DriverWait { IfDriverLoaded, WaitForDriver };

    /// GUI thread, once the application object exists: makes the scene's engine, then starts the thread, which loads
    /// the GL driver and makes a context. False where the platform has no OpenGL (then start() finishes at once).
    bool loadDriver();
    /// GUI thread, once: makes the scene (Qt Quick items only) in an engine of its own, after loading the driver
    /// as loadDriver() does unless that was called. Where windows are not drawn with OpenGL it finishes at once.
    void start(const QUrl &scene);
    /// GUI thread, after start(): has the thread draw the scene, with IfDriverLoaded only if the thread has its
    /// context already. Returns whether this call had it drawn, once the thread has taken the scene's state (a
    /// moment, or the rest of the driver's loading), not when the drawing ends.
    bool draw(DriverWait wait);
    /// GUI thread: releases the scene, its engine and the context now, or as the drawing ends (which takes
    /// some milliseconds of this thread: best done when it is idle).
    void release();
    bool isFinished() const { return _finished; }

signals:
    /// The drawing ended or could not start.
    void finished();

private:
    bool _begin();
    void _endInThread();
    void _drawingEnded();
    void _release();

    QThread *_thread = nullptr;
    QObject *_inThread = nullptr;
    QOffscreenSurface *_surface = nullptr;
    QOpenGLContext *_context = nullptr;
    QWindow *_sizeWindow = nullptr;
    QQmlEngine *_engine = nullptr;
    QQuickItem *_item = nullptr;
    QQuickRenderControl *_control = nullptr;
    QQuickWindow *_window = nullptr;
    QRhiSwapChain *_swapChain = nullptr;
    QRhiRenderPassDescriptor *_pass = nullptr;
    bool _started = false;
    bool _drawn = false;
    bool _initialized = false;
    std::atomic<bool> _contextMade{false}; ///< the thread has tried to make its context
    bool _finished = false;
    bool _releaseWanted = false;
    bool _released = false;
};
