#include "ZvtShownFrameWait.h"

#include <QtCore/QCoreApplication>
#include <QtQuick/QQuickWindow>

ZvtShownFrameWait::ZvtShownFrameWait(QQuickWindow *window, QObject *parent)
    : QObject(parent)
    , _window(window)
{
    if (!window) {
        return;
    }
    // Both come from the render thread (the GUI thread's in a window drawn there); the GUI thread waits while a
    // frame is synchronised, so arm() is either before a sync or after it.
    const std::shared_ptr<State> state = _state;
    _synchronising = connect(window, &QQuickWindow::afterSynchronizing, window, [state]() {
        if (state->armed.load(std::memory_order_acquire)) {
            state->synchronised.store(true, std::memory_order_release);
        }
    }, Qt::DirectConnection);
    const QPointer<ZvtShownFrameWait> self(this);
    _swap = connect(window, &QQuickWindow::frameSwapped, window, [state, self]() {
        if (state->synchronised.load(std::memory_order_acquire) && !state->swapped.exchange(true)) {
            // Queued to the GUI thread's context: this object is not touched here.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self]() {
                if (self) {
                    emit self->shown();
                }
            }, Qt::QueuedConnection);
        }
    }, Qt::DirectConnection);
}

ZvtShownFrameWait::~ZvtShownFrameWait()
{
    disconnect(_synchronising);
    disconnect(_swap);
}

void ZvtShownFrameWait::arm()
{
    if (!_window || _state->armed.exchange(true)) {
        return;
    }
    _window->update();
}
