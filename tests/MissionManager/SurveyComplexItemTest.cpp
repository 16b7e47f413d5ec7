// The survey pattern on an offline vehicle: its transects with hover and turnaround points, the entry point, the
// photo count, its plan-file object in every version, presets and the mission controller's insertion.
#include "AltitudeMode.h"
#include "BadInputRunner.h"
#include "ComplexMissionItemNames.h"
#include "JsonHelper.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "PlanItemTestSupport.h"
#include "SurveyComplexItem.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QGeoCoordinate origin(47.0, 8.0);

// Goes north first and then east, in metres from the origin. A negative value goes the other way:
// at(0, -100) is 100 m south of the origin.
QGeoCoordinate at(double east, double north)
{
    return origin.atDistanceAndAzimuth(north, 0).atDistanceAndAzimuth(east, 90);
}

QList<QGeoCoordinate> square(double side)
{
    // The corners run clockwise from the south-west one: vertex 0 is the origin, vertex 1
    // north-west, vertex 2 north-east and vertex 3 south-east.
    return {at(0, 0), at(0, side), at(side, side), at(side, 0)};
}

// A survey with a manual camera: spacing and trigger distance are set directly.
std::unique_ptr<SurveyComplexItem> makeSurvey(PlanMasterController *controller, double spacing = 30,
                                              double trigger = 25, double turnaround = 0)
{
    // Values set on one survey are stored and picked up by later ones, as
    // alternateTransectsByVehicle shows. The options that most tests depend on are therefore set
    // here one by one, and a test that needs another value sets it after this call.
    auto survey = std::make_unique<SurveyComplexItem>(controller, false, QString());
    CameraCalc *camera = survey->cameraCalc();
    camera->cameraName()->setRawValue(CameraCalc::manualCameraName());
    camera->setDistanceMode(AltitudeMode::AltitudeModeRelative);
    camera->distanceToSurface()->setRawValue(50);
    camera->adjustedFootprintSide()->setRawValue(spacing);
    camera->adjustedFootprintFrontal()->setRawValue(trigger);
    survey->turnAroundDistance()->setRawValue(turnaround);
    survey->hoverAndCapture()->setRawValue(false);
    survey->refly90Degrees()->setRawValue(false);
    survey->cameraTriggerInTurnAround()->setRawValue(true);
    survey->gridAngle()->setRawValue(0);
    survey->flyAlternateTransects()->setRawValue(false);
    return survey;
}

// Reduces a transect to the kinds of its points, so that its whole structure can be compared with
// a list in one check.
QList<int> kinds(const QList<TransectCoord> &transect)
{
    QList<int> result;
    for (const TransectCoord &coord : transect) {
        result.append(coord.kind);
    }
    return result;
}

QJsonObject savedObject(SurveyComplexItem &survey)
{
    // save appends to an array shared by a plan's items, so the survey's object is taken out of a
    // fresh one.
    QJsonArray items;
    survey.save(items);
    return items.first().toObject();
}

// The parent is handed on to the items that are made. Callers pass a local QObject, and the
// returned pointers are to be used only while it lives.
QList<MissionItem *> missionItems(SurveyComplexItem &survey, QObject *parent)
{
    QList<MissionItem *> items;
    survey.appendMissionItems(items, parent);
    return items;
}

// The version 3 object of an older plan, manual grid.
QJsonObject v3Object()
{
    // In this layout the altitude, angle and spacing sit in the grid object, while the trigger
    // distance stands beside it at the top level. loadVersion3Values checks where each of them
    // ends up.
    QJsonObject grid{{"altitude", 60}, {"relativeAltitude", true}, {"angle", 30}, {"spacing", 22},
                     {"entryLocation", 2}, {"turnAroundDistance", 15}};
    QJsonArray polygon;
    for (const QGeoCoordinate &c : square(200)) {
        // A vertex is a pair with the latitude first.
        polygon.append(QJsonArray{c.latitude(), c.longitude()});
    }
    return QJsonObject{{"type", "ComplexItem"}, {"complexItemType", "survey"}, {"version", 3},
                       {"polygon", polygon}, {"grid", grid}, {"cameraTriggerDistance", 18},
                       {"manualGrid", true}, {"fixedValueIsAltitude", true}, {"hoverAndCapture", false},
                       {"refly90Degrees", false}, {"cameraTriggerInTurnaround", true}};
}

QJsonObject v3Camera()
{
    // The side overlap stands under the key imageSizeOverlap. There is no minimum trigger interval
    // and no fixed orientation, so the load has to fill in both.
    return QJsonObject{{"groundResolution", 2.5}, {"imageFrontalOverlap", 70}, {"imageSizeOverlap", 60},
                       {"sensorWidth", 13.2}, {"sensorHeight", 8.8}, {"resolutionWidth", 5472},
                       {"resolutionHeight", 3648}, {"focalLength", 8.8}, {"name", "Some Old Camera"},
                       {"orientationLandscape", true}};
}

} // namespace

