/*
 * Turns a fatal signal into a dump file and one run of the registered clean-up handlers, and kills
 * processes by executable path. install() puts one handler on the fatal signals, registers the run
 * at exit and arranges an alternate stack per thread. setCrashDirectory() prepares the path ahead
 * of time in plain buffers and publishes it through an atomic index, so that the handler builds
 * its file name without Qt strings or a lock. The handler writes the dump first, then runs the
 * cleaners if it gets the mutex at once, and last raises the signal again under its default
 * action.
 */
#include "CrashMonitor.h"

#include "ZvtLoggingCategory.h"
#include "ZvtThreadStartHook.h"

#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

ZVT_LOGGING_CATEGORY(CrashMonitorLog, "gcs.plugins.debug.crashmonitor")

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGILL, SIGFPE, SIGABRT, SIGBUS};
constexpr char kDumpPrefix[] = "/Morvane_";
constexpr char kDumpSuffix[] = ".dmp";
// "YYYY_MM_DD_HH_MM_SS"
constexpr int kStampLength = 19;

// The dump directory as the signal path reads it: two buffers, the published one never written.
struct DumpDirectory
{
    // Zero-terminated whenever length is not negative, because the signal path appends it as a C
    // string.
    char path[CrashMonitor::maxDumpPathLength];
    int length = -1; // -1: no dump
};
// setCrashDirectory() fills the slot that is not published and then switches the index. Two calls
// at once would fill the same slot, so they must not overlap.
DumpDirectory s_dumpDirectories[2];
std::atomic<int> s_publishedDirectory{0};
// Seconds east of UTC when the directory was set: the signal path's local time.
std::atomic<long> s_utcOffset{0};
std::atomic<bool> s_handlingFatalSignal{false};
// Set as the monitor is destroyed at exit: a fatal signal after it (a leak check's abort) touches no cleaner.
std::atomic<bool> s_monitorDestroyed{false};

// ---- Async-signal-safe helpers for the fatal-signal path.

void appendText(char *buffer, int &length, int capacity, const char *text)
{
    // One byte stays reserved for the terminating zero, and text that does not fit is cut: a
    // 128-byte buffer takes at most 127 characters.
    for (; *text && length < capacity - 1; text++) {
        buffer[length++] = *text;
    }
    buffer[length] = '\0';
}

