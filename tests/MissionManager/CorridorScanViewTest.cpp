#include "CameraCalc.h"
#include "CorridorScanComplexItem.h"
#include "Fact.h"
#include "MapViewTestSupport.h"
#include "PlanItemTestSupport.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "ShapeTestSupport.h"
#include "VehicleTestSupport.h"
#include "ZvtMapQmlModule.h"
#include "ZvtQuickMap.h"
#include "ZvtTestApplication.h"

#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtQuickControls2/QQuickStyle>
#include <QtTest/QtTest>

#include <memory>

using namespace MapViewTest;

// The corridor's map visual and editor in a real window: the centre line is drawn in its colour only while the
// item is current, the entry and exit markers sit on the pattern's ends, and the editor's width field edits the
// corridor.
class CorridorScanViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void mapVisual();
    void editor();

private:
    ZvtTestHttpServer _server;
    std::unique_ptr<TestPlan> _plan;
    std::unique_ptr<CorridorScanComplexItem> _item;
    QQuickView *_view = nullptr;
};

namespace {

const QByteArray kMapQml = mapQml(R"(
        CorridorScanMapVisual { objectName: "corridorVisual"; missionItem: corridorItem }
)", 47.0045, 8.0, 15);

const QByteArray kEditorQml = R"(
import QtQuick
import "qrc:/qml/Zavolta/Controls"
Item {
    width: 500; height: 900
    CorridorScanEditor { objectName: "editor"; anchors.fill: parent; missionItem: corridorItem }
}
)";

const QColor kLineColor(0xbe, 0x78, 0x1c);

} // namespace

void CorridorScanViewTest::initTestCase()
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    ZvtMapQmlModule::registerTypes();
    QVERIFY(_server.listen());
    serveTiles(_server);
}

void CorridorScanViewTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qml/")));
    _plan = std::make_unique<TestPlan>();
    _item = std::make_unique<CorridorScanComplexItem>(_plan->controller.get(), false, QString());
    _item->cameraCalc()->cameraName()->setRawValue(CameraCalc::manualCameraName());
    _item->cameraCalc()->adjustedFootprintSide()->setRawValue(30);
    _item->corridorWidth()->setRawValue(60);
    _item->turnAroundDistance()->setRawValue(0);
    _view = new QQuickView();
    _view->rootContext()->setContextProperty(QStringLiteral("corridorItem"), _item.get());
}

void CorridorScanViewTest::cleanup()
{
    delete _view;
    _view = nullptr;
    _item.reset();
    _plan.reset();
}

void CorridorScanViewTest::mapVisual()
{
    _item->corridorPolyline()->appendVertices({QGeoCoordinate(47.0, 8.0), QGeoCoordinate(47.009, 8.0)});
    ZvtQuickMap *map = showMap(*_view, kMapQml);
    QVERIFY(map);
    QVERIFY(waitForTiles(*_view, map));

    // Not current: no centre line, no handles; the markers sit on the entry and the exit.
    // A quarter along the line: away from its split handle and from the transects at 15 m either side.
    const QPointF middle = map->fromCoordinate(QGeoCoordinate(47.00225, 8.0));
    QVERIFY(!sameColor(_view->grabWindow().pixelColor(middle.toPoint()), kLineColor, 20));
    QQuickItem *entry = findVisible(_view->contentItem(), QStringLiteral("entryMarker"));
    QQuickItem *exit = findVisible(_view->contentItem(), QStringLiteral("exitMarker"));
    QVERIFY(entry && exit);
    const QPointF entryPoint = map->fromCoordinate(_item->coordinate());
    const QPointF entryCentre = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2));
    QVERIFY2(QLineF(entryCentre, entryPoint).length() < 2,
             qPrintable(QStringLiteral("entry marker at %1,%2, entry at %3,%4").arg(entryCentre.x())
                            .arg(entryCentre.y()).arg(entryPoint.x()).arg(entryPoint.y())));
    QVERIFY(!_item->corridorPolyline()->interactive());
    QVERIFY(!_item->surveyAreaPolygon()->interactive());

    // Current: the line in its colour with its handles; the corridor polygon stays fixed.
    _item->setIsCurrentItem(true);
    QTRY_VERIFY(sameColor(_view->grabWindow().pixelColor(middle.toPoint()), kLineColor, 20));
    QVERIFY(_item->corridorPolyline()->interactive());
    QVERIFY(!_item->surveyAreaPolygon()->interactive());
    QTRY_VERIFY(findVisible(_view->contentItem(), QStringLiteral("vertexHandle")));

    // Editing the line moves the transects and the markers.
    _item->corridorPolyline()->adjustVertex(0, QGeoCoordinate(47.001, 8.0));
    QTRY_VERIFY(QLineF(entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)),
                       map->fromCoordinate(_item->coordinate())).length() < 2);
}

