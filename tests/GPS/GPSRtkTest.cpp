/*
 * Drives the RTK base station from the outside in three ways: slots invoked by name with made-up
 * data, device paths that are missing or held by another, and a scripted receiver behind a pseudo
 * terminal. Data runs from the receiver thread to GPSRtk, which fills the fact group, and on
 * through RTCMMavlink to test vehicles, where it is read back. Since a thread does much of the
 * work, many results are taken from its log or awaited with a deadline. Settings, vehicles and the
 * port enumerator outlive a single case, so init and cleanup put them back.
 */
#include "AutoConnectSettings.h"
#include "Fact.h"
#include "FakeAshtechReceiver.h"
#include "GPSDriverAshtech.h"
#include "GPSManager.h"
#include "GPSProvider.h"
#include "GPSRTKFactGroup.h"
#include "GPSRtk.h"
#include "GnssFamilyFrames.h"
#include "GnssTestFrames.h"
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "RTCMMavlink.h"
#include "RTKSettings.h"
#include "SerialPtyPair.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "VehicleTestSupport.h"
#include "ZvtMessageLog.h"
#include "ZvtPositionManager.h"
#include "ZvtSerialPortInfo.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"

#include <QtCore/QJsonArray>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using ZvtTest::FakeAshtechReceiver;
using ZvtTest::GnssFrames::nmea;

namespace {

/// An RTCM 3 frame whose first 12 payload bits are the message number, padded to payloadBytes.
QByteArray rtcmMessage(int number, int payloadBytes)
{
    // Needs at least 2 payload bytes, since the number overwrites the start. 1005 is 0x3ED: the
    // first byte becomes 0x3E and the high half of the second 0xD, while its low half keeps the
    // pattern.
    QByteArray payload = ZvtTest::patternBytes(payloadBytes, number);
    payload[0] = char(number >> 4);
    payload[1] = char(((number & 0x0F) << 4) | (uint8_t(payload[1]) & 0x0F));
    return ZvtTest::rtcmFrame(payload);
}

QByteArray posSentence()
{
    // 4730.5 N is 47 degrees and 30.5 minutes, or 47.508333 degrees, and 00830.0000 W is -8.5
    // degrees. receiverOnPty waits for these values as the station position.
    return nmea("PASHR,POS,1,20,120000.00,4730.5,N,00830.0000,W,500.0,,90.0,10.0,0.5,1.2,0.8,1.0,1.1,0001");
}

int countContaining(const QStringList &lines, const QString &text)
{
    int count = 0;
    for (const QString &line : lines) {
        count += line.contains(text) ? 1 : 0;
    }
    return count;
}

/// The fake receiver behind the far end of a pty: what the station writes reaches the script, the script's
/// replies and fed bytes go back.
class PtyReceiverBridge : public QObject
{
public:
    // The fake is held by reference and must outlive the bridge. The timer already runs after
    // construction, so open has to follow before the event loop turns: bytes it takes from the
    // fake while the port is closed are lost. Each tick moves up to 4096 bytes and does not wait
    // for more, which keeps the event loop free.
    PtyReceiverBridge(FakeAshtechReceiver &fake, const QString &location)
        : _fake(fake)
    {
        _port.setPortName(location);
        (void)connect(&_port, &QSerialPort::readyRead, this, [this]() { (void)_fake.write(_port.readAll()); });
        (void)connect(&_pump, &QTimer::timeout, this, [this]() {
            const QByteArray bytes = _fake.read(4096, 0);
            if (!bytes.isEmpty()) {
                (void)_port.write(bytes);
            }
        });
        _pump.start(2);
    }
    bool open() { return _port.open(QIODevice::ReadWrite); }

private:
    FakeAshtechReceiver &_fake;
    QSerialPort _port;
    QTimer _pump;
};

} // namespace

// The RTK base station: the receiver kind by board name, RTCM classification and bandwidth, forwarding to every
// vehicle in fragments, the base fix as station position, the receiver thread's retries and stop, a scripted
// receiver on a pty from configuration to forwarded corrections, and the start by the link manager's scan.
class GPSRtkTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void productValues_data();
    void productValues();
    void receiverKinds_data();
    void receiverKinds();
    void constellations_data();
    void constellations();
    void bandwidthAndRecentConstellations();
    void shortFramesOnlyCountBandwidth();
    void forwarding_data();
    void forwarding();
    void everyLengthReassembles();
    void baseFixBecomesStationPosition_data();
    void baseFixBecomesStationPosition();
    void surveyInFillsFacts();
    void missingDeviceIsRetried();
    void stopEndsPauseAtOnce();
    void restartKeepsStatus();
    void busyPortIsRetried();
    void portSettingsAndRelease();
    void receiverOnPty();
    void autoConnect_data();
    void autoConnect();

private:
    // Owned here and deleted in cleanup, so they also go away when a failed check leaves a case
    // early.
    QList<VehicleTestPeer *> _peers;
    // What the port enumerator of autoConnect reports. The lambda reads it anew at each call, so
    // clearing the list acts like unplugging the device.
    QList<ZvtSerialPortInfo> _ports;
};

void GPSRtkTest::init()
{
    SettingsTest::resetSettingsFile();
}

void GPSRtkTest::cleanup()
{
    // The peers go first, then the wait lets their vehicles disappear, so the next case starts
    // with none. The enumerator is taken out last because its lambda holds a pointer to this
    // object.
    qDeleteAll(_peers);
    _peers.clear();
    QVERIFY(VehicleTest::waitForNoVehicles());
    ZvtSerialPortInfo::setPortEnumerator({});
}

void GPSRtkTest::productValues_data()
{
    // Pins the constants themselves. Other cases build their deadlines and expectations from them,
    // so they would follow a changed value without failing.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("product");

    QTest::newRow("pause after a failed device") << GPSProvider::kRetryPauseMs << 500;
    QTest::newRow("pause after all devices failed") << GPSProvider::kAllFailedPauseMs << 2000;
    QTest::newRow("receive timeout") << GPSProvider::kReceiveTimeoutMs << 1200;
    QTest::newRow("stop check during waits") << GPSProvider::kSliceMs << 50;
    QTest::newRow("wait for the thread to stop") << GPSRtk::kThreadStopWaitMs << 2000;
    QTest::newRow("bandwidth interval") << GPSRtk::kBandwidthIntervalMs << 1000;
    QTest::newRow("fragment bytes") << RTCMMavlink::kFragmentBytes << 180;
    QTest::newRow("fragments per message") << RTCMMavlink::kMaxFragments << 4;
}

