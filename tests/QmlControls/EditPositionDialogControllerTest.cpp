/*
 * Checks EditPositionDialogController by filling its facts from a coordinate, editing them as a
 * user would and calling the matching setFrom method. The outcome is read from the coordinate, the
 * facts and the number of coordinateChanged signals. Expected UTM and MGRS values come from the
 * GeoConvert command line tool, which must be on the path, so the conversions are compared with an
 * independent implementation. The last test connects a simulated vehicle and takes over its
 * position.
 */
#include "EditPositionDialogController.h"
#include "Fact.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QProcess>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// GeoConvert's answer for one input line with the given output option ("-u" UTM, "-m" MGRS, "-g" geographic).
QString geoConvert(const QString &option, const QString &input)
{
    // An empty answer means the tool did not start or finish in time. Callers check the number of
    // parts before indexing, so this fails the test and does not crash it.
    QProcess process;
    process.start(QStringLiteral("GeoConvert"), {option, QStringLiteral("-p"), QStringLiteral("3")});
    process.write(input.toUtf8() + '\n');
    // GeoConvert reads until its input ends; with the channel open it would wait for more lines
    // and never exit.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// GeoConvert's MGRS at 1 m, the precision of the dialog.
QString oracleMgrs(double lat, double lon)
{
    // Nine decimals of a degree are about 0.1 mm, so writing the input as text does not push the
    // point into a neighbouring 1 m square.
    QProcess process;
    process.start(QStringLiteral("GeoConvert"), {QStringLiteral("-m"), QStringLiteral("-p"), QStringLiteral("0")});
    process.write(QStringLiteral("%1 %2\n").arg(lat, 0, 'f', 9).arg(lon, 0, 'f', 9).toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The text is taken by value, so the caller's string keeps its spaces.
QString noSpaces(QString text)
{
    return text.remove(QLatin1Char(' '));
}

} // namespace

// The position editor's controller: its forms against GeoConvert, failed entries and the vehicle's position.
class EditPositionDialogControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void factsAndMetaData();
    void initValues_data();
    void initValues();
    void polarLeavesUtmFacts();
    void setFromGeoKeepsAltitude();
    void setFromUtm();
    void unconvertibleEntriesRestoreFacts_data();
    void unconvertibleEntriesRestoreFacts();
    void mgrsWithOrWithoutSpaces();
    void setFromVehicle();
};

void EditPositionDialogControllerTest::factsAndMetaData()
{
    EditPositionDialogController controller;
    // A new controller has no valid coordinate, yet its number facts already read as zero.
    QVERIFY(!controller.coordinate().isValid());
    QCOMPARE(controller.latitude()->name(), QStringLiteral("Latitude"));
    QCOMPARE(controller.latitude()->rawValue().toDouble(), 0.0);
    QCOMPARE(controller.latitude()->rawMax().toDouble(), 90.0);
    QCOMPARE(controller.longitude()->rawMin().toDouble(), -180.0);
    QCOMPARE(controller.easting()->decimalPlaces(), 7);
    QCOMPARE(controller.zone()->rawMin().toInt(), 1);
    QCOMPARE(controller.zone()->rawMax().toInt(), 60);
    // The order fixes the raw values used by the other tests: 0 is North, 1 is South.
    QCOMPARE(controller.hemisphere()->enumStrings(), (QStringList{"North", "South"}));
    QCOMPARE(controller.mgrs()->rawValue().toString(), QString());
    QCOMPARE(controller.mgrs()->shortDescription(), QStringLiteral("MGRS coordinate"));
    // As a child of the controller the fact is destroyed with it.
    QCOMPARE(controller.zone()->parent(), &controller);
}

void EditPositionDialogControllerTest::initValues_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<int>("zone");
    QTest::addColumn<int>("hemisphere");

    // Zones are 6 degrees wide and counted from 180 degrees west: (18.4 + 180) / 6 = 33.07, so 33
    // full zones lie to the west and this is zone 34.
    QTest::newRow("Cape Town, zone 34 South") << -33.9 << 18.4 << 34 << 1;
    QTest::newRow("Zurich, zone 32 North") << 47.37 << 8.54 << 32 << 0;
    // Just below zero longitude: (-0.12 + 180) / 6 = 29.98 gives zone 30. Rounding towards zero
    // before the shift would give 31.
    QTest::newRow("west of Greenwich") << 51.5 << -0.12 << 30 << 0;
}

