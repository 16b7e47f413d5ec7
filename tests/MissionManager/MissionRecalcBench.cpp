// One flight path rebuild and one flight status pass over a long mission after one waypoint moved, on an
// offline multirotor. Prints the milliseconds of each, the median of the runs. Not a test: run by hand.
//
//     mission_recalc_bench [--waypoints 1000] [--runs 20]
#include "MissionController.h"
#include "PlanItemTestSupport.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTextStream>

#include <algorithm>

namespace {

// Takes a copy, so sorting leaves the caller's run order alone. With an even count it returns the
// upper of the two middle values: 20 runs give index 10, the 11th smallest. An empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

/// Milliseconds of one call of the controller's private slot.
double timeSlot(MissionController *mission, const char *slot)
{
    QElapsedTimer timer;
    timer.start();
    // The direct connection runs the slot inside this call, so the timer covers its whole work
    // plus the lookup by name. The compiler does not check that name: renaming a slot means
    // changing the string in main() as well.
    QMetaObject::invokeMethod(mission, slot, Qt::DirectConnection);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    ZvtTest::headlessUnlessChosen();
    VehicleTest::prepareEnvironment();
    ZvtTestApplication app(argc, argv);
    VehicleTest::initStation();
    // Debug output would otherwise be timed along with the slots.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("waypoints"), QStringLiteral("Waypoints of the mission."), QStringLiteral("n"),
                      QStringLiteral("1000")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Moves measured."), QStringLiteral("n"),
                      QStringLiteral("20")});
    parser.process(app);
    // Text that is not a number converts to 0 and ends up at the minimum of 2.
    const int waypoints = std::max(2, parser.value(QStringLiteral("waypoints")).toInt());
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    TestPlan plan;
    plan.controller->start();
    MissionController *mission = plan.controller->missionController();
    const QGeoCoordinate home(47.0, 8.0, 0);
    mission->setPlannedHomePosition(home);
    for (int i = 1; i <= waypoints; i++) {
        // Waypoint i lies 20 * i metres from home, on azimuth 0 for odd and 10 for even numbers,
        // so the path zigzags outwards.
        mission->insertSimpleMissionItem(home.atDistanceAndAzimuth(20.0 * i, (i % 2) ? 0 : 10), -1);
    }
    // Handles the events left over from building the mission before the first measurement.
    QCoreApplication::processEvents();

    QList<double> rebuild;
    QList<double> status;
    for (int run = 0; run < runs; run++) {
        // Index 0 is never picked. The step of 37 spreads the moves over the mission: with 1000
        // waypoints the runs take items 1, 38, 75 and so on, wrapping round at the end.
        auto *moved = mission->visualItems()->value<SimpleMissionItem *>(1 + (run * 37) % waypoints);
        moved->setCoordinate(moved->coordinate().atDistanceAndAzimuth(5, 90));
        rebuild.append(timeSlot(mission, "_recalcFlightPathSegments"));
        status.append(timeSlot(mission, "_recalcMissionFlightStatus"));
        // Outside both timings, so that events queued by this move do not count towards the next
        // run.
        QCoreApplication::processEvents();
    }

    QTextStream out(stdout);
    out << "waypoints " << waypoints << ", segments " << mission->simpleFlightPathSegments()->count() << ", runs "
        << runs << "\n";
    out << "segment rebuild ms (median) " << median(rebuild) << "\n";
    out << "flight status ms (median) " << median(status) << "\n";
    return 0;
}
