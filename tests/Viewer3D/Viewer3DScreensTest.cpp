// The 3D view in a real window (Mesa's software renderer under Xvfb) against the simulated vehicle with a
// mission and a local tile server: opening follows the setting, OSM buildings stand grey on the tile-textured
// ground, the mission's items and path have their colours and labels, the camera stays where it was across a
// close and reopen, and the download progress shows while tiles load.
#include "FlightMapSettings.h"
#include "LinkManager.h"
#include "MapTileQuery.h"
#include "MapViewTestSupport.h"
#include "MultiVehicleManager.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "Viewer3DSettings.h"
#include "ZvtApplication.h"
#include "ZvtLocalServices.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"
#include "ZvtUdpAutoConnect.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QVector3D>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

using namespace MapViewTest;

namespace {

// Home of the simulated vehicle and centre of the OSM bounds, hence the origin from which the
// scene points below are measured.
constexpr double homeLat = 47.3977;
constexpr double homeLon = 8.5456;

// Green has to lead both other channels by more than 40, which no grey or white does; the margins
// in these matchers leave room for shading.
bool isGreen(const QColor &c) { return c.green() > 60 && c.green() - c.red() > 40 && c.green() - c.blue() > 40; }
bool isBlack(const QColor &c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }
// Green between 90 and 200 separates this from isRed, which wants it below 80: (255, 165, 0) is
// orange and (255, 0, 0) red, and no colour is both.
bool isOrange(const QColor &c) { return c.red() > 170 && c.green() > 90 && c.green() < 200 && c.blue() < 90; }
bool isRed(const QColor &c) { return c.red() > 170 && c.green() < 80 && c.blue() < 80; }
// Channels less than 25 apart, and not near white: (200, 190, 180) passes, (240, 240, 240) does
// not.
bool isGrey(const QColor &c)
{
    const int high = qMax(c.red(), qMax(c.green(), c.blue()));
    const int low = qMin(c.red(), qMin(c.green(), c.blue()));
    return high - low < 25 && high < 235;
}
// HSV saturation runs from 0 to 255 and is 0 for a pure grey, so above 90 the pixel has a clear
// hue.
bool isTexture(const QColor &c) { return c.hsvSaturation() > 90; }

} // namespace

// The slots build on each other and need their order: the first wants the viewer switched off,
// buildingsOnTexturedGround switches it on and opens the scene, missionItemsAndPath looks at that
// open scene, and reopenKeepsCamera closes it and switches the viewer off. The helpers look the
// QML objects up anew on each call, since the scene does not exist until the viewer is opened.
class Viewer3DScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void openWhileDisabledDoesNothing();
    void buildingsOnTexturedGround();
    void missionItemsAndPath();
    void reopenKeepsCamera();

private:
    QObject *_viewer() const { return _view->findChild<QObject *>(QStringLiteral("viewer3D")); }
    // Null while the viewer has no model, which the tests use to see whether the scene is there.
    QObject *_scene() const { return _viewer()->property("viewer3DModel").value<QObject *>(); }
    QObject *_vehicleItems() const;
    QObject *_progressBar() const;
    /// Where a point of the scene lands in the window.
    QPointF _toWindow(const QVector3D &scenePoint) const;
    /// Whether a pixel within radius of point matches.
    static bool _near(const QImage &image, const QPointF &point, int radius, bool (*match)(const QColor &));
    QImage _shot(const QString &name);
    QString _writeOsm();
    QString _writePlan();

    QTemporaryDir _dir;
    ZvtSimVehicle _sim;
    ZvtTestHttpServer _tiles;
    SharedLinkConfigurationPtr _config;
    std::unique_ptr<QQuickWindow> _view;
    QString _shotDir;
};

// Asks the scene's QML function for the items of the active vehicle, which must exist. Functions
// written in QML take and return QVariant, hence the argument types; an empty result becomes null,
// so the call can be polled.
QObject *Viewer3DScreensTest::_vehicleItems() const
{
    const int id = MultiVehicleManager::instance()->activeVehicle()->id();
    QVariant result;
    QMetaObject::invokeMethod(_scene(), "vehicleItems", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, id));
    return result.value<QObject *>();
}

// Null without a scene or before the bar exists, so that a polling check can start early.
QObject *Viewer3DScreensTest::_progressBar() const
{
    return _scene() ? _scene()->findChild<QObject *>(QStringLiteral("viewer3DProgressBar")) : nullptr;
}

