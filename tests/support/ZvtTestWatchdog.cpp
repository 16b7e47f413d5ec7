// Linked into every test program: a program that has not ended ZVT_TEST_DEADLINE seconds after its start (set a
// little before ctest's time-out, cmake/Zvt.cmake) prints where it is and the stacks of all its threads, and ends.
// Qt Test's function time-out covers the test functions, but not the start, initTestCase, cleanupTestCase or the
// exit, where a hang would otherwise end in ctest's kill with nothing said.
#include <QtTest/QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kExitCode = 124;
constexpr int kDebuggerSeconds = 60;

timespec s_deadline{};

// The debugger's stacks of every thread, on stderr; false when it could not run or did not end in time.
bool printStacks()
{
    // A debugger started by the program itself may trace it where only ancestors may (Yama's ptrace scope).
    (void)::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    char pid[24];
    std::snprintf(pid, sizeof pid, "%d", int(::getpid()));
    const char *argv[] = {"gdb", "-nx", "-batch", "-p", pid, "-ex", "set pagination off", "-ex", "thread apply all bt 30",
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, "gdb", &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        return false;
    }
    for (int tenths = 0; tenths < kDebuggerSeconds * 10; ++tenths) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        const timespec tenth{0, 100'000'000};
        (void)::nanosleep(&tenth, nullptr);
    }
    (void)::kill(child, SIGKILL);
    (void)::waitpid(child, nullptr, 0);
    return false;
}

void *watch(void *)
{
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &s_deadline, nullptr) == EINTR) {
    }
    // (Read while the test runs on: a name the test library set and keeps, or none.)
    const char *function = QTest::currentTestFunction();
    const char *tag = QTest::currentDataTag();
    std::fprintf(stderr, "ZvtTestWatchdog: hung %s%s%s%s: no end %s s after the program's start; the stacks of its "
                         "threads follow\n",
                 function ? "in " : "outside the test functions (at the start or the exit)", function ? function : "",
                 tag ? ":" : "", tag ? tag : "", std::getenv("ZVT_TEST_DEADLINE"));
    std::fflush(stderr);
    if (!printStacks()) {
        std::fprintf(stderr, "ZvtTestWatchdog: gdb gave no stacks (is it installed?)\n");
    }
    std::fprintf(stderr, "ZvtTestWatchdog: the program is ended\n");
    std::fflush(stderr);
    std::fflush(stdout);
    ::_exit(kExitCode);
}

const bool s_watching = [] {
    const char *text = std::getenv("ZVT_TEST_DEADLINE");
    const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    if (seconds <= 0) {
        return false;
    }
    (void)::clock_gettime(CLOCK_MONOTONIC, &s_deadline);
    s_deadline.tv_sec += seconds;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool started = ::pthread_create(&thread, &attributes, watch, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    if (started) {
        (void)::pthread_setname_np(thread, "zvt-watchdog");
    }
    return started;
}();

} // namespace