void GPSRtkTest::productValues()
{
    QFETCH(int, value);
    QFETCH(int, product);
    QCOMPARE(value, product);
}

void GPSRtkTest::receiverKinds_data()
{
    QTest::addColumn<QString>("boardName");
    QTest::addColumn<int>("kind");
    QTest::addColumn<unsigned>("baudRate");

    QTest::newRow("Trimble") << "Trimble RTK GPS" << int(GPSProvider::TrimbleReceiver) << 115200u;
    QTest::newRow("Septentrio") << "Septentrio RTK GPS" << int(GPSProvider::SeptentrioReceiver) << 0u;
    // The name is found in the middle of the text and in lower case, so matching looks at neither
    // position nor case.
    QTest::newRow("Femtomes") << "My femtomes base" << int(GPSProvider::FemtomesReceiver) << 0u;
    QTest::newRow("U-blox") << "U-blox RTK GPS" << int(GPSProvider::UbloxReceiver) << 0u;
    QTest::newRow("unknown") << "Some receiver" << int(GPSProvider::UbloxReceiver) << 0u;
    // Both names occur, with septentrio first in the text. The order of the checks decides, not
    // the order of the words.
    QTest::newRow("trimble before septentrio") << "septentrio TRIMBLE" << int(GPSProvider::TrimbleReceiver) << 115200u;
}

void GPSRtkTest::receiverKinds()
{
    QFETCH(QString, boardName);
    QFETCH(int, kind);
    QFETCH(unsigned, baudRate);
    QCOMPARE(GPSRtk::receiverKind(boardName), kind);
    QCOMPARE(GPSProvider::configureBaudRate(kind), baudRate);
}

void GPSRtkTest::constellations_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("name");

    QTest::newRow("1004 GPS") << rtcmMessage(1004, 10) << "GPS";
    QTest::newRow("1077 GPS") << rtcmMessage(1077, 10) << "GPS";
    QTest::newRow("1005 Base") << rtcmMessage(1005, 19) << "Base";
    QTest::newRow("4072 Base") << rtcmMessage(4072, 10) << "Base";
    QTest::newRow("1012 Glonass") << rtcmMessage(1012, 10) << "Glonass";
    QTest::newRow("1094 Galileo") << rtcmMessage(1094, 10) << "Galileo";
    QTest::newRow("1127 BeiDou") << rtcmMessage(1127, 10) << "BeiDou";
    QTest::newRow("1230 nothing") << rtcmMessage(1230, 10) << "";
    // Four bytes are the 3 header bytes and one of payload. The message number takes 12 bits, so
    // it cannot be read from fewer than five bytes.
    QTest::newRow("4 bytes nothing") << rtcmMessage(1005, 10).left(4) << "";
}

void GPSRtkTest::constellations()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, name);
    QCOMPARE(GPSRtk::constellationOf(frame), name);
}

void GPSRtkTest::bandwidthAndRecentConstellations()
{
    // 2048 bytes in 1000 ms are 2 kB/s, so a kB counts 1024 bytes here. An interval of 0 must give
    // 0, not a division by zero.
    QCOMPARE(QString::number(GPSRtk::bandwidthKBps(2048, 1000), 'f', 2), QStringLiteral("2.00"));
    QCOMPARE(GPSRtk::bandwidthKBps(2048, 0), 0.0);

    const QTime now(12, 0, 10);
    QMap<QString, QTime> seen;
    // At now the ages are 4 s and 1 s, 2 s later 6 s and 3 s, and 10 s later 14 s and 11 s: first
    // both names are listed, then Galileo alone, then none.
    seen.insert(QStringLiteral("GPS"), now.addSecs(-4));
    seen.insert(QStringLiteral("Galileo"), now.addSecs(-1));
    QCOMPARE(GPSRtk::recentConstellations(seen, now), QStringLiteral("GPS+Galileo"));
    // GPS goes more than 5 s after its last message.
    QCOMPARE(GPSRtk::recentConstellations(seen, now.addSecs(2)), QStringLiteral("Galileo"));
    QCOMPARE(GPSRtk::recentConstellations(seen, now.addSecs(10)), QString());
    // Key order, and a message just before midnight is recent just after it.
    seen.clear();
    // QTime carries no date: from 23:59:58 to 00:00:02 a plain difference is almost minus a day,
    // and it has to wrap to 4 s. Base comes first although it is inserted second, because QMap
    // iterates by key.
    seen.insert(QStringLiteral("GPS"), QTime(23, 59, 58));
    seen.insert(QStringLiteral("Base"), QTime(0, 0, 1));
    QCOMPARE(GPSRtk::recentConstellations(seen, QTime(0, 0, 2)), QStringLiteral("Base+GPS"));
}

void GPSRtkTest::shortFramesOnlyCountBandwidth()
{
    GPSRtk rtk;
    GPSRTKFactGroup *facts = rtk.statusFactGroup();
    // The device does not exist, so no receiver data mixes with the frames given below, while the
    // base station still counts as connected and its bandwidth timer runs.
    rtk.connectGPS(QStringLiteral("/nonexistent/zvt-rtk-receiver"), u"U-blox RTK GPS");
    // Four bytes of a frame whose message number would read as 1005 with a fifth byte.
    QVERIFY(QMetaObject::invokeMethod(&rtk, "_onRTCMDataUpdate", Q_ARG(QByteArray, QByteArray("\xD3\x00\x13\x3E", 4))));
    QTRY_VERIFY_WITH_TIMEOUT(facts->bandwidth()->rawValue().toDouble() > 0, 3 * GPSRtk::kBandwidthIntervalMs);
    // Bandwidth above 0 shows that a tick has dealt with the frame. An empty text after it
    // therefore means that the frame was not classified, not that the result is still to come.
    QCOMPARE(facts->gnss()->rawValue().toString(), QString());

    // 3E D0 starts with the 12 bits 0x3ED, which is 1005, so the fifth byte is enough for Base.
    // The slot classifies by the number alone: this frame is cut off and has no checksum.
    QVERIFY(QMetaObject::invokeMethod(&rtk, "_onRTCMDataUpdate",
                                      Q_ARG(QByteArray, QByteArray("\xD3\x00\x13\x3E\xD0", 5))));
    QTRY_COMPARE_WITH_TIMEOUT(facts->gnss()->rawValue().toString(), QStringLiteral("Base"),
                              3 * GPSRtk::kBandwidthIntervalMs);
    rtk.disconnectGPS();
    QCOMPARE(facts->gnss()->rawValue().toString(), QString());
}