// Two steps: the 3D view projects the point into its own item coordinates, then mapToScene turns
// these into window coordinates; the depth in z is dropped. The tests use the result directly as a
// pixel of the grabbed image, which fits a device pixel ratio of 1.
QPointF Viewer3DScreensTest::_toWindow(const QVector3D &scenePoint) const
{
    QVector3D result;
    QMetaObject::invokeMethod(_scene(), "mapFrom3DScene", Q_RETURN_ARG(QVector3D, result), Q_ARG(QVector3D, scenePoint));
    auto *scene = qobject_cast<QQuickItem *>(_scene());
    return scene->mapToScene(QPointF(result.x(), result.y()));
}

// Searches a square of 2 * radius + 1 pixels a side, 49 pixels for radius 3, so that a thin line
// or a rounded projection is still hit.
bool Viewer3DScreensTest::_near(const QImage &image, const QPointF &point, int radius, bool (*match)(const QColor &))
{
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = point.toPoint() + QPoint(dx, dy);
            // Outside the image pixelColor() gives an invalid colour whose channels read 0, which
            // isBlack would accept; a point off the window must count as no match.
            if (image.rect().contains(p) && match(image.pixelColor(p))) {
                return true;
            }
        }
    }
    return false;
}

QImage Viewer3DScreensTest::_shot(const QString &name)
{
    // Runs the event loop for a while, so that changes made just before reach the picture.
    QTest::qWait(500);
    const QImage image = _view->grabWindow();
    (void)image.save(QDir(_shotDir).filePath(name + QStringLiteral(".png")));
    return image;
}

