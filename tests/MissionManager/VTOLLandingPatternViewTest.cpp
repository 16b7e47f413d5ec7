/*
 * Puts an unset VTOL land item into an offline plan and drives it through QML, checking that the
 * map visual and the editor both show the item's state and write changes back to it. Each test
 * builds its own VtolPlan and hands the item to QML as the context property testItem, which must
 * be set before the QML is created. The tile server is shared and started once in initTestCase.
 * Bindings and input run through the event loop, so the first check after a change polls with
 * QTRY_VERIFY and plain checks follow it.
 */
#include "MapViewTestSupport.h"
#include "VTOLLandingTestSupport.h"
#include "VehicleTestSupport.h"
#include "ZvtMapQmlModule.h"
#include "ZvtQuickMap.h"
#include "ZvtTestApplication.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QtTest>

using namespace MapViewTest;
using VTOLLandingTest::kLanding;
using VTOLLandingTest::VtolPlan;

namespace {

const QByteArray kVisualQml = mapQml(R"(
        VTOLLandingPatternMapVisual { missionItem: testItem }
)", 47.40, 8.502, 16);

const QByteArray kEditorQml = R"(
import QtQuick
import "qrc:/qml/Zavolta/Controls"
Item {
    width: 400; height: 700
    VTOLLandingPatternEditor { objectName: "editor"; anchors.fill: parent; missionItem: testItem }
}
)";

// Colour expected at the centre pixel of both handles.
const QColor kHandle(255, 255, 255);

// Searches all descendants by objectName, not by QML id. The result is null if the name is absent
// or belongs to something that is not a QQuickItem, so the names used below must match those set
// in the editor's QML.
QQuickItem *child(QQuickItem *root, const QString &name)
{
    return root->findChild<QQuickItem *>(name);
}

} // namespace

// The VTOL landing pattern's map visual and editor in a real window, over tiles from a local server.
class VTOLLandingPatternViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clickSetsLandingPointAndHandlesDrag();
    void editorSteps();

private:
    ZvtTestHttpServer _server;
};

// Runs once before the tests. The QML types must be registered before a test creates QML that
// imports them, and the server must be listening before a map asks it for tiles.
void VTOLLandingPatternViewTest::initTestCase()
{
    ZvtMapQmlModule::registerTypes();
    QVERIFY(_server.listen());
    serveTiles(_server);
}

void VTOLLandingPatternViewTest::clickSetsLandingPointAndHandlesDrag()
{
    // Declared before the view, so it is destroyed after it: the item still exists while the QML
    // bound to it is torn down.
    VtolPlan p;
    VTOLLandingComplexItem *item = p.insertUnset();
    QVERIFY(item);
    QVERIFY(!item->landingCoordSet());

    QQuickView view;
    view.resize(800, 600);
    view.rootContext()->setContextProperty(QStringLiteral("testItem"), item);
    ZvtQuickMap *map = showMap(view, kVisualQml);
    QVERIFY(map);
    QVERIFY(waitForTiles(view, map));

    // A click on the map sets the first landing point.
    const QPoint click = map->fromCoordinate(kLanding).toPoint();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, click);
    QTRY_VERIFY(item->landingCoordSet());
    // toPoint() rounds the click to a whole pixel, so the coordinate read back can't equal
    // kLanding exactly; 10 m leaves room for that.
    QVERIFY(item->landingCoordinate().distanceTo(kLanding) < 10);

    // The handles are drawn on L and F.
    const QPointF landingPoint = map->fromCoordinate(item->landingCoordinate());
    const QPointF approachPoint = map->fromCoordinate(item->finalApproachCoordinate());
    // Grabs a new frame on each try until the handle is painted. The approach handle can then be
    // checked without polling.
    QTRY_VERIFY(sameColor(view.grabWindow().pixelColor(landingPoint.toPoint()), kHandle));
    QVERIFY(sameColor(view.grabWindow().pixelColor(approachPoint.toPoint()), kHandle));

    // Dragging L writes the landing point; F stays.
    const QGeoCoordinate approach = item->finalApproachCoordinate();
    // The move is 50 pixels long (30 and 40 at right angles), so the 4 pixel limit below can't be
    // met by a handle that stayed where it was. Comparing in pixels keeps the limit independent of
    // the map's scale.
    const QPoint landingTo = landingPoint.toPoint() + QPoint(-30, -40);
    drag(&view, landingPoint.toPoint(), landingTo);
    QTRY_VERIFY(QLineF(map->fromCoordinate(item->landingCoordinate()), QPointF(landingTo)).length() < 4);
    QVERIFY(item->finalApproachCoordinate().distanceTo(approach) < 0.01);

    // Dragging F turns it about L at its distance.
    const QGeoCoordinate landing = item->landingCoordinate();
    // Measured again here, since moving L while F stayed put has changed both the distance and the
    // direction between them.
    const double distance = landing.distanceTo(item->finalApproachCoordinate());
    const double azimuth = landing.azimuthTo(item->finalApproachCoordinate());
    const QPoint approachFrom = map->fromCoordinate(item->finalApproachCoordinate()).toPoint();
    drag(&view, approachFrom, approachFrom + QPoint(0, 80));
    QTRY_VERIFY(qAbs(landing.azimuthTo(item->finalApproachCoordinate()) - azimuth) > 5);
    // F doesn't follow the cursor freely: only its direction from L may change. A distance of 300
    // m, for example, may drift by less than 3 m.
    QVERIFY2(qAbs(landing.distanceTo(item->finalApproachCoordinate()) - distance) < distance * 0.01,
             qPrintable(QString::number(landing.distanceTo(item->finalApproachCoordinate()))));
    QVERIFY(item->landingCoordinate().distanceTo(landing) < 0.01);
}