void GPSRtkTest::forwarding_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QList<int>>("fragmentFlags");
    QTest::addColumn<QList<int>>("fragmentLengths");

    // The expected flags leave out the sequence number: bit 0 says fragmented and bits 1 and 2
    // hold the index, so 5 is fragment 2. Empty lists mean that nothing may be sent.
    QTest::newRow("100 bytes: one message") << 100 << 1 << QList<int>{0} << QList<int>{100};
    QTest::newRow("179 bytes: one message") << 179 << 1 << QList<int>{0} << QList<int>{179};
    QTest::newRow("180 bytes: one message") << 180 << 1 << QList<int>{0} << QList<int>{180};
    QTest::newRow("181 bytes: two fragments") << 181 << 1 << QList<int>{1, 3} << QList<int>{180, 1};
    // 360 bytes fill two fragments exactly. A fragment shorter than 180 bytes is what marks the
    // end, so an empty third one has to follow; without it a vehicle would wait for more. 720
    // bytes need no such mark, because the fourth fragment is the last in any case.
    QTest::newRow("360 bytes: two fragments and an empty one") << 360 << 1 << QList<int>{1, 3, 5} << QList<int>{180, 180, 0};
    QTest::newRow("400 bytes: three fragments") << 400 << 1 << QList<int>{1, 3, 5} << QList<int>{180, 180, 40};
    QTest::newRow("540 bytes: three fragments and an empty one")
        << 540 << 1 << QList<int>{1, 3, 5, 7} << QList<int>{180, 180, 180, 0};
    QTest::newRow("720 bytes: four fragments")
        << 720 << 1 << QList<int>{1, 3, 5, 7} << QList<int>{180, 180, 180, 180};
    // One byte more would need a fifth fragment, and two index bits cannot number it. The whole
    // message is dropped with a warning, not cut short.
    QTest::newRow("721 bytes: dropped") << 721 << 1 << QList<int>{} << QList<int>{};
    // The sequence number has five bits and starts at 0: message 33 gets (33 - 1) & 0x1F = 0,
    // message 32 gets 31.
    QTest::newRow("33rd message: sequence 0 again") << 20 << 33 << QList<int>{0} << QList<int>{20};
    QTest::newRow("32nd message: sequence 31") << 200 << 32 << QList<int>{1, 3}
                                               << QList<int>{180, 20};
}

void GPSRtkTest::forwarding()
{
    QFETCH(int, length);
    QFETCH(int, messages);
    QFETCH(QList<int>, fragmentFlags);
    QFETCH(QList<int>, fragmentLengths);

    // Vehicles 1 and 2 share the first link, vehicle 3 has the second.
    _peers = {new VehicleTestPeer(QStringLiteral("RtcmLinkA")), new VehicleTestPeer(QStringLiteral("RtcmLinkB"))};
    for (VehicleTestPeer *peer : std::as_const(_peers)) {
        peer->setRefuseCommands(true);
    }
    QVERIFY(VehicleTest::connectVehicle(_peers[0], 1));
    QVERIFY(VehicleTest::connectVehicle(_peers[0], 2));
    QVERIFY(VehicleTest::connectVehicle(_peers[1], 3));

    RTCMMavlink forwarder;
    const QByteArray last = ZvtTest::patternBytes(length, messages);
    ZvtTest::MessageLog log;
    // The messages before the last one only move the sequence number on. The sync and clear that
    // follow make sure that they have arrived and are removed, so what is received later belongs
    // to the last message alone.
    for (int i = 1; i < messages; ++i) {
        forwarder.RTCMDataUpdate(ZvtTest::patternBytes(length, i));
    }
    for (VehicleTestPeer *peer : std::as_const(_peers)) {
        QVERIFY(peer->sync());
        peer->clearReceived();
    }
    forwarder.RTCMDataUpdate(last);
    for (VehicleTestPeer *peer : std::as_const(_peers)) {
        QVERIFY(peer->sync());
    }
    // A row without expected fragments is the dropped message, which must leave one warning. Every
    // other row must leave none.
    QCOMPARE(countContaining(log.warnings(), QStringLiteral("too long")), fragmentFlags.isEmpty() ? 1 : 0);

    // Each fragment goes to every vehicle before the next: on the shared link every fragment comes twice in a row.
    for (int p = 0; p < 2; ++p) {
        const int copies = p == 0 ? 2 : 1;
        const QList<mavlink_message_t> received = _peers[p]->received(MAVLINK_MSG_ID_GPS_RTCM_DATA);
        QCOMPARE(received.size(), fragmentFlags.size() * copies);
        int offset = 0;
        for (int f = 0; f < fragmentFlags.size(); ++f) {
            for (int c = 0; c < copies; ++c) {
                // On the shared link 400 bytes give six messages, fragments 0, 0, 1, 1, 2, 2:
                // index 4 is the first copy of fragment 2. Vehicles served one after the other
                // with all fragments would break this order.
                const mavlink_message_t &message = received[f * copies + c];
                QCOMPARE(int(message.sysid), MAVLinkProtocol::getSystemId());
                QCOMPARE(int(message.compid), 190);
                mavlink_gps_rtcm_data_t data;
                mavlink_msg_gps_rtcm_data_decode(&message, &data);
                // For message 32 the sequence number is 31, and 31 << 3 is 248. Its second
                // fragment adds 3, so the flags are 251.
                QCOMPARE(int(data.flags), fragmentFlags[f] | (((messages - 1) & 0x1F) << 3));
                QCOMPARE(int(data.len), fragmentLengths[f]);
                QCOMPARE(QByteArray(reinterpret_cast<const char *>(data.data), data.len), last.mid(offset, data.len));
            }
            offset += fragmentLengths[f];
        }
    }
}

