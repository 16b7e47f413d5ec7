#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <optional>

namespace {

QStringList s_spoken;
QtMessageHandler s_previousHandler = nullptr;

// The link manager writes every text it speaks as a debug line "say: <text>".
void captureSpeech(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "zvt.vehicle.vehiclelinkmanager") == 0 &&
        message.startsWith(QLatin1String("say: "))) {
        QString text = message.mid(5);
        if (text.startsWith(QLatin1Char('"'))) {
            text = text.mid(1, text.size() - 2);
        }
        s_spoken << text;
    }
    if (s_previousHandler) {
        s_previousHandler(type, context, message);
    }
}

} // namespace

// The links of one vehicle: several UDP links of the test, silence and its end, the primary link.
class VehicleLinkManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstMessageAddsLink();
    void savedLinkRemembersVehicle();
    void silenceLosesCommunicationAndNextMessageRegainsIt();
    void lostCheckCanBeSwitchedOff();
    void radioStatusIsNotTheVehicle();
    void autoDisconnectClosesVehicle();
    void secondLinkTakesOver();
    void highLatencyLink();
    void boardIdentityConflict();
    void gateNeedsOneAircraft_data();
    void gateNeedsOneAircraft();
    void allLinksRemovedOnce();
    void primaryLinkByName();

private:
    VehicleTestPeer *_peer(const QString &name, bool highLatency = false, bool dynamic = true);
    /// Keeps a link alive with a heartbeat of the vehicle seven times within the silence that loses it.
    void _keepAlive(VehicleTestPeer *peer, int vehicleId = 1);
    static ZvtTestApplication *_app() { return qobject_cast<ZvtTestApplication *>(qApp); }
    static mavlink_message_t _autopilotVersion(uint8_t firstByte, uint8_t sysid = 1);
    /// GLOBAL_POSITION_INT of vehicle 1 at this many metres north of a fixed point.
    static mavlink_message_t _position(double north);

    QList<VehicleTestPeer *> _peers;
    QList<QTimer *> _keepAlives;
};

void VehicleLinkManagerTest::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("zvt.vehicle.vehiclelinkmanager.debug=true"));
    s_previousHandler = qInstallMessageHandler(captureSpeech);
}

void VehicleLinkManagerTest::init()
{
    s_spoken.clear();
    _app()->clearAppMessages();
}

void VehicleLinkManagerTest::cleanup()
{
    qDeleteAll(_keepAlives);
    _keepAlives.clear();
    qDeleteAll(_peers);
    _peers.clear();
    QVERIFY(VehicleTest::waitForNoVehicles());
}

VehicleTestPeer *VehicleLinkManagerTest::_peer(const QString &name, bool highLatency, bool dynamic)
{
    auto *peer = new VehicleTestPeer(name, highLatency, dynamic);
    _peers.append(peer);
    return peer;
}

void VehicleLinkManagerTest::_keepAlive(VehicleTestPeer *peer, int vehicleId)
{
    auto *timer = new QTimer;
    (void)connect(timer, &QTimer::timeout, peer, [peer, vehicleId]() { peer->send(VehicleTest::heartbeat(uint8_t(vehicleId))); });
    timer->start(ZvtTimerScale::ms(VehicleLinkManager::heartbeatMaxElapsedMsecs / 7));
    _keepAlives.append(timer);
}

mavlink_message_t VehicleLinkManagerTest::_autopilotVersion(uint8_t firstByte, uint8_t sysid)
{
    mavlink_autopilot_version_t version{};
    for (int i = 0; i < 18; ++i) {
        version.uid2[i] = uint8_t(firstByte + i);
    }
    return VehicleTest::pack(MAVLINK_MSG_ID_AUTOPILOT_VERSION, version, sysid, 1);
}

