/*
 * Drives ZvtPositionManager with hand-built fixes and source switches, then checks its getters and
 * the exact sequence of signals it emits. A recorder attached after the starting state turns each
 * signal into a word, so one list comparison covers order, repeats and missing signals. The NMEA
 * test goes the long way instead, writing sentences into loopback sockets and letting the event
 * loop carry them to the manager. The simulated source is stepped by direct calls, so no test
 * waits for its interval. Each test builds its own manager or source and carries no position over
 * from another.
 */
#include "SimulatedPosition.h"
#include "VehicleTestSupport.h"
#include "ZvtPositionFix.h"
#include "ZvtPositionManager.h"
#include "ZvtTestApplication.h"

#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtPositioning/QNmeaPositionInfoSource>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Attributes = ZvtTest::PositionAttributes;

// Lets the table rows write coordinate and attributes as plain brace lists.
QGeoPositionInfo fix(const QGeoCoordinate &coordinate, const Attributes &attributes)
{
    return ZvtTest::positionFix(coordinate, attributes);
}

// The manager's change signals in the order they came.
class SignalRecorder : public QObject
{
public:
    // The recorder is the context object of each connection, so recording stops when it is
    // destroyed. Declare it after the manager and it goes first.
    explicit SignalRecorder(ZvtPositionManager *manager)
    {
        (void)connect(manager, &ZvtPositionManager::positionInfoUpdated, this, [this](const QGeoPositionInfo &info) {
            // Resets send the same signals as updates but with empty values; the suffix is what
            // tells the two apart in a list.
            names << (info.isValid() ? "info" : "info(invalid)");
        });
        (void)connect(manager, &ZvtPositionManager::gcsPositionChanged, this, [this](const QGeoCoordinate &position) {
            names << (position.isValid() ? "position" : "position(invalid)");
        });
        (void)connect(manager, &ZvtPositionManager::gcsHeadingChanged, this,
                      [this](qreal heading) { names << (std::isnan(heading) ? "heading(NaN)" : "heading"); });
        (void)connect(manager, &ZvtPositionManager::gcsPositionHorizontalAccuracyChanged, this,
                      [this](qreal accuracy) { names << (std::isinf(accuracy) ? "accuracy(inf)" : "accuracy"); });
    }
    QStringList names;
};

