/*
 * Drives the landing pattern's QML with real mouse and key events and compares what is on screen
 * with the C++ item behind it. Both tests build a FixedWingLandingComplexItem on a fixed-wing
 * plan, publish it to QML as testItem, load the map visual or the editor into _view, and then
 * check effects in both directions. The context property has to be set before the QML is loaded,
 * because the QML binds to it by name. Effects of input are awaited with QTRY_VERIFY, since events
 * and bindings are handled in the event loop. Visual parts are found by objectName, so renaming
 * one in the QML breaks the lookup here.
 */
#include "FixedWingLandingComplexItem.h"
#include "MapViewTestSupport.h"
#include "PlanItemTestSupport.h"
#include "VehicleTestSupport.h"
#include "ZvtMapQmlModule.h"
#include "ZvtQuickMap.h"
#include "ZvtTestApplication.h"

#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QtTest>

#include <cmath>

using namespace MapViewTest;

// The fixed-wing landing pattern's map visual and editor in a real window: a click sets the landing point,
// dragging the landing point carries the pattern, dragging the loiter point turns it about the landing point,
// and the editor follows the pattern's state.
class LandingPatternViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void mapVisual();
    void editor();

private:
    // Serves the map tiles locally, so the map test needs no outside tile source. It is shared by
    // the tests.
    ZvtTestHttpServer _server;
    // Owned by the test and made anew for each test function, so no context property or loaded QML
    // carries over.
    QQuickView *_view = nullptr;
};

namespace {

// The visual is placed inside a map document built by mapQml; testItem is the context property
// that the test sets.
const QByteArray kVisualQml = mapQml(R"(
        FWLandingPatternMapVisual { objectName: "visual"; missionItem: testItem }
)", 47.0, 8.0, 14);

// The editor needs no map. The root is taller than the default window size set in init.
const QByteArray kEditorQml = R"(
import QtQuick
import "qrc:/qml/Zavolta/Controls"
Item {
    width: 400; height: 900
    FWLandingPatternEditor { objectName: "editor"; width: 400; missionItem: testItem }
}
)";

} // namespace

void LandingPatternViewTest::initTestCase()
{
    // The types must be registered before any QML that uses them is loaded, and the server must be
    // listening before tiles are served from it.
    ZvtMapQmlModule::registerTypes();
    QVERIFY(_server.listen());
    serveTiles(_server);
}

void LandingPatternViewTest::init()
{
    _view = new QQuickView();
    _view->resize(800, 600);
}

void LandingPatternViewTest::cleanup()
{
    delete _view;
    _view = nullptr;
}

void LandingPatternViewTest::mapVisual()
{
    TestPlan plan(MAV_TYPE_FIXED_WING);
    FixedWingLandingComplexItem item(plan.controller.get(), false);
    // The item lives on the stack of the test, so the view only refers to it and does not own it.
    _view->rootContext()->setContextProperty(QStringLiteral("testItem"), &item);
    ZvtQuickMap *map = showMap(*_view, kVisualQml);
    QVERIFY(map);
    QVERIFY(waitForTiles(*_view, map));
    // Without a landing point there is nothing to drag, so the handle must not show yet.
    QVERIFY(!findVisible(_view->contentItem(), QStringLiteral("landingPointHandle")));

    // A click sets the landing point where it lands.
    const QPoint click(300, 350);
    // The expected coordinate is taken before the click, while the map is still in the state in
    // which the click will hit it.
    const QGeoCoordinate clicked = map->toCoordinate(QPointF(click));
    QTest::mouseClick(_view, Qt::LeftButton, Qt::NoModifier, click);
    QTRY_VERIFY(item.landingCoordSet());
    // Within two metres, as the click falls on whole pixels; the message gives the actual
    // distance.
    QVERIFY2(item.landingCoordinate().distanceTo(clicked) < 2,
             qPrintable(QString::number(item.landingCoordinate().distanceTo(clicked))));
    QTRY_VERIFY(findVisible(_view->contentItem(), QStringLiteral("landingPointHandle")));
    QVERIFY(findVisible(_view->contentItem(), QStringLiteral("loiterCircle")));
    QVERIFY(findVisible(_view->contentItem(), QStringLiteral("landingArea")));
    QVERIFY(findVisible(_view->contentItem(), QStringLiteral("glideStartHeight")));

    // Dragging the landing point carries F and S along, keeping heading and distance.
    const double heading = item.landingHeading()->rawValue().toDouble();
    const double distance = item.landingDistance()->rawValue().toDouble();
    const QPointF landingBefore = map->fromCoordinate(item.landingCoordinate());
    const QPointF approachBefore = map->fromCoordinate(item.finalApproachCoordinate());
    // Screen y grows downwards, so -80 drags the point 80 pixels up the window.
    drag(_view, landingBefore.toPoint(), landingBefore.toPoint() + QPoint(0, -80));
    // The comparison is in pixels: the line runs from the actual to the expected position, and its
    // length is the error.
    QTRY_VERIFY(QLineF(map->fromCoordinate(item.landingCoordinate()), landingBefore + QPointF(0, -80)).length() < 3);
    QVERIFY(QLineF(map->fromCoordinate(item.finalApproachCoordinate()), approachBefore + QPointF(0, -80)).length() < 3);
    QVERIFY(std::abs(item.landingHeading()->rawValue().toDouble() - heading) < 1e-6);
    QVERIFY(std::abs(item.landingDistance()->rawValue().toDouble() - distance) < 1e-6);

    // Dragging the loiter point turns F about L at its distance.
    const double radiusFromL = item.landingCoordinate().distanceTo(item.finalApproachCoordinate());
    const QPoint approach = map->fromCoordinate(item.finalApproachCoordinate()).toPoint();
    const QPoint landing = map->fromCoordinate(item.landingCoordinate()).toPoint();
    // A point straight above the landing point. The Manhattan length is at least the real
    // distance, for example 140 pixels for an offset of 60 and 80 whose length is 100, so the
    // pointer may end outside the circle. Only its direction matters, because the pattern keeps
    // its distance.
    const QPoint target = landing + QPoint(0, -(approach - landing).manhattanLength());
    drag(_view, approach, target);
    // Straight up is north, where the azimuth wraps around: 1 degree passes the first test, and
    // 359 passes the second because it is 1 away from 360.
    QTRY_VERIFY(std::abs(item.landingCoordinate().azimuthTo(item.finalApproachCoordinate())) < 3 ||
                std::abs(item.landingCoordinate().azimuthTo(item.finalApproachCoordinate()) - 360) < 3);
    // The radius is kept to within a metre although the pointer was released at another distance.
    QVERIFY(std::abs(item.landingCoordinate().distanceTo(item.finalApproachCoordinate()) - radiusFromL) < 1);
    QVERIFY(item.slopeStartCoordinate().distanceTo(item.finalApproachCoordinate()) > 74);
}