QString Viewer3DScreensTest::_writeOsm()
{
    // Bounds centred on the vehicle's home; one 20 m square building in the middle, one to the east.
    const QString path = _dir.filePath(QStringLiteral("town.osm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    // Half the side of the bounds, about 100 m of latitude.
    const double d = 0.0009;
    // Half a building: 0.00009 degrees are 10 m of latitude, so 20 m from south to north. A degree
    // of longitude is shorter here by cos(47.4 degrees), about 0.68, which leaves some 13.6 m from
    // west to east.
    const double b = 0.00009;
    // Seven fixed decimals: arg()'s default of six significant digits would turn 47.39761 and
    // 47.39779 into 47.3976 and 47.3978 and so stretch the building.
    const auto node = [](int id, double lat, double lon) {
        return QStringLiteral(" <node id=\"%1\" lat=\"%2\" lon=\"%3\"/>\n").arg(id).arg(lat, 0, 'f', 7).arg(lon, 0, 'f', 7);
    };
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n");
    text += QStringLiteral(" <bounds minlat=\"%1\" minlon=\"%2\" maxlat=\"%3\" maxlon=\"%4\"/>\n")
                .arg(homeLat - d, 0, 'f', 7).arg(homeLon - d, 0, 'f', 7).arg(homeLat + d, 0, 'f', 7).arg(homeLon + d, 0, 'f', 7);
    // Corners in the order south-west, south-east, north-east, north-west; the way names the first
    // one again at its end to close the outline.
    text += node(1, homeLat - b, homeLon - b) + node(2, homeLat - b, homeLon + b) + node(3, homeLat + b, homeLon + b)
            + node(4, homeLat + b, homeLon - b);
    // 0.0005 degrees of longitude are about 38 m here, the x of 380 at which the test later looks
    // for this building.
    const double e = homeLon + 0.0005;
    text += node(5, homeLat - b, e - b) + node(6, homeLat - b, e + b) + node(7, homeLat + b, e + b) + node(8, homeLat + b, e - b);
    text += QStringLiteral(" <way id=\"100\"><nd ref=\"1\"/><nd ref=\"2\"/><nd ref=\"3\"/><nd ref=\"4\"/><nd ref=\"1\"/>"
                           "<tag k=\"building\" v=\"yes\"/></way>\n");
    text += QStringLiteral(" <way id=\"101\"><nd ref=\"5\"/><nd ref=\"6\"/><nd ref=\"7\"/><nd ref=\"8\"/><nd ref=\"5\"/>"
                           "<tag k=\"building\" v=\"yes\"/><tag k=\"building:levels\" v=\"4\"/></way>\n</osm>\n");
    file.write(text.toUtf8());
    return path;
}

QString Viewer3DScreensTest::_writePlan()
{
    // Take-off north of home, two waypoints, then return to launch.
    const auto item = [](int command, double lat, double lon, double alt) {
        // Latitude and longitude go in as integers in units of 1e-7 degrees: 47.3977 becomes
        // 473977000. Even 180 degrees, 1800000000, fits the int that qRound returns.
        return QJsonObject{{"command", command}, {"frame", 3}, {"param1", 0}, {"param2", 0}, {"param3", 0},
                           {"param4", 0}, {"x", qRound(lat * 1e7)}, {"y", qRound(lon * 1e7)}, {"z", alt},
                           {"autocontinue", 1}};
    };
    // The altitudes 10, 20 and 30 differ, so that the altitude shown for the return tells which
    // item it came from; the return itself carries no position.
    const QJsonArray mission{item(22, homeLat + 0.00005, homeLon, 10), item(16, homeLat + 0.00025, homeLon + 0.0002, 20),
                             item(16, homeLat - 0.0002, homeLon + 0.00025, 30), item(20, 0, 0, 0)};
    const QString path = _dir.filePath(QStringLiteral("plans.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(QJsonDocument(QJsonObject{{"mission", mission}}).toJson());
    return path;
}

void Viewer3DScreensTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    zvtApp()->init();
    QVERIFY(zvtApp()->qmlEngine());
    QVERIFY(_tiles.listen());
    serveTiles(_tiles);
    FlightMapSettings *mapSettings = SettingsManager::instance()->flightMapSettings();
    mapSettings->mapProvider()->setRawValue(QStringLiteral("CustomURL"));
    mapSettings->mapType()->setRawValue(QStringLiteral("Custom"));
    // Off whatever the default is, as openWhileDisabledDoesNothing relies on it.
    SettingsManager::instance()->viewer3DSettings()->enabled()->setRawValue(false);

    // In the working directory and not in _dir, so the pictures are still there after the run.
    _shotDir = QDir::current().absoluteFilePath(QStringLiteral("Viewer3DScreensTest-shots"));
    QVERIFY(QDir().mkpath(_shotDir));

    // The simulator gets this path on its command line, so the file has to exist before it starts.
    const QString plans = _writePlan();
    QVERIFY(!plans.isEmpty());
    _config = VehicleTest::connectSimVehicle(
        _sim, {"--rate", "5", "--home", QStringLiteral("%1,%2,400").arg(homeLat, 0, 'f', 7).arg(homeLon, 0, 'f', 7),
               "--telemetry", "ATTITUDE,GLOBAL_POSITION_INT,SYS_STATUS,GPS_RAW_INT,VFR_HUD,HOME_POSITION", "--with",
               "mission", "--mission-plans", plans});
    QVERIFY(_config);
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), 15000);
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->coordinate().isValid(), 10000);
    // Home arrives separately from the position; missionItemsAndPath expects the return to launch
    // to stand there.
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->homePosition().isValid(), 30000);

    QQmlComponent host(zvtApp()->qmlEngine(), QUrl(QStringLiteral("qrc:/Viewer3DScreensTest/Viewer3DHost.qml")));
    // create() leaves ownership to the caller. The cast gives null when creation failed or the
    // root is no window, and the check below then prints the component's errors.
    _view.reset(qobject_cast<QQuickWindow *>(host.create()));
    QVERIFY2(_view, qPrintable(host.errorString()));
    _view->show();
    QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
    QVERIFY(_viewer());
}

void Viewer3DScreensTest::cleanupTestCase()
{
    // The window draws on after the viewer was switched off, then goes as the station's main window goes.
    bool drawn = true;
    // Null when initTestCase stopped before the window was made; cleanup runs in that case too.
    if (_view) {
        // The spy has to exist before update(), or a quick frame could be missed.
        QSignalSpy swapped(_view.get(), &QQuickWindow::frameSwapped);
        _view->update();
        drawn = swapped.wait(ZvtTest::scaledMs(5000));
        // The window goes before the link and the simulator, so it is not left showing a vehicle
        // that is being removed.
        _view.reset();
    }
    if (_config) {
        LinkManager::instance()->removeConfiguration(_config.get());
        _config.reset();
    }
    (void)_sim.stop();
    // Checked last, because a failing check returns at once and would leave the link and the
    // simulator running.
    QVERIFY2(drawn, "the window drew no frame after the viewer was switched off");
}