void EditPositionDialogControllerTest::initValues()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(int, zone);
    QFETCH(int, hemisphere);

    EditPositionDialogController controller;
    controller.setCoordinate(QGeoCoordinate(latitude, longitude, 12));
    controller.initValues();
    QCOMPARE(controller.latitude()->rawValue().toDouble(), latitude);
    QCOMPARE(controller.longitude()->rawValue().toDouble(), longitude);
    QCOMPARE(controller.zone()->rawValue().toInt(), zone);
    QCOMPARE(controller.hemisphere()->rawValue().toInt(), hemisphere);

    // "34s 261234.567 6245678.901"
    const QStringList utm = geoConvert(QStringLiteral("-u"), QStringLiteral("%1 %2").arg(latitude).arg(longitude))
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Zone with hemisphere letter, easting and northing.
    QCOMPARE(utm.size(), 3);
    QCOMPARE(utm[0], QStringLiteral("%1%2").arg(zone).arg(hemisphere ? QLatin1Char('s') : QLatin1Char('n')));
    // One centimetre of tolerance, coarser than the millimetres GeoConvert prints.
    QVERIFY(qAbs(controller.easting()->rawValue().toDouble() - utm[1].toDouble()) < 0.01);
    QVERIFY(qAbs(controller.northing()->rawValue().toDouble() - utm[2].toDouble()) < 0.01);

    // Spaces between the parts; the same reference as the oracle's.
    const QString mgrs = controller.mgrs()->rawValue().toString();
    // Two spaces make three parts: zone and square letters, easting digits, northing digits, as in
    // "34HBH 12345 67890".
    QVERIFY2(mgrs.count(QLatin1Char(' ')) == 2, qPrintable(mgrs));
    QCOMPARE(noSpaces(mgrs), oracleMgrs(latitude, longitude));
}

// UTM ends at 84 degrees north, so a point at 85 has no zone, easting or northing to show.
void EditPositionDialogControllerTest::polarLeavesUtmFacts()
{
    EditPositionDialogController controller;
    controller.setCoordinate(QGeoCoordinate(-33.9, 18.4));
    controller.initValues();
    // Kept for comparison, since the UTM facts must still show the first point after the second
    // one is loaded.
    const double easting = controller.easting()->rawValue().toDouble();
    const double northing = controller.northing()->rawValue().toDouble();

    controller.setCoordinate(QGeoCoordinate(85.0, 10.0));
    controller.initValues();
    QCOMPARE(controller.latitude()->rawValue().toDouble(), 85.0);
    QCOMPARE(controller.longitude()->rawValue().toDouble(), 10.0);
    // Zone 34 South is left over from the first coordinate and does not describe the polar point.
    QCOMPARE(controller.zone()->rawValue().toInt(), 34);
    QCOMPARE(controller.hemisphere()->rawValue().toInt(), 1);
    QCOMPARE(controller.easting()->rawValue().toDouble(), easting);
    QCOMPARE(controller.northing()->rawValue().toDouble(), northing);
    // MGRS does cover the poles, through a separate polar grid, so this fact is updated while the
    // UTM ones are not.
    QCOMPARE(noSpaces(controller.mgrs()->rawValue().toString()), oracleMgrs(85.0, 10.0));
}

void EditPositionDialogControllerTest::setFromGeoKeepsAltitude()
{
    EditPositionDialogController controller;
    controller.setCoordinate(QGeoCoordinate(47, 8, 432));
    controller.initValues();
    QSignalSpy changed(&controller, &EditPositionDialogController::coordinateChanged);
    // Applying the form always signals, in contrast to setFromVehicle(), which stays quiet when
    // the position is the same.
    controller.setFromGeo();
    QCOMPARE(changed.count(), 1); // unchanged values still tell

    controller.latitude()->setRawValue(46.5);
    controller.longitude()->setRawValue(7.25);
    controller.setFromGeo();
    QCOMPARE(changed.count(), 2);
    // The geographic form has no altitude, so the 432 m are carried over from the old coordinate.
    QCOMPARE(controller.coordinate(), QGeoCoordinate(46.5, 7.25, 432));
}