mavlink_message_t VehicleLinkManagerTest::_position(double north)
{
    const QGeoCoordinate at = QGeoCoordinate(46.5191, 6.5668).atDistanceAndAzimuth(north, 0);
    mavlink_global_position_int_t position{};
    position.lat = int32_t(std::lround(at.latitude() * 1e7));
    position.lon = int32_t(std::lround(at.longitude() * 1e7));
    position.relative_alt = 10000;
    return VehicleTest::pack(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, position, 1, 1);
}

void VehicleLinkManagerTest::firstMessageAddsLink()
{
    VehicleTestPeer *peer = _peer(QStringLiteral("Radio"));
    Vehicle *vehicle = VehicleTest::connectVehicle(peer, 1);
    QVERIFY(vehicle);
    VehicleLinkManager *links = vehicle->vehicleLinkManager();
    QCOMPARE(links->linkNames(), QStringList{"Radio"});
    QCOMPARE(links->linkStatuses(), QStringList{QString()});
    QCOMPARE(links->primaryLinkName(), QStringLiteral("Radio"));
    QCOMPARE(links->primaryLink().get(), peer->link());
    QVERIFY(!links->primaryLinkIsSimulation());
    QCOMPARE(links->linkIsSimulations(), QVariantList{false});
    QCOMPARE(peer->link()->vehicleReferenceCount(), 1);
    QCOMPARE(peer->configuration()->lastCntId(), 1);
    QCOMPARE(links->linkConfigurations(), QList<SharedLinkConfigurationPtr>{peer->configuration()});
    // A dynamic configuration writes nothing to the settings file.
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    QVERIFY(!settings->contains(QStringLiteral("LinkConfigurations/Link0/lastCntId")));
}

void VehicleLinkManagerTest::savedLinkRemembersVehicle()
{
    VehicleTestPeer *dynamicPeer = _peer(QStringLiteral("Dynamic"));
    VehicleTestPeer *savedPeer = _peer(QStringLiteral("Saved"), false, false);
    Vehicle *vehicle = VehicleTest::connectVehicle(dynamicPeer, 9);
    QVERIFY(vehicle);
    savedPeer->send(VehicleTest::heartbeat(9));
    QTRY_VERIFY(vehicle->vehicleLinkManager()->containsLink(savedPeer->link()));
    QCOMPARE(savedPeer->configuration()->lastCntId(), 9);
    // The saved configuration is the first (0th) saved entry of the link manager's list.
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    QCOMPARE(settings->value(QStringLiteral("LinkConfigurations/Link0/lastCntId")).toInt(), 9);
    QVERIFY(!settings->contains(QStringLiteral("LinkConfigurations/Link1/lastCntId")));
    settings->remove(QStringLiteral("LinkConfigurations"));
}

void VehicleLinkManagerTest::silenceLosesCommunicationAndNextMessageRegainsIt()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    VehicleTestPeer *peer = _peer(QStringLiteral("Radio"));
    // The silence is timed from each message of the vehicle, before the vehicle sees it: connected ahead of
    // the vehicle, this clock never runs behind the vehicle link manager's own.
    QElapsedTimer sinceMessage;
    QObject receiver;
    (void)connect(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived, &receiver,
                  [&sinceMessage, peer](LinkInterface *link, const mavlink_message_t &message) {
                      if (link == peer->link() && message.sysid == 1 && message.msgid != MAVLINK_MSG_ID_RADIO_STATUS) {
                          sinceMessage.start();
                      }
                  });
    Vehicle *vehicle = VehicleTest::connectVehicle(peer, 1);
    QVERIFY(vehicle);
    VehicleLinkManager *links = vehicle->vehicleLinkManager();
    QSignalSpy lost(links, &VehicleLinkManager::communicationLostChanged);
    qint64 lostAfter = -1;
    (void)connect(links, &VehicleLinkManager::communicationLostChanged, &receiver, [&](bool communicationLost) {
        if (communicationLost && lostAfter < 0) {
            lostAfter = sinceMessage.elapsed();
        }
    });

    // Lost only after more than the limit of silence, found by a later check.
    QTRY_VERIFY_WITH_TIMEOUT(links->communicationLost(),
                             VehicleTest::protocolDeadline(VehicleLinkManager::heartbeatMaxElapsedMsecs));
    QVERIFY2(lostAfter > ZvtTimerScale::ms(VehicleLinkManager::heartbeatMaxElapsedMsecs), qPrintable(QString::number(lostAfter)));
    QCOMPARE(lost.count(), 1);
    QCOMPARE(links->linkStatuses(), QStringList{QStringLiteral("Comm Lost")});
    QCOMPARE(s_spoken, QStringList{QStringLiteral("communication lost")});

    peer->send(VehicleTest::heartbeat(1));
    QTRY_VERIFY(!links->communicationLost());
    QCOMPARE(lost.count(), 2);
    QCOMPARE(links->linkStatuses(), QStringList{QString()});
    QCOMPARE(s_spoken.last(), QStringLiteral("communication regained"));
    QVERIFY(_app()->appMessages().isEmpty());
}

