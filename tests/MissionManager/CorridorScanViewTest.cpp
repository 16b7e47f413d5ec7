#include "CameraCalc.h"
#include "CorridorScanComplexItem.h"
#include "Fact.h"
#include "MapViewTestSupport.h"
#include "PlanItemTestSupport.h"
#include "PlanItemViewFixture.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "ShapeTestSupport.h"
#include "VehicleTestSupport.h"
#include "ZvtQuickMap.h"
#include "ZvtTestApplication.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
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
    PlanItemViewFixture<CorridorScanComplexItem> _fixture;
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
    QVERIFY(_fixture.startTiles());
}

void CorridorScanViewTest::init()
{
    _fixture.open(QStringLiteral("corridorItem"));
    CorridorScanComplexItem *item = _fixture.item.get();
    item->cameraCalc()->cameraName()->setRawValue(CameraCalc::manualCameraName());
    item->cameraCalc()->adjustedFootprintSide()->setRawValue(30);
    item->corridorWidth()->setRawValue(60);
    item->turnAroundDistance()->setRawValue(0);
}

void CorridorScanViewTest::cleanup()
{
    _fixture.close();
}

void CorridorScanViewTest::mapVisual()
{
    _fixture.item->corridorPolyline()->appendVertices({QGeoCoordinate(47.0, 8.0), QGeoCoordinate(47.009, 8.0)});
    ZvtQuickMap *map = showMap(*_fixture.view, kMapQml);
    QVERIFY(map);
    QVERIFY(waitForTiles(*_fixture.view, map));

    // Not current: no centre line, no handles; the markers sit on the entry and the exit.
    // A quarter along the line: away from its split handle and from the transects at 15 m either side.
    const QPointF middle = map->fromCoordinate(QGeoCoordinate(47.00225, 8.0));
    QVERIFY(!sameColor(_fixture.view->grabWindow().pixelColor(middle.toPoint()), kLineColor, 20));
    QQuickItem *entry = findVisible(_fixture.view->contentItem(), QStringLiteral("entryMarker"));
    QQuickItem *exit = findVisible(_fixture.view->contentItem(), QStringLiteral("exitMarker"));
    QVERIFY(entry && exit);
    const QPointF entryPoint = map->fromCoordinate(_fixture.item->coordinate());
    const QPointF entryCentre = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2));
    QVERIFY2(QLineF(entryCentre, entryPoint).length() < 2,
             qPrintable(QStringLiteral("entry marker at %1,%2, entry at %3,%4").arg(entryCentre.x())
                            .arg(entryCentre.y()).arg(entryPoint.x()).arg(entryPoint.y())));
    QVERIFY(!_fixture.item->corridorPolyline()->interactive());
    QVERIFY(!_fixture.item->surveyAreaPolygon()->interactive());

    // Current: the line in its colour with its handles; the corridor polygon stays fixed.
    _fixture.item->setIsCurrentItem(true);
    QTRY_VERIFY(sameColor(_fixture.view->grabWindow().pixelColor(middle.toPoint()), kLineColor, 20));
    QVERIFY(_fixture.item->corridorPolyline()->interactive());
    QVERIFY(!_fixture.item->surveyAreaPolygon()->interactive());
    QTRY_VERIFY(findVisible(_fixture.view->contentItem(), QStringLiteral("vertexHandle")));

    // Editing the line moves the transects and the markers.
    _fixture.item->corridorPolyline()->adjustVertex(0, QGeoCoordinate(47.001, 8.0));
    QTRY_VERIFY(QLineF(entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)),
                       map->fromCoordinate(_fixture.item->coordinate())).length() < 2);
}

void CorridorScanViewTest::editor()
{
    QString error;
    const std::unique_ptr<QObject> root =
        _fixture.showEditor(kEditorQml, QUrl(QStringLiteral("qrc:/test/EditorTest.qml")), QSize(500, 900), error);
    QVERIFY2(root, qPrintable(error));
    auto *rootItem = qobject_cast<QQuickItem *>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(_fixture.view));

    // Without a line only the help text shows.
    QQuickItem *help = findVisible(rootItem, QStringLiteral("areaHelp"));
    QVERIFY(help);
    QCOMPARE(help->property("text").toString(),
             QStringLiteral("Use the Polyline Tools to create the polyline which defines the corridor."));
    QVERIFY(!findVisible(rootItem, QStringLiteral("widthField")));

    _fixture.item->corridorPolyline()->appendVertices({QGeoCoordinate(47.0, 8.0), QGeoCoordinate(47.009, 8.0)});
    QTRY_VERIFY(!findVisible(rootItem, QStringLiteral("areaHelp")));
    QQuickItem *width = findVisible(rootItem, QStringLiteral("widthField"));
    QVERIFY(width);
    QCOMPARE(width->property("text").toString(), _fixture.item->corridorWidth()->property("valueString").toString());
    QCOMPARE(findVisible(rootItem, QStringLiteral("photoCountValue"))->property("text").toString(),
             QString::number(_fixture.item->cameraShots()));

    // Typing a width rebuilds the corridor.
    width->forceActiveFocus();
    width->setProperty("text", QStringLiteral("30"));
    QMetaObject::invokeMethod(width, "editingFinished");
    QCOMPARE(_fixture.item->corridorWidth()->rawValue().toDouble(), 30.0);
    QCOMPARE(_fixture.item->visualTransectPoints().count(), 2);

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
    QCOMPARE(_fixture.item->cameraCalc()->distanceMode(), 3);
    QCOMPARE(modeCombo->property("currentIndex").toInt(), 1);
    _fixture.item->cameraCalc()->setDistanceMode(1);

    // Hover and capture switches off triggering in turnarounds and disables its box.
    QQuickItem *turnaroundImages = findVisible(rootItem, QStringLiteral("turnaroundImagesCheck"));
    QVERIFY(turnaroundImages);
    QCOMPARE(turnaroundImages->property("enabled").toBool(), true);
    _fixture.item->hoverAndCapture()->setRawValue(true);
    if (_fixture.item->hoverAndCaptureAllowed()) {
        QTRY_COMPARE(turnaroundImages->property("enabled").toBool(), false);
        QCOMPARE(turnaroundImages->property("checked").toBool(), false);
    }
}

ZVT_VEHICLE_TEST_MAIN(CorridorScanViewTest)

#include "CorridorScanViewTest.moc"