void CorridorScanViewTest::editor()
{
    _view->setContent(QUrl(), nullptr, nullptr);
    _view->setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(_view->engine());
    component.setData(kEditorQml, QUrl(QStringLiteral("qrc:/test/EditorTest.qml")));
    std::unique_ptr<QObject> root(component.create(_view->rootContext()));
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *rootItem = qobject_cast<QQuickItem *>(root.get());
    rootItem->setParentItem(_view->contentItem());
    _view->resize(500, 900);
    _view->show();
    QVERIFY(QTest::qWaitForWindowExposed(_view));

    // Without a line only the help text shows.
    QQuickItem *help = findVisible(rootItem, QStringLiteral("areaHelp"));
    QVERIFY(help);
    QCOMPARE(help->property("text").toString(),
             QStringLiteral("Use the Polyline Tools to create the polyline which defines the corridor."));
    QVERIFY(!findVisible(rootItem, QStringLiteral("widthField")));

    _item->corridorPolyline()->appendVertices({QGeoCoordinate(47.0, 8.0), QGeoCoordinate(47.009, 8.0)});
    QTRY_VERIFY(!findVisible(rootItem, QStringLiteral("areaHelp")));
    QQuickItem *width = findVisible(rootItem, QStringLiteral("widthField"));
    QVERIFY(width);
    QCOMPARE(width->property("text").toString(), _item->corridorWidth()->property("valueString").toString());
    QCOMPARE(findVisible(rootItem, QStringLiteral("photoCountValue"))->property("text").toString(),
             QString::number(_item->cameraShots()));

    // Typing a width rebuilds the corridor.
    width->forceActiveFocus();
    width->setProperty("text", QStringLiteral("30"));
    QMetaObject::invokeMethod(width, "editingFinished");
    QCOMPARE(_item->corridorWidth()->rawValue().toDouble(), 30.0);
    QCOMPARE(_item->visualTransectPoints().count(), 2);

    // The terrain tab offers the modes the vehicle flies (no terrain frame on PX4) and sets the chosen one.
    auto *terrain = rootItem->findChild<QQuickItem *>(QStringLiteral("transectTerrainFollow"));
    QVERIFY(terrain);
    QStringList modes;
    for (const QVariant &mode : terrain->property("modes").toList()) {
        modes.append(mode.toMap().value(QStringLiteral("text")).toString());
    }
    QCOMPARE(modes, (QStringList{QStringLiteral("Relative To Launch"), QStringLiteral("Calc Above Terrain")}));
    auto *modeCombo = terrain->findChild<QQuickItem *>(QStringLiteral("altitudeModeCombo"));
    QVERIFY(modeCombo);
    QVERIFY(QMetaObject::invokeMethod(modeCombo, "activated", Q_ARG(int, 1)));
    QCOMPARE(_item->cameraCalc()->distanceMode(), 3);
    QCOMPARE(modeCombo->property("currentIndex").toInt(), 1);
    _item->cameraCalc()->setDistanceMode(1);

    // Hover and capture switches off triggering in turnarounds and disables its box.
    QQuickItem *turnaroundImages = findVisible(rootItem, QStringLiteral("turnaroundImagesCheck"));
    QVERIFY(turnaroundImages);
    QCOMPARE(turnaroundImages->property("enabled").toBool(), true);
    _item->hoverAndCapture()->setRawValue(true);
    if (_item->hoverAndCaptureAllowed()) {
        QTRY_COMPARE(turnaroundImages->property("enabled").toBool(), false);
        QCOMPARE(turnaroundImages->property("checked").toBool(), false);
    }
}

ZVT_VEHICLE_TEST_MAIN(CorridorScanViewTest)

#include "CorridorScanViewTest.moc"
