/*
 * Moves a simulated vehicle through chosen positions and loads a small OSM map to see which of the
 * two fixes the 3D scene's reference point, then checks what QML may create and what dies with the
 * manager. Test slots run in the order they are declared, and the vehicle is started in the last
 * one, so _sim and _config are empty before it. A move counts as done once the station's active
 * vehicle shows the new position, so the checks after it look at a position that has already
 * arrived.
 */
#include "MultiVehicleManager.h"
#include "OsmParser.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "Viewer3DManager.h"
#include "Viewer3DQmlBackend.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

#include <memory>

// The 3D view's manager and the scene's reference point against the simulated vehicle and OSM files on disk;
// the QML module of the 3D view.
class Viewer3DManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void qmlTypes_data();
    void qmlTypes();
    void managerOwnsParserAndBackend();
    void referenceFromVehicleAndMap();

private:
    bool _moveVehicle(double lat, double lon);
    QString _writeOsm(const QString &name, double south, double west, double north, double east);

    QTemporaryDir _dir;
    // Null until referenceFromVehicleAndMap creates it; cleanupTestCase passes it on together with
    // _config.
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
};

void Viewer3DManagerTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    // Has to precede qmlTypes, whose rows import the module by name.
    Viewer3DManager::registerQmlTypes();
}

void Viewer3DManagerTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// Sets the simulator's state, then polls the station's copy of the position. False when the
// simulator refuses the state or the position does not arrive within the scaled 10 s.
bool Viewer3DManagerTest::_moveVehicle(double lat, double lon)
{
    if (!_sim->setState(QJsonObject{{"lat", lat}, {"lon", lon}})) {
        return false;
    }
    // Looked up once; with no active vehicle the condition stays false until the time is up.
    Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
    return QTest::qWaitFor(
        [&] {
            // 1e-6 degrees is about 0.1 m of latitude: wide enough for rounding, far below the
            // 0.01 degree steps between the later moves, so an old position cannot pass for the
            // new one.
            return vehicle && qAbs(vehicle->coordinate().latitude() - lat) < 1e-6
                   && qAbs(vehicle->coordinate().longitude() - lon) < 1e-6;
        },
        ZvtTest::scaledMs(10000));
}

// Writes the bounds and one triangular building on their south-west, south-east and north-east
// corners. An empty string means that the file could not be opened.
QString Viewer3DManagerTest::_writeOsm(const QString &name, double south, double west, double north, double east)
{
    const QString path = _dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    // Each arg() replaces every occurrence of the lowest remaining placeholder, so south fills %1
    // in the bounds and in two nodes at once.
    file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n"
                              " <bounds minlat=\"%1\" minlon=\"%2\" maxlat=\"%3\" maxlon=\"%4\"/>\n"
                              " <node id=\"1\" lat=\"%1\" lon=\"%2\"/>\n <node id=\"2\" lat=\"%1\" lon=\"%4\"/>\n"
                              " <node id=\"3\" lat=\"%3\" lon=\"%4\"/>\n"
                              " <way id=\"10\"><nd ref=\"1\"/><nd ref=\"2\"/><nd ref=\"3\"/><nd ref=\"1\"/>"
                              "<tag k=\"building\" v=\"yes\"/></way>\n</osm>\n")
                   .arg(south, 0, 'f', 7)
                   .arg(west, 0, 'f', 7)
                   .arg(north, 0, 'f', 7)
                   .arg(east, 0, 'f', 7)
                   .toUtf8());
    // The QFile closes on return, so the text is on disk before the caller hands the path to the
    // parser.
    return path;
}

void Viewer3DManagerTest::qmlTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("creatable");
    QTest::newRow("Viewer3DQmlBackend") << "Viewer3DQmlBackend" << false;
    QTest::newRow("OsmParser") << "OsmParser" << false;
    QTest::newRow("GeoCoordinateType") << "GeoCoordinateType" << true;
    QTest::newRow("CityMapGeometry") << "CityMapGeometry" << true;
    QTest::newRow("Viewer3DManager") << "Viewer3DManager" << true;
    QTest::newRow("Viewer3DTerrainGeometry") << "Viewer3DTerrainGeometry" << true;
    QTest::newRow("Viewer3DTerrainTexture") << "Viewer3DTerrainTexture" << true;
}

void Viewer3DManagerTest::qmlTypes()
{
    QFETCH(QString, type);
    QFETCH(bool, creatable);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import Zavolta.Viewer3D 1.0\n%1 {}\n").arg(type).toUtf8(), QUrl());
    std::unique_ptr<QObject> object(component.create());
    QCOMPARE(bool(object), creatable);
    if (!creatable) {
        // A misspelt type or a failed import gives no object either; the message shows that the
        // type is known and was registered as not creatable.
        QVERIFY2(component.errorString().contains(QStringLiteral("Reference only")), qPrintable(component.errorString()));
    }
}