void VehicleLinkManagerTest::lostCheckCanBeSwitchedOff()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    VehicleTestPeer *peer = _peer(QStringLiteral("Radio"));
    Vehicle *vehicle = VehicleTest::connectVehicle(peer, 1);
    QVERIFY(vehicle);
    VehicleLinkManager *links = vehicle->vehicleLinkManager();
    QSignalSpy enabled(links, &VehicleLinkManager::communicationLostEnabledChanged);
    links->setCommunicationLostEnabled(false);
    links->setCommunicationLostEnabled(false);
    QCOMPARE(enabled.count(), 1);
    // Well past the silence that would lose it and the check after it.
    QTest::qWait(ZvtTimerScale::ms(VehicleLinkManager::heartbeatMaxElapsedMsecs + 2 * VehicleLinkManager::commLostCheckMsecs));
    QVERIFY(!links->communicationLost());
    QCOMPARE(links->linkStatuses(), QStringList{QString()});
    QVERIFY(s_spoken.isEmpty());
}

void VehicleLinkManagerTest::radioStatusIsNotTheVehicle()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    VehicleTestPeer *peer = _peer(QStringLiteral("Radio"));
    Vehicle *vehicle = VehicleTest::connectVehicle(peer, 1);
    QVERIFY(vehicle);
    QTimer radio;
    (void)connect(&radio, &QTimer::timeout, this, [peer]() {
        mavlink_radio_status_t status{};
        status.rssi = 100;
        peer->send(VehicleTest::pack(MAVLINK_MSG_ID_RADIO_STATUS, status, 1, MAV_COMP_ID_UDP_BRIDGE));
    });
    radio.start(ZvtTimerScale::ms(400));
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->vehicleLinkManager()->communicationLost(),
                             VehicleTest::protocolDeadline(VehicleLinkManager::heartbeatMaxElapsedMsecs));
    QVERIFY(vehicle->messagesReceived() > 5);
}

void VehicleLinkManagerTest::autoDisconnectClosesVehicle()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    VehicleTestPeer *peer = _peer(QStringLiteral("Radio"));
    Vehicle *vehicle = VehicleTest::connectVehicle(peer, 1);
    QVERIFY(vehicle);
    QSignalSpy autoDisconnect(vehicle->vehicleLinkManager(), &VehicleLinkManager::autoDisconnectChanged);
    vehicle->vehicleLinkManager()->setAutoDisconnect(true);
    QCOMPARE(autoDisconnect.count(), 1);
    const QPointer<Vehicle> guard(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->getVehicleById(1),
                             VehicleTest::protocolDeadline(VehicleLinkManager::heartbeatMaxElapsedMsecs));
    QTRY_VERIFY(guard.isNull());
    QVERIFY(s_spoken.isEmpty());
}

