/*
 * Drives the survey's QML map visual and editor against a live survey item, checking both
 * directions: changes to the item must reach the screen, and edits on screen must reach the item.
 * A shared fixture owns the item and the window; it is opened before each test and closed after
 * it, while the tile source is started once for the whole run. The QML refers to the item by the
 * name handed to the fixture on opening, so the two must match. Item values are mostly compared at
 * once, whereas effects on QML items are polled while the event loop runs.
 */
#include "CameraCalc.h"
#include "Fact.h"
#include "MapViewTestSupport.h"
#include "PlanItemTestSupport.h"
#include "PlanItemViewFixture.h"
#include "SurveyComplexItem.h"
#include "VehicleTestSupport.h"
#include "ZvtQuickMap.h"
#include "ZvtTestApplication.h"

#include <QtCore/QFile>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QtTest>

#include <memory>

using namespace MapViewTest;

// The survey's map visual and editor in a real window: the area is editable only while the survey is current,
// the entry marker sits on the first transect point, and the editor's angle field and options edit the survey.
class SurveyViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void mapVisual();
    void editor();

private:
    // Its state spans a single test: init() opens it and cleanup() closes it, so a test never sees
    // the item of another.
    PlanItemViewFixture<SurveyComplexItem> _fixture;
};

namespace {

// The coordinates are the middle of the 200 m square: 100 m is about 0.0009 degrees of latitude
// and, at 47 degrees north, about 0.0013 of longitude.
const QByteArray kMapQml = mapQml(R"(
        SurveyMapVisual { objectName: "surveyVisual"; missionItem: surveyItem }
)", 47.0009, 8.0013, 16);

const QByteArray kEditorQml = R"(
import QtQuick
import "qrc:/qml/Zavolta/Controls"
Item {
    width: 500; height: 1000
    SurveyItemEditor { objectName: "editor"; anchors.fill: parent; missionItem: surveyItem }
}
)";

QList<QGeoCoordinate> square()
{
    const QGeoCoordinate sw(47.0, 8.0);
    const QGeoCoordinate nw = sw.atDistanceAndAzimuth(200, 0);
    return {sw, nw, nw.atDistanceAndAzimuth(200, 90), sw.atDistanceAndAzimuth(200, 90)};
}

// Uses scene coordinates so that the nesting of a marker inside the map visual does not matter
// when it is compared with a map position.
QPointF centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

} // namespace

void SurveyViewTest::initTestCase()
{
    // The survey's faces stand on the transect-style editor and map visual.
    if (!QFile::exists(QStringLiteral(":/qml/Zavolta/Controls/TransectStyleComplexItemEditor.qml"))
        || !QFile::exists(QStringLiteral(":/qml/Zavolta/FlightMap/MapItems/TransectStyleMapVisuals.qml"))) {
        // Skipping in initTestCase() skips all tests of the class, so none of them tries to load
        // QML that needs the absent types.
        QSKIP("the transect-style editor and map visual are not in this build");
    }
    QVERIFY(_fixture.startTiles());
}

void SurveyViewTest::init()
{
    // A fixed wing is needed by editor(), which expects the alternate-transects option to be
    // visible.
    _fixture.open(QStringLiteral("surveyItem"), MAV_TYPE_FIXED_WING);
    SurveyComplexItem *item = _fixture.item.get();
    item->cameraCalc()->cameraName()->setRawValue(CameraCalc::manualCameraName());
    item->cameraCalc()->adjustedFootprintSide()->setRawValue(30);
    item->cameraCalc()->adjustedFootprintFrontal()->setRawValue(25);
    item->turnAroundDistance()->setRawValue(0);
    // Angle and refly are written explicitly because editor() depends on both: it types a new
    // angle and toggles refly once, expecting it to end up on.
    item->gridAngle()->setRawValue(0);
    item->refly90Degrees()->setRawValue(false);
}

void SurveyViewTest::cleanup()
{
    _fixture.close();
}

