// Many vehicles against one station. Each simulated vehicle has its own system id and sends attitude, position
// and status at 50 Hz and a heartbeat at 1 Hz. "one link": the whole swarm reaches the station through one UDP
// port, as through a router; "port each": every vehicle has a UDP link of its own, up to the channel limit.
// For each count it waits until every vehicle has finished its connection sequence, then measures: the
// station's CPU time per wall second, the CPU time per received message, and how late the station's heartbeats
// (due every 1000 ms) arrived at the vehicles. --rate sets the telemetry rate of each vehicle (a low-rate swarm);
// --idle first measures the station with no vehicle, so that a vehicle's cost above it can be told: each run then
// also prints its CPU time per message above idle. Not a test: run by hand.
//
//     vehicle_scale_bench [--counts 1,10,50,100] [--seconds 10] [--modes one-link,port-each] [--rate 50] [--idle]
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>

#include <sys/resource.h>

// Under callgrind the measured seconds alone are counted, so that instructions per message compare runs
// whatever the machine's load.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Links get channels 1 to 15.
constexpr int channelLimit = LinkManager::mavlinkChannelCount - 1;
constexpr int connectDeadlineMs = 120000;

QString telemetryRate = QStringLiteral("50");

QStringList telemetryOptions()
{
    return {"--rate", telemetryRate, "--telemetry", "ATTITUDE,GLOBAL_POSITION_INT,SYS_STATUS"};
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void runEvents(int msecs)
{
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

QList<Vehicle *> vehicles()
{
    QList<Vehicle *> result;
    QmlObjectListModel *list = MultiVehicleManager::instance()->vehicles();
    for (int i = 0; i < list->count(); i++) {
        result.append(list->value<Vehicle *>(i));
    }
    return result;
}

quint64 messagesReceived()
{
    quint64 total = 0;
    for (const Vehicle *vehicle : vehicles()) {
        total += vehicle->messagesReceived();
    }
    return total;
}

struct Run
{
    QString mode;
    int vehicles = 0;
    double messagesPerSecond = 0;
    double cpuPerWallSecond = 0;
    double usPerMessage = 0;
    int heartbeats = 0;
    double maxLateMs = 0;
    double p99LateMs = 0;
};

class Swarm
{
public:
    ~Swarm()
    {
        for (const SharedLinkConfigurationPtr &config : std::as_const(_configs)) {
            if (LinkInterface *link = config->link()) {
                link->disconnect();
            }
            LinkManager::instance()->removeConfiguration(config.get());
        }
        (void)VehicleTest::waitForNoVehicles(30000);
        for (const auto &sim : _sims) {
            (void)sim->stop();
        }
    }

    bool add(const QStringList &options, const QString &name)
    {
        auto sim = std::make_unique<ZvtSimVehicle>();
        const SharedLinkConfigurationPtr config = VehicleTest::connectSimVehicle(*sim, options + telemetryOptions(), name);
        if (!config) {
            return false;
        }
        _configs.append(config);
        _sims.push_back(std::move(sim));
        return true;
    }

    const std::vector<std::unique_ptr<ZvtSimVehicle>> &sims() const { return _sims; }

private:
    std::vector<std::unique_ptr<ZvtSimVehicle>> _sims;
    QList<SharedLinkConfigurationPtr> _configs;
};

bool connectAll(int count, QTextStream &err)
{
    QDeadlineTimer deadline(connectDeadlineMs);
    const auto connected = [count]() {
        const QList<Vehicle *> all = vehicles();
        return all.size() == count &&
               std::all_of(all.cbegin(), all.cend(), [](const Vehicle *v) { return v->isInitialConnectComplete(); });
    };
    while (!connected() && !deadline.hasExpired()) {
        runEvents(100);
    }
    if (!connected()) {
        const QList<Vehicle *> all = vehicles();
        err << all.size() << " of " << count << " vehicles appeared, "
            << std::count_if(all.cbegin(), all.cend(), [](const Vehicle *v) { return v->isInitialConnectComplete(); })
            << " finished their connection sequence" << Qt::endl;
        return false;
    }
    return true;
}

bool runOnce(bool oneLink, int count, int seconds, Run &run, QTextStream &err)
{
    run.mode = oneLink ? QStringLiteral("one link") : QStringLiteral("port each");
    run.vehicles = count;

    Swarm swarm;
    if (oneLink) {
        if (!swarm.add({"--sysid", "1", "--swarm", QString::number(count)}, QStringLiteral("Swarm"))) {
            err << "the swarm's link did not connect" << Qt::endl;
            return false;
        }
    } else {
        for (int i = 0; i < count; i++) {
            if (!swarm.add({"--sysid", QString::number(i + 1)}, QStringLiteral("Bench%1").arg(i + 1))) {
                err << "vehicle " << i + 1 << " did not connect" << Qt::endl;
                return false;
            }
        }
    }
    if (!connectAll(count, err)) {
        return false;
    }
    runEvents(1000); // the last answers of the connection sequence

    QList<int> from;
    for (const auto &sim : swarm.sims()) {
        from.append(sim->receivedCount());
    }
    const quint64 messagesStart = messagesReceived();
    CALLGRIND_ZERO_STATS;
    const double cpuStart = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEvents(seconds * 1000);
    const double cpu = processCpuSeconds() - cpuStart;
    CALLGRIND_DUMP_STATS_AT(qPrintable(QStringLiteral("%1 %2").arg(run.mode).arg(count)));
    const double wallSeconds = double(wall.elapsed()) / 1000.0;
    const quint64 messages = messagesReceived() - messagesStart;
    run.cpuPerWallSecond = cpu / wallSeconds;
    run.messagesPerSecond = double(messages) / wallSeconds;
    run.usPerMessage = messages ? cpu * 1e6 / double(messages) : 0;

    std::vector<double> late;
    for (size_t i = 0; i < swarm.sims().size(); i++) {
        double last = -1;
        const QList<ZvtSimVehicle::Message> &received = swarm.sims()[i]->received();
        for (qsizetype n = from[int(i)]; n < received.size(); n++) {
            const ZvtSimVehicle::Message &m = received.at(n);
            if (m.name != QLatin1String("HEARTBEAT") || m.sysid != 255) {
                continue;
            }
            if (last >= 0) {
                late.push_back(std::max(0.0, m.t - last - 1000.0));
            }
            last = m.t;
        }
    }
    std::sort(late.begin(), late.end());
    run.heartbeats = int(late.size());
    run.maxLateMs = late.empty() ? 0 : late.back();
    run.p99LateMs = late.empty() ? 0 : late[std::min(late.size() - 1, size_t(double(late.size()) * 0.99))];
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    ZvtTest::headlessUnlessChosen();
    VehicleTest::prepareEnvironment();
    ZvtTestApplication app(argc, argv);
    VehicleTest::initStation();
    // Debug output would be most of what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"counts", "Vehicle counts to run, comma separated.", "list", "1,10,50,100"});
    parser.addOption({"seconds", "Measured seconds per count.", "seconds", "10"});
    parser.addOption({"modes", "one-link, port-each or both, comma separated.", "list", "one-link,port-each"});
    parser.addOption({"rate", "Telemetry rate of each vehicle.", "Hz", "50"});
    parser.addOption({"idle", "First measures the station with no vehicle."});
    parser.process(app);
    telemetryRate = parser.value("rate");

    QList<int> counts;
    for (const QString &text : parser.value("counts").split(',', Qt::SkipEmptyParts)) {
        counts.append(text.toInt());
    }
    const QStringList modes = parser.value("modes").split(',', Qt::SkipEmptyParts);
    const int seconds = parser.value("seconds").toInt();

    QTextStream out(stdout);
    QTextStream err(stderr);
    const bool idle = parser.isSet("idle");
    out << "link       vehicles  messages/s  cpu/wall-s  us/message  heartbeats  late-max-ms  late-p99-ms"
        << (idle ? "  us/message-above-idle" : "") << Qt::endl;
    double idleCpuPerWallSecond = 0;
    const auto print = [&](const Run &run) {
        out << QString::asprintf("%-9s  %8d  %10.0f  %10.3f  %10.1f  %10d  %11.1f  %11.1f", qPrintable(run.mode),
                                 run.vehicles, run.messagesPerSecond, run.cpuPerWallSecond, run.usPerMessage,
                                 run.heartbeats, run.maxLateMs, run.p99LateMs);
        if (idle) {
            const double above = run.messagesPerSecond > 0
                                     ? (run.cpuPerWallSecond - idleCpuPerWallSecond) * 1e6 / run.messagesPerSecond
                                     : 0;
            out << QString::asprintf("  %21.1f", above);
        }
        out << Qt::endl;
    };

    if (idle) {
        runEvents(1000);
        CALLGRIND_ZERO_STATS;
        const double cpuStart = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runEvents(seconds * 1000);
        const double cpu = processCpuSeconds() - cpuStart;
        CALLGRIND_DUMP_STATS_AT("idle");
        idleCpuPerWallSecond = cpu / (double(wall.elapsed()) / 1000.0);
        out << QString::asprintf("%-9s  %8d  %10d  %10.3f", "idle", 0, 0, idleCpuPerWallSecond) << Qt::endl;
    }

    bool ok = true;
    for (const QString &mode : modes) {
        const bool oneLink = mode == QLatin1String("one-link");
        if (!oneLink && mode != QLatin1String("port-each")) {
            err << "unknown mode " << mode << Qt::endl;
            return 2;
        }
        // One port each stops at the channel limit: the counts below it, then the limit itself.
        QList<int> runs;
        for (const int count : std::as_const(counts)) {
            const int capped = oneLink ? count : std::min(count, channelLimit);
            if (!runs.contains(capped)) {
                runs.append(capped);
            }
        }
        for (const int count : std::as_const(runs)) {
            Run run;
            if (!runOnce(oneLink, count, seconds, run, err)) {
                ok = false;
                continue;
            }
            print(run);
        }
        if (!oneLink) {
            for (const int count : std::as_const(counts)) {
                if (count > channelLimit) {
                    out << QString::asprintf("%-9s  %8d  not run: %d links at most", "port each", count, channelLimit)
                        << Qt::endl;
                }
            }
        }
    }
    return ok ? 0 : 1;
}
