// The plan list of the plan view over a mission folder of many plans: the milliseconds of the first list, of the
// list rebuilt after one plan was saved (what each save and thumbnail does), as the median of the runs, and of
// the expanded list with an entry for every file. Not a test: run by hand.
//
//     plan_list_bench [--plans 500] [--waypoints 30] [--runs 20]
#include "MissionController.h"
#include "MrvPlanLibraryHooks.h"
#include "PlanLibraryTestSupport.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include <algorithm>

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double timeRefresh(PlanMasterController *plan)
{
    QElapsedTimer timer;
    timer.start();
    plan->refreshPlanList();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    ZvtTest::headlessUnlessChosen();
    VehicleTest::prepareEnvironment();
    ZvtTestApplication app(argc, argv);
    VehicleTest::initStation();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("plans"), QStringLiteral("Plan files in the folder."), QStringLiteral("n"),
                      QStringLiteral("500")});
    parser.addOption({QStringLiteral("waypoints"), QStringLiteral("Waypoints of each plan."), QStringLiteral("n"),
                      QStringLiteral("30")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Saves measured."), QStringLiteral("n"),
                      QStringLiteral("20")});
    parser.process(app);
    const int plans = std::max(1, parser.value(QStringLiteral("plans")).toInt());
    const int waypoints = std::max(1, parser.value(QStringLiteral("waypoints")).toInt());
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir folder;
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(folder.path());
    MrvPlanLibraryHooks hooks;

    // One plan written by a controller, copied under the other names.
    const QString first = PlanLibraryFiles::writeWaypointPlan(QStringLiteral("plan_0000.plan"), waypoints);
    QFile source(first);
    if (!source.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const QByteArray bytes = source.readAll();
    for (int i = 1; i < plans; i++) {
        QFile copy(QDir(PlanLibraryFiles::missionFolder()).filePath(QStringLiteral("plan_%1.plan").arg(i, 4, 10, QLatin1Char('0'))));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size()) {
            return 1;
        }
    }

    auto plan = std::make_unique<PlanMasterController>();
    plan->setFlyView(false);
    QElapsedTimer startTimer;
    startTimer.start();
    plan->start();
    const double firstList = double(startTimer.nsecsElapsed()) / 1e6;
    plan->loadFromFile(first);

    QList<double> afterSave;
    for (int i = 0; i < runs; i++) {
        plan->missionController()->insertSimpleMissionItem(QGeoCoordinate(46.6 + i * 0.001, 6.6, 50), -1);
        plan->saveToCurrent();
        afterSave.append(timeRefresh(plan.get()));
    }
    plan->setPlanListShowExpanded(true);
    const double expanded = timeRefresh(plan.get());

    QTextStream out(stdout);
    out << QStringLiteral("plans %1, %2 waypoints each: first list %3 ms, list after a save %4 ms (median of %5), "
                          "expanded list of %6 entries %7 ms\n")
               .arg(plans)
               .arg(waypoints)
               .arg(firstList, 0, 'f', 2)
               .arg(median(afterSave), 0, 'f', 2)
               .arg(runs)
               .arg(plan->planListModel()->count())
               .arg(expanded, 0, 'f', 2);
    return 0;
}