class SurveyComplexItemTest : public QObject
{
    Q_OBJECT

private slots:
    void transectsOverSquare();
    void areaTooLargeForSpacing();
    void turnaroundAndHoverPoints();
    void reflyAddsSecondPass();
    void rotateEntryPointCyclesAndMarksDirty();
    // Qt Test pairs this with cameraShots by name and runs the test once for each row.
    void cameraShots_data();
    void cameraShots();
    void tinyFrontalFootprintFromFile();
    void hoverPointsStopPastAMission();
    void timesAndDelays();
    void alternateTransectsByVehicle();
    void wizardModeEndsWithThirdVertex();
    void roundTripEmitsFileItemsUntilEdited();
    void loadVersions_data();
    void loadVersions();
    void loadVersion3Values();
    void presetKeepsShape();
    void controllerInsertsAndLoadsSurvey();
    void badInput();
};

void SurveyComplexItemTest::transectsOverSquare()
{
    TestPlan plan;
    auto survey = makeSurvey(plan.controller.get());
    survey->surveyAreaPolygon()->appendVertices(square(300));
    // A reference to the survey's own list, so after the area moves it shows the regenerated
    // transects and not the old ones.
    const auto &transects = survey->transects();
    // 300 m at a spacing of 30 m gives 300 / 30 = 10 transects.
    QCOMPARE(transects.count(), 10);
    for (const auto &transect : transects) {
        QCOMPARE(kinds(transect), (QList<int>{KindTransectEntry, KindTransectExit}));
    }
    // Without turnarounds and hover points a transect has just its entry and its exit, so 10
    // transects give 20 points.
    QCOMPARE(survey->visualTransectPoints().count(), 20);
    QCOMPARE(survey->coordinate(), transects.first().first().coord);
    QCOMPARE(survey->exitCoordinate(), transects.last().last().coord);
    QVERIFY(survey->isSurveyItem());
    QVERIFY(survey->specifiesCoordinate());
    QCOMPARE(survey->patternName(), QStringLiteral("Survey"));
    QCOMPARE(survey->mapVisualQML(), QStringLiteral("SurveyMapVisual.qml"));

    // The centre moves the whole area.
    const QGeoCoordinate center = survey->centerCoordinate();
    const QGeoCoordinate moved = center.atDistanceAndAzimuth(1000, 90);
    survey->setCenterCoordinate(moved);
    QVERIFY(survey->centerCoordinate().distanceTo(moved) < 1);
    // Both sides are read after the move, so this shows that the entry coordinate was updated
    // along with the transects.
    QVERIFY(std::abs(survey->coordinate().distanceTo(transects.first().first().coord)) < 0.01);
    // Vertex 0 started at the origin and has moved 1000 m east; the 10 m of slack absorbs the
    // error of shifting a shape on a sphere.
    QVERIFY(survey->surveyAreaPolygon()->vertexCoordinate(0).distanceTo(at(0, 0)) > 990);
}

void SurveyComplexItemTest::areaTooLargeForSpacing()
{
    // 2000 km at 30 m would be some 67,000 transects: none are made, and nothing runs out of memory.
    TestPlan plan;
    auto survey = makeSurvey(plan.controller.get());
    // Has to be announced before the call that logs it. The test also fails if the warning does
    // not come, so the refusal cannot be silent.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Survey area too large for its spacing"));
    survey->surveyAreaPolygon()->appendVertices(square(2000000));
    QVERIFY(survey->transects().isEmpty());
    // Shrunk to a usable size, it has transects again.
    survey->surveyAreaPolygon()->clear();
    survey->surveyAreaPolygon()->appendVertices(square(3000));
    // 3000 m / 30 m = 100 transects, which shows that the refusal leaves no lasting state behind.
    QCOMPARE(survey->transects().count(), 100);
}

void SurveyComplexItemTest::turnaroundAndHoverPoints()
{
    TestPlan plan;
    // One transect through the middle of a 100 m square (the spacing is below the minimum).
    auto survey = makeSurvey(plan.controller.get(), 0.4, 25, 10);
    survey->hoverAndCapture()->setRawValue(true);
    // The side is a little over 100 m on purpose: hover points fall at 25, 50, 75 and 100 m, and
    // the last one still lies 0.05 m before the exit instead of on top of it.
    survey->surveyAreaPolygon()->appendVertices(square(100.05));
    QCOMPARE(survey->transects().count(), 1);
    const QList<TransectCoord> &transect = survey->transects().first();
    // One turnaround, the entry, four hover points, the exit and another turnaround make eight
    // points, which fixes the indexes used below.
    QCOMPARE(kinds(transect), (QList<int>{KindTurnaround, KindTransectEntry, KindHoverCapture, KindHoverCapture,
                                          KindHoverCapture, KindHoverCapture, KindTransectExit, KindTurnaround}));
    const QGeoCoordinate entry = transect[1].coord;
    for (int i = 1; i <= 4; i++) {
        // Hover points are measured from the entry: i = 1 is index 2 at 25 m, and i = 4 is index 5
        // at 100 m.
        QVERIFY(std::abs(entry.distanceTo(transect[1 + i].coord) - 25.0 * i) < 0.01);
    }
    QVERIFY(transect[5].coord.distanceTo(transect[6].coord) < 0.1);
    QVERIFY(std::abs(transect[0].coord.distanceTo(entry) - 10) < 0.01);
    QVERIFY(std::abs(transect[7].coord.distanceTo(transect[6].coord) - 10) < 0.01);
    // Turnaround points carry no altitude of their own, which is written as NaN; a comparison with
    // == would not find it.
    QVERIFY(std::isnan(transect[0].coord.altitude()));
    QVERIFY(std::isnan(transect[7].coord.altitude()));
    // The counted last sequence number matches the items appended.
    survey->setSequenceNumber(5);
    QObject parent;
    // Both ends of the range count, hence the + 1: a survey that starts at 5 and ends at 14 has 10
    // items.
    QCOMPARE(int(missionItems(*survey, &parent).count()), survey->lastSequenceNumber() - 5 + 1);
    // Outside the area on both ends.
    QVERIFY(!survey->surveyAreaPolygon()->containsCoordinate(transect[0].coord));
    QVERIFY(!survey->surveyAreaPolygon()->containsCoordinate(transect[7].coord));
}

