#pragma once

#include <QtCore/QObject>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <functional>

namespace ZvtTest {

/// Runs request (which asks for a frame) and waits up to timeoutMs for the window to swap the next one. The
/// render thread emits frameSwapped: it is taken here through a queued connection, since a signal spy would be
/// written by that thread while this one reads and destroys it.
inline bool swapAfter(QQuickWindow *window, int timeoutMs, const std::function<void()> &request)
{
    QObject context;
    bool swapped = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, &context, [&swapped] { swapped = true; },
                     Qt::QueuedConnection);
    request();
    return QTest::qWaitFor([&swapped] { return swapped; }, timeoutMs);
}

} // namespace ZvtTest