void Viewer3DManagerTest::managerOwnsParserAndBackend()
{
    // On the heap, so that the test can delete it and watch both QPointers turn null.
    auto *manager = new Viewer3DManager;
    QPointer<OsmParser> parser = manager->osmParser();
    QPointer<Viewer3DQmlBackend> backend = manager->qmlBackend();
    QVERIFY(parser && backend);
    QCOMPARE(backend->parent(), manager);
    // Without a parent no QObject tree deletes the parser; the manager has to do it itself. As no
    // event loop runs between the delete and the checks, a deferred deletion would fail them.
    QCOMPARE(parser->parent(), nullptr);
    QVERIFY(!backend->gpsRef().isValid());
    QCOMPARE(backend->gpsRefSource(), Viewer3DQmlBackend::None);
    delete manager;
    QVERIFY(!parser);
    QVERIFY(!backend);
}

void Viewer3DManagerTest::referenceFromVehicleAndMap()
{
    // The vehicle starts on the equator: latitude 0 never makes the reference, nor does longitude 0.
    _sim = new ZvtSimVehicle;
    // The altitude of 480 gives the later check for a reference altitude of 0 something to tell
    // apart.
    _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "10", "--set", "state.lat=0", "--set", "state.lon=8.5",
                                                     "--set", "state.alt=480"});
    QVERIFY(_config);
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), ZvtTest::scaledMs(15000));
    QVERIFY(_moveVehicle(0.0, 8.5));

    Viewer3DManager manager;
    Viewer3DQmlBackend *backend = manager.qmlBackend();
    QSignalSpy changed(backend, &Viewer3DQmlBackend::gpsRefChanged);
    QVERIFY(_moveVehicle(47.3, 0.0));
    // Nothing announces a change that does not happen, so a fixed wait gives an unwanted one time
    // to show.
    QTest::qWait(500);
    QCOMPARE(changed.size(), 0);
    QVERIFY(!backend->gpsRef().isValid());

    // The first usable position is the reference, at altitude 0; later ones do not move it.
    QVERIFY(_moveVehicle(47.4, 8.5));
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(backend->gpsRefSource(), Viewer3DQmlBackend::VehicleSource);
    QVERIFY(qAbs(backend->gpsRef().latitude() - 47.4) < 1e-6);
    QVERIFY(qAbs(backend->gpsRef().longitude() - 8.5) < 1e-6);
    QCOMPARE(backend->gpsRef().altitude(), 0.0);
    QVERIFY(_moveVehicle(47.41, 8.51));
    QTest::qWait(300);
    QCOMPARE(changed.size(), 1);
    QVERIFY(qAbs(backend->gpsRef().latitude() - 47.4) < 1e-6);

    // A loaded map wins: the centre of its bounds, and vehicle positions no longer count.
    const QString osm = _writeOsm(QStringLiteral("map.osm"), 47.0, 8.0, 47.01, 8.01);
    QVERIFY(!osm.isEmpty());
    manager.osmParser()->parseOsmFile(osm);
    // Read before the event loop runs again: the request itself drops the reference, ahead of any
    // parse result.
    QCOMPARE(backend->gpsRefSource(), Viewer3DQmlBackend::None);
    QTRY_COMPARE_WITH_TIMEOUT(backend->gpsRefSource(), Viewer3DQmlBackend::OsmMap, ZvtTest::scaledMs(10000));
    // (47.0 + 47.01) / 2 = 47.005 and (8.0 + 8.01) / 2 = 8.005, far from the vehicle's 47.41,
    // 8.51.
    QVERIFY(qAbs(backend->gpsRef().latitude() - 47.005) < 1e-5);
    QVERIFY(qAbs(backend->gpsRef().longitude() - 8.005) < 1e-5);
    // Counted from here, because the number of changes during loading is not what is tested.
    const int afterMap = changed.size();
    QVERIFY(_moveVehicle(47.42, 8.52));
    QTest::qWait(300);
    QCOMPARE(changed.size(), afterMap);
    QCOMPARE(backend->gpsRefSource(), Viewer3DQmlBackend::OsmMap);

    // A new file request frees the reference: the next vehicle position takes it until that file's bounds do.
    manager.osmParser()->parseOsmFile(QStringLiteral("Please select an OSM file"));
    QCOMPARE(backend->gpsRefSource(), Viewer3DQmlBackend::None);
    // A place not used before, so the reference can only have come from this move.
    QVERIFY(_moveVehicle(47.43, 8.53));
    QTRY_COMPARE(backend->gpsRefSource(), Viewer3DQmlBackend::VehicleSource);
    QVERIFY(qAbs(backend->gpsRef().latitude() - 47.43) < 1e-6);
    QVERIFY(qAbs(backend->gpsRef().longitude() - 8.53) < 1e-6);
}

ZVT_VEHICLE_TEST_MAIN(Viewer3DManagerTest)

#include "Viewer3DManagerTest.moc"
