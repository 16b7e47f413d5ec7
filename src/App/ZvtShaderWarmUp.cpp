#include "ZvtShaderWarmUp.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtGui/QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickGraphicsDevice>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickRenderControl>
#include <QtQuick/QQuickRenderTarget>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGRendererInterface>

ZVT_LOGGING_CATEGORY(ZvtShaderWarmUpLog, "zvt.zvtshaderwarmup")

namespace {

// What a Qt Quick window asks of its surface.
QSurfaceFormat windowFormat()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    if (QQuickWindow::hasDefaultAlphaBuffer()) {
        format.setAlphaBufferSize(8);
    }
    return format;
}

} // namespace

ZvtShaderWarmUp::ZvtShaderWarmUp(QObject *parent)
    : QObject(parent)
{
}

ZvtShaderWarmUp::~ZvtShaderWarmUp()
{
    _release();
}

bool ZvtShaderWarmUp::loadDriver()
{
    if (_thread) {
        return true;
    }
    if (_released || !QGuiApplicationPrivate::platformIntegration()->hasCapability(QPlatformIntegration::OpenGL)) {
        return false;
    }
    // Made first: its loader thread would wait while the driver loads (a thread made while another thread loads
    // libraries waits until the loading is done).
    _engine = new QQmlEngine(this);
    _thread = new QThread();
    _thread->setObjectName(QStringLiteral("ShaderWarmUp"));
    _inThread = new QObject();
    _inThread->moveToThread(_thread);
    _thread->start();
    // The surface is made in the thread too, as the scene graph makes its own surface in the thread that draws.
    QMetaObject::invokeMethod(_inThread, [this]() {
        auto *surface = new QOffscreenSurface();
        surface->setFormat(windowFormat());
        surface->create();
        auto *context = new QOpenGLContext();
        context->setFormat(windowFormat());
        if (!surface->isValid() || !context->create() || !context->makeCurrent(surface)) {
            qCDebug(ZvtShaderWarmUpLog) << "No GL context for the shader warm-up";
            delete context;
            delete surface;
        } else {
            _surface = surface;
            _context = context;
        }
        _contextMade.store(true, std::memory_order_release);
    });
    return true;
}

void ZvtShaderWarmUp::start(const QUrl &scene)
{
    if (_started) {
        return;
    }
    _started = true;
    // The driver loads in the thread (from loadDriver(), or from here) while this one makes the scene.
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL || !loadDriver()) {
        _release();
        return;
    }

    QQmlComponent component(_engine, scene);
    _item = component.isReady() ? qobject_cast<QQuickItem *>(component.create()) : nullptr;
    if (!_item) {
        qCWarning(ZvtShaderWarmUpLog) << "Shader warm-up scene:" << component.errorString();
    }
    _control = new QQuickRenderControl();
    _window = new QQuickWindow(_control);
    // Gives the frame its size; never made a native window.
    _sizeWindow = new QWindow();
    _sizeWindow->setSurfaceType(QSurface::OpenGLSurface);
    if (_item) {
        const QSize size = _item->size().toSize().expandedTo(QSize(1, 1));
        _window->resize(size);
        _window->contentItem()->setSize(size);
        _item->setParentItem(_window->contentItem());
        _sizeWindow->resize(size);
    }
    _control->prepareThread(_thread);
}

bool ZvtShaderWarmUp::draw(DriverWait wait)
{
    if (!_thread || _drawn || (wait == IfDriverLoaded && !_contextMade.load(std::memory_order_acquire))) {
        return false;
    }
    _drawn = true;
    // The thread takes the scene's state while this thread waits, as a window's render thread does.
    bool began = false;
    QMetaObject::invokeMethod(_inThread, [this, &began]() { began = _begin(); }, Qt::BlockingQueuedConnection);
    if (began) {
        _control->polishItems();
        QMetaObject::invokeMethod(_inThread, [this]() { _control->sync(); }, Qt::BlockingQueuedConnection);
    }
    QMetaObject::invokeMethod(_inThread, [this, began]() {
        if (began) {
            _control->render();
            _control->endFrame();
            _context->functions()->glFinish();
        }
        _endInThread();
    });
    return true;
}

bool ZvtShaderWarmUp::_begin()
{
    if (!_context || !_item) {
        return false;
    }
    _window->setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(_context));
    _initialized = _control->initialize();
    auto *rhi = _initialized ? static_cast<QRhi *>(_window->rendererInterface()->getResource(
                                   _window, QSGRendererInterface::RhiResource))
                             : nullptr;
    if (!rhi) {
        qCDebug(ZvtShaderWarmUpLog) << "The shader warm-up's scene graph did not start";
        return false;
    }
    // A swap chain's target, in a frame of no window, is the default framebuffer of the current surface, which
    // the driver draws as it draws a window's (a texture's format differs, and so would the shaders).
    _swapChain = rhi->newSwapChain();
    _swapChain->setWindow(_sizeWindow);
    _pass = _swapChain->newCompatibleRenderPassDescriptor();
    _swapChain->setRenderPassDescriptor(_pass);
    if (!_swapChain->createOrResize()) {
        return false;
    }
    _window->setRenderTarget(QQuickRenderTarget::fromRhiRenderTarget(_swapChain->currentFrameRenderTarget()));
    _control->beginFrame();
    return true;
}

void ZvtShaderWarmUp::_endInThread()
{
    delete _pass;
    _pass = nullptr;
    delete _swapChain;
    _swapChain = nullptr;
    if (_initialized) {
        // The scene graph's resources go with the context current; the render control itself goes in the GUI
        // thread.
        _control->invalidate();
    }
    if (_context) {
        _context->doneCurrent();
        // Its group too, which the context hands to deleteLater when it goes: this thread's loop will be gone.
        _context->shareGroup()->moveToThread(thread());
        _context->moveToThread(thread());
    }
    delete _surface;
    _surface = nullptr;
    QThread::currentThread()->quit();
    QMetaObject::invokeMethod(this, &ZvtShaderWarmUp::_drawingEnded, Qt::QueuedConnection);
}

void ZvtShaderWarmUp::_drawingEnded()
{
    if (_finished) {
        return;
    }
    _finished = true;
    emit finished();
    if (_releaseWanted) {
        _release();
    }
}

void ZvtShaderWarmUp::release()
{
    _releaseWanted = true;
    if (_finished || !_drawn) {
        _release();
    }
}

void ZvtShaderWarmUp::_release()
{
    if (_released || (!_started && !_thread)) {
        return;
    }
    _released = true;
    if (_thread) {
        if (!_drawn) {
            QMetaObject::invokeMethod(_inThread, [this]() { _endInThread(); });
        }
        _thread->wait();
        delete _thread;
        _thread = nullptr;
        delete _inThread;
        _inThread = nullptr;
    }
    delete _control;
    _control = nullptr;
    delete _item;
    _item = nullptr;
    delete _window;
    _window = nullptr;
    delete _context;
    _context = nullptr;
    delete _sizeWindow;
    _sizeWindow = nullptr;
    delete _engine;
    _engine = nullptr;
    if (!_finished) {
        _finished = true;
        emit finished();
    }
}
