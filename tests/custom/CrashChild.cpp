// A small program for the crash handling's tests: installs the crash handling with a dump directory and a
// cleaner that appends a line to a marker file, then ends as its mode says.
#include "CrashMonitor.h"
#include "OsmParserThread.h"
#include "UDPConfiguration.h"
#include "UDPLink.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A store to address 0 that the compiler cannot see through.
void writeToNull(int value)
{
    volatile uintptr_t address = 0;
    *reinterpret_cast<volatile int *>(address) = value;
}

// Recursion that runs the stack out; the volatile buffer keeps each frame.
int overflowStack(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    return overflowStack(depth + 1) + frame[0];
}

class MarkerCleaner : public CrashMonitor::Cleaner
{
public:
    explicit MarkerCleaner(const char *path) : _path(path) {}
    void clean() override
    {
        const int fd = ::open(_path, O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(fd, "cleaned\n", 8);
            ::close(fd);
        }
    }

private:
    const char *_path;
};

// Runs the stack out on the thread that the object lives on, from its event loop.
[[noreturn]] void overflowOnThreadOf(QObject *object)
{
    (void)QMetaObject::invokeMethod(object, []() { (void)overflowStack(0); }, Qt::QueuedConnection);
    for (;;) {
        QThread::msleep(100);
    }
}

// The worker thread of a UDP link on a free local port.
[[noreturn]] void overflowInLinkWorker()
{
    auto *config = new UDPConfiguration(QStringLiteral("crash"));
    config->setLocalPort(0);
    SharedLinkConfigurationPtr shared(config);
    UDPLink link(shared);
    QThread *worker = link.findChild<QThread *>();
    if (!worker) {
        std::exit(3);
    }
    QObject target;
    target.moveToThread(worker);
    overflowOnThreadOf(&target);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        return 2;
    }
    QCoreApplication app(argc, argv);
    // No core files from the deliberate crashes.
    const struct rlimit noCore = {0, 0};
    (void)::setrlimit(RLIMIT_CORE, &noCore);
    const QString mode = QString::fromLocal8Bit(argv[1]);
    if (mode == QLatin1String("abort-after-exit")) {
        // Registered before the monitor exists, so it runs after the monitor's destruction, as a leak check does.
        (void)std::atexit([] { std::abort(); });
    }
    (void)CrashMonitor::setCrashDirectory(QString::fromLocal8Bit(argv[2]));
    CrashMonitor::install();
    static MarkerCleaner cleaner(argv[3]);
    CrashMonitor::addCleaner(&cleaner);
    CrashMonitor::addCleaner(nullptr);

    if (mode == QLatin1String("segv")) {
        writeToNull(1);
    } else if (mode == QLatin1String("abort")) {
        std::abort();
    } else if (mode == QLatin1String("fpe")) {
        std::raise(SIGFPE);
    } else if (mode == QLatin1String("bus")) {
        std::raise(SIGBUS);
    } else if (mode == QLatin1String("stack-overflow")) {
        (void)overflowStack(0);
    } else if (mode == QLatin1String("stack-overflow-link-worker")) {
        overflowInLinkWorker();
    } else if (mode == QLatin1String("stack-overflow-3d-parser")) {
        OsmParserThread parser;
        overflowOnThreadOf(&parser);
    } else if (mode == QLatin1String("segv-in-cleaner")) {
        // A second fault inside a cleaner ends the process too, without a hang.
        class Crashing : public CrashMonitor::Cleaner
        {
        public:
            void clean() override { writeToNull(2); }
        };
        static Crashing crashing;
        CrashMonitor::addCleaner(&crashing);
        std::raise(SIGILL);
    }
    return 0;
}