void GPSRtkTest::everyLengthReassembles()
{
    // A reassembler as the message's definition has it: an unfragmented message stands alone; the fragments of one
    // sequence id complete at the fourth or at the first one that is not full, once all before it are there.
    struct Reassembler
    {
        QByteArray parts[RTCMMavlink::kMaxFragments];
        // Ids run from 0 to 31, so -1 matches none and the next fragment starts a new message.
        int sequence = -1;
        // Bit i is set once parts[i] belongs to the current sequence. The parts are not emptied
        // between messages, so a slot may be read only when its bit is set.
        int have = 0;
        QList<QByteArray> messages;

        void feed(const mavlink_gps_rtcm_data_t &data)
        {
            const QByteArray bytes(reinterpret_cast<const char *>(data.data), data.len);
            if (!(data.flags & 1)) {
                have = 0;
                messages.append(bytes);
                return;
            }
            const int index = (data.flags >> 1) & 3;
            const int id = data.flags >> 3;
            if (id != sequence) {
                sequence = id;
                have = 0;
            }
            parts[index] = bytes;
            have |= 1 << index;
            const bool last = data.len < RTCMMavlink::kFragmentBytes || index == RTCMMavlink::kMaxFragments - 1;
            // For index 2 the mask is (1 << 3) - 1 = 7: fragments 0, 1 and 2 are all in. The check
            // succeeds only while a last fragment is being fed, so that one has to arrive after
            // the others.
            if (last && have == (1 << (index + 1)) - 1) {
                QByteArray message;
                for (int i = 0; i <= index; ++i) {
                    message += parts[i];
                }
                messages.append(message);
                have = 0;
                // Forgetting the id keeps a finished message apart from a later one that carries
                // the same number after the wrap at 32.
                sequence = -1;
            }
        }
    };

    _peers = {new VehicleTestPeer(QStringLiteral("RtcmLinkA"))};
    _peers[0]->setRefuseCommands(true);
    QVERIFY(VehicleTest::connectVehicle(_peers[0], 1));
    RTCMMavlink forwarder;
    constexpr int longest = RTCMMavlink::kFragmentBytes * RTCMMavlink::kMaxFragments;
    QList<QByteArray> sent;
    // Covers each length that can be sent, 1 to 4 * 180 = 720, and so both sides of each fragment
    // border. The length is also the pattern's seed, which makes the contents of the messages
    // differ.
    for (int length = 1; length <= longest; ++length) {
        sent.append(ZvtTest::patternBytes(length, length));
        forwarder.RTCMDataUpdate(sent.last());
        if (length % 40 == 0) {
            QVERIFY(_peers[0]->sync()); // a few at a time: datagrams beyond the socket's buffer would be lost
        }
    }
    Reassembler reassembler;
    for (const mavlink_message_t &message : _peers[0]->received(MAVLINK_MSG_ID_GPS_RTCM_DATA)) {
        mavlink_gps_rtcm_data_t data;
        mavlink_msg_gps_rtcm_data_decode(&message, &data);
        reassembler.feed(data);
    }
    // The counts are compared first because the loop indexes both lists. A message that was split
    // or joined wrongly would also shift the ones after it.
    QCOMPARE(reassembler.messages.size(), sent.size());
    for (int i = 0; i < sent.size(); ++i) {
        QVERIFY2(reassembler.messages[i] == sent[i], qPrintable(QStringLiteral("message of %1 bytes").arg(i + 1)));
    }
}

void GPSRtkTest::baseFixBecomesStationPosition_data()
{
    QTest::addColumn<QString>("nmeaPort");
    QTest::addColumn<int>("fixType");
    QTest::addColumn<float>("heading");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<double>("direction");

    // NaN stands for no heading. Headings come in radians from -pi to pi and the direction goes
    // out in degrees from 0 to 360, so -pi/2 becomes -90 + 360 = 270. A direction of -1 means that
    // the position must carry none.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("Disabled, 3D fix: taken") << "Disabled" << 3 << float(M_PI / 2) << true << 90.0;
    QTest::newRow("empty, RTK fixed: taken, heading west") << "" << 6 << float(-M_PI / 2) << true << 270.0;
    QTest::newRow("no heading: no direction") << "Disabled" << 3 << nan << true << -1.0;
    QTest::newRow("2D fix: left alone") << "Disabled" << 2 << nan << false << -1.0;
    // Both the text Disabled and an empty one count as no NMEA port. Once a port is named, even a
    // 3D fix from the base must not touch the station position.
    QTest::newRow("NMEA port set: left alone") << "/dev/ttyNMEA0" << 3 << nan << false << -1.0;
}

void GPSRtkTest::baseFixBecomesStationPosition()
{
    QFETCH(QString, nmeaPort);
    QFETCH(int, fixType);
    QFETCH(float, heading);
    QFETCH(bool, taken);
    QFETCH(double, direction);

    // Gives each row its own coordinates. The position manager is shared by all rows, so without
    // this a position left by the row before could pass for a new one.
    static int row = 0;
    ++row;
    SettingsManager::instance()->autoConnectSettings()->autoConnectNmeaPort()->setRawValue(nmeaPort);
    ZvtPositionManager *manager = ZvtPositionManager::instance();
    const QGeoCoordinate before = manager->gcsPosition();

    sensor_gps_s gps{};
    gps.latitude = 46.0 + row * 0.01;
    gps.longitude = 7.0 + row * 0.01;
    gps.altitude_msl = 500.0;
    gps.fix_type = uint8_t(fixType);
    gps.eph = 1.5f;
    gps.hdop = 0.7f;
    gps.heading = heading;
    GPSRtk rtk;
    // The object lives in this thread, so the slot runs before invokeMethod returns and its effect
    // can be checked without waiting.
    QVERIFY(QMetaObject::invokeMethod(&rtk, "_sensorGpsUpdate", Q_ARG(sensor_gps_s, gps)));

    if (!taken) {
        QCOMPARE(manager->gcsPosition(), before);
        return;
    }
    QCOMPARE(manager->gcsPosition(), QGeoCoordinate(gps.latitude, gps.longitude));
    // The accuracy in metres (eph), not the dilution of precision.
    QCOMPARE(manager->gcsPositionHorizontalAccuracy(), 1.5);
    const QGeoPositionInfo info = manager->lastPositionInfo();
    QCOMPARE(info.coordinate().altitude(), 500.0);
    QCOMPARE(info.hasAttribute(QGeoPositionInfo::Direction), direction >= 0);
    if (direction >= 0) {
        QVERIFY(std::fabs(info.attribute(QGeoPositionInfo::Direction) - direction) < 1e-4);
    }
}