void SurveyComplexItemTest::reflyAddsSecondPass()
{
    TestPlan plan;
    auto survey = makeSurvey(plan.controller.get());
    survey->surveyAreaPolygon()->appendVertices(square(300));
    QCOMPARE(survey->transects().count(), 10);
    survey->refly90Degrees()->setRawValue(true);
    const auto &transects = survey->transects();
    // The square is as wide as it is high, so the pass turned by 90 degrees adds another 10
    // transects.
    QCOMPARE(transects.count(), 20);
    // The second pass runs east-west and starts where the first ended.
    const QGeoCoordinate end = transects[9].last().coord;
    const QGeoCoordinate start = transects[10].first().coord;
    // The remainder by 180 makes both flying directions equal: an azimuth of 270 becomes 630 and
    // then 90, and 90 becomes 450 and then 90.
    QVERIFY(std::abs(std::fmod(start.azimuthTo(transects[10].last().coord) + 360, 180) - 90) < 1);
    // The second pass has to begin within one spacing of the place where the first one ended, so
    // there is no long flight in between.
    QVERIFY(end.distanceTo(start) < 30);
}

void SurveyComplexItemTest::rotateEntryPointCyclesAndMarksDirty()
{
    TestPlan plan;
    auto survey = makeSurvey(plan.controller.get());
    survey->surveyAreaPolygon()->appendVertices(square(300));
    // Building the survey has already marked it dirty; only from a cleared flag can the loop see
    // that the rotation sets it.
    survey->setDirty(false);
    QList<QGeoCoordinate> starts{survey->coordinate()};
    for (int i = 1; i <= 4; i++) {
        survey->rotateEntryPoint();
        QVERIFY(survey->dirty());
        survey->setDirty(false);
        // The entry point runs 1, 2, 3 and then back to 0.
        QCOMPARE(survey->entryPoint(), i % 4);
        starts.append(survey->coordinate());
    }
    // Four different corners, then the first again.
    for (int i = 0; i < 4; i++) {
        for (int j = i + 1; j < 4; j++) {
            // The outer transects are 9 x 30 = 270 m apart and 300 m long, so any two entry
            // corners are well over 200 m from each other.
            QVERIFY(starts[i].distanceTo(starts[j]) > 200);
        }
    }
    QCOMPARE(starts[4], starts[0]);
}

void SurveyComplexItemTest::cameraShots_data()
{
    QTest::addColumn<double>("trigger");
    QTest::addColumn<bool>("inTurnaround");
    QTest::addColumn<double>("turnaround");
    QTest::addColumn<int>("shots");
    // Ten 300 m transects 30 m apart: 3000 m on the transects plus 9 x 30 m between them.
    QTest::newRow("trigger 0") << 0.0 << true << 0.0 << 0;
    // 3270 m / 25 m is 130.8, which is rounded up to 131.
    QTest::newRow("in turnarounds: whole distance") << 25.0 << true << 0.0 << 131;
    // 300 m / 25 m is 12 photos for one transect, so ten transects take 120.
    QTest::newRow("transects only") << 25.0 << false << 0.0 << 120;
    // The 20 m turnarounds lengthen the flight but must not change the count, as no photos are
    // taken there.
    QTest::newRow("transects only, turnarounds skipped") << 25.0 << false << 20.0 << 120;
    // A trigger distance too small to count with takes no photos rather than a wrapped-around count.
    QTest::newRow("tiny trigger, whole distance") << 1e-9 << true << 0.0 << 0;
    // 300 m / 1e-9 m is 3e11 photos for a single transect, far beyond a 32-bit int.
    QTest::newRow("tiny trigger, transects only") << 1e-9 << false << 0.0 << 0;
}