void Viewer3DScreensTest::openWhileDisabledDoesNothing()
{
    // This shows no more than that the method exists and was called; the properties below show
    // that it had no effect.
    QVERIFY(QMetaObject::invokeMethod(_viewer(), "open"));
    QTest::qWait(300);
    QCOMPARE(_viewer()->property("isOpen").toBool(), false);
    QCOMPARE(_viewer()->property("viewer3DManager").value<QObject *>(), nullptr);
    QCOMPARE(_viewer()->property("viewer3DModel").value<QObject *>(), nullptr);
}

void Viewer3DScreensTest::buildingsOnTexturedGround()
{
    Viewer3DSettings *settings = SettingsManager::instance()->viewer3DSettings();
    const QString osm = _writeOsm();
    QVERIFY(!osm.isEmpty());
    settings->osmFilePath()->setRawValue(osm);
    settings->enabled()->setRawValue(true);
    // Tiles come slowly, so that the progress can be seen.
    _tiles.setAnswerDelayMs(1500);
    _tiles.clearRequests();
    QVERIFY(QMetaObject::invokeMethod(_viewer(), "open"));
    QVERIFY(_viewer()->property("isOpen").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(_scene(), 10000);

    // The bar is tested for null first, as it may not exist yet when polling starts.
    QTRY_VERIFY_WITH_TIMEOUT(_progressBar() && _progressBar()->property("visible").toBool(), 15000);
    QObject *text = _progressBar()->findChild<QObject *>(QStringLiteral("progressText"));
    QVERIFY(text);
    // Only the beginning is compared, since the rest changes as tiles arrive.
    QVERIFY2(text->property("text").toString().startsWith(QStringLiteral("Downloading Imageries: ")),
             qPrintable(text->property("text").toString()));
    (void)_shot(QStringLiteral("downloading"));

    QObject *texture = _scene()->property("terrainTexture").value<QObject *>();
    QVERIFY(texture);
    QTRY_VERIFY_WITH_TIMEOUT(texture->property("textureGeometryDone").toBool(), 60000);
    _tiles.setAnswerDelayMs(0);
    QCOMPARE(texture->property("textureDownloadProgress").toFloat(), 100.0f);
    QTRY_VERIFY_WITH_TIMEOUT(!_progressBar()->property("visible").toBool(), 5000);

    // The buildings stand grey in the middle and to the east; the ground around them shows the tiles.
    const QImage image = _shot(QStringLiteral("buildings"));
    // The scene has 10 units to the metre, x to the east, y to the north and z up. This point is
    // 3.5 m east, 6 m south and 6 m up, within the middle building's outline; the next is 38 m
    // east and 12 m up, the last on the ground 30 m west and 30 m north, clear of both buildings.
    const QPointF centre = _toWindow(QVector3D(35, -60, 60));
    const QPointF east = _toWindow(QVector3D(380, 0, 120));
    const QPointF ground = _toWindow(QVector3D(-300, 300, 0));
    QVERIFY2(isGrey(image.pixelColor(centre.toPoint())), qPrintable(image.pixelColor(centre.toPoint()).name()));
    QVERIFY2(isGrey(image.pixelColor(east.toPoint())), qPrintable(image.pixelColor(east.toPoint()).name()));
    QVERIFY2(isTexture(image.pixelColor(ground.toPoint())), qPrintable(image.pixelColor(ground.toPoint()).name()));

    // The tile under a ground point is the one of that place: the image is neither flipped nor shifted.
    const QSize tiles = texture->property("tileCount").toSize();
    const QGeoCoordinate roiMin = texture->property("roiMinCoordinate").value<QGeoCoordinate>();
    const QGeoCoordinate roiMax = texture->property("roiMaxCoordinate").value<QGeoCoordinate>();
    // At zoom z the world is 2^z tiles wide, so 360 * width / span gives 2^z. Four tiles over
    // 0.0054931640625 degrees give 262144, which is zoom 18; rounding takes up the error of the
    // division.
    const int zoom = qRound(std::log2(360.0 * tiles.width() / (roiMax.longitude() - roiMin.longitude())));
    const QGeoCoordinate reference(homeLat, homeLon);
    // Three different quadrants, so that a flip in either direction brings the wrong place under a
    // point.
    for (const QPointF &metres : {QPointF(-30, 30), QPointF(40, -45), QPointF(-45, -40)}) {
        // Goes north first, then east; a negative distance goes the opposite way, so (-30, 30)
        // ends 30 m north and 30 m west of home.
        const QGeoCoordinate place = reference.atDistanceAndAzimuth(metres.y(), 0).atDistanceAndAzimuth(metres.x(), 90);
        const QPoint pixel = MapTileQuery::coordinateToPixel(place, zoom);
        // Tiles are 256 pixels wide, so the integer division turns a map pixel into its tile
        // number: pixel 1000 lies in tile 3.
        const QColor expected = tileColor(zoom, pixel.x() / 256, pixel.y() / 256);
        const QColor seen = image.pixelColor(_toWindow(QVector3D(metres.x() * 10, metres.y() * 10, 0)).toPoint());
        // Smallest angle between two hues across the wrap at 360: for 355 and 5 the difference 350
        // becomes 890 % 360 - 180 = -10, so 10. Comparing hue alone keeps shading, which darkens a
        // colour, out of the result.
        const int hueError = qAbs(((seen.hsvHue() - expected.hsvHue()) + 540) % 360 - 180);
        QVERIFY2(hueError < 20, qPrintable(QStringLiteral("%1 m east, %2 m north: %3, tile %4")
                                              .arg(metres.x()).arg(metres.y()).arg(seen.name(), expected.name())));
    }
}

void Viewer3DScreensTest::missionItemsAndPath()
{
    QTRY_VERIFY_WITH_TIMEOUT(_vehicleItems(), 10000);
    QObject *items = _vehicleItems();
    // The mission is loaded from the vehicle in its own time, so the list is polled until its four
    // items are there.
    QTRY_COMPARE_WITH_TIMEOUT(items->property("waypoints").toList().size(), 4, 30000);
    const QVariantList waypoints = items->property("waypoints").toList();
    const QVariantList segments = items->property("segments").toList();
    QStringList names;
    for (const QVariant &entry : waypoints) {
        names << entry.toMap().value("itemName").toString();
    }
    QCOMPARE(names, QStringList({"T", "W", "W", "L"}));
    // The index is one more than the place in the list, so the first waypoint after the take-off
    // shows 2.
    QCOMPARE(waypoints.at(1).toMap().value("index").toInt(), 2);
    QCOMPARE(waypoints.at(2).toMap().value("index").toInt(), 3);
    // The return to launch stands at home, at the second waypoint's altitude.
    const QVariantMap launch = waypoints.at(3).toMap();
    QCOMPARE(launch.value("z").toDouble(), 30.0);
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    // Home is checked on its own first; if it were off, the next check would fail without the item
    // being at fault.
    QVERIFY(vehicle->homePosition().distanceTo(QGeoCoordinate(homeLat, homeLon)) < 2.0);
    // x and y are metres from the scene's reference, the centre of the OSM bounds, which is home;
    // hence both near 0.
    QVERIFY(qAbs(launch.value("x").toDouble()) < 2.0 && qAbs(launch.value("y").toDouble()) < 2.0);
    QCOMPARE(segments.size(), 3);
    QCOMPARE(segments.at(0).toMap().value("lineColor").toString(), QStringLiteral("orange"));
    QCOMPARE(segments.at(1).toMap().value("lineColor").toString(), QStringLiteral("orange"));
    QCOMPARE(segments.at(2).toMap().value("lineColor").toString(), QStringLiteral("red"));

    // Closer, to see the cones and lines.
    QObject *rig = _scene()->property("cameraRig").value<QObject *>();
    QVERIFY(rig);
    // The move lasts into reopenKeepsCamera, which therefore compares with the position it reads
    // and not with a fixed one.
    rig->setProperty("cameraTwoPosition", QVector3D(0, 700, 0));
    const QImage image = _shot(QStringLiteral("mission"));
    // From metres to scene units; the 5 added to z aims half a metre above the item's point.
    const auto at = [&](const QVariantMap &entry) {
        return _toWindow(QVector3D(entry.value("x").toFloat() * 10, entry.value("y").toFloat() * 10,
                                   entry.value("z").toFloat() * 10 + 5));
    };
    QVERIFY2(_near(image, at(waypoints.at(0).toMap()), 3, isGreen), "no green take-off cone");
    QVERIFY2(_near(image, at(waypoints.at(1).toMap()), 3, isBlack), "no black cone at the first waypoint");
    QVERIFY2(_near(image, at(waypoints.at(2).toMap()), 3, isBlack), "no black cone at the second waypoint");
    QVERIFY2(_near(image, at(launch), 3, isOrange), "no orange cone at home");
    // The sum times 5 is the mean times 10: ends at 2 m and 6 m give 8 * 5 = 40 units, which is 4
    // m.
    const auto middle = [&](const QVariantMap &segment) {
        return _toWindow(QVector3D((segment.value("x1").toFloat() + segment.value("x2").toFloat()) * 5,
                                   (segment.value("y1").toFloat() + segment.value("y2").toFloat()) * 5,
                                   (segment.value("z1").toFloat() + segment.value("z2").toFloat()) * 5));
    };
    QVERIFY2(_near(image, middle(segments.at(0).toMap()), 3, isOrange), "no orange segment after take-off");
    QVERIFY2(_near(image, middle(segments.at(1).toMap()), 3, isOrange), "no orange segment between waypoints");
    QVERIFY2(_near(image, middle(segments.at(2).toMap()), 3, isRed), "no red segment into the return");
}

void Viewer3DScreensTest::reopenKeepsCamera()
{
    // Kept across the close and used again after it, so the scene has to survive closing and not
    // be built anew.
    QObject *rig = _scene()->property("cameraRig").value<QObject *>();
    QVERIFY(rig);
    QObject *manager = _viewer()->property("viewer3DManager").value<QObject *>();
    // The wheel zooms in.
    const QVector3D before = rig->property("cameraTwoPosition").value<QVector3D>();
    const QPoint centre(_view->width() / 2, _view->height() / 2);
    // An angle of 120 is one notch of an ordinary wheel. sendEvent() delivers at once, so the
    // camera can be read on the next line.
    QWheelEvent wheel(centre, _view->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(_view.get(), &wheel);
    const QVector3D zoomed = rig->property("cameraTwoPosition").value<QVector3D>();
    QVERIFY2(zoomed != before, "the wheel did not move the camera");

    QVERIFY(QMetaObject::invokeMethod(_viewer(), "close"));
    QCOMPARE(_viewer()->property("isOpen").toBool(), false);
    // Either of the two being hidden will do, and it may take a moment, unlike isOpen, which is
    // expected to change at once.
    QTRY_VERIFY(!_scene()->property("visible").toBool() || !_viewer()->property("visible").toBool());
    QVERIFY(QMetaObject::invokeMethod(_viewer(), "open"));
    QCOMPARE(_viewer()->property("isOpen").toBool(), true);
    // The same pointer as before the close, so reopening has not made a second manager.
    QCOMPARE(_viewer()->property("viewer3DManager").value<QObject *>(), manager);
    QCOMPARE(rig->property("cameraTwoPosition").value<QVector3D>(), zoomed);
    (void)_shot(QStringLiteral("reopened"));

    // Switching the viewer off closes it and ends the manager.
    SettingsManager::instance()->viewer3DSettings()->enabled()->setRawValue(false);
    QCOMPARE(_viewer()->property("isOpen").toBool(), false);
    // Polled, since the manager may go a little later than the viewer closes.
    QTRY_COMPARE(_viewer()->property("viewer3DManager").value<QObject *>(), nullptr);
}

int main(int argc, char *argv[])
{
    // Declared first and so destroyed last, after the application that uses it as its home.
    QTemporaryDir home;
    // Before the application is constructed, so that it finds its settings under the temporary
    // home and not under the user's.
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    ZvtTest::useLogRules();
    // Before initTestCase calls init(), so that the simulator is reached over the link the test
    // makes itself.
    ZvtTest::useUdpAutoConnect(ZvtApplication::settingsFilePath(), ZvtTest::UdpAutoConnect::Off);
    // Keeps the application from quitting when cleanupTestCase destroys the window, which would
    // cut short the work that follows.
    app.setQuitOnLastWindowClosed(false);
    const ZvtLocalServices services;
    Viewer3DScreensTest test;
    const int result = QTest::qExec(&test, argc, argv);
    // After the tests, while the test object and the services still exist; the result is kept so
    // that it becomes the exit code.
    app.shutdown();
    return result;
}

#include "Viewer3DScreensTest.moc"