void EditPositionDialogControllerTest::setFromUtm()
{
    EditPositionDialogController controller;
    controller.setCoordinate(QGeoCoordinate(47, 8, 55));
    controller.initValues();
    QSignalSpy changed(&controller, &EditPositionDialogController::coordinateChanged);

    // The start lies in zone 32 North. Changing all four facts shows that zone and hemisphere are
    // read from the form, not kept from the old point.
    controller.zone()->setRawValue(34);
    controller.hemisphere()->setRawValue(1);
    controller.easting()->setRawValue(261000.0);
    controller.northing()->setRawValue(6245000.0);
    controller.setFromUTM();
    QCOMPARE(changed.count(), 1);

    const QStringList geo = geoConvert(QStringLiteral("-g"), QStringLiteral("34s 261000 6245000"))
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(geo.size(), 2);
    // A millionth of a degree of latitude is about 11 cm.
    QVERIFY(qAbs(controller.coordinate().latitude() - geo[0].toDouble()) < 1e-6);
    QVERIFY(qAbs(controller.coordinate().longitude() - geo[1].toDouble()) < 1e-6);
    QCOMPARE(controller.coordinate().altitude(), 55.0);
}

void EditPositionDialogControllerTest::unconvertibleEntriesRestoreFacts_data()
{
    // Selects which form is applied; the column of the other form is a filler in that row.
    QTest::addColumn<bool>("mgrsForm");
    QTest::addColumn<QString>("mgrs");
    QTest::addColumn<double>("easting");

    // Eastings are measured around 500 km at the middle of the zone, so 9000 km is far beyond it.
    QTest::newRow("UTM easting far outside its zone") << false << QString() << 9.0e6;
    QTest::newRow("UTM negative easting") << false << QString() << -3.0e6;
    QTest::newRow("MGRS garbage") << true << QStringLiteral("hello") << 0.0;
    // Easting and northing need equally many digits; 3 + 4 = 7 cannot be halved.
    QTest::newRow("MGRS odd digits") << true << QStringLiteral("34HBH 123 4567") << 0.0;
    // Well formed except for the zone, which ends at 60.
    QTest::newRow("MGRS bad zone") << true << QStringLiteral("99HBH1234567890") << 0.0;
    QTest::newRow("MGRS empty") << true << QString() << 0.0;
}

void EditPositionDialogControllerTest::unconvertibleEntriesRestoreFacts()
{
    QFETCH(bool, mgrsForm);
    QFETCH(QString, mgrs);
    QFETCH(double, easting);

    const QGeoCoordinate start(-33.9, 18.4, 20);
    EditPositionDialogController controller;
    controller.setCoordinate(start);
    controller.initValues();
    // The texts and numbers the facts must return to after the failed entry.
    const QString startMgrs = controller.mgrs()->rawValue().toString();
    const double startEasting = controller.easting()->rawValue().toDouble();
    QSignalSpy changed(&controller, &EditPositionDialogController::coordinateChanged);

    // This edit belongs to neither form under test. Its return to -33.9 below shows that a failure
    // reloads the other facts too, not just the rejected one.
    controller.latitude()->setRawValue(10.0);
    if (mgrsForm) {
        controller.mgrs()->setRawValue(mgrs);
        controller.setFromMGRS();
    } else {
        // Zone, hemisphere and northing stay valid, so the easting alone causes the failure.
        controller.easting()->setRawValue(easting);
        controller.setFromUTM();
    }
    // A rejected entry leaves the coordinate alone and tells no listener of a change.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(controller.coordinate(), start);
    QCOMPARE(controller.latitude()->rawValue().toDouble(), -33.9);
    QCOMPARE(controller.easting()->rawValue().toDouble(), startEasting);
    QCOMPARE(controller.zone()->rawValue().toInt(), 34);
    QCOMPARE(controller.mgrs()->rawValue().toString(), startMgrs);
}