void VehicleLinkManagerTest::secondLinkTakesOver()
{
    // At product length: the time-out that loses the first link must not lose the second, whose heartbeats come
    // from this process and stall with it on a loaded machine.
    VehicleTestPeer *first = _peer(QStringLiteral("Usb"));
    VehicleTestPeer *second = _peer(QStringLiteral("Radio"));
    Vehicle *vehicle = VehicleTest::connectVehicle(first, 1);
    QVERIFY(vehicle);
    VehicleLinkManager *links = vehicle->vehicleLinkManager();
    second->send(VehicleTest::heartbeat(1));
    QTRY_COMPARE(links->linkNames(), (QStringList{"Usb", "Radio"}));
    QCOMPARE(links->primaryLinkName(), QStringLiteral("Usb"));
    _keepAlive(second);

    QSignalSpy primary(links, &VehicleLinkManager::primaryLinkChanged);
    QTRY_VERIFY_WITH_TIMEOUT(links->primaryLinkName() == QLatin1String("Radio"),
                             VehicleTest::protocolDeadline(VehicleLinkManager::heartbeatMaxElapsedMsecs));
    QCOMPARE(primary.count(), 1);
    QCOMPARE(links->linkStatuses(), (QStringList{QStringLiteral("Comm Lost"), QString()}));
    QVERIFY(!links->communicationLost());
    QCOMPARE(s_spoken, (QStringList{QStringLiteral("communication lost on primary link."),
                                    QStringLiteral("switching communication to secondary link.")}));
    QCOMPARE(_app()->appMessages().size(), 1);
    QCOMPARE(_app()->appMessages().at(0).second, QStringLiteral("Switching communication to secondary link."));
    // Commands go out on the radio now.
    vehicle->sendMavCommand(1, MAV_CMD_COMPONENT_ARM_DISARM, false, 1);
    QVERIFY(second->waitForCommand(MAV_CMD_COMPONENT_ARM_DISARM));

    // The first link comes back as a secondary link: the radio stays primary.
    first->send(VehicleTest::heartbeat(1));
    QTRY_COMPARE(links->linkStatuses(), (QStringList{QString(), QString()}));
    QCOMPARE(links->primaryLinkName(), QStringLiteral("Radio"));
    QCOMPARE(s_spoken.last(), QStringLiteral("communication regained on secondary link"));
}

void VehicleLinkManagerTest::highLatencyLink()
{
    // Short until the normal link is lost; at product length afterwards, so that it is not lost again before it
    // is seen back.
    std::optional<ScopedTimerScale> shorter(std::in_place, ScopedTimerScale::shortFactor());
    VehicleTestPeer *normal = _peer(QStringLiteral("Normal"));
    VehicleTestPeer *satellite = _peer(QStringLiteral("Satellite"), true);
    satellite->setCommandAnswer(MAV_RESULT_ACCEPTED);
    Vehicle *vehicle = VehicleTest::connectVehicle(normal, 1);
    QVERIFY(vehicle);
    VehicleLinkManager *links = vehicle->vehicleLinkManager();
    satellite->send(VehicleTest::heartbeat(1));
    QTRY_COMPARE(links->linkNames(), (QStringList{"Normal", "Satellite"}));
    QCOMPARE(links->primaryLinkName(), QStringLiteral("Normal"));

    // The normal link falls silent: the high-latency link becomes primary and its transmission is switched on.
    QTRY_VERIFY_WITH_TIMEOUT(links->primaryLinkName() == QLatin1String("Satellite"),
                             VehicleTest::protocolDeadline(VehicleLinkManager::heartbeatMaxElapsedMsecs));
    QVERIFY(satellite->waitForCommand(MAV_CMD_CONTROL_HIGH_LATENCY, 1));
    QCOMPARE(links->linkStatuses(), (QStringList{QStringLiteral("Comm Lost"), QString()}));
    // A high-latency link is never lost, and all links lost needs it lost too.
    QTest::qWait(ZvtTimerScale::ms(2000));
    QVERIFY(!links->communicationLost());
    QCOMPARE(links->linkStatuses().at(1), QString());
    shorter.reset();

    // The normal link comes back: it is primary again, and the high-latency transmission is switched off.
    const int from = int(satellite->received().size());
    normal->send(VehicleTest::heartbeat(1));
    QTRY_COMPARE(links->primaryLinkName(), QStringLiteral("Normal"));
    QVERIFY(satellite->waitForCommand(MAV_CMD_CONTROL_HIGH_LATENCY, 0, 3000, from));
}

