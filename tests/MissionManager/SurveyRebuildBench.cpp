// One survey rebuild over a 2 km square at 5 m spacing with hover and capture, on an offline multirotor.
// Prints the milliseconds of each rebuild and their median. Not a test: run by hand.
//
//     survey_rebuild_bench [--side 2000] [--spacing 5] [--runs 5]
#include "CameraCalc.h"
#include "Fact.h"
#include "PlanItemTestSupport.h"
#include "SurveyComplexItem.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTextStream>

#include <algorithm>

// Plan creation, camera settings and the polygon are all done before the loop, so a sample covers
// just the angle change and the work it triggers before setRawValue() returns.
int main(int argc, char *argv[])
{
    // The environment is prepared before the application object exists, because Qt picks its
    // platform plugin while that object is constructed.
    ZvtTest::headlessUnlessChosen();
    VehicleTest::prepareEnvironment();
    ZvtTestApplication app(argc, argv);
    VehicleTest::initStation();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("side"), QStringLiteral("Side of the square, metres."), QStringLiteral("m"),
                      QStringLiteral("2000")});
    parser.addOption({QStringLiteral("spacing"), QStringLiteral("Transect spacing, metres."), QStringLiteral("m"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Rebuilds measured."), QStringLiteral("n"),
                      QStringLiteral("5")});
    parser.process(app);
    const double side = std::max(10.0, parser.value(QStringLiteral("side")).toDouble());
    const double spacing = std::max(0.5, parser.value(QStringLiteral("spacing")).toDouble());
    // At least one run keeps times from being empty, which times.last() and the median lookup rely
    // on.
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    TestPlan plan;
    plan.controller->start();
    SurveyComplexItem survey(plan.controller.get(), false, QString());
    CameraCalc *camera = survey.cameraCalc();
    camera->cameraName()->setRawValue(CameraCalc::manualCameraName());
    camera->adjustedFootprintSide()->setRawValue(spacing);
    camera->adjustedFootprintFrontal()->setRawValue(spacing);
    survey.turnAroundDistance()->setRawValue(10);
    survey.hoverAndCapture()->setRawValue(true);

    const QGeoCoordinate southWest(47.0, 8.0);
    const QGeoCoordinate northWest = southWest.atDistanceAndAzimuth(side, 0);
    survey.surveyAreaPolygon()->appendVertices(QList<QGeoCoordinate>{
        southWest, northWest, northWest.atDistanceAndAzimuth(side, 90), southWest.atDistanceAndAzimuth(side, 90)});

    QTextStream out(stdout);
    QList<double> times;
    for (int i = 0; i < runs; i++) {
        // Each run changes the angle, which rebuilds the whole pattern once.
        QElapsedTimer timer;
        timer.start();
        // Run 0 sets 90, run 1 sets 0, run 2 sets 90 again, so two consecutive runs never assign
        // the same angle.
        survey.gridAngle()->setRawValue(i % 2 ? 0.0 : 90.0);
        // The clock is read before anything is printed, so output costs stay out of the sample.
        times.append(double(timer.nsecsElapsed()) / 1e6);
        out << "rebuild " << (i + 1) << ": " << QString::number(times.last(), 'f', 1) << " ms, "
            << survey.transects().count() << " transects, " << survey.visualTransectPoints().count() << " points\n";
    }
    // Index size / 2 is the middle of an odd count. With 4 runs it is index 2, the slower of the
    // two middle samples.
    std::sort(times.begin(), times.end());
    out << "median rebuild: " << QString::number(times.at(times.size() / 2), 'f', 1) << " ms\n";
    return 0;
}