void SurveyComplexItemTest::cameraShots()
{
    QFETCH(double, trigger);
    QFETCH(bool, inTurnaround);
    QFETCH(double, turnaround);
    QFETCH(int, shots);
    TestPlan plan;
    auto survey = makeSurvey(plan.controller.get(), 30, trigger, turnaround);
    // makeSurvey switches this on, so the row's value has to be set after it.
    survey->cameraTriggerInTurnAround()->setRawValue(inTurnaround);
    survey->surveyAreaPolygon()->appendVertices(square(300));
    // The 3270 m hold only without turnarounds, which would add their own length at both ends of
    // the transects.
    if (turnaround == 0) {
        QVERIFY(std::abs(survey->complexDistance() - 3270) < 3);
    }
    QCOMPARE(survey->cameraShots(), shots);
}

void SurveyComplexItemTest::tinyFrontalFootprintFromFile()
{
    // A plan file's survey with its own items, no photo count and a frontal footprint of a nanometre: the count
    // is made from the file's items and must not wrap around.
    TestPlan plan;
    auto survey = makeSurvey(plan.controller.get(), 30, 25, 0);
    survey->cameraTriggerInTurnAround()->setRawValue(false);
    survey->surveyAreaPolygon()->appendVertices(square(300));
    // Qt's JSON objects are values, so each nested object is a copy. An edit reaches the survey's
    // object only when the copies are put back from the inside out: the camera, then the transect
    // style, then the whole.
    QJsonObject saved = savedObject(*survey);
    QJsonObject transectStyle = saved["TransectStyleComplexItem"].toObject();
    QJsonObject camera = transectStyle["CameraCalc"].toObject();
    camera["AdjustedFootprintFrontal"] = 1e-9;
    transectStyle["CameraCalc"] = camera;
    transectStyle["CameraShots"] = 0;
    saved["TransectStyleComplexItem"] = transectStyle;

    auto loaded = std::make_unique<SurveyComplexItem>(plan.controller.get(), false, QString());
    QString error;
    QVERIFY2(loaded->load(saved, 1, error), qPrintable(error));
    // Proves that the tiny value was really taken from the file. Had the load replaced it, a count
    // of 0 would say nothing about the wrap-around.
    QCOMPARE(loaded->cameraCalc()->adjustedFootprintFrontal()->rawValue().toDouble(), 1e-9);
    QCOMPARE(loaded->cameraShots(), 0);
}

void SurveyComplexItemTest::hoverPointsStopPastAMission()
{
    // Hover points every nanometre would be billions: they stop once the survey cannot fit in a mission, so the
    // upload refuses it, and nothing runs out of memory.
    TestPlan plan;
    auto survey = makeSurvey(plan.controller.get(), 30, 1e-9, 0);
    survey->hoverAndCapture()->setRawValue(true);
    survey->surveyAreaPolygon()->appendVertices(square(300));
    // The limit cuts off only the hover points; the ten transects are still made.
    QCOMPARE(survey->transects().count(), 10);
    qsizetype hoverPoints = 0;
    for (const QList<TransectCoord> &transect : survey->transects()) {
        hoverPoints += std::count_if(transect.cbegin(), transect.cend(),
                                     [](const TransectCoord &point) { return point.kind == KindHoverCapture; });
    }
    // The sum runs over the whole survey, so the limit is a shared one and not one for each
    // transect. At two mission items to a hover point, n / 2 + 1 points already exceed a limit of
    // n.
    QCOMPARE(hoverPoints, qsizetype(MissionItem::maxListCount / 2 + 1));
    QVERIFY(survey->lastSequenceNumber() - survey->sequenceNumber() + 1 > MissionItem::maxListCount);
}

void SurveyComplexItemTest::timesAndDelays()
{
    TestPlan plan;
    auto survey = makeSurvey(plan.controller.get(), 30, 25, 10);
    survey->surveyAreaPolygon()->appendVertices(square(300));
    // 25 m between photos divided by 5.0 gives 5 seconds between shots.
    QCOMPARE(survey->timeBetweenShots(), 25.0 / 5.0);
    QCOMPARE(survey->additionalTimeDelay(), 0.0);
    // The transects are rebuilt as soon as this is set, so the loop below counts the new points.
    survey->hoverAndCapture()->setRawValue(true);
    qsizetype entries = 0;
    for (const auto &transect : survey->transects()) {
        entries += transect.count();
    }
    // Turnaround, entry, 11 or 12 hover points, exit, turnaround per 300 m transect.
    QVERIFY(entries >= qsizetype(10 * 15));
    // Four seconds are added for each point of the transects, turnarounds included: 150 points
    // would make 600 seconds.
    QCOMPARE(survey->additionalTimeDelay(), 4.0 * double(entries));
}

void SurveyComplexItemTest::alternateTransectsByVehicle()
{
    {
        // This survey exists only to write the setting. It is gone at the end of the block, so the
        // items below can have the value only from the stored settings.
        TestPlan fixedWing(MAV_TYPE_FIXED_WING);
        auto survey = makeSurvey(fixedWing.controller.get());
        survey->flyAlternateTransects()->setRawValue(true);
    }
    // The stored setting is on; a fixed wing keeps it, a multirotor switches it off.
    TestPlan fixedWing(MAV_TYPE_FIXED_WING);
    // Constructed directly, because makeSurvey would set the option to false and hide what was
    // stored.
    SurveyComplexItem keeps(fixedWing.controller.get(), false, QString());
    QCOMPARE(keeps.flyAlternateTransects()->rawValue().toBool(), true);
    TestPlan multiRotor(MAV_TYPE_QUADROTOR);
    SurveyComplexItem drops(multiRotor.controller.get(), false, QString());
    QCOMPARE(drops.flyAlternateTransects()->rawValue().toBool(), false);
    // Switching the option off while constructing is not an edit by the user, so a new item must
    // not come up as changed.
    QVERIFY(!drops.dirty());
}