void VehicleLinkManagerTest::boardIdentityConflict()
{
    VehicleTestPeer *first = _peer(QStringLiteral("First"));
    VehicleTestPeer *second = _peer(QStringLiteral("Second"));
    Vehicle *vehicle = VehicleTest::connectVehicle(first, 1);
    QVERIFY(vehicle);
    second->send(VehicleTest::heartbeat(1));
    QTRY_VERIFY(vehicle->vehicleLinkManager()->containsLink(second->link()));
    // Each link asks for the board identity when it is added.
    QVERIFY(second->waitForCommand(MAV_CMD_REQUEST_MESSAGE, MAVLINK_MSG_ID_AUTOPILOT_VERSION));

    QSignalSpy conflict(vehicle, &Vehicle::systemIDConflictChanged);
    const uint before = vehicle->messagesReceived();
    first->send(_autopilotVersion(10));
    second->send(_autopilotVersion(10));
    QTRY_VERIFY(vehicle->messagesReceived() >= before + 2);
    QCOMPARE(conflict.count(), 0);
    second->send(_autopilotVersion(50));
    QTRY_COMPARE(conflict.count(), 1);
    QVERIFY(vehicle->systemIdConflict());

    // With one link left the conflict is gone.
    second->closeLink();
    QTRY_COMPARE(conflict.count(), 2);
    QVERIFY(!vehicle->systemIdConflict());
}

void VehicleLinkManagerTest::gateNeedsOneAircraft_data()
{
    QTest::addColumn<bool>("secondLink");
    QTest::addColumn<int>("secondBoard");      // first byte of the second link's board identity; 0: none reported
    QTest::addColumn<double>("secondNorth");   // the second link's position north of the first's; NaN: none
    QTest::addColumn<QString>("refusal");      // part of the reason shown; empty: the arm goes out

    const double none = qQNaN();
    QTest::newRow("one link") << false << 0 << none << QString();
    QTest::newRow("two links, one board") << true << 10 << none << QString();
    QTest::newRow("two links, one board, positions 10 m apart") << true << 10 << 10.0 << QString();
    QTest::newRow("two links, two boards") << true << 50 << none << QStringLiteral("two different boards");
    QTest::newRow("two links, second board not known yet")
        << true << 0 << none << QStringLiteral("the board on link Second has not reported its identity yet");
    QTest::newRow("two links, one board, positions 2 km apart")
        << true << 10 << 2000.0 << QStringLiteral("links First and Second report positions 2000 m apart");
}