void LandingPatternViewTest::editor()
{
    TestPlan plan(MAV_TYPE_FIXED_WING);
    FixedWingLandingComplexItem item(plan.controller.get(), false);
    _view->rootContext()->setContextProperty(QStringLiteral("testItem"), &item);
    // The QML is passed as a data URL, in base64 so that its quotes, spaces and line breaks cannot
    // break the URL.
    _view->setSource(QUrl(QStringLiteral("data:text/plain;base64,") + QString::fromLatin1(kEditorQml.toBase64())));
    // The error list can be empty even when the view is not ready, and first() must not be called
    // on an empty list.
    QVERIFY2(_view->status() == QQuickView::Ready, qPrintable(_view->errors().isEmpty() ? QString()
                                                                                      : _view->errors().first().toString()));
    _view->show();
    // Clicks and key presses need a window that is actually on screen.
    QVERIFY(QTest::qWaitForWindowExposed(_view));
    QQuickItem *root = _view->contentItem();

    // With no landing point the editor shows only the prompt, not the pattern's settings.
    QVERIFY(findVisible(root, QStringLiteral("landingPointPrompt")));
    QVERIFY(!findVisible(root, QStringLiteral("patternPanel")));

    // Wizard mode is set before the coordinate, so the editor goes from the prompt to the wizard
    // panel.
    item.setWizardMode(true);
    item.setLandingCoordinate(QGeoCoordinate(47.0, 8.0));
    QTRY_VERIFY(findVisible(root, QStringLiteral("wizardPanel")));
    QQuickItem *done = findVisible(root, QStringLiteral("wizardDoneButton"));
    QVERIFY(done);
    // Mouse events take window coordinates, so the centre of the button is mapped from the item to
    // the scene.
    QTest::mouseClick(_view, Qt::LeftButton, Qt::NoModifier,
                      done->mapToScene(QPointF(done->width() / 2, done->height() / 2)).toPoint());
    QTRY_VERIFY(!item.wizardMode());
    QTRY_VERIFY(findVisible(root, QStringLiteral("patternPanel")));
    QVERIFY(findVisible(root, QStringLiteral("cameraPanel")));

    // Choosing the distance makes it editable and the glide slope read-only.
    QQuickItem *distanceField = findVisible(root, QStringLiteral("landingDistanceField"));
    QQuickItem *slopeField = findVisible(root, QStringLiteral("glideSlopeField"));
    QVERIFY(distanceField && slopeField);
    // At the start the glide slope is the value that is set and the distance follows from it.
    QVERIFY(!distanceField->isEnabled());
    QVERIFY(slopeField->isEnabled());
    QQuickItem *distanceButton = findVisible(root, QStringLiteral("distanceButton"));
    QTest::mouseClick(_view, Qt::LeftButton, Qt::NoModifier,
                      distanceButton->mapToScene(QPointF(10, distanceButton->height() / 2)).toPoint());
    QTRY_VERIFY(item.valueSetIsDistance()->rawValue().toBool());
    QTRY_VERIFY(distanceField->isEnabled());
    QVERIFY(!slopeField->isEnabled());

    // Typing a distance moves the pattern and shows the new glide slope.
    QTest::mouseClick(_view, Qt::LeftButton, Qt::NoModifier,
                      distanceField->mapToScene(QPointF(distanceField->width() / 2, distanceField->height() / 2)).toPoint());
    // Keys go to the item with focus, so typing has to wait until the click has taken effect.
    QTRY_VERIFY(distanceField->hasActiveFocus());
    // Selecting the old text makes the first digit replace it instead of adding to it.
    QTest::keySequence(_view, QKeySequence::SelectAll);
    for (const char key : {'5', '0', '0'}) {
        QTest::keyClick(_view, key);
    }
    // Return commits the text; the digits alone are not relied on to change the item.
    QTest::keyClick(_view, Qt::Key_Return);
    QTRY_VERIFY(std::abs(item.landingDistance()->rawValue().toDouble() - 500.0) < 1e-6);
    // The descent is 40 m over 500 m: atan(0.08) is about 4.57 degrees, which the field shows
    // rounded as 4.6. Comparing only the start of the text leaves room for whatever follows the
    // number.
    QVERIFY(std::abs(item.glideSlope()->rawValue().toDouble() - std::atan(40.0 / 500.0) * 180.0 / M_PI) < 0.01);
    QTRY_VERIFY(slopeField->property("text").toString().startsWith(QStringLiteral("4.6")));
}

ZVT_VEHICLE_TEST_MAIN(LandingPatternViewTest)
#include "LandingPatternViewTest.moc"
