// Many vehicles against one station: N simulated vehicles, each on its own UDP port with 50 Hz telemetry
// (attitude, position, status). For each N it prints the station's CPU time per wall second and how late the
// station's heartbeats (due every 1000 ms) arrived at the vehicles. Not a test: run by hand.
//
//     vehicle_scale_bench [--counts 1,10,50] [--seconds 10]
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void runEvents(int msecs)
{
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Run
{
    int vehicles = 0;
    double cpuPerWallSecond = 0;
    int heartbeats = 0;
    double maxLateMs = 0;
    double p99LateMs = 0;
};

bool runOnce(int count, int seconds, Run &run, QTextStream &err)
{
    std::vector<std::unique_ptr<ZvtSimVehicle>> sims;
    QList<SharedLinkConfigurationPtr> configs;
    run.vehicles = count;

    for (int i = 0; i < count; i++) {
        auto sim = std::make_unique<ZvtSimVehicle>();
        const SharedLinkConfigurationPtr config = VehicleTest::connectSimVehicle(
            *sim, {"--sysid", QString::number(i + 1), "--rate", "50", "--telemetry", "ATTITUDE,GLOBAL_POSITION_INT,SYS_STATUS"},
            QStringLiteral("Bench%1").arg(i + 1));
        if (!config) {
            err << "vehicle " << i + 1 << " did not connect" << Qt::endl;
            return false;
        }
        configs.append(config);
        sims.push_back(std::move(sim));
    }

    QDeadlineTimer appear(30000);
    while (MultiVehicleManager::instance()->vehicles()->count() < count && !appear.hasExpired()) {
        runEvents(100);
    }
    if (MultiVehicleManager::instance()->vehicles()->count() < count) {
        err << "only " << MultiVehicleManager::instance()->vehicles()->count() << " of " << count << " vehicles appeared"
            << Qt::endl;
        return false;
    }
    runEvents(3000); // past the initial connect

    QList<int> from;
    for (const auto &sim : sims) {
        from.append(sim->receivedCount());
    }
    const double cpuStart = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEvents(seconds * 1000);
    run.cpuPerWallSecond = (processCpuSeconds() - cpuStart) / (double(wall.elapsed()) / 1000.0);

    std::vector<double> late;
    for (size_t i = 0; i < sims.size(); i++) {
        double last = -1;
        const QList<ZvtSimVehicle::Message> &received = sims[i]->received();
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

    for (const SharedLinkConfigurationPtr &config : configs) {
        if (LinkInterface *link = config->link()) {
            link->disconnect();
        }
        LinkManager::instance()->removeConfiguration(config.get());
    }
    (void)VehicleTest::waitForNoVehicles(30000);
    for (const auto &sim : sims) {
        (void)sim->stop();
    }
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
    parser.addOption({"counts", "Vehicle counts to run, comma separated.", "list", "1,10,50"});
    parser.addOption({"seconds", "Measured seconds per count.", "seconds", "10"});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    out << "vehicles  cpu/wall-s  heartbeats  late-max-ms  late-p99-ms" << Qt::endl;
    bool ok = true;
    for (const QString &text : parser.value("counts").split(',', Qt::SkipEmptyParts)) {
        Run run;
        if (!runOnce(text.toInt(), parser.value("seconds").toInt(), run, err)) {
            ok = false;
            break;
        }
        out << QString::asprintf("%8d  %10.3f  %10d  %11.1f  %11.1f", run.vehicles, run.cpuPerWallSecond, run.heartbeats,
                                 run.maxLateMs, run.p99LateMs)
            << Qt::endl;
    }
    return ok ? 0 : 1;
}