// Collects the digits lowest first, pads with zeros at the high end, then copies them out in
// reverse. 7 in base 10 with two digits is collected as '7', '0' and written as "07"; 255 in base
// 16 gives "ff". The do-while makes 0 come out as "0".
void appendNumber(char *buffer, int &length, int capacity, unsigned long value, int base, int minDigits)
{
    char digits[32];
    int count = 0;
    do {
        const int digit = int(value % base);
        digits[count++] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value > 0 && count < int(sizeof(digits)));
    while (count < minDigits && count < int(sizeof(digits))) {
        digits[count++] = '0';
    }
    while (count > 0 && length < capacity - 1) {
        buffer[length++] = digits[--count];
    }
    buffer[length] = '\0';
}

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
void civilFromDays(long days, long &year, unsigned &month, unsigned &day)
{
    // Moves day 0 to 0000-03-01. With years that start in March the leap day is the last day of
    // the year and needs no special case. Day 0 becomes 719468: era 4, day 135080 of the era, year
    // 369, day 306 of that year, which ends as 1970-01-01.
    days += 719468;
    // Rounds down for days before the shifted origin too, where plain division would round towards
    // zero.
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    // Takes the era's leap days out first, so that the division by 365 gives a year from 0 to 399.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month 0 is March; every five months from there span 153 days, which this integer formula
    // follows.
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // January and February close the shifted year but belong to the next civil one: 369 + 1600 + 1
    // = 1970.
    year = long(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

void appendStamp(char *buffer, int &length, int capacity, long seconds)
{
    long days = seconds / 86400;
    long rest = seconds % 86400;
    // Division truncates towards zero, so a negative time needs the borrow: -1 becomes day -1 with
    // 86399 seconds left, 1969_12_31_23_59_59.
    if (rest < 0) {
        rest += 86400;
        days--;
    }
    long year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    const unsigned long parts[] = {(unsigned long)year, month, day, (unsigned long)(rest / 3600),
                                   (unsigned long)(rest / 60 % 60), (unsigned long)(rest % 60)};
    for (int i = 0; i < 6; i++) {
        if (i > 0) {
            appendText(buffer, length, capacity, "_");
        }
        // Four digits for the year and two for the rest, which with five underscores makes the 19
        // characters of kStampLength.
        appendNumber(buffer, length, capacity, parts[i], 10, i == 0 ? 4 : 2);
    }
}

// write() may take only part of the text, so the loop goes on from where it stopped. An error
// other than an interruption ends it silently, as the signal path has nowhere to report it.
void writeText(int fd, const char *text)
{
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0) {
            if (written < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        text += written;
        left -= size_t(written);
    }
}

// Signal, address and a backtrace, into the dump file of this moment; nothing without a directory.
void writeDump(int signalNumber, const siginfo_t *info)
{
    // The index is read once, so the whole path comes from one slot even if another directory is
    // published meanwhile.
    const DumpDirectory &directory = s_dumpDirectories[s_publishedDirectory.load()];
    if (directory.length < 0) {
        return;
    }
    char path[CrashMonitor::maxDumpPathLength];
    int length = 0;
    appendText(path, length, sizeof(path), directory.path);
    appendText(path, length, sizeof(path), kDumpPrefix);
    // The stored offset replaces localtime_r(), which is not async-signal-safe. An offset of 28800
    // turns 00:00:00 UTC into 08:00:00.
    appendStamp(path, length, sizeof(path), long(::time(nullptr)) + s_utcOffset.load());
    appendText(path, length, sizeof(path), kDumpSuffix);

    // Readable by the owner alone. The name has a resolution of one second, so a dump of the same
    // second is overwritten.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    char line[128];
    int lineLength = 0;
    appendText(line, lineLength, sizeof(line), "Morvane crash\nsignal: ");
    appendNumber(line, lineLength, sizeof(line), (unsigned long)signalNumber, 10, 1);
    appendText(line, lineLength, sizeof(line), "\naddress: 0x");
    // A fault address for SIGSEGV, SIGBUS, SIGILL and SIGFPE; for a raised SIGABRT the field does
    // not describe a memory access.
    appendNumber(line, lineLength, sizeof(line), info ? (unsigned long)(uintptr_t)info->si_addr : 0UL, 16, 1);
    appendText(line, lineLength, sizeof(line), "\nbacktrace:\n");
    writeText(fd, line);
    void *frames[64];
    // At most 64 frames, innermost first. The symbols go straight to the descriptor, as
    // backtrace_symbols() would allocate its result.
    const int frameCount = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, frameCount, fd);
    ::close(fd);
}

// The directory with '/' separators and without a separator at its end.
QString withoutTrailingSeparators(const QString &directory)
{
    QString path = QDir::fromNativeSeparators(directory);
    // The root keeps its single separator: "/var/crash//" becomes "/var/crash", while "/" stays as
    // it is.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

// The calling thread's alternate signal stack, given back when the thread ends.
struct SignalStack
{
    std::unique_ptr<char[]> memory;
    ~SignalStack()
    {
        // The kernel must let go of the stack before its memory is freed; this body runs before
        // the member is destroyed.
        if (memory) {
            stack_t none = {};
            none.ss_flags = SS_DISABLE;
            (void)::sigaltstack(&none, nullptr);
        }
    }
};
thread_local SignalStack t_signalStack;

long localUtcOffset()
{
    const time_t now = ::time(nullptr);
    struct tm local;
    return ::localtime_r(&now, &local) ? local.tm_gmtoff : 0;
}

} // namespace

CrashMonitor::~CrashMonitor()
{
    s_monitorDestroyed.store(true);
}

CrashMonitor *CrashMonitor::instance()
{
    static CrashMonitor monitor;
    return &monitor;
}

void CrashMonitor::addCleaner(Cleaner *cleaner)
{
    if (!cleaner) {
        return;
    }
    CrashMonitor *monitor = instance();
    const std::lock_guard<std::mutex> lock(monitor->_mutex);
    monitor->_cleaners.push_back(cleaner);
}

void CrashMonitor::runCleaners()
{
    CrashMonitor *monitor = instance();
    // Held while the cleaners run and not recursive, so a cleaner must not call addCleaner() or
    // runCleaners().
    const std::lock_guard<std::mutex> lock(monitor->_mutex);
    for (Cleaner *cleaner : monitor->_cleaners) {
        cleaner->clean();
    }
    // A later run, such as the one at exit, then finds nothing to repeat.
    monitor->_cleaners.clear();
}

bool CrashMonitor::handlingFatalSignal()
{
    return s_handlingFatalSignal.load();
}

void CrashMonitor::_runCleanersAtExit()
{
    runCleaners();
}

void CrashMonitor::_onFatalSignal(int signalNumber, void *info, void *)
{
    // Only the first fatal signal writes and cleans; any other ends the process at once.
    if (!s_handlingFatalSignal.exchange(true)) {
        // The dump comes before the cleaners: if one of them crashes, the nested signal finds the
        // flag set and ends the process with the dump already written.
        writeDump(signalNumber, static_cast<const siginfo_t *>(info));
        // A crash inside addCleaner or a cleaner holds the lock: then the handlers are skipped, not waited for.
        // After the monitor's destruction the exit has run them already.
        CrashMonitor *monitor = instance();
        if (!s_monitorDestroyed.load() && monitor->_mutex.try_lock()) {
            std::vector<Cleaner *> cleaners;
            cleaners.swap(monitor->_cleaners);
            for (Cleaner *cleaner : cleaners) {
                cleaner->clean();
            }
            monitor->_mutex.unlock();
        }
    }
    // The signal's default action: returning would re-run the fault for ever.
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
    ::raise(signalNumber);
}

// The monitor is built and the unwinder loaded before the handlers go in, so that the first fatal
// signal finds both ready.
void CrashMonitor::install()
{
    static bool s_installed = false;
    if (s_installed) {
        return;
    }
    s_installed = true;
    (void)instance();
    // backtrace() loads its unwinder on first use: never first inside a signal handler.
    void *frames[4];
    (void)::backtrace(frames, 4);

    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_sigaction = [](int signalNumber, siginfo_t *info, void *context) { _onFatalSignal(signalNumber, info, context); };
    // SA_ONSTACK moves the handler to the thread's alternate stack. SA_NODEFER leaves the signal
    // unblocked, so a crash inside the handler enters it again and the final raise() takes effect
    // at once.
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kFatalSignals) {
        ::sigaction(signalNumber, &action, nullptr);
    }
    // Exit runs its callbacks in reverse order of registration. As the monitor was built before
    // this line, the cleaners run before its destructor.
    std::atexit(&CrashMonitor::_runCleanersAtExit);
    installSignalStack();
    // Every thread the station starts from now on gets its own.
    ZvtThreadStartHook::set(&CrashMonitor::installSignalStack);
}

