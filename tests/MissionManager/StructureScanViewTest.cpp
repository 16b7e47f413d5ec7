/*
 * Drives a structure scan item together with its two QML pages: a map visual checked by
 * screenshots and mouse clicks, and an editor checked by the properties of its named children.
 * Before a test, init builds a new plan, inserts one scan item and publishes it to QML as
 * scanItem; the test then loads its own page into the view. Changes are followed both ways, from
 * the item to the page and from a click on the page back to the item. The tile server is started
 * once for the whole run, while cleanup takes down the view, the plan and the camera hooks in that
 * order.
 */
#include "CameraCalc.h"
#include "CameraCalcTestSupport.h"
#include "ComplexMissionItemNames.h"
#include "MapViewTestSupport.h"
#include "MissionController.h"
#include "PlanItemTestSupport.h"
#include "PlanMasterController.h"
#include "ShapeTestSupport.h"
#include "StructureScanComplexItem.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtMapQmlModule.h"
#include "ZvtQuickMap.h"
#include "ZvtTestApplication.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtQuickControls2/QQuickStyle>
#include <QtTest/QtTest>

#include <memory>

using namespace MapViewTest;

// The structure scan's map visual and editor in a real window: outline, flight polygon and labels drawn on the
// map, a label click selecting the item and opening the outline for editing, and the editor's two states.
class StructureScanViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void mapVisual();
    void editor();

private:
    // Searches below the root object of the loaded page, so a page has to be set first. The result
    // is null when no item has the name.
    QQuickItem *child(const char *objectName) const
    {
        return _view->rootObject()->findChild<QQuickItem *>(QString::fromLatin1(objectName));
    }

    ZvtTestHttpServer _server;
    // Made before the plan and released after it, so the hooks are in place for as long as the
    // plan exists.
    std::unique_ptr<CameraCatalogueHooks> _hooks;
    std::unique_ptr<TestPlan> _plan;
    // Comes from the mission controller and is not deleted here; cleanup only clears the pointer
    // before the plan goes.
    StructureScanComplexItem *_item = nullptr;
    QQuickView *_view = nullptr;
};

namespace {

// The fragment reads scanItem and mapInteractive from the root context, so both have to be set
// before this page is loaded. As mapInteractive is a context property, a test can switch it while
// the page is shown.
const QByteArray kMapQml = mapQml(R"(
        StructureScanMapVisual { objectName: "visual"; object: scanItem; interactive: mapInteractive }
)", 47.0009, 8.0013, 17);

const QByteArray kEditorQml = R"(
import QtQuick
import "qrc:/qml/Zavolta/Controls"
Rectangle {
    width: 420; height: 900
    StructureScanEditor { objectName: "editor"; anchors.fill: parent; missionItem: scanItem }
}
)";

// The colour drawn over background at alpha.
QColor blend(const QColor &background, const QColor &color, double alpha)
{
    // The background is taken as opaque. Green (0, 0.502, 0) at 0.5 over white gives (0.5, 0.751,
    // 0.5).
    return QColor::fromRgbF(background.redF() * (1 - alpha) + color.redF() * alpha,
                            background.greenF() * (1 - alpha) + color.greenF() * alpha,
                            background.blueF() * (1 - alpha) + color.blueF() * alpha);
}