// While one system id may be two aircraft on two links, nothing that arms or moves the vehicle goes out, and
// the reason is shown; with one link left it goes out again.
void VehicleLinkManagerTest::gateNeedsOneAircraft()
{
    QFETCH(bool, secondLink);
    QFETCH(int, secondBoard);
    QFETCH(double, secondNorth);
    QFETCH(QString, refusal);

    VehicleTestPeer *first = _peer(QStringLiteral("First"));
    Vehicle *vehicle = VehicleTest::connectVehicle(first, 1);
    QVERIFY(vehicle);
    first->setCommandAnswer(MAV_RESULT_ACCEPTED);
    VehicleTestPeer *second = nullptr;
    uint expected = vehicle->messagesReceived();
    first->send(_autopilotVersion(10));
    ++expected;
    if (secondLink) {
        second = _peer(QStringLiteral("Second"));
        second->send(VehicleTest::heartbeat(1));
        QTRY_VERIFY(vehicle->vehicleLinkManager()->containsLink(second->link()));
        expected = vehicle->messagesReceived();
        if (secondBoard) {
            second->send(_autopilotVersion(uint8_t(secondBoard)));
            ++expected;
        }
        if (!std::isnan(secondNorth)) {
            first->send(_position(0));
            second->send(_position(secondNorth));
            expected += 2;
        }
    }
    QTRY_VERIFY(vehicle->messagesReceived() >= expected);
    _app()->clearAppMessages();

    // An arm relayed from another link is judged alike; its reason goes to the log only.
    mavlink_command_long_t arm{};
    arm.target_system = 1;
    arm.command = MAV_CMD_COMPONENT_ARM_DISARM;
    arm.param1 = 1;
    QString reason;
    QCOMPARE(vehicle->gateAllowsRelayedMessage(VehicleTest::pack(MAVLINK_MSG_ID_COMMAND_LONG, arm, 2, 1), &reason),
             refusal.isEmpty());
    QVERIFY2(reason.contains(refusal), qPrintable(reason));
    QVERIFY(_app()->appMessageTexts().isEmpty());

    vehicle->setArmed(true, false);
    QVERIFY(first->sync());
    QCOMPARE(VehicleTest::countCommands(first->received(), MAV_CMD_COMPONENT_ARM_DISARM), refusal.isEmpty() ? 1 : 0);
    if (refusal.isEmpty()) {
        QVERIFY(_app()->appMessageTexts().isEmpty());
        return;
    }
    QCOMPARE(_app()->appMessageTexts().size(), 1);
    QVERIFY2(_app()->appMessageTexts().first().contains(refusal), qPrintable(_app()->appMessageTexts().first()));
    QVERIFY(_app()->appMessageTexts().first().startsWith(QStringLiteral("Vehicle 1 may be two aircraft")));

    // With the second link gone, one aircraft is heard again.
    second->closeLink();
    QTRY_COMPARE(vehicle->vehicleLinkManager()->linkNames(), QStringList{QStringLiteral("First")});
    vehicle->setArmed(true, false);
    QVERIFY(first->waitForCommand(MAV_CMD_COMPONENT_ARM_DISARM, 1));
}

void VehicleLinkManagerTest::allLinksRemovedOnce()
{
    VehicleTestPeer *peer = _peer(QStringLiteral("Radio"));
    Vehicle *vehicle = VehicleTest::connectVehicle(peer, 1);
    QVERIFY(vehicle);
    QSignalSpy removed(vehicle->vehicleLinkManager(), &VehicleLinkManager::allLinksRemoved);
    const QPointer<Vehicle> guard(vehicle);
    vehicle->vehicleLinkManager()->closeVehicle();
    QCOMPARE(removed.count(), 1);
    // The link and the vehicle are gone: nothing is left to report again.
    QTRY_VERIFY(!LinkManager::instance()->containsLink(peer->link()) && guard.isNull());
    QCOMPARE(removed.count(), 1);
}

void VehicleLinkManagerTest::primaryLinkByName()
{
    VehicleTestPeer *first = _peer(QStringLiteral("First"));
    VehicleTestPeer *second = _peer(QStringLiteral("Second"));
    Vehicle *vehicle = VehicleTest::connectVehicle(first, 1);
    QVERIFY(vehicle);
    second->send(VehicleTest::heartbeat(1));
    QTRY_VERIFY(vehicle->vehicleLinkManager()->containsLink(second->link()));
    QSignalSpy primary(vehicle->vehicleLinkManager(), &VehicleLinkManager::primaryLinkChanged);
    vehicle->vehicleLinkManager()->setPrimaryLinkByName(QStringLiteral("Nothing"));
    QCOMPARE(primary.count(), 0);
    vehicle->vehicleLinkManager()->setProperty("primaryLinkName", QStringLiteral("Second"));
    QCOMPARE(primary.count(), 1);
    QCOMPARE(vehicle->vehicleLinkManager()->primaryLink().get(), second->link());
}

ZVT_VEHICLE_TEST_MAIN(VehicleLinkManagerTest)

#include "VehicleLinkManagerTest.moc"