void EditPositionDialogControllerTest::mgrsWithOrWithoutSpaces()
{
    const QString reference = oracleMgrs(-33.9, 18.4);
    // An empty reference would mean that GeoConvert gave no answer.
    QVERIFY(!reference.isEmpty());
    // The oracle's centre of the 1 m square.
    const QStringList centre =
        geoConvert(QStringLiteral("-g"), reference).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(centre.size(), 2);

    // Cuts after the 5 characters of zone and square and again after 5 digits of easting. The
    // fixed positions hold because zone 34 has two digits.
    const QString spaced = reference.left(5) + QLatin1Char(' ') + reference.mid(5, 5) + QLatin1Char(' ')
                           + reference.mid(10);
    QList<QGeoCoordinate> results;
    for (const QString &text : {reference, spaced}) {
        EditPositionDialogController controller;
        // Supplies only the altitude of 7 m, which the reference cannot express; latitude and
        // longitude are replaced.
        controller.setCoordinate(QGeoCoordinate(0, 0, 7));
        controller.mgrs()->setRawValue(text);
        QSignalSpy changed(&controller, &EditPositionDialogController::coordinateChanged);
        controller.setFromMGRS();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(controller.coordinate().altitude(), 7.0);
        results.append(controller.coordinate());
    }
    QCOMPARE(results[0], results[1]);
    // The tolerance of about 0.1 m is tighter than the 0.5 m from the centre to an edge of the
    // square, so returning a corner would fail.
    QVERIFY(qAbs(results[0].latitude() - centre[0].toDouble()) < 1e-6);
    QVERIFY(qAbs(results[0].longitude() - centre[1].toDouble()) < 1e-6);
}

void EditPositionDialogControllerTest::setFromVehicle()
{
    EditPositionDialogController controller;
    controller.setCoordinate(QGeoCoordinate(47, 8, 10));
    QSignalSpy changed(&controller, &EditPositionDialogController::coordinateChanged);
    controller.setFromVehicle(); // no vehicle: nothing
    QCOMPARE(changed.count(), 0);

    VehicleTestPeer peer;
    Vehicle *vehicle = VehicleTest::connectVehicle(&peer);
    QVERIFY(vehicle);
    // The vehicle becomes the active one through the event loop, and setFromVehicle() does nothing
    // until there is one.
    QTRY_COMPARE_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), vehicle, 10000);
    mavlink_global_position_int_t position{};
    // MAVLink sends degrees times 1e7 as integers, -33.9 becoming -339000000. Even 180 degrees,
    // 1.8e9, fits into 32 bits.
    position.lat = int32_t(-33.9 * 1e7);
    position.lon = int32_t(18.4 * 1e7);
    // Altitudes are in millimetres: 120 m above sea level and 20 m above home.
    position.alt = 120000;
    position.relative_alt = 20000;
    peer.send(VehicleTest::pack(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, position));
    // The message arrives asynchronously; without this wait the controller could copy a position
    // from before it.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(vehicle->coordinate().latitude() + 33.9) < 1e-6, 10000);

    controller.setFromVehicle();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(controller.coordinate(), vehicle->coordinate());
    // The altitude is the vehicle's here, not the earlier 10 m that the other forms would have
    // kept.
    QCOMPARE(controller.coordinate().altitude(), vehicle->coordinate().altitude());
    controller.setFromVehicle(); // same position: no second signal
    QCOMPARE(changed.count(), 1);
    // Closes the link and waits until the vehicle is gone, so it does not outlast the peer. The
    // vehicle pointer must not be used after this.
    peer.closeLink();
    QVERIFY(VehicleTest::waitForNoVehicles(10000));
}

ZVT_VEHICLE_TEST_MAIN(EditPositionDialogControllerTest)
#include "EditPositionDialogControllerTest.moc"