void SurveyComplexItemTest::wizardModeEndsWithThirdVertex()
{
    TestPlan plan;
    auto survey = makeSurvey(plan.controller.get());
    survey->setWizardMode(true);
    // While tracing, the outline is still being drawn, so even the fourth vertex leaves wizard
    // mode on. It ends when tracing is switched off with a usable polygon in place.
    survey->surveyAreaPolygon()->setTraceMode(true);
    for (const QGeoCoordinate &c : square(300)) {
        survey->surveyAreaPolygon()->appendVertex(c);
    }
    QVERIFY(survey->wizardMode());
    survey->surveyAreaPolygon()->setTraceMode(false);
    QVERIFY(!survey->wizardMode());
}

void SurveyComplexItemTest::roundTripEmitsFileItemsUntilEdited()
{
    TestPlan plan;
    auto survey = makeSurvey(plan.controller.get(), 30, 25, 10);
    // The angle, the split option and the entry point are given values other than those from
    // makeSurvey or a new survey, so a field lost in saving or loading would be noticed.
    survey->gridAngle()->setRawValue(20);
    survey->splitConcavePolygons()->setRawValue(true);
    survey->surveyAreaPolygon()->appendVertices(square(300));
    survey->rotateEntryPoint();
    // Saved from sequence number 3 and loaded below at 7, so the items in the file must move up by
    // 4.
    survey->setSequenceNumber(3);
    const QJsonObject saved = savedObject(*survey);
    QCOMPARE(saved["version"].toInt(), 5);
    QCOMPARE(saved["type"].toString(), QStringLiteral("ComplexItem"));
    QCOMPARE(saved["complexItemType"].toString(), QStringLiteral("survey"));
    QCOMPARE(saved["angle"].toDouble(), 20.0);
    QCOMPARE(saved["entryLocation"].toInt(), 1);
    QCOMPARE(saved["splitConcavePolygons"].toBool(), true);
    QCOMPARE(saved["polygon"].toArray().count(), 4);
    const QJsonObject transectStyle = saved["TransectStyleComplexItem"].toObject();
    QVERIFY(transectStyle.contains("CameraCalc"));
    const QJsonArray fileItems = transectStyle["Items"].toArray();
    QVERIFY(fileItems.count() > 20);
    QCOMPARE(transectStyle["VisualTransectPoints"].toArray().count(), survey->visualTransectPoints().count());

    // Another item reads it back: the values, the points and the file's own items, renumbered.
    auto loaded = std::make_unique<SurveyComplexItem>(plan.controller.get(), false, QString());
    QString error;
    QVERIFY2(loaded->load(saved, 7, error), qPrintable(error));
    QCOMPARE(loaded->gridAngle()->rawValue().toDouble(), 20.0);
    QCOMPARE(loaded->entryPoint(), 1);
    QCOMPARE(loaded->splitConcavePolygons()->rawValue().toBool(), true);
    QCOMPARE(loaded->sequenceNumber(), 7);
    QCOMPARE(loaded->visualTransectPoints().count(), survey->visualTransectPoints().count());
    QVERIFY(std::abs(loaded->complexDistance() - survey->complexDistance()) < 0.5);
    QCOMPARE(loaded->cameraShots(), survey->cameraShots());
    // True as long as the survey gives out the items read from the file instead of building them
    // from its transects.
    QVERIFY(loaded->hasLoadedMissionItems());
    // Saving the loaded survey again must give the same object, apart from the item numbers. The
    // lambda makes the expected object by renumbering a copy of the first one.
    QCOMPARE(savedObject(*loaded), [&] {
        QJsonObject expected = saved;
        QJsonObject ts = expected["TransectStyleComplexItem"].toObject();
        QJsonArray renumbered;
        for (const QJsonValue &v : fileItems) {
            QJsonObject item = v.toObject();
            // 7 - 3 = 4: the item saved as number 3 comes back as number 7.
            item["doJumpId"] = item["doJumpId"].toInt() + 4;
            renumbered.append(item);
        }
        ts["Items"] = renumbered;
        expected["TransectStyleComplexItem"] = ts;
        return expected;
    }());

    QObject parent;
    const QList<MissionItem *> items = missionItems(*loaded, &parent);
    QCOMPARE(items.count(), fileItems.count());
    for (int i = 0; i < items.count(); i++) {
        MissionItem fileItem;
        // The number 0 given here does not matter, since only the command and the coordinate of
        // this item are compared.
        QVERIFY(fileItem.load(fileItems[i].toObject(), 0, error));
        QCOMPARE(int(items[i]->command()), int(fileItem.command()));
        QCOMPARE(items[i]->coordinate(), fileItem.coordinate());
        QCOMPARE(items[i]->sequenceNumber(), 7 + i);
    }
    // The last number is inclusive, so n items from 7 end at 7 + n - 1.
    QCOMPARE(loaded->lastSequenceNumber(), 7 + int(items.count()) - 1);

    // Editing the shape regenerates the pattern.
    loaded->surveyAreaPolygon()->adjustVertex(2, at(320, 320));
    // Polls, because the rebuild after a moved vertex may come later than the call. Once it has
    // run, the items from the file are dropped, as they no longer fit the shape.
    QTRY_VERIFY(!loaded->hasLoadedMissionItems());
    QVERIFY(loaded->dirty());
}