void GPSRtkTest::surveyInFillsFacts()
{
    GPSRtk rtk;
    // The slot is found by its name and argument types at run time. A changed signature still
    // builds, and only the false result of invokeMethod shows it here.
    QVERIFY(QMetaObject::invokeMethod(&rtk, "_onGPSSurveyInStatus", Q_ARG(float, 42.0f), Q_ARG(float, 2500.0f),
                                      Q_ARG(double, 47.25), Q_ARG(double, 8.5), Q_ARG(float, 412.5f),
                                      Q_ARG(bool, true), Q_ARG(bool, false)));
    GPSRTKFactGroup *facts = rtk.statusFactGroup();
    QCOMPARE(facts->currentDuration()->rawValue().toDouble(), 42.0);
    // The accuracy comes in as 2500 mm and the fact holds metres, hence 2.5. The duration passes
    // unchanged.
    QCOMPARE(facts->currentAccuracy()->rawValue().toDouble(), 2.5);
    QCOMPARE(facts->currentLatitude()->rawValue().toDouble(), 47.25);
    QCOMPARE(facts->currentLongitude()->rawValue().toDouble(), 8.5);
    QCOMPARE(facts->currentAltitude()->rawValue().toFloat(), 412.5f);
    QCOMPARE(facts->valid()->rawValue().toBool(), true);
    QCOMPARE(facts->active()->rawValue().toBool(), false);
    QCOMPARE(facts->currentAccuracy()->cookedUnits(), QStringLiteral("m"));
    QCOMPARE(facts->bandwidth()->cookedUnits(), QStringLiteral("kB/s"));
}

void GPSRtkTest::missingDeviceIsRetried()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    ZvtTest::MessageLog log(QStringLiteral("zvt.gps.gpsprovider"));
    GPSRtk rtk;
    QElapsedTimer clock;
    clock.start();
    rtk.connectGPS(QStringLiteral("/nonexistent/zvt-rtk-receiver"), u"U-blox RTK GPS");
    QVERIFY(rtk.connected());
    // The fourth opening shows that the thread starts a new round after three failures. Three
    // pauses lie before it, which is what the elapsed time below is held against.
    QTRY_VERIFY_WITH_TIMEOUT(countContaining(log.messages(), QStringLiteral("Opening GPS device:")) >= 4,
                             ZvtTest::scaledMs(5000));
    // 500, 500, then 2000 ms.
    QVERIFY(clock.elapsed() >= ZvtTimerScale::ms(500) * 2 + ZvtTimerScale::ms(2000));
    rtk.disconnectGPS();
    QVERIFY(!rtk.connected());
    QVERIFY(!rtk.statusFactGroup()->connected()->rawValue().toBool());

    QStringList steps;
    for (const QString &line : log.messages()) {
        for (const char *step : {"Opening GPS device:", "Failed to open GPS device:", "All GPS devices failed"}) {
            if (line.contains(QLatin1String(step))) {
                steps.append(QLatin1String(step).left(4));
            }
        }
    }
    // Each matching text is cut to four characters, hence the blank in "All ". Only the first
    // eight are compared, because the thread may log more before the stop reaches it.
    QCOMPARE(steps.mid(0, 8), (QStringList{"Open", "Fail", "Open", "Fail", "Open", "Fail", "All ", "Open"}));
    // The thread's own last word; other categories may log after it.
    const QStringList providerLines = ZvtTest::matching(log.messages(), QStringLiteral("zvt.gps.gpsprovider: "));
    QVERIFY(!providerLines.isEmpty());
    // On a failure the whole log says what came after the thread's end, and from where.
    QVERIFY2(providerLines.last().contains(QStringLiteral("Exiting GPS thread")),
             qPrintable(log.messages().join(QLatin1Char('\n'))));
}

void GPSRtkTest::stopEndsPauseAtOnce()
{
    // The product's pauses: a stop during the 2000 ms pause ends the thread long before it is over.
    ZvtTest::MessageLog log(QStringLiteral("zvt.gps.gpsprovider"));
    GPSRtk rtk;
    rtk.connectGPS(QStringLiteral("/nonexistent/zvt-rtk-receiver"), u"U-blox RTK GPS");
    QTRY_VERIFY_WITH_TIMEOUT(countContaining(log.messages(), QStringLiteral("All GPS devices failed")) == 1,
                             ZvtTest::scaledMs(5000));
    // This pause is as long as kThreadStopWaitMs, the time the stop waits for the thread. Sleeping
    // it out would risk the exit warning that is checked below, so the thread has to look for a
    // stop in short slices.
    rtk.disconnectGPS();
    // The thread spends its time in pauses: the stop lands in one and ends it before its time.
    QCOMPARE(countContaining(log.messages(), QStringLiteral("Pause ended by a stop")), 1);
    QVERIFY(!rtk.connected());
    QCOMPARE(countContaining(log.warnings(), QStringLiteral("Failed to wait for GPS thread exit")), 0);
}

