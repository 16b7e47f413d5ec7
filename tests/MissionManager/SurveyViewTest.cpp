#include "CameraCalc.h"
#include "Fact.h"
#include "MapViewTestSupport.h"
#include "PlanItemTestSupport.h"
#include "SurveyComplexItem.h"
#include "VehicleTestSupport.h"
#include "ZvtMapQmlModule.h"
#include "ZvtQuickMap.h"
#include "ZvtTestApplication.h"

#include <QtCore/QFile>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtQuickControls2/QQuickStyle>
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
    ZvtTestHttpServer _server;
    std::unique_ptr<TestPlan> _plan;
    std::unique_ptr<SurveyComplexItem> _item;
    QQuickView *_view = nullptr;
};

namespace {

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
        QSKIP("the transect-style editor and map visual are not in this build");
    }
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    ZvtMapQmlModule::registerTypes();
    QVERIFY(_server.listen());
    serveTiles(_server);
}

void SurveyViewTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qml/")));
    _plan = std::make_unique<TestPlan>(MAV_TYPE_FIXED_WING);
    _item = std::make_unique<SurveyComplexItem>(_plan->controller.get(), false, QString());
    _item->cameraCalc()->cameraName()->setRawValue(CameraCalc::manualCameraName());
    _item->cameraCalc()->adjustedFootprintSide()->setRawValue(30);
    _item->cameraCalc()->adjustedFootprintFrontal()->setRawValue(25);
    _item->turnAroundDistance()->setRawValue(0);
    _item->gridAngle()->setRawValue(0);
    _item->refly90Degrees()->setRawValue(false);
    _view = new QQuickView();
    _view->rootContext()->setContextProperty(QStringLiteral("surveyItem"), _item.get());
}

void SurveyViewTest::cleanup()
{
    delete _view;
    _view = nullptr;
    _item.reset();
    _plan.reset();
}

void SurveyViewTest::mapVisual()
{
    _item->surveyAreaPolygon()->appendVertices(square());
    ZvtQuickMap *map = showMap(*_view, kMapQml);
    QVERIFY(map);
    QVERIFY(waitForTiles(*_view, map));

    QQuickItem *entry = findVisible(_view->contentItem(), QStringLiteral("entryMarker"));
    QQuickItem *exit = findVisible(_view->contentItem(), QStringLiteral("exitMarker"));
    QVERIFY(entry && exit);
    QVERIFY(QLineF(centreOf(entry), map->fromCoordinate(_item->coordinate())).length() < 2);
    QVERIFY(QLineF(centreOf(exit), map->fromCoordinate(_item->exitCoordinate())).length() < 2);
    QVERIFY(!_item->surveyAreaPolygon()->interactive());

    // Current: the area gets its handles.
    _item->setIsCurrentItem(true);
    QTRY_VERIFY(_item->surveyAreaPolygon()->interactive());
    QTRY_VERIFY(findVisible(_view->contentItem(), QStringLiteral("vertexHandle")));

    // A new entry corner moves the entry marker.
    const QGeoCoordinate before = _item->coordinate();
    _item->rotateEntryPoint();
    QVERIFY(_item->coordinate().distanceTo(before) > 100);
    QTRY_VERIFY(QLineF(centreOf(entry), map->fromCoordinate(_item->coordinate())).length() < 2);
}

void SurveyViewTest::editor()
{
    _view->setContent(QUrl(), nullptr, nullptr);
    _view->setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(_view->engine());
    component.setData(kEditorQml, QUrl(QStringLiteral("qrc:/test/SurveyEditorTest.qml")));
    std::unique_ptr<QObject> root(component.create(_view->rootContext()));
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *rootItem = qobject_cast<QQuickItem *>(root.get());
    rootItem->setParentItem(_view->contentItem());
    _view->resize(500, 1000);
    _view->show();
    QVERIFY(QTest::qWaitForWindowExposed(_view));

    // Without an area only the help text shows.
    QQuickItem *help = findVisible(rootItem, QStringLiteral("areaHelp"));
    QVERIFY(help);
    QCOMPARE(help->property("text").toString(),
             QStringLiteral("Use the Polygon Tools to create the polygon which outlines your survey area."));
    QVERIFY(!findVisible(rootItem, QStringLiteral("angleField")));

    _item->surveyAreaPolygon()->appendVertices(square());
    QTRY_VERIFY(!findVisible(rootItem, QStringLiteral("areaHelp")));
    QQuickItem *angle = findVisible(rootItem, QStringLiteral("angleField"));
    QQuickItem *slider = findVisible(rootItem, QStringLiteral("angleSlider"));
    QVERIFY(angle && slider);

    // Typing an angle rebuilds the grid and moves the slider.
    angle->forceActiveFocus();
    angle->setProperty("text", QStringLiteral("45"));
    QMetaObject::invokeMethod(angle, "editingFinished");
    QCOMPARE(_item->gridAngle()->rawValue().toDouble(), 45.0);
    QTRY_COMPARE(slider->property("value").toDouble(), 45.0);
    const auto &first = _item->transects().first();
    QVERIFY(std::abs(std::fmod(first.first().coord.azimuthTo(first.last().coord) + 360, 180) - 45) < 1);

    // The options: alternate transects for a fixed wing; refly off in terrain following.
    QQuickItem *alternate = findVisible(rootItem, QStringLiteral("alternateCheck"));
    QVERIFY(alternate);
    QQuickItem *refly = findVisible(rootItem, QStringLiteral("reflyCheck"));
    QVERIFY(refly);
    QCOMPARE(refly->property("enabled").toBool(), true);
    QMetaObject::invokeMethod(refly, "toggle");
    QMetaObject::invokeMethod(refly, "clicked");
    QTRY_COMPARE(_item->refly90Degrees()->rawValue().toBool(), true);
    _item->cameraCalc()->setDistanceMode(3);
    QTRY_COMPARE(refly->property("enabled").toBool(), false);
    QCOMPARE(_item->refly90Degrees()->rawValue().toBool(), false);
}

ZVT_VEHICLE_TEST_MAIN(SurveyViewTest)

#include "SurveyViewTest.moc"