void SurveyComplexItemTest::loadVersions_data()
{
    TestPlan plan;
    auto survey = makeSurvey(plan.controller.get());
    survey->surveyAreaPolygon()->appendVertices(square(300));
    // The rows below start from an object that a survey really saved and change one thing in it,
    // so a refusal can be traced to that change.
    const QJsonObject v5 = savedObject(*survey);

    QTest::addColumn<QJsonObject>("object");
    // An empty text means the load has to succeed; otherwise it is a part of the message that the
    // refusal must contain.
    QTest::addColumn<QString>("error");
    QTest::newRow("v5") << v5 << QString();
    // Assigning copies the object, so v5 itself stays unchanged for the rows that follow.
    QJsonObject v4 = v5;
    v4["version"] = 4;
    v4.remove("splitConcavePolygons");
    QTest::newRow("v4 without split") << v4 << QString();
    QJsonObject v5NoSplit = v5;
    v5NoSplit.remove("splitConcavePolygons");
    // From version 5 on the key is required, while the version 4 row above loads without it.
    QTest::newRow("v5 without split") << v5NoSplit << QStringLiteral("splitConcavePolygons");
    QJsonObject v6 = v5;
    v6["version"] = 6;
    QTest::newRow("v6") << v6 << QStringLiteral("Survey items do not support version 6");
    QJsonObject v1 = v5;
    v1["version"] = 1;
    QTest::newRow("v1") << v1 << QStringLiteral("Survey items do not support version 1");
    QJsonObject noVersion = v5;
    noVersion.remove("version");
    QTest::newRow("no version") << noVersion << QStringLiteral("version");
    QJsonObject corridor = v5;
    corridor["complexItemType"] = "CorridorScan";
    QTest::newRow("other type") << corridor
                                << QStringLiteral("does not support loading this complex mission item type: "
                                                  "ComplexItem:CorridorScan");
    QJsonObject ts3 = v5;
    QJsonObject ts = ts3["TransectStyleComplexItem"].toObject();
    // The nested object has its own version, which is checked apart from the survey's.
    ts["version"] = 3;
    ts3["TransectStyleComplexItem"] = ts;
    QTest::newRow("transect style v3") << ts3 << QStringLiteral("TransectStyleComplexItem version 3 not supported");
    // A shared plan must not fly commands its map does not show.
    QJsonObject foreign = v5;
    QJsonObject foreignTs = foreign["TransectStyleComplexItem"].toObject();
    QJsonArray foreignItems = foreignTs["Items"].toArray();
    QJsonObject rtl = foreignItems[1].toObject();
    // Command 20 is MAVLink's return to launch. The number of items stays the same, so the refusal
    // can rest only on the command.
    rtl["command"] = 20;
    foreignItems[1] = rtl;
    foreignTs["Items"] = foreignItems;
    foreign["TransectStyleComplexItem"] = foreignTs;
    QTest::newRow("foreign command") << foreign << QStringLiteral("command 20");
    QJsonObject noPolygon = v5;
    noPolygon.remove("polygon");
    QTest::newRow("no polygon") << noPolygon << QStringLiteral("polygon");
    QJsonObject v2 = v3Object();
    // Version 2 names the survey directly in type and has no complexItemType, while the rest is
    // laid out like version 3.
    v2["version"] = 2;
    v2["type"] = "survey";
    v2.remove("complexItemType");
    QTest::newRow("v2") << v2 << QString();
    QJsonObject v3 = v3Object();
    QTest::newRow("v3 manual") << v3 << QString();
    QJsonObject v3NoCamera = v3Object();
    // Without a manual grid the spacing has to come from a camera, so the camera object is then
    // required.
    v3NoCamera["manualGrid"] = false;
    QTest::newRow("v3 without camera") << v3NoCamera << QStringLiteral("manualGrid = false but camera object is missing");
    QJsonObject v3BadGrid = v3Object();
    QJsonObject grid = v3BadGrid["grid"].toObject();
    grid.remove("spacing");
    v3BadGrid["grid"] = grid;
    QTest::newRow("v3 grid without spacing") << v3BadGrid << QStringLiteral("spacing");
}

