#include "ZvtThreadStartHook.h"

#include <QtCore/QThread>

#include <atomic>

namespace {
std::atomic<ZvtThreadStartHook::Hook> s_hook{nullptr};
}

void ZvtThreadStartHook::set(Hook hook)
{
    s_hook.store(hook);
}

void ZvtThreadStartHook::run()
{
    if (const Hook hook = s_hook.load()) {
        hook();
    }
}

void ZvtThreadStartHook::watch(QThread *thread)
{
    // started is emitted on the new thread itself, before run() and before any queued work.
    (void)QObject::connect(thread, &QThread::started, thread, &ZvtThreadStartHook::run, Qt::DirectConnection);
}