void GPSRtkTest::restartKeepsStatus()
{
    // A second start replaces the running base station; the first thread's end must not mark the new one stopped.
    GPSRtk rtk;
    GPSRTKFactGroup *facts = rtk.statusFactGroup();
    rtk.connectGPS(QStringLiteral("/nonexistent/zvt-rtk-receiver"), u"U-blox RTK GPS");
    rtk.connectGPS(QStringLiteral("/nonexistent/zvt-rtk-receiver"), u"U-blox RTK GPS");
    // Delivers what the end of the first thread may have queued for this one. Without it a late
    // report that marks the station as stopped would come only after the checks.
    QCoreApplication::processEvents();
    QVERIFY(rtk.connected());
    QVERIFY(facts->connected()->rawValue().toBool());
    // The bandwidth timer still runs: a frame shows as bandwidth at its next tick.
    QVERIFY(QMetaObject::invokeMethod(&rtk, "_onRTCMDataUpdate", Q_ARG(QByteArray, QByteArray(100, 'x'))));
    QTRY_VERIFY_WITH_TIMEOUT(facts->bandwidth()->rawValue().toDouble() > 0, 3 * GPSRtk::kBandwidthIntervalMs);
    rtk.disconnectGPS();
    QVERIFY(!facts->connected()->rawValue().toBool());
}

void GPSRtkTest::busyPortIsRetried()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    SerialPtyPair pty;
    QVERIFY2(pty.start(), qPrintable(pty.errorString()));
    // QSerialPort opens a port exclusively, so the provider finds this one busy as long as holder
    // has it. The pointer lets the case free the port later at a chosen moment.
    auto holder = std::make_unique<QSerialPort>(pty.locationA());
    QVERIFY(holder->open(QIODevice::ReadWrite));
    const auto retries = [](const QStringList &lines) {
        QStringList found;
        for (const QString &line : lines) {
            if (line.contains(QStringLiteral("Cannot open device... retrying"))) {
                // Keeps what follows "retrying ", so a line ends up as its counter, such as "1 /
                // 4".
                found.append(line.section(QStringLiteral("retrying "), 1));
            }
        }
        return found;
    };

    // With an alternate device: four retries of the busy port, then the alternate, which is missing and not retried.
    // A kind without a driver fails the configure of any port it opens.
    {
        ZvtTest::MessageLog log(QStringLiteral("zvt.gps.gpsprovider"));
        // The provider runs in its own thread and is ended through this flag. It is declared first
        // so that it outlives the provider, and it is set before wait, which would otherwise run
        // out.
        std::atomic_bool stop = false;
        GPSProvider provider(pty.locationA(), 9, RtkBaseSettings(), stop, {QStringLiteral("/nonexistent/alternate")});
        provider.start();
        QTRY_VERIFY_WITH_TIMEOUT(countContaining(log.warnings(), QStringLiteral("/nonexistent/alternate")) >= 2,
                                 ZvtTest::scaledMs(5000));
        stop = true;
        QVERIFY(provider.wait(GPSRtk::kThreadStopWaitMs));
        // Up to the alternate's failure: the busy port's four retries, none for the missing alternate.
        QStringList lines = log.messages();
        const auto alternateFailed = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
            return line.contains(QStringLiteral("Failed to open GPS device:"))
                   && line.contains(QStringLiteral("/nonexistent/alternate"));
        });
        QVERIFY(alternateFailed != lines.cend());
        // The thread may have begun another round before it was stopped. Cutting the log at the
        // alternate's first failure keeps the retries of that round out of the count.
        lines.erase(alternateFailed, lines.cend());
        QCOMPARE(retries(lines), (QStringList{"1 / 4", "2 / 4", "3 / 4", "4 / 4"}));
    }

    // Alone it is retried up to 60 times; a port that frees up is taken.
    ZvtTest::MessageLog log(QStringLiteral("zvt.gps.gpsprovider"));
    std::atomic_bool stop = false;
    GPSProvider provider(pty.locationA(), 9, RtkBaseSettings(), stop);
    provider.start();
    QTRY_VERIFY_WITH_TIMEOUT(retries(log.messages()).size() >= 2, ZvtTest::scaledMs(5000));
    QCOMPARE(retries(log.messages()).first(), QStringLiteral("1 / 60"));
    holder.reset();
    // The unsupported kind is noticed only after the port was opened, so this warning proves that
    // the freed port was taken during the retries.
    QTRY_VERIFY_WITH_TIMEOUT(countContaining(log.warnings(), QStringLiteral("Unsupported GPS Type: 9")) >= 1,
                             ZvtTest::scaledMs(5000));
    stop = true;
    QVERIFY(provider.wait(GPSRtk::kThreadStopWaitMs));
    QCOMPARE(countContaining(log.warnings(), QStringLiteral("GPS: Failed to open Serial Device")), 0);
}

