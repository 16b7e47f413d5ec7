// Wall time of a stretch of the recorded VTOL flight replayed at 1x and at 2x: the second takes half the first.
// Not a test: run by hand in a real window, e.g.
//   tests/support/xvfb-run-test build/tests/App/replay_speed_bench
#include "LinkManager.h"
#include "LogReplayLink.h"
#include "ZvtApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtTest/QtTest>

namespace {

constexpr uint32_t kStretchSecs = 20;

// Wall milliseconds for the replay's log time to move kStretchSecs on from where it stands, or -1.
qint64 stretchMs(LogReplayLink *link)
{
    uint32_t start = 0;
    uint32_t now = 0;
    bool started = false;
    QElapsedTimer clock;
    const QMetaObject::Connection seen = QObject::connect(link, &LogReplayLink::currentLogTimeSecs, [&](uint32_t secs) {
        if (!started) {
            started = true;
            start = secs;
            clock.start();
        }
        now = secs;
    });
    const bool done = QTest::qWaitFor([&]() { return started && now >= start + kStretchSecs; }, 120000);
    QObject::disconnect(seen);
    return done ? clock.elapsed() : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    app.setQuitOnLastWindowClosed(false);
    app.init();
    QPointer<LogReplayLink> link = LinkManager::instance()->startLogReplay(ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog"));
    if (!link) {
        QTextStream(stderr) << "No replay\n";
        return 1;
    }
    const qint64 normal = stretchMs(link);
    link->setPlaybackSpeed(2.0);
    const qint64 twice = stretchMs(link);
    LinkManager::instance()->closeLogReplay(link);
    QTextStream(stdout) << kStretchSecs << " s of log: 1x " << normal << " ms, 2x " << twice << " ms, ratio "
                        << (normal > 0 ? double(twice) / double(normal) : 0.0) << "\n";
    app.shutdown();
    return normal > 0 && twice > 0 ? 0 : 1;
}
