#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <atomic>
#include <memory>

class QQuickWindow;

// Tells once a window shows what its items hold now: when a frame synchronised after arm() has been swapped. A
// frame swapped just after arm() may have been synchronised before it (the render thread draws while the GUI
// thread goes on), so the first swap after arm() is not enough.
class ZvtShownFrameWait : public QObject
{
    Q_OBJECT

public:
    explicit ZvtShownFrameWait(QQuickWindow *window, QObject *parent = nullptr);
    ~ZvtShownFrameWait() override;

    /// GUI thread: asks the window for a frame; shown() follows the swap of the first frame synchronised after
    /// the first call, once.
    void arm();

signals:
    /// In the GUI thread.
    void shown();

private:
    // Shared with the render thread's handlers, which may run while this object goes.
    struct State
    {
        std::atomic_bool armed {false};
        std::atomic_bool synchronised {false};
        std::atomic_bool swapped {false};
    };

    QPointer<QQuickWindow> _window;
    std::shared_ptr<State> _state = std::make_shared<State>();
    QMetaObject::Connection _synchronising;
    QMetaObject::Connection _swap;
};