void CrashMonitor::installSignalStack()
{
    if (t_signalStack.memory) {
        return;
    }
    // Room for the dump's backtrace and the cleaners.
    const size_t size = std::max<size_t>(size_t(SIGSTKSZ), 256 * 1024);
    t_signalStack.memory = std::make_unique<char[]>(size);
    stack_t stack = {};
    stack.ss_sp = t_signalStack.memory.get();
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) != 0) {
        qCWarning(CrashMonitorLog) << "No signal stack for this thread:" << strerror(errno);
        // Null again marks the thread as having no stack: the destructor then disables nothing,
        // and a later call tries once more.
        t_signalStack.memory.reset();
    }
}

bool CrashMonitor::setCrashDirectory(const QString &directory)
{
    const QByteArray encoded = QFile::encodeName(withoutTrailingSeparators(directory));
    // With slot 0 published this writes slot 1, and the other way round.
    const int index = 1 - s_publishedDirectory.load();
    DumpDirectory &target = s_dumpDirectories[index];
    // Measured in encoded bytes, as open() takes them. Prefix 9, stamp 19, suffix 4 and the zero
    // make 33, so 4063 bytes still fit and 4064 do not.
    bool fits = true;
    if (encoded.isEmpty()) {
        // No crash directory: no dump (never at the filesystem root).
        target.length = -1;
    } else if (encoded.size() + int(strlen(kDumpPrefix)) + kStampLength + int(strlen(kDumpSuffix)) + 1 > maxDumpPathLength) {
        qCWarning(CrashMonitorLog) << "The crash directory is too long for a dump path; crashes write no dump:" << directory.left(80) + QStringLiteral("...");
        target.length = -1;
        fits = false;
    } else {
        memcpy(target.path, encoded.constData(), size_t(encoded.size()));
        target.path[encoded.size()] = '\0';
        target.length = int(encoded.size());
    }
    s_utcOffset.store(localUtcOffset());
    // Published last, when path and length are complete. A directory that is empty or too long is
    // published as well, so dumps stop rather than go on into the former one.
    s_publishedDirectory.store(index);
    return fits;
}