void SurveyViewTest::mapVisual()
{
    // The area comes before the map is shown, so the survey already has entry and exit coordinates
    // when the markers are looked up.
    _fixture.item->surveyAreaPolygon()->appendVertices(square());
    ZvtQuickMap *map = showMap(*_fixture.view, kMapQml);
    QVERIFY(map);
    QVERIFY(waitForTiles(*_fixture.view, map));

    QQuickItem *entry = findVisible(_fixture.view->contentItem(), QStringLiteral("entryMarker"));
    QQuickItem *exit = findVisible(_fixture.view->contentItem(), QStringLiteral("exitMarker"));
    QVERIFY(entry && exit);
    // Marker and coordinate may differ by less than 2 pixels, which leaves room for rounding.
    QVERIFY(QLineF(centreOf(entry), map->fromCoordinate(_fixture.item->coordinate())).length() < 2);
    QVERIFY(QLineF(centreOf(exit), map->fromCoordinate(_fixture.item->exitCoordinate())).length() < 2);
    QVERIFY(!_fixture.item->surveyAreaPolygon()->interactive());

    // Current: the area gets its handles.
    _fixture.item->setIsCurrentItem(true);
    QTRY_VERIFY(_fixture.item->surveyAreaPolygon()->interactive());
    QTRY_VERIFY(findVisible(_fixture.view->contentItem(), QStringLiteral("vertexHandle")));

    // A new entry corner moves the entry marker.
    const QGeoCoordinate before = _fixture.item->coordinate();
    _fixture.item->rotateEntryPoint();
    // More than 100 m on a 200 m square means a jump to another corner, not a small shift.
    QVERIFY(_fixture.item->coordinate().distanceTo(before) > 100);
    // The pointer found earlier is used again, so the existing marker has to move and must not be
    // replaced.
    QTRY_VERIFY(QLineF(centreOf(entry), map->fromCoordinate(_fixture.item->coordinate())).length() < 2);
}

void SurveyViewTest::editor()
{
    QString error;
    const std::unique_ptr<QObject> root = _fixture.showEditor(
        kEditorQml, QUrl(QStringLiteral("qrc:/test/SurveyEditorTest.qml")), QSize(500, 1000), error);
    QVERIFY2(root, qPrintable(error));
    auto *rootItem = qobject_cast<QQuickItem *>(root.get());
    // The window must be exposed before the angle field asks for focus further down.
    QVERIFY(QTest::qWaitForWindowExposed(_fixture.view));

    // Without an area only the help text shows.
    QQuickItem *help = findVisible(rootItem, QStringLiteral("areaHelp"));
    QVERIFY(help);
    QCOMPARE(help->property("text").toString(),
             QStringLiteral("Use the Polygon Tools to create the polygon which outlines your survey area."));
    QVERIFY(!findVisible(rootItem, QStringLiteral("angleField")));

    _fixture.item->surveyAreaPolygon()->appendVertices(square());
    QTRY_VERIFY(!findVisible(rootItem, QStringLiteral("areaHelp")));
    QQuickItem *angle = findVisible(rootItem, QStringLiteral("angleField"));
    QQuickItem *slider = findVisible(rootItem, QStringLiteral("angleSlider"));
    QVERIFY(angle && slider);

    // Typing an angle rebuilds the grid and moves the slider.
    angle->forceActiveFocus();
    angle->setProperty("text", QStringLiteral("45"));
    // Setting the text property from code does not count as finishing an edit, so the signal is
    // raised by hand to hand the value over.
    QMetaObject::invokeMethod(angle, "editingFinished");
    QCOMPARE(_fixture.item->gridAngle()->rawValue().toDouble(), 45.0);
    QTRY_COMPARE(slider->property("value").toDouble(), 45.0);
    const auto &first = _fixture.item->transects().first();
    // Folding to 0..180 accepts either flight direction: an azimuth of 225 gives (225 + 360) mod
    // 180 = 45, as does 45 itself.
    QVERIFY(std::abs(std::fmod(first.first().coord.azimuthTo(first.last().coord) + 360, 180) - 45) < 1);

    // The options: alternate transects for a fixed wing; refly off in terrain following.
    QQuickItem *alternate = findVisible(rootItem, QStringLiteral("alternateCheck"));
    QVERIFY(alternate);
    QQuickItem *refly = findVisible(rootItem, QStringLiteral("reflyCheck"));
    QVERIFY(refly);
    QCOMPARE(refly->property("enabled").toBool(), true);
    QMetaObject::invokeMethod(refly, "toggle");
    // toggle() flips the check state without a click, so clicked is raised separately to run the
    // handler that writes the value.
    QMetaObject::invokeMethod(refly, "clicked");
    QTRY_COMPARE(_fixture.item->refly90Degrees()->rawValue().toBool(), true);
    // Refly is on at this point, so the checks that follow show that the mode change clears the
    // stored value as well as disabling the box.
    _fixture.item->cameraCalc()->setDistanceMode(3);
    QTRY_COMPARE(refly->property("enabled").toBool(), false);
    QCOMPARE(_fixture.item->refly90Degrees()->rawValue().toBool(), false);
}

ZVT_VEHICLE_TEST_MAIN(SurveyViewTest)

#include "SurveyViewTest.moc"