// An NMEA sentence with its checksum.
QByteArray sentence(const QByteArray &body)
{
    // The checksum is the XOR of the characters between the dollar sign and the asterisk, neither
    // included. It is sent as two hex digits, so a sum of 10 has to become "0A" and not "a".
    quint8 sum = 0;
    for (const char c : body) {
        sum ^= quint8(c);
    }
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// RMC and GGA sentences of one fix at 48°07.038' N, 11°31.000' E, 545.4 m, HDOP 0.9.
QByteArray nmeaFix(int second)
{
    // Each second gives a different time of day, 10 becoming "123510", while both sentences of one
    // fix share it.
    const QByteArray time = "1235" + QByteArray::number(second).rightJustified(2, '0');
    // RMC carries a course of 84.4 degrees but no accuracy for it; altitude and dilution of
    // precision come from GGA alone.
    return sentence("GPRMC," + time + ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W")
           + sentence("GPGGA," + time + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
}

} // namespace

// The station's position: the accuracy filters of each update, the order of the resets when sources switch,
// one connection per selected source, NMEA receivers on real sockets and the simulated source's walk.
class ZvtPositionManagerTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot with the _data suffix first, then runs the test of the same name once
    // for each row.
    void accuracyFilters_data();
    void accuracyFilters();
    void switchingResetsInOrder();
    void sameSourceTakesEachUpdateOnce();
    void nmeaReceiverReplacesTheLast();
    void simulatedSourceWalks();
};

// The columns after the update hold the state expected afterwards, followed by the signals in the
// order they must arrive.
void ZvtPositionManagerTest::accuracyFilters_data()
{
    QTest::addColumn<QGeoPositionInfo>("update");
    QTest::addColumn<QGeoCoordinate>("position");
    QTest::addColumn<double>("accuracy");
    QTest::addColumn<double>("heading");
    QTest::addColumn<QStringList>("expected");

    using A = QGeoPositionInfo;
    // NaN marks "no heading" in the table.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Every row starts from a station at (47, 8, 400) with 5 m accuracy and no heading.
    const QGeoCoordinate start(47, 8, 400);
    // The poor accuracy is still published, although the coordinate that came with it is refused.
    QTest::newRow("horizontal 150 m: accuracy only")
        << fix({47.1, 8.1, 400}, {{A::HorizontalAccuracy, 150}}) << start << 150.0 << nan
        << QStringList{"accuracy", "info"};
    // Exactly 100 m passes, so together with the row above the limit is at least 100 m and below
    // 150 m.
    QTest::newRow("horizontal 100 m: taken")
        << fix({47.1, 8.1, 400}, {{A::HorizontalAccuracy, 100}}) << QGeoCoordinate(47.1, 8.1, 400) << 100.0 << nan
        << QStringList{"accuracy", "position", "info"};
    // Both values within a thousandth of a degree of zero count as no position. The accuracy is
    // skipped too: the next row shows that a repeated 5 m would otherwise be signalled.
    QTest::newRow("latitude and longitude near zero: ignored")
        << fix({0.0005, -0.0009, 400}, {{A::HorizontalAccuracy, 5}}) << start << 5.0 << nan << QStringList{"info"};
    // One value near zero is a real place. Only the combination of both is refused.
    QTest::newRow("on the equator: taken")
        << fix({0.0005, 8.1, 400}, {{A::HorizontalAccuracy, 5}}) << QGeoCoordinate(0.0005, 8.1, 400) << 5.0 << nan
        << QStringList{"accuracy", "position", "info"};
    QTest::newRow("on the prime meridian: taken")
        << fix({47.1, -0.0002, 400}, {{A::HorizontalAccuracy, 5}}) << QGeoCoordinate(47.1, -0.0002, 400) << 5.0
        << nan << QStringList{"accuracy", "position", "info"};
    // Without the attribute the earlier 5 m stays and no accuracy signal is sent.
    QTest::newRow("no horizontal accuracy: not moved")
        << fix({47.1, 8.1, 400}, {}) << start << 5.0 << nan << QStringList{"info"};
    // Latitude and longitude equal the start, so once the altitude of 500 is refused nothing has
    // changed and the position signal stays away.
    QTest::newRow("vertical 12 m: old altitude")
        << fix({47, 8, 500}, {{A::HorizontalAccuracy, 5}, {A::VerticalAccuracy, 12}}) << start << 5.0 << nan
        << QStringList{"accuracy", "info"};
    // A change of altitude alone is enough for the position signal. The vertical limit lies
    // between 8 m and 12 m.
    QTest::newRow("vertical 8 m: new altitude")
        << fix({47, 8, 500}, {{A::HorizontalAccuracy, 5}, {A::VerticalAccuracy, 8}}) << QGeoCoordinate(47, 8, 500)
        << 5.0 << nan << QStringList{"accuracy", "position", "info"};
    // These rows leave out the horizontal accuracy, which keeps accuracy and position signals out
    // of the list and leaves the heading on its own.
    QTest::newRow("direction accuracy 45: no heading")
        << fix({47, 8, 400}, {{A::Direction, 90}, {A::DirectionAccuracy, 45}}) << start << 5.0 << nan
        << QStringList{"info"};
    QTest::newRow("direction accuracy 20: heading")
        << fix({47, 8, 400}, {{A::Direction, 90}, {A::DirectionAccuracy, 20}}) << start << 5.0 << 90.0
        << QStringList{"heading", "info"};
    // A direction counts only with a stated accuracy, just as a coordinate does.
    QTest::newRow("direction without accuracy: no heading")
        << fix({47, 8, 400}, {{A::Direction, 90}}) << start << 5.0 << nan << QStringList{"info"};
}

void ZvtPositionManagerTest::accuracyFilters()
{
    QFETCH(QGeoPositionInfo, update);
    QFETCH(QGeoCoordinate, position);
    QFETCH(double, accuracy);
    QFETCH(double, heading);
    QFETCH(QStringList, expected);

    ZvtPositionManager manager;
    // The vertical accuracy of 5 m is needed here, or the altitude of 400 would not be taken into
    // the starting position.
    manager._positionUpdated(fix({47, 8, 400}, {{QGeoPositionInfo::HorizontalAccuracy, 5},
                                                {QGeoPositionInfo::VerticalAccuracy, 5}}));
    QCOMPARE(manager.gcsPosition(), QGeoCoordinate(47, 8, 400));

    // Attached only now, so the signals of the starting fix are not in the list.
    SignalRecorder recorder(&manager);
    manager._positionUpdated(update);
    QCOMPARE(recorder.names, expected);
    QCOMPARE(manager.gcsPosition(), position);
    QCOMPARE(manager.gcsPositionHorizontalAccuracy(), accuracy);
    // First both must agree on whether there is a heading; the number is compared only if there is
    // one.
    QCOMPARE(std::isnan(manager.gcsHeading()), std::isnan(heading));
    if (!std::isnan(heading)) {
        QCOMPARE(manager.gcsHeading(), heading);
    }
    // The last info is the update as received, even when the filters refused its position or
    // heading.
    QCOMPARE(manager.lastPositionInfo(), update);
}

void ZvtPositionManagerTest::switchingResetsInOrder()
{
    // In test runs the simulated source is the first.
    ZvtPositionManager manager;
    manager.init();
    QVERIFY(qobject_cast<SimulatedPosition *>(manager.currentSource()));
    // Fills position, heading and accuracy, so that the reset has something to clear in each of
    // them.
    manager._positionUpdated(fix({47, 8, 400}, {{QGeoPositionInfo::HorizontalAccuracy, 3},
                                                {QGeoPositionInfo::Direction, 10},
                                                {QGeoPositionInfo::DirectionAccuracy, 5}}));
    QVERIFY(manager.gcsPosition().isValid());

    SignalRecorder recorder(&manager);
    // The base station has no source object. Leaving the running simulated source is what triggers
    // the reset.
    manager._setPositionSource(ZvtPositionManager::SourceRtkBase);
    // The info goes first here, whereas in a normal update it comes last.
    QCOMPARE(recorder.names, (QStringList{"info(invalid)", "position(invalid)", "heading(NaN)", "accuracy(inf)"}));
    QVERIFY(!manager.currentSource());
    QVERIFY(!manager.gcsPosition().isValid());
    // An unknown accuracy is infinity, not zero, so it cannot pass for a perfect one.
    QVERIFY(std::isinf(manager.gcsPositionHorizontalAccuracy()));

    // Again: nothing runs, nothing is reset. The base station's fixes come in directly.
    recorder.names.clear();
    manager._setPositionSource(ZvtPositionManager::SourceRtkBase);
    QVERIFY(recorder.names.isEmpty());
    manager._positionUpdated(fix({47.2, 8.2, 410}, {{QGeoPositionInfo::HorizontalAccuracy, 2}}));
    QCOMPARE(manager.gcsPosition().latitude(), 47.2);

    // A source selected while none runs resets nothing: the pushed position stays.
    recorder.names.clear();
    manager._setPositionSource(ZvtPositionManager::SourceSimulated);
    QVERIFY(manager.currentSource());
    QVERIFY(recorder.names.isEmpty());
    QCOMPARE(manager.gcsPosition().latitude(), 47.2);
    manager._setPositionSource(ZvtPositionManager::SourceNmea); // no receiver found yet
    QVERIFY(!manager.currentSource());
    QCOMPARE(recorder.names, (QStringList{"info(invalid)", "position(invalid)", "heading(NaN)", "accuracy(inf)"}));

    // Without a position the reset leaves the position signal quiet.
    manager._setPositionSource(ZvtPositionManager::SourceSimulated);
    // The position is still invalid from the previous reset. Heading and accuracy are signalled
    // again below although they are already empty.
    recorder.names.clear();
    manager._setPositionSource(ZvtPositionManager::SourceSystem); // none in test runs
    QCOMPARE(recorder.names, (QStringList{"info(invalid)", "heading(NaN)", "accuracy(inf)"}));
}

// If selecting the same source again added another connection, one step of the source would reach
// the manager several times.
void ZvtPositionManagerTest::sameSourceTakesEachUpdateOnce()
{
    ZvtPositionManager manager;
    manager.init();
    manager._setPositionSource(ZvtPositionManager::SourceSimulated);
    manager._setPositionSource(ZvtPositionManager::SourceSimulated);
    manager._setPositionSource(2); // restarts the current one
    auto *simulated = qobject_cast<SimulatedPosition *>(manager.currentSource());
    QVERIFY(simulated);
    QCOMPARE(simulated->updateInterval(), 1000);

    QSignalSpy updates(&manager, &ZvtPositionManager::positionInfoUpdated);
    // Called directly and counted at once: no event loop runs in between, so a timed update cannot
    // slip into the count.
    simulated->_updatePosition();
    QCOMPARE(updates.count(), 1);
    // The simulated fixes state no accuracy: the station stays where it was.
    QVERIFY(!manager.gcsPosition().isValid());
    // The fix arrived and is kept as the last info, although it did not move the station.
    QCOMPARE(manager.lastPositionInfo().coordinate(), simulated->lastKnownPosition().coordinate());
}

void ZvtPositionManagerTest::nmeaReceiverReplacesTheLast()
{
    QTcpServer server;
    // No port is given, so the system picks a free one and parallel runs do not collide.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // The clients play the receivers. The manager reads the server's ends, which belong to the
    // server and so outlive the manager declared after it.
    std::unique_ptr<QTcpSocket> clients[2];
    QTcpSocket *devices[2] = {};
    for (int i = 0; i < 2; i++) {
        clients[i] = std::make_unique<QTcpSocket>();
        clients[i]->connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(clients[i]->waitForConnected(5000));
        // The connection may already be queued, so that is asked before blocking. Accepting it
        // before the next client connects keeps devices[i] paired with clients[i].
        QVERIFY(server.hasPendingConnections() || server.waitForNewConnection(5000));
        devices[i] = server.nextPendingConnection();
        QVERIFY(devices[i]);
    }

    ZvtPositionManager manager;
    manager.setNmeaSourceDevice(devices[0]);
    manager.setNmeaSourceDevice(devices[1]);
    // The sources are children of the manager. No event loop has run yet, so a replaced source
    // that was only scheduled for deletion would still be counted.
    const QList<QNmeaPositionInfoSource *> sources = manager.findChildren<QNmeaPositionInfoSource *>();
    QCOMPARE(sources.count(), 1);
    QCOMPARE(sources.first()->device(), devices[1]);
    QCOMPARE(manager.currentSource(), sources.first());

    // The first receiver is no longer read.
    QSignalSpy updates(&manager, &ZvtPositionManager::positionInfoUpdated);
    for (int second = 10; second < 14; second++) {
        clients[0]->write(nmeaFix(second));
    }
    QVERIFY(clients[0]->waitForBytesWritten(5000));
    // Runs the event loop, giving wrongly connected sentences time to arrive; without it the count
    // of zero would prove nothing.
    QTest::qWait(500);
    QCOMPARE(updates.count(), 0);

    // The second one is: the accuracy from the dilution of precision, no heading without its accuracy.
    for (int second = 20; second < 25; second++) {
        clients[1]->write(nmeaFix(second));
    }
    // The accuracy works out at 2 * 0.9 * 5.1 = 9.18 m, well under the 100 m limit, so the
    // position is taken.
    QTRY_VERIFY_WITH_TIMEOUT(manager.gcsPosition().isValid(), 10000);
    // NMEA packs degrees and minutes together: 4807.038 is 48 + 7.038 / 60 = 48.1173, and
    // 01131.000 is 11 + 31 / 60 = 11.51667.
    QVERIFY(std::abs(manager.gcsPosition().latitude() - 48.1173) < 1e-6);
    QVERIFY(std::abs(manager.gcsPosition().longitude() - 11.516666) < 1e-5);
    // Qt's NMEA source states twice the dilution of precision times the range error (a 95 % radius).
    QVERIFY2(std::abs(manager.gcsPositionHorizontalAccuracy() - 2 * 0.9 * 5.1) < 1e-6,
             qPrintable(QString::number(manager.gcsPositionHorizontalAccuracy())));
    QVERIFY(std::isnan(manager.gcsHeading()));
    // How many of the five fixes have arrived by now depends on timing, so only a minimum is
    // checked.
    QVERIFY(updates.count() >= 1);
}

void ZvtPositionManagerTest::simulatedSourceWalks()
{
    SimulatedPosition source;
    // The source has a position before it is started.
    const QGeoCoordinate start = source.lastKnownPosition().coordinate();
    QCOMPARE(start, QGeoCoordinate(47.397742, 8.5455941, 488));
    source.setUpdateInterval(1000);
    source.startUpdates();
    QSignalSpy updates(&source, &QGeoPositionInfoSource::positionUpdated);

    source._updatePosition();
    QCOMPARE(updates.count(), 1);
    const QGeoCoordinate step = source.lastKnownPosition().coordinate();
    // One step is 0.5 m to the north-east and 0.1 m up, taking the altitude from 488 to 488.1.
    QVERIFY(std::abs(start.distanceTo(step) - 0.5) < 0.01);
    QVERIFY(std::abs(start.azimuthTo(step) - 45) < 0.1);
    QVERIFY(std::abs(step.altitude() - 488.1) < 1e-9);

    // A vehicle's home: the walk goes on from there.
    const QGeoCoordinate home(46.5, 6.6, 380);
    // An invalid home is ignored and must not throw the walk off its place.
    source._vehicleHomePositionChanged(QGeoCoordinate());
    QCOMPARE(source.lastKnownPosition().coordinate(), step);
    source._vehicleHomePositionChanged(home);
    source._updatePosition();
    QVERIFY(std::abs(home.distanceTo(source.lastKnownPosition().coordinate()) - 0.5) < 0.01);

    // A single update is never answered.
    QSignalSpy errors(&source, &QGeoPositionInfoSource::errorOccurred);
    // The error is sent within the call itself, so it can be counted without waiting.
    source.requestUpdate();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().value<QGeoPositionInfoSource::Error>(), QGeoPositionInfoSource::UpdateTimeoutError);
    source.stopUpdates();
}

ZVT_VEHICLE_TEST_MAIN(ZvtPositionManagerTest)

#include "ZvtPositionManagerTest.moc"