QString CrashMonitor::dumpFilePath(const QString &directory, const QDateTime &localTime)
{
    // The format must stay in step with appendStamp(), which builds the same name on the signal
    // path.
    return withoutTrailingSeparators(directory) + QString::fromLatin1(kDumpPrefix) + localTime.toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"))
           + QString::fromLatin1(kDumpSuffix);
}

void CrashMonitor::killProcessesByPath(const QString &path, int timeoutMs)
{
    // Compared byte for byte with the target of /proc/<pid>/exe, so the path must be absolute and
    // free of symbolic links.
    const QByteArray target = QFile::encodeName(path);
    const QString fileName = QFileInfo(path).fileName();
    const pid_t self = ::getpid();
    std::vector<int> pidFds;

    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = pid_t(entry.toInt(&isPid));
        // Skips entries that are no process ids, such as "self", and spares the calling process.
        if (!isPid || pid == self) {
            continue;
        }
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        // The link is empty for kernel threads and for processes the user may not inspect.
        if (exe.isEmpty() || QFileInfo(exe).fileName() != fileName || QFile::encodeName(exe) != target) {
            continue;
        }
        // A process handle first, so the signal reaches that process and no later one with its id.
        const int pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
        // Without a handle the process is killed by its id and is not part of the wait below.
        if (pidFd < 0) {
            (void)::kill(pid, SIGKILL);
            continue;
        }
        if (::syscall(SYS_pidfd_send_signal, pidFd, SIGKILL, nullptr, 0) == 0) {
            pidFds.push_back(pidFd);
        } else {
            ::close(pidFd);
        }
    }

    if (timeoutMs != 0) {
        const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
        std::vector<pollfd> waiting;
        for (const int fd : pidFds) {
            waiting.push_back({fd, POLLIN, 0});
        }
        while (!waiting.empty() && !deadline.hasExpired()) {
            const qint64 remaining = deadline.remainingTime();
            // Waits in turns of at most one second, which also keeps the value within an int: 2500
            // ms left gives 1000, 1000 and 500. A negative rest means no deadline.
            const int ready = ::poll(waiting.data(), nfds_t(waiting.size()), remaining < 0 ? -1 : int(qMin<qint64>(remaining, 1000)));
            if (ready < 0 && errno != EINTR) {
                break;
            }
            // A process handle becomes readable when its process ends, so an entry with an event
            // is done.
            std::erase_if(waiting, [](const pollfd &fd) { return fd.revents != 0; });
        }
    }
    for (const int fd : pidFds) {
        ::close(fd);
    }
    qCDebug(CrashMonitorLog) << "Killed" << pidFds.size() << "processes of" << path;
}