void SurveyComplexItemTest::loadVersions()
{
    QFETCH(QJsonObject, object);
    QFETCH(QString, error);
    TestPlan plan;
    auto survey = makeSurvey(plan.controller.get());
    QString errorString;
    const bool loaded = survey->load(object, 1, errorString);
    // Checks both directions: a good object must load, and a bad one must be refused.
    QCOMPARE(loaded, error.isEmpty());
    QVERIFY2(errorString.contains(error), qPrintable(errorString));
    if (loaded) {
        QCOMPARE(survey->surveyAreaPolygon()->count(), 4);
        // Versions 4 and 5 bring their own mission items, while versions 2 and 3 have none and get
        // new transects, so either result counts as a pattern.
        QVERIFY(!survey->transects().isEmpty() || survey->hasLoadedMissionItems());
    }
    // The guard is clear again: a later edit rebuilds.
    survey->surveyAreaPolygon()->clear();
    // This also runs after a refused load, which must leave the survey able to take a new shape
    // and build transects for it.
    survey->surveyAreaPolygon()->appendVertices(square(150));
    QVERIFY(!survey->transects().isEmpty());
    QVERIFY(!survey->hasLoadedMissionItems());
}

void SurveyComplexItemTest::loadVersion3Values()
{
    TestPlan plan;
    QString error;
    {
        // Manual grid, relative altitude, an entry location of 2.
        auto survey = makeSurvey(plan.controller.get());
        QVERIFY2(survey->load(v3Object(), 1, error), qPrintable(error));
        CameraCalc *camera = survey->cameraCalc();
        QCOMPARE(survey->gridAngle()->rawValue().toDouble(), 30.0);
        QCOMPARE(survey->turnAroundDistance()->rawValue().toDouble(), 15.0);
        QCOMPARE(survey->entryPoint(), 2);
        QCOMPARE(camera->distanceToSurface()->rawValue().toDouble(), 60.0);
        QCOMPARE(camera->distanceMode(), int(AltitudeMode::AltitudeModeRelative));
        // The old grid spacing becomes the side footprint, and the old trigger distance the
        // frontal footprint.
        QCOMPARE(camera->adjustedFootprintSide()->rawValue().toDouble(), 22.0);
        QCOMPARE(camera->adjustedFootprintFrontal()->rawValue().toDouble(), 18.0);
        QCOMPARE(camera->cameraBrand(), CameraCalc::manualCameraName());
        QVERIFY(!survey->transects().isEmpty());
        // A version 3 object holds no mission items, so the pattern is built from the shape while
        // loading.
        QVERIFY(!survey->hasLoadedMissionItems());
    }
    {
        // Without an entry location, absolute altitude, a camera with the old overlap key.
        QJsonObject object = v3Object();
        QJsonObject grid = object["grid"].toObject();
        grid.remove("entryLocation");
        grid["relativeAltitude"] = false;
        // The grid was changed in a copy and takes effect only when it is put back.
        object["grid"] = grid;
        object["manualGrid"] = false;
        object["camera"] = v3Camera();
        auto survey = makeSurvey(plan.controller.get());
        QVERIFY2(survey->load(object, 1, error), qPrintable(error));
        CameraCalc *camera = survey->cameraCalc();
        // An object that names no entry location gets 1, not 0.
        QCOMPARE(survey->entryPoint(), 1);
        QCOMPARE(camera->distanceMode(), int(AltitudeMode::AltitudeModeAbsolute));
        // The 60 comes from the old key imageSizeOverlap.
        QCOMPARE(camera->sideOverlap()->rawValue().toInt(), 60);
        QCOMPARE(camera->frontalOverlap()->rawValue().toInt(), 70);
        QCOMPARE(camera->sensorWidth()->rawValue().toDouble(), 13.2);
        QCOMPARE(camera->imageWidth()->rawValue().toInt(), 5472);
        // The version 3 camera has neither this value nor a fixed orientation, so these two checks
        // cover what the load puts in their place.
        QCOMPARE(camera->minTriggerInterval()->rawValue().toDouble(), 0.0);
        QCOMPARE(camera->fixedOrientation()->rawValue().toBool(), false);
    }
}

void SurveyComplexItemTest::presetKeepsShape()
{
    TestPlan plan;
    auto survey = makeSurvey(plan.controller.get());
    survey->gridAngle()->setRawValue(45);
    survey->surveyAreaPolygon()->appendVertices(square(300));
    // The preset is saved from a survey that has a shape of its own, so loading it could overwrite
    // another survey's shape; the checks below rule that out.
    survey->savePreset(QStringLiteral("diagonal"));
    QVERIFY(survey->presetNames().contains(QStringLiteral("diagonal")));

    auto other = makeSurvey(plan.controller.get());
    other->surveyAreaPolygon()->appendVertices(square(200));
    // Copied before the preset is loaded, so it can be compared with the shape afterwards. The
    // angle from makeSurvey is 0, so 45 can come only from the preset.
    const QList<QGeoCoordinate> shape = other->surveyAreaPolygon()->coordinateList();
    other->loadPreset(QStringLiteral("diagonal"));
    QCOMPARE(other->gridAngle()->rawValue().toDouble(), 45.0);
    QCOMPARE(other->surveyAreaPolygon()->coordinateList(), shape);
    QVERIFY(!other->transects().isEmpty());
    // Regenerated at the preset's angle over the item's own shape.
    const auto &first = other->transects().first();
    const double azimuth = first.first().coord.azimuthTo(first.last().coord);
    // The remainder by 180 accepts either direction: 225 becomes 585 and then 45.
    QVERIFY(std::abs(std::fmod(azimuth + 360, 180) - 45) < 1);
    // Presets are stored outside the item, so this one is removed again and does not turn up in a
    // later run.
    other->deletePreset(QStringLiteral("diagonal"));
}

