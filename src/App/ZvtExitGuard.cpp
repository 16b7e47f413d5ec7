#include "ZvtExitGuard.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

// Xlib's handler setter, declared here: its header's macros clash with Qt's names in the library's unit files.
extern "C" {
struct _XDisplay;
typedef int (*XIOErrorHandler)(_XDisplay *);
XIOErrorHandler XSetIOErrorHandler(XIOErrorHandler handler);
}

ZVT_LOGGING_CATEGORY(ZvtExitGuardLog, "zvt.zvtexitguard")

namespace {

std::atomic<bool> s_installed{false};
std::atomic<Qt::HANDLE> s_mainThread{nullptr};

int onDisplayIOError(_XDisplay *)
{
    qCWarning(ZvtExitGuardLog) << "The X display is gone";
    if (QThread::currentThreadId() == s_mainThread.load()) {
        // Xlib calls exit() once this returns, and the exit handler below ends the process at once.
        return 0;
    }
    // Another thread (the scene graph's render thread) ends the process itself, at once: an exit() beside the
    // main thread's would run the exit handlers twice over, and waiting for the main thread could wait for ever
    // on a main thread that waits for this one.
    (void)std::fflush(nullptr);
    ::_exit(1);
}

void onExit(int status, void *)
{
    ZvtExitGuard::endIfRunning(status);
}

} // namespace

void ZvtExitGuard::endIfRunning(int status)
{
    if (!s_installed.load() || !QCoreApplication::instance()) {
        // Before the set-up, or the ordinary end: main returned after the application object was destroyed.
        return;
    }
    qCWarning(ZvtExitGuardLog) << "The process ends while the application runs, with status" << status;
    (void)std::fflush(nullptr);
    ::_exit(status);
}

void ZvtExitGuard::install()
{
    if (s_installed.exchange(true)) {
        return;
    }
    s_mainThread.store(QThread::currentThreadId());
    (void)::on_exit(&onExit, nullptr);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        (void)XSetIOErrorHandler(&onDisplayIOError);
    }
}
