#pragma once

// A real window manager (openbox) in a window test's X server, started before the station's window shows, as on
// a desktop, and ended with the test.
#include "ZvtTestSupport.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

namespace ScreenTest {

class WindowManager
{
public:
    WindowManager() = default;
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;
    ~WindowManager() { stop(); }

    /// Starts openbox and waits until it names itself on the root window; false when it is missing or did not.
    bool start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
            return false;
        }
        _process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        return _process.waitForStarted(ZvtTest::scaledMs(5000)) && QTest::qWaitFor([]() {
                   QProcess xprop;
                   xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                   return xprop.waitForFinished(ZvtTest::scaledMs(5000)) && xprop.readAllStandardOutput().contains("window id");
               }, ZvtTest::scaledMs(10000));
    }

    void stop()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.terminate();
            if (!_process.waitForFinished(ZvtTest::scaledMs(5000))) {
                _process.kill();
                (void)_process.waitForFinished(ZvtTest::scaledMs(5000));
            }
        }
    }

private:
    QProcess _process;
};

} // namespace ScreenTest