void SurveyComplexItemTest::controllerInsertsAndLoadsSurvey()
{
    TestPlan plan;
    plan.controller->start();
    MissionController *mission = plan.controller->missionController();
    mission->setPlannedHomePosition(QGeoCoordinate(46.99, 8.0, 400));
    mission->setGlobalAltitudeMode(AltitudeMode::AltitudeModeMixed);
    auto *waypoint = qobject_cast<SimpleMissionItem *>(mission->insertSimpleMissionItem(at(0, -100), -1));
    QVERIFY(waypoint);
    // Has to come before the survey is inserted: in mixed mode the new survey takes its altitude
    // mode from the waypoint before it, and takes it at insertion.
    waypoint->setAltitudeMode(AltitudeMode::AltitudeModeAbsolute);
    auto *survey = qobject_cast<SurveyComplexItem *>(
        mission->insertComplexMissionItem(ComplexMissionItemNames::survey, at(150, 150), -1, false));
    QVERIFY(survey);
    QCOMPARE(survey->cameraCalc()->distanceMode(), int(AltitudeMode::AltitudeModeAbsolute));

    // Outside mixed mode the survey keeps the plan's mode.
    mission->setGlobalAltitudeMode(AltitudeMode::AltitudeModeRelative);
    auto *relative = qobject_cast<SurveyComplexItem *>(
        mission->insertComplexMissionItem(ComplexMissionItemNames::survey, at(150, 150), -1, false));
    QVERIFY(relative);
    // The waypoint is still absolute, so the relative mode shows that the plan's mode decides
    // here.
    QCOMPARE(relative->cameraCalc()->distanceMode(), int(AltitudeMode::AltitudeModeRelative));

    // The mission section reads "survey" objects as surveys.
    survey->surveyAreaPolygon()->appendVertices(square(300));
    relative->surveyAreaPolygon()->appendVertices(square(200));
    QJsonObject section;
    mission->save(section);
    // A second plan does the reading, so nothing held by the first one can make the load look
    // complete.
    TestPlan reader;
    reader.controller->start();
    QString error;
    QVERIFY2(reader.controller->missionController()->load(section, error), qPrintable(error));
    int surveys = 0;
    QmlObjectListModel *items = reader.controller->missionController()->visualItems();
    for (int i = 0; i < items->count(); i++) {
        // The list also holds items of other types, such as the waypoint, so the surveys are
        // counted by their class and not by the length of the list.
        surveys += qobject_cast<SurveyComplexItem *>(items->get(i)) ? 1 : 0;
    }
    QCOMPARE(surveys, 2);
}

void SurveyComplexItemTest::badInput()
{
    TestPlan plan;
    auto source = makeSurvey(plan.controller.get(), 30, 25, 10);
    source->surveyAreaPolygon()->appendVertices(square(300));
    const QByteArray seed = QJsonDocument(savedObject(*source)).toJson(QJsonDocument::Compact);
    // Fixed seeds repeat the same 400 mutations in each run, so a failure can be reproduced. The
    // seed is part of the runner's name in hex, as in survey-json-5eed1.
    for (quint32 randomSeed : {0x5eed1u, 0x5eed2u}) {
        ZvtTest::BadInputRunner runner(QStringLiteral("survey-json-%1").arg(randomSeed, 0, 16));
        const QString failure = runner.runMutations(seed, 400, randomSeed, [&](const QByteArray &input, bool &accepted) {
            const QJsonDocument document = QJsonDocument::fromJson(input);
            if (!document.isObject()) {
                // Text that is no longer a JSON object never reaches the survey, so it counts as
                // neither accepted nor failed.
                return QString();
            }
            // A new survey for each input, so that what one mutation leaves behind cannot affect
            // the next.
            auto survey = makeSurvey(plan.controller.get());
            QString error;
            accepted = survey->load(document.object(), 1, error);
            // A refusal is a valid result, but the user has to be told why, so an empty message
            // counts as a failure.
            if (!accepted && error.isEmpty()) {
                return QStringLiteral("refused without a message");
            }
            // Whatever was read, an edit rebuilds a usable pattern.
            survey->surveyAreaPolygon()->clear();
            // The spacing and the angle may have come from the damaged input, and the rebuild has
            // to cope with those as well as with a load that stopped halfway.
            survey->surveyAreaPolygon()->appendVertices(square(100));
            if (survey->transects().isEmpty()) {
                return QStringLiteral("no transects after the load");
            }
            // An empty text tells the runner that this input passed; any other text describes the
            // failure and is shown by the check after the run.
            return QString();
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

ZVT_VEHICLE_TEST_MAIN(SurveyComplexItemTest)
#include "SurveyComplexItemTest.moc"