// Whether any pixel within radius of point has the colour.
bool colorNear(const QImage &image, const QPoint &point, const QColor &color, int radius = 2)
{
    // A radius of 2 looks at 5 x 5 = 25 pixels, which allows for rounding and a softened edge on a
    // thin line. The point has to lie at least radius pixels inside the image, because outside it
    // pixelColor has no valid colour to give.
    for (int dx = -radius; dx <= radius; dx++) {
        for (int dy = -radius; dy <= radius; dy++) {
            if (sameColor(image.pixelColor(point + QPoint(dx, dy)), color, 12)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

void StructureScanViewTest::initTestCase()
{
    // Qt Quick Controls takes its style when the first page that imports it is loaded, so the
    // style is chosen before that.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    ZvtMapQmlModule::registerTypes();
    QVERIFY(_server.listen());
    serveTiles(_server);
}

void StructureScanViewTest::init()
{
    // A binding or type error of the pages fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qml/")));
    // Values stored by an earlier run would replace the defaults that the tests expect, so the
    // whole group is removed before the item is made. The sync writes the removal out for other
    // settings objects to see.
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->remove(QStringLiteral("StructureScan"));
    settings->sync();
    _hooks = std::make_unique<CameraCatalogueHooks>();
    _plan = std::make_unique<TestPlan>();
    _plan->controller->start();
    MissionController *mission = _plan->controller->missionController();
    _item = qobject_cast<StructureScanComplexItem *>(
        mission->insertComplexMissionItem(ComplexMissionItemNames::structureScan, ShapeTest::kOrigin, -1, false));
    // The cast gives null for a failed insertion or another type of item; stopping here keeps the
    // lines below from using it.
    QVERIFY(_item);
    _item->cameraCalc()->distanceToSurface()->setRawValue(20.0);
    _view = new QQuickView();
    _view->rootContext()->setContextProperty(QStringLiteral("scanItem"), _item);
    _view->rootContext()->setContextProperty(QStringLiteral("mapInteractive"), true);
}

void StructureScanViewTest::cleanup()
{
    // The page's bindings refer to the item, so the view goes before the plan. Deleting a null
    // view does nothing, which covers an init that stopped early.
    delete _view;
    _view = nullptr;
    _item = nullptr;
    _plan.reset();
    _hooks.reset();
}

void StructureScanViewTest::mapVisual()
{
    using ShapeTest::en;
    _item->structurePolygon()->appendVertices({en(0, 0), en(0, 200), en(200, 200), en(200, 0)});
    _view->resize(800, 600);
    ZvtQuickMap *map = showMap(*_view, kMapQml);
    QVERIFY(map);
    QVERIFY(waitForTiles(*_view, map));
    // Another zoom level needs other tiles, and the expected colours are taken from the tiles,
    // hence the second wait.
    map->setZoomLevel(16);
    QVERIFY(waitForTiles(*_view, map));

    // The outline's interior green at half opacity over the tiles; the flight polygon's border white.
    const QPointF centre = map->fromCoordinate(en(100, 100));
    QImage shot = _view->grabWindow();
    const QColor interior = blend(expectedColor(map, centre), QColor("green"), 0.5);
    QVERIFY2(sameColor(shot.pixelColor(centre.toPoint()), interior, 12),
             qPrintable(shot.pixelColor(centre.toPoint()).name() + " is not " + interior.name()));
    // The middle of the first edge keeps the sample clear of the labels, which stand at vertex 0.
    const QGeoCoordinate f0 = _item->flightPolygon()->vertexCoordinate(0);
    const QGeoCoordinate f1 = _item->flightPolygon()->vertexCoordinate(1);
    const QPointF edge = (map->fromCoordinate(f0) + map->fromCoordinate(f1)) / 2;
    QVERIFY(colorNear(shot, edge.toPoint(), Qt::white));

    // The entry and exit labels stand at the entry vertex; no handles while the item is not current.
    QQuickItem *entry = child("entryLabel");
    QQuickItem *exitLabel = child("exitLabel");
    QVERIFY(entry && exitLabel);
    QVERIFY(entry->isVisible() && exitLabel->isVisible());
    QList<QQuickItem *> handles;
    handles = visibleItems(_view->contentItem(), QStringLiteral("vertexHandle"));
    QCOMPARE(handles.count(), 0);
    QVERIFY(!_item->isCurrentItem());

    // Clicking the entry label selects the item, which opens its outline for editing.
    QQuickItem *body = entry->childItems().isEmpty() ? nullptr : entry->childItems().first();
    // The click is aimed at the label's first child, so that child needs a real width for its
    // centre to mean anything.
    QVERIFY(body && body->width() > 0);
    const QPointF labelCentre = body->mapToScene(QPointF(body->width() / 2, body->height() / 2));
    QVERIFY(QLineF(labelCentre, map->fromCoordinate(f0)).length() < 40);
    // The click goes in through the window, so it also proves that nothing above the label takes
    // the mouse.
    QTest::mouseClick(_view, Qt::LeftButton, Qt::NoModifier, labelCentre.toPoint());
    QTRY_VERIFY(_item->isCurrentItem());
    QTRY_VERIFY(_item->structurePolygon()->interactive());
    handles.clear();
    handles = visibleItems(_view->contentItem(), QStringLiteral("vertexHandle"));
    // One handle for each corner of the square.
    QCOMPARE(handles.count(), 4);

    // A terrain collision turns the interior red (away from the centre handle).
    const QPointF inside = map->fromCoordinate(en(50, 150));
    // The flag is set directly, so no terrain data is needed. The check below grabs a new frame on
    // each try, because the repaint comes later than the call.
    _item->structurePolygon()->setShowAltColor(true);
    const QColor collided = blend(expectedColor(map, inside), QColor("red"), 0.5);
    QTRY_VERIFY2(sameColor(_view->grabWindow().pixelColor(inside.toPoint()), collided, 12),
                 qPrintable(_view->grabWindow().pixelColor(inside.toPoint()).name() + " is not " + collided.name()));

    // A map that is not interactive: no labels and no editing.
    _view->rootContext()->setContextProperty(QStringLiteral("mapInteractive"), false);
    // The label still exists and is only hidden, so the pointer found earlier can still be asked.
    QTRY_VERIFY(!entry->isVisible());
    QVERIFY(!_item->structurePolygon()->interactive());
}

void StructureScanViewTest::editor()
{
    _view->resize(420, 900);
    // The page exists only as text, so it is compiled by a component and handed to the view with
    // setContent. That makes it the root object which child() searches.
    _view->setSource(QUrl());
    QQmlComponent component(_view->engine());
    component.setData(kEditorQml, QUrl(QStringLiteral("qrc:/StructureScanViewTest.qml")));
    QObject *root = component.create(_view->rootContext());
    QVERIFY2(root, qPrintable(component.errorString()));
    _view->setContent(QUrl(), &component, root);
    _view->show();
    QVERIFY(QTest::qWaitForWindowExposed(_view));

    // In wizard mode only the hint.
    QVERIFY(_item->wizardMode());
    QVERIFY(child("wizardHint")->isVisible());
    QVERIFY(!child("tabBar")->isVisible());

    using ShapeTest::en;
    // Four vertices make a complete outline, which ends wizard mode and swaps the hint for the
    // tabs.
    _item->structurePolygon()->appendVertices({en(0, 0), en(0, 40), en(40, 40), en(40, 0)});
    QTRY_VERIFY(child("tabBar")->isVisible());
    QVERIFY(!child("wizardHint")->isVisible());
    QVERIFY(child("gridPage")->isVisible());
    QVERIFY(!child("structureCameraPanel")->isVisible());

    // The expected texts are formatted from the item's own values, so these checks cover what the
    // editor shows and not how the numbers are calculated.
    QCOMPARE(child("layersValue")->property("text").toString(), _item->layers()->cookedValueString());
    QCOMPARE(child("photoCountValue")->property("text").toString(), QString::number(_item->cameraShots()));
    QCOMPARE(child("topLayerAltValue")->property("text").toString(),
             QString::number(_item->topFlightAlt(), 'f', 1) + QStringLiteral(" m"));
    QVERIFY(child("gimbalPitchField")->isVisible());
    QVERIFY(!child("intervalWarning")->isVisible());

    // The scan order box and the rotate button act on the item.
    QQuickItem *order = child("startFromTopCombo");
    QCOMPARE(order->property("currentIndex").toInt(), 1);
    // Emitting the signal runs the page's handler without opening the popup. Index 0 stands for
    // starting from the bottom, so startFromTop becomes false.
    QVERIFY(QMetaObject::invokeMethod(order, "activated", Q_ARG(int, 0)));
    QCOMPARE(_item->startFromTop()->rawValue().toBool(), false);
    QCOMPARE(child("bottomLayerAltValue")->property("text").toString(),
             QString::number(_item->bottomFlightAlt(), 'f', 1) + QStringLiteral(" m"));
    const QGeoCoordinate before = _item->coordinate();
    QQuickItem *rotate = child("rotateEntryButton");
    QTest::mouseClick(_view, Qt::LeftButton, Qt::NoModifier,
                      rotate->mapToScene(QPointF(rotate->width() / 2, rotate->height() / 2)).toPoint());
    QTRY_VERIFY(_item->coordinate() != before);
    // One rotation moves the entry from vertex 0 to vertex 1 of the flight polygon.
    QCOMPARE(_item->coordinate(), _item->flightPolygon()->vertexCoordinate(1));

    // A camera slower than the photo interval: the warning; no pitch field for a real camera.
    _item->cameraCalc()->setCameraBrand(CameraCalc::xlatCustomCameraName());
    // A minimum of 1000 seconds is far longer than the time between photos on a 40 m structure, so
    // the warning has to appear. Its text gives the value with one decimal.
    _item->cameraCalc()->minTriggerInterval()->setRawValue(1000.0);
    QTRY_VERIFY(child("intervalWarning")->isVisible());
    QVERIFY(child("intervalWarning")->property("text").toString().contains(QStringLiteral("(1000.0 secs)")));
    QVERIFY(!child("gimbalPitchField")->isVisible());

    // The camera tab holds the calculator's camera panel.
    QQuickItem *cameraTab = child("cameraTab");
    QTest::mouseClick(_view, Qt::LeftButton, Qt::NoModifier,
                      cameraTab->mapToScene(QPointF(cameraTab->width() / 2, cameraTab->height() / 2)).toPoint());
    QTRY_VERIFY(child("structureCameraPanel")->isVisible());
    QVERIFY(!child("gridPage")->isVisible());
}

ZVT_VEHICLE_TEST_MAIN(StructureScanViewTest)
#include "StructureScanViewTest.moc"