void GPSRtkTest::portSettingsAndRelease()
{
    SerialPtyPair pty;
    QVERIFY2(pty.start(), qPrintable(pty.errorString()));
    // Opened before the station takes the port, so the settings it makes can be read while it holds it.
    const int fd = ::open(QFile::encodeName(pty.locationA()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    const auto closeFd = qScopeGuard([fd]() { (void)::close(fd); });
    termios settings{};
    QCOMPARE(::tcgetattr(fd, &settings), 0);
    (void)::cfsetspeed(&settings, B38400);
    // Asks for line settings and a rate unlike the station's. The checks further down then see
    // what the station sets, and the 38400 at the end shows that the old settings were put back.
    settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
    QCOMPARE(::tcsetattr(fd, TCSANOW, &settings), 0);

    // The Septentrio driver sets its own rate and waits for a prompt that never comes.
    GPSRtk rtk;
    rtk.connectGPS(pty.locationA(), u"Septentrio RTK GPS");
    // The rate of 115200 is the sign that the driver has got to work. Each try also refills
    // settings, so the checks below look at the state in which the wait ended.
    QTRY_VERIFY_WITH_TIMEOUT(::tcgetattr(fd, &settings) == 0 && ::cfgetospeed(&settings) == speed_t(B115200),
                             ZvtTest::scaledMs(5000));
    // 8 data bits, no parity, one stop bit, no flow control: what the open set and the driver kept.
    QCOMPARE(settings.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QVERIFY(rtk.connected());
    rtk.disconnectGPS();
    QVERIFY(!rtk.connected());

    // Released, with the settings it found.
    QCOMPARE(::tcgetattr(fd, &settings), 0);
    QCOMPARE(::cfgetospeed(&settings), speed_t(B38400));
    // A second exclusive open succeeds only if the station really closed the port when it was
    // disconnected.
    QSerialPort port(pty.locationA());
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
}

void GPSRtkTest::receiverOnPty()
{
    RTKSettings *settings = SettingsManager::instance()->rtkSettings();
    settings->useFixedBasePosition()->setRawValue(true);
    settings->fixedBasePositionLatitude()->setRawValue(-47.5);
    settings->fixedBasePositionLongitude()->setRawValue(8.25);
    settings->fixedBasePositionAltitude()->setRawValue(400.5);
    settings->fixedBasePositionAccuracy()->setRawValue(0.01);
    // Without an NMEA port the receiver's own fix becomes the station position, which is checked
    // once the script is done.
    SettingsManager::instance()->autoConnectSettings()->autoConnectNmeaPort()->setRawValue(QStringLiteral("Disabled"));

    // Two simulated vehicles, each on its own UDP link, beating at the short factor that the end of the case runs.
    std::optional<ScopedTimerScale> shorter(std::in_place, ScopedTimerScale::shortFactor());
    std::array<ZvtSimVehicle *, 2> sims{new ZvtSimVehicle, new ZvtSimVehicle};
    std::array<SharedLinkConfigurationPtr, 2> configs;
    // Set up before the first connection, so a check that fails halfway also closes what is
    // already connected. It captures by reference because the configurations are filled in only
    // afterwards.
    const auto closeSims = qScopeGuard([&sims, &configs]() {
        for (int i = 0; i < 2; ++i) {
            (void)VehicleTest::closeSimVehicle(configs[i], sims[i], i + 1);
        }
    });
    for (int i = 0; i < 2; ++i) {
        configs[i] = VehicleTest::connectSimVehicle(*sims[i], {QStringLiteral("--sysid"), QString::number(i + 1)},
                                                    QStringLiteral("RtcmSim%1").arg(i));
        QVERIFY(configs[i]);
        QVERIFY(VehicleTest::waitForVehicle(i + 1, 10000));
    }
    // The receiver's configuration waits for its answers at the product's length.
    shorter.reset();

    // A plain pointer, like the bridge below, because the case deletes both near its end to let
    // the receiver vanish while the station still runs.
    auto *pty = new SerialPtyPair;
    QVERIFY2(pty->start(), qPrintable(pty->errorString()));
    FakeAshtechReceiver fake;
    fake.setBaudRate(115200);
    fake.setAllowWritesAfterScript(true);
    // The script is complete before the station connects, and its order is the order in which the
    // exchanges must come: configuration, base position, RTCM output.
    fake.scriptConfigure(115200, 'A', "MB2", false, true);
    // The first position places the fixed base, which turns RTCM on.
    fake.expectAcked("$PASHS,POS,4730.00000000,S,815.00000000,E,400.50000,PC1\r\n");
    fake.expectRtcmOutput('A', true);
    auto *bridge = new PtyReceiverBridge(fake, pty->locationB());
    QVERIFY(bridge->open());
    QTimer positions;
    (void)connect(&positions, &QTimer::timeout, this, [&fake]() { fake.feed(posSentence()); });

    ZvtTest::MessageLog log(QStringLiteral("zvt.gps.gpsprovider"));
    GPSRtk rtk;
    GPSRTKFactGroup *facts = rtk.statusFactGroup();
    rtk.connectGPS(pty->locationA(), u"Trimble RTK GPS");
    QVERIFY(facts->connected()->rawValue().toBool());
    // Positions keep coming through the following checks, since the receiver thread takes a
    // lasting silence as a reason to start over.
    positions.start(ZvtTimerScale::ms(200));

    QTRY_VERIFY2_WITH_TIMEOUT(fake.scriptDone(), qPrintable(fake.nextExchangeLabel() + fake.failure()),
                              ZvtTest::scaledMs(10000));
    QCOMPARE(fake.failure(), QString());
    QTRY_VERIFY(facts->valid()->rawValue().toBool());
    // The fixed base is at -47.5 and 8.25, the receiver's fix at 47.508333 and -8.5. The opposite
    // signs keep the two from being mixed up: the first belongs in the facts, the second in the
    // position manager.
    QCOMPARE(facts->currentLatitude()->rawValue().toDouble(), -47.5);
    QCOMPARE(facts->currentLongitude()->rawValue().toDouble(), 8.25);
    // The receiver's fix is the station's position.
    QTRY_VERIFY(std::fabs(ZvtPositionManager::instance()->gcsPosition().latitude() - 47.508333) < 1e-5);
    QCOMPARE(ZvtPositionManager::instance()->gcsPosition().longitude(), -8.5);

    // Garbage, then corrections: every frame reaches both vehicles.
    fake.setCheckWrites(false);
    const QByteArray base = rtcmMessage(1005, 19);
    const QByteArray gps = rtcmMessage(1077, 400);
    fake.feed(QByteArray("\xD3\x00\x05garbage\xFF\x00", 14) + base + gps);
    for (ZvtSimVehicle *sim : sims) {
        // The last of the long frame's three fragments.
        QVERIFY(sim->waitForMessage(QStringLiteral("GPS_RTCM_DATA"), ZvtTest::scaledMs(5000),
                                    [](const ZvtSimVehicle::Message &message) {
                                        // The long frame has 400 + 6 = 406 bytes, sent as 180, 180
                                        // and 46. The last fragment has index 2, and 2 << 1 | 1 is
                                        // 5; the mask removes the sequence number.
                                        return (int(message.number(QStringLiteral("flags"))) & 7) == 5;
                                    }));
        // Joining the data of all messages in order must give exactly the two frames. Forwarded
        // garbage would show up as extra bytes, a lost fragment as a gap.
        QByteArray forwarded;
        for (const ZvtSimVehicle::Message &message : sim->received(QStringLiteral("GPS_RTCM_DATA"))) {
            QCOMPARE(message.sysid, MAVLinkProtocol::getSystemId());
            QCOMPARE(message.compid, 190);
            const QJsonArray data = message.fields.value(QStringLiteral("data")).toArray();
            const int length = int(message.number(QStringLiteral("len")));
            QVERIFY(length <= data.size());
            // The data field is an array that may be longer than the message, so only its first
            // len entries count.
            for (int b = 0; b < length; ++b) {
                forwarded.append(char(data.at(b).toInt()));
            }
        }
        QCOMPARE(forwarded, base + gps);
    }
    QTRY_COMPARE_WITH_TIMEOUT(facts->gnss()->rawValue().toString(), QStringLiteral("Base+GPS"),
                              ZvtTest::scaledMs(3000));
    QVERIFY(facts->bandwidth()->rawValue().toDouble() > 0);

    // A receiver that stops talking gets a new driver on the same port.
    // (It asks on the open port, gets no answer and only then reopens the port.)
    positions.stop();
    shorter.emplace(ScopedTimerScale::shortFactor());
    // The receive under way runs out at the product's length, then three empty ones and the new driver's ten
    // unanswered port queries at the short factor.
    QTRY_VERIFY_WITH_TIMEOUT(countContaining(log.messages(), QStringLiteral("Opening GPS device:")) == 2,
                             GPSProvider::kReceiveTimeoutMs
                                 + VehicleTest::protocolDeadline(3 * GPSProvider::kReceiveTimeoutMs
                                                                 + 10 * GPSDriverAshtech::ReplyTimeoutMs));
    QStringList steps;
    for (const QString &line : log.messages()) {
        // "Serial error" is on the list so that a port that failed would show up between the other
        // steps and break the comparison. The expected order holds only for a receiver that is
        // silent on a working port.
        for (const char *step : {"Opening GPS device:", "GPS configure failed", "Serial error"}) {
            if (line.contains(QLatin1String(step))) {
                steps.append(QLatin1String(step));
            }
        }
    }
    QCOMPARE(steps.mid(0, 3), (QStringList{"Opening GPS device:", "GPS configure failed", "Opening GPS device:"}));

    // A receiver that vanishes only makes the thread retry.
    delete bridge;
    delete pty;
    QTRY_VERIFY_WITH_TIMEOUT(countContaining(log.warnings(), QStringLiteral("Failed to open GPS device:")) > 0,
                             ZvtTest::scaledMs(10000));
    QVERIFY(rtk.connected());
    // The thread ends within the stop's wait.
    rtk.disconnectGPS();
    QCOMPARE(countContaining(log.warnings(), QStringLiteral("Failed to wait for GPS thread exit")), 0);
    QVERIFY(!facts->connected()->rawValue().toBool());
    // Stopping clears the figures as well, so the facts do not go on showing the traffic of a
    // receiver that is gone.
    QCOMPARE(facts->bandwidth()->rawValue().toDouble(), 0.0);
    QCOMPARE(facts->gnss()->rawValue().toString(), QString());
}

void GPSRtkTest::autoConnect_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("product");
    QTest::addColumn<bool>("autoConnectRtk");
    QTest::addColumn<QString>("connecting");

    QTest::newRow("Trimble") << 1317 << 42151 << true << "Connecting Trimble device";
    QTest::newRow("Septentrio") << 5418 << 34240 << true << "Connecting Septentrio device";
    QTest::newRow("U-blox") << 5446 << 424 << true << "Connecting U-blox device";
    // The same device as in the first row, so the setting alone makes the difference.
    QTest::newRow("auto-connect off") << 1317 << 42151 << false << "";
}

void GPSRtkTest::autoConnect()
{
    QFETCH(int, vendor);
    QFETCH(int, product);
    QFETCH(bool, autoConnectRtk);
    QFETCH(QString, connecting);

    // Keeps the passes below from bringing up a UDP link beside the serial device.
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    SettingsManager::instance()->autoConnectSettings()->autoConnectRTKGPS()->setRawValue(autoConnectRtk);
    ZvtSerialPortInfo::Details details;
    // The blanks must be gone when the name reaches the fact at the end. The location does not
    // exist, which is enough here: the station counts as connected while its thread still tries to
    // open the device.
    details.portName = QStringLiteral(" ttyRTK0 ");
    details.systemLocation = QStringLiteral("/nonexistent/ttyRTK0");
    details.vendorIdentifier = quint16(vendor);
    details.productIdentifier = quint16(product);
    details.hasVendorIdentifier = details.hasProductIdentifier = true;
    _ports = {ZvtSerialPortInfo(details)};
    ZvtSerialPortInfo::setPortEnumerator([this]() { return _ports; });

    ZvtTest::MessageLog log(QStringLiteral("zvt.gps.gpsrtk"));
    GPSRtk *rtk = GPSManager::instance()->rtkSession();
    // A new port is taken only after it has been there for the settle time, counted in passes. The
    // division rounds down, and the 2 extra passes make up for that and for the first sighting.
    // With auto-connect off all passes run, so staying unconnected is a real result.
    const int passes = LinkManager::autoConnectSettleMsecs / LinkManager::autoConnectIntervalMsecs + 2;
    for (int i = 0; i < passes && !rtk->connected(); ++i) {
        QVERIFY(QMetaObject::invokeMethod(LinkManager::instance(), "_runAutoConnectPass"));
    }
    QCOMPARE(rtk->connected(), autoConnectRtk);
    if (!autoConnectRtk) {
        return;
    }
    // Exactly one line: the passes must not start the same device twice.
    QCOMPARE(countContaining(log.messages(), connecting), 1);
    QCOMPARE(rtk->statusFactGroup()->portName()->rawValue().toString(), QStringLiteral("ttyRTK0"));

    // The port goes: the base station stops.
    _ports.clear();
    // One pass is enough here: a port that disappears is acted on without the settle time that a
    // new one has to wait.
    QVERIFY(QMetaObject::invokeMethod(LinkManager::instance(), "_runAutoConnectPass"));
    QVERIFY(!rtk->connected());
    QVERIFY(!rtk->statusFactGroup()->connected()->rawValue().toBool());
}

ZVT_VEHICLE_TEST_MAIN(GPSRtkTest)
#include "GPSRtkTest.moc"