void VTOLLandingPatternViewTest::editorSteps()
{
    VtolPlan p;
    VTOLLandingComplexItem *item = p.insertUnset();
    QVERIFY(item);

    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("testItem"), item);
    // Built on the view's own engine: create() without a context uses the engine's root context,
    // which is where testItem was set. If the QML doesn't load, create() returns null and
    // errorString() tells why.
    QQmlComponent component(view.engine());
    component.setData(kEditorQml, QUrl(QStringLiteral("qrc:/VTOLLandingEditorTest.qml")));
    QObject *created = component.create();
    QVERIFY2(created, qPrintable(component.errorString()));
    view.setContent(QUrl(), &component, created);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickItem *root = view.rootObject();

    QQuickItem *prompt = child(root, QStringLiteral("landingPointPrompt"));
    QQuickItem *values = child(root, QStringLiteral("patternValues"));
    QVERIFY(prompt && values);
    // isVisible() gives the effective visibility, which is false as soon as an ancestor is hidden,
    // so these checks cover the parents as well.
    QVERIFY(prompt->isVisible());
    QVERIFY(!values->isVisible());

    item->setLandingCoordinate(kLanding);
    QTRY_VERIFY(values->isVisible());
    QVERIFY(!prompt->isVisible());
    // Compared as text, so the single decimal is checked along with the default distance.
    QCOMPARE(child(root, QStringLiteral("landingDistance"))->property("text").toString(), QStringLiteral("300.0"));
    QVERIFY(child(root, QStringLiteral("stopTakingPhotos"))->isVisible());
    QVERIFY(child(root, QStringLiteral("notes"))->property("text").toString().contains(
        QStringLiteral("* Ensure landing distance is enough to complete transition.")));

    // The loiter options follow the approach mode.
    QVERIFY(child(root, QStringLiteral("loiterRadius"))->isVisible());
    item->useLoiterToAlt()->setRawValue(false);
    QTRY_VERIFY(!child(root, QStringLiteral("loiterRadius"))->isVisible());

    // The wizard's step shows instead of the values until Done.
    item->setWizardMode(true);
    QQuickItem *wizard = child(root, QStringLiteral("wizardStep"));
    QTRY_VERIFY(wizard->isVisible());
    QVERIFY(!values->isVisible());
    // Emits the button's signal by name, with no mouse event, so the step doesn't depend on the
    // button's position. The item's own wizardMode must then turn false, which shows that the
    // editor writes to the item and doesn't just hide the step.
    QVERIFY(QMetaObject::invokeMethod(child(root, QStringLiteral("doneButton")), "clicked"));
    QTRY_VERIFY(!item->wizardMode());
    QVERIFY(values->isVisible());
}

ZVT_VEHICLE_TEST_MAIN(VTOLLandingPatternViewTest)
#include "VTOLLandingPatternViewTest.moc"
