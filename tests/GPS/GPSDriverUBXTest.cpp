/*
 * Runs GPSDriverUBX against a scripted FakeGnssReceiver. The helpers build UBX frames byte by
 * byte, and scriptF9P lists the writes the driver should make, in order, with the reply to each. A
 * Rig ties the receiver, the driver and the structures it fills together, and configureRig brings
 * it through the whole configuration. Tests that need a working driver start there, feed
 * navigation or survey frames, call receive and compare its result and the decoded values.
 * Expected exchanges must be added before the call that makes the driver write, and the end of a
 * script is checked as well as its contents.
 */
#include <QtTest/QtTest>

#include "BadInputRunner.h"
#include "FakeGnssReceiver.h"
#include "GPSDriverUBX.h"
#include "GnssTestFrames.h"
#include "ScopedTimerScale.h"
#include "ZvtTestSupport.h"

#include <memory>
#include <optional>

using ZvtTest::FakeGnssReceiver;
using ZvtTest::le;
using ZvtTest::ubxAck;
using ZvtTest::ubxFrame;
using ZvtTest::ubxValset;
using Keys = QList<QPair<uint32_t, uint32_t>>;
using Mode = DriverConfig::OutputMode;

namespace {

// The order counts: silentReceiver compares the rates the driver tried with this list element by
// element.
const QList<int> allRates = {38400, 57600, 9600, 115200, 230400, 460800, 921600};

// The first write of configure at each rate. An acknowledgement leads to configuration by keys; a
// NAK or silence leads to the older CFG messages, as legacyConfiguration shows.
QByteArray probeValset()
{
    return ubxValset({{0x20520002, 1}, {0x20520003, 0}, {0x20520004, 0}, {0x10730001, 1}, {0x10730002, 0},
                      {0x10740001, 1}, {0x10740002, 0}});
}

// One frame carries two port blocks of 1 + 3 + 4 + 4 + 2 + 2 + 4 = 20 bytes each, so both ports
// get the same rate and protocol masks in a single write.
QByteArray cfgPrt(uint32_t baud, uint16_t in, uint16_t out)
{
    QByteArray payload;
    for (char port : {char(1), char(3)}) {
        payload += QByteArray(1, port) + QByteArray(3, 0) + le(0x8D0, 4) + le(baud, 4) + le(in, 2) + le(out, 2) + QByteArray(4, 0);
    }
    return ubxFrame(0x06, 0x00, payload);
}

// A rate of 0 turns the message off; 5 asks for it on every fifth solution.
QByteArray cfgMsg(uint8_t cls, uint8_t id, uint8_t rate)
{
    return ubxFrame(0x06, 0x01, QByteArray(1, char(cls)) + char(id) + char(rate));
}

// Gives exactly size bytes: longer text is cut, shorter text is filled with zeros. "00190000"
// padded to 10 gets two zeros, while text of the full length ends without one.
QByteArray padded(const QByteArray &text, int size)
{
    return text.left(size) + QByteArray(size - qMin(int(text.size()), size), 0);
}

// The payload is 30 + 10 bytes plus 30 for each extension, so three extensions make 130. The
// driver can tell the number of extensions only from the frame length.
QByteArray monVer(const QByteArray &hw, const QList<QByteArray> &extensions)
{
    QByteArray payload = padded("ROM CORE 3.01 (107888)", 30) + padded(hw, 10);
    for (const QByteArray &e : extensions) {
        payload += padded(e, 30);
    }
    return ubxFrame(0x0A, 0x04, payload);
}

const QByteArray monVerPoll = ubxFrame(0x0A, 0x04, {});
// An acknowledgement names only the class and id it answers, so this one frame fits every VALSET.
// What tells the steps apart is the expected write, not the reply.
const QByteArray valsetAck = ubxAck(0x06, 0x8A);

// The CFG-MSGOUT keys of a message on UART1 and USB.
Keys messageKeys(uint32_t i2cKey, uint32_t rate)
{
    // Neighbouring keys belong to the ports of one message, starting with I2C. For example
    // 0x20910006 gives 0x20910007 and 0x20910009.
    return {{i2cKey + 1, rate}, {i2cKey + 3, rate}};
}

// List order becomes key order in the built frames, so reordering the entries changes the bytes
// the driver is expected to write.
const QList<uint32_t> rtcmBases = {0x209102BD, 0x209102CC, 0x209102D1, 0x20910303, 0x20910318, 0x209102D6};

// The defaults describe a good 3D fix at 47.3977, 8.5456 degrees, half a second past the full
// second. A test overrides just the fields it is about.
struct Pvt
{
    uint8_t fixType = 3;
    uint8_t flags = 0x01;
    uint8_t valid = 0x07;
    int year = 2026;
    int nano = 500000000;
    int32_t lat = 473977000;
    int32_t lon = 85456000;
};

// The date is fixed at 1 July, 12:00:00, of the given year. For 2026 that is 1782907200 seconds
// since 1970, the value navPvt expects. Bytes not written here stay zero.
QByteArray pvtFrame(const Pvt &p)
{
    QByteArray b(92, 0);
    // Each replace swaps size bytes for size bytes, so the payload keeps its 92 bytes and later
    // offsets stay right.
    auto put = [&](int offset, uint64_t value, int size) { b.replace(offset, size, le(value, size)); };
    put(4, uint64_t(p.year), 2);
    b[6] = 7;
    b[7] = 1;
    b[8] = 12;
    b[9] = 0;
    b[10] = 0;
    b[11] = char(p.valid);
    put(16, uint32_t(p.nano), 4);
    b[20] = char(p.fixType);
    b[21] = char(p.flags);
    b[23] = 14;
    // Longitude comes before latitude in this message.
    put(24, uint32_t(p.lon), 4);
    put(28, uint32_t(p.lat), 4);
    put(32, 536100, 4);   // height mm
    put(36, 488200, 4);   // hMSL mm
    put(40, 1500, 4);     // hAcc
    put(44, 2500, 4);     // vAcc
    put(48, 1000, 4);     // velN mm/s
    // The cast keeps the two's complement bits: -2000 becomes 0xFFFFF830, which the driver has to
    // read back as a signed -2 m/s.
    put(52, uint32_t(-2000), 4);
    put(56, 300, 4);
    put(60, 2236, 4);     // gSpeed
    put(64, 9000000, 4);  // headMot 90 deg
    put(68, 120, 4);      // sAcc
    put(72, 18000000, 4); // headAcc 180 deg
    return ubxFrame(0x01, 0x07, b);
}

// Bytes 24 to 27 are signed remainders that refine the coarse values. A latitude of 473977123 in
// 1e-7 degrees with a remainder of -7 in 1e-9 degrees means 47.397712293 degrees. The accuracies
// are in 0.1 mm, so 140 is 0.014 m. A flags value of 0x01 marks the position invalid.
QByteArray hpposllhFrame(int32_t lat, int8_t latHp, uint8_t flags = 0)
{
    QByteArray b(36, 0);
    b[3] = char(flags);
    b.replace(8, 4, le(85456000, 4));
    b.replace(12, 4, le(uint32_t(lat), 4));
    b.replace(16, 4, le(536100, 4));
    b.replace(20, 4, le(488200, 4));
    b[24] = char(-3);
    b[25] = char(latHp);
    b[26] = char(5);
    b[27] = char(-5);
    b.replace(28, 4, le(140, 4));
    b.replace(32, 4, le(210, 4));
    return ubxFrame(0x01, 0x14, b);
}

struct Sv { uint8_t gnssId; uint8_t svId; };

// The payload is 8 bytes plus 12 per satellite, with the count in byte 5. Signal and elevation
// grow with the index, so a value read from the wrong entry shows up in the comparison.
QByteArray satFrame(const QList<Sv> &svs)
{
    QByteArray b(8, 0);
    b[4] = 1;
    b[5] = char(svs.size());
    for (int i = 0; i < svs.size(); i++) {
        QByteArray block(12, 0);
        block[0] = char(svs[i].gnssId);
        block[1] = char(svs[i].svId);
        block[2] = char(30 + i);                     // cno
        block[3] = char(10 + i);                     // elevation
        block.replace(4, 2, le(uint16_t(180), 2));   // azimuth
        block.replace(8, 4, le(i % 2 ? 0x08 : 0x00, 4)); // svUsed on odd entries
        b += block;
    }
    return ubxFrame(0x01, 0x35, b);
}

// The position is Earth-centred, in cm, with signed remainders of 0.01 cm in bytes 24 to 26: 34
// adds 0.34 cm and -49 takes away 0.49 cm. The mean accuracy is in 0.1 mm.
QByteArray svinFrame(bool valid, bool active, uint32_t meanAcc)
{
    QByteArray b(40, 0);
    b.replace(8, 4, le(185, 4));
    b.replace(12, 4, le(427755463, 4)); // cm
    b.replace(16, 4, le(64276566, 4));
    b.replace(20, 4, le(467216567, 4));
    b[24] = char(34);
    b[25] = char(-49);
    b[26] = char(17);
    b.replace(28, 4, le(meanAcc, 4));
    b[36] = char(valid ? 1 : 0);
    b[37] = char(active ? 1 : 0);
    return ubxFrame(0x01, 0x3B, b);
}

// These values come back in the navigation step of scriptF9P: 6, 5 and 60 directly, and 7 as the
// dynamic model outside base mode. As they differ from each other, two swapped settings would
// change the frame. An outputRate of 0 goes with the 200 ms interval expected there.
GPSDriverUBX::UbxSettings baseSettings()
{
    GPSDriverUBX::UbxSettings s;
    s.dynamicModel = 7;
    s.dgnssTimeout = 60;
    s.minCno = 6;
    s.minElevation = 5;
    s.outputRate = 0;
    s.uart2BaudRate = 57600;
    return s;
}

DriverConfig driverConfig(Mode mode)
{
    DriverConfig config;
    config.outputMode = mode;
    return config;
}

// A receiver, its driver and the owner's records.
struct Rig
{
    FakeGnssReceiver receiver;
    sensor_gps_s gps = {};
    satellite_info_s satellites = {};
    QList<SurveyInStatus> surveyIn;
    QList<GPSClockTime> clocks;
    // Declared last and so destroyed first, while the receiver and the structures it was given
    // pointers to still exist.
    std::unique_ptr<GPSDriverUBX> driver;

    explicit Rig(bool withSatellites = true)
    {
        // The data pointer is untyped, so the kind decides the cast; other kinds are ignored.
        // Appending copies the record, which keeps it usable after the callback returns. The
        // lambda captures this, so a Rig has to stay where it was built.
        receiver.onRecord = [this](int kind, const void *data, int) {
            if (kind == FakeGnssReceiver::SurveyInStatus) {
                surveyIn.append(*static_cast<const SurveyInStatus *>(data));
            } else if (kind == FakeGnssReceiver::SetClock) {
                clocks.append(*static_cast<const GPSClockTime *>(data));
            }
        };
        driver = std::make_unique<GPSDriverUBX>(GPSDriverUBX::Interface::Uart,
                                                reinterpret_cast<GPSCallbackPtr>(&FakeGnssReceiver::callback), &receiver,
                                                &gps, withSatellites ? &satellites : nullptr, baseSettings());
        // The accuracy limit and minimum duration return unchanged as 20000 and 180 in the
        // survey-in step, both as keys and in the legacy TMODE3 message.
        driver->setSurveyInSpecs(20000, 180);
    }
};

// The key configuration of an F9P found at 38400 and moved to 115200.
void scriptF9P(FakeGnssReceiver &rx, Mode mode, bool fixed = false)
{
    // The parameter fixed matters in base mode alone, as it is read only inside the base branch at
    // the end.
    const bool base = mode == Mode::BaseStation;
    const bool navigation = mode == Mode::Navigation;
    rx.expect(probeValset(), valsetAck, 38400, QStringLiteral("probe"));
    // The rate change is acknowledged at the old rate and the version poll follows at the new one,
    // so the driver must read this reply before it switches its own port.
    rx.expect(ubxValset({{0x40520001, 115200}}), valsetAck, 38400, QStringLiteral("baud rate"));
    rx.expect(monVerPoll, monVer("00190000", {"FWVER=HPG 1.32", "PROTVER=27.31", "MOD=ZED-F9P"}), 115200, QStringLiteral("MON-VER"));

    // Optional keys are put in at their place, not added at the end, because their position is
    // part of the frame. Base mode sends eight keys here, Navigation six.
    Keys ports = {{0x10730004, base ? 0u : 1u}};
    if (!navigation) {
        ports.append({0x10740004, 1});
    }
    ports += Keys{{0x10770001, 1}, {0x10770004, base ? 0u : 1u}, {0x10770002, 0}, {0x10780001, 1}};
    if (!navigation) {
        ports.append({0x10780004, 1});
    }
    ports.append({0x10780002, 0});
    rx.expect(ubxValset(ports), valsetAck, 0, QStringLiteral("ports"));
    // Between the modes only the dynamic model differs: 2 for a base, whatever the settings say,
    // and the configured 7 otherwise.
    rx.expect(ubxValset({{0x20110011, 3}, {0x2011001C, 3}, {0x20110021, base ? 2u : 7u}, {0x201100A3, 6}, {0x201100A4, 5},
                         {0x201100C4, 60}, {0x10220001, 0}, {0x10220002, 0}, {0x10220003, 0}, {0x10220004, 0},
                         {0x30210001, 200}, {0x30210002, 1}, {0x20210003, 0}}),
              valsetAck, 0, QStringLiteral("navigation"));
    rx.expect(ubxValset({{0x20140011, 3}}), valsetAck, 0, QStringLiteral("DGNSS mode"));
    rx.expect(ubxValset({{0x1041000D, 1}}), valsetAck, 0, QStringLiteral("interference"));
    rx.expect(ubxValset({{0x10F60051, 0}}), valsetAck, 0, QStringLiteral("jamming"));
    Keys rates;
    // Eight messages on two ports give sixteen keys. The message at rate 0 is listed as well,
    // since the driver turns it off explicitly.
    for (const auto &[key, rate] : QList<QPair<uint32_t, uint32_t>>{{0x20910006, 1}, {0x20910033, 1}, {0x2091008D, 0}, {0x20910038, 1},
                                                                   {0x20910015, 10}, {0x2091001A, 1}, {0x20910359, 1}, {0x20910268, 1}}) {
        rates += messageKeys(key, rate);
    }
    rx.expect(ubxValset(rates), valsetAck, 0, QStringLiteral("message rates"));
    rx.expect(ubxValset({{0x10710001, 0}, {0x10710002, 0}, {0x10710004, 0}, {0x10720001, 0}, {0x10720002, 0}, {0x10720004, 0}}),
              valsetAck, 0, QStringLiteral("I2C"));
    // RTCM goes off before the position is known. With a survey the script ends there, and the
    // driver turns RTCM on later, from receive; with a fixed position there is nothing to wait
    // for, so it goes on within configure.
    if (base) {
        Keys off;
        for (uint32_t key : rtcmBases) {
            off += messageKeys(key, 0);
        }
        rx.expect(ubxValset(off), valsetAck, 0, QStringLiteral("RTCM off"));
        if (!fixed) {
            rx.expect(ubxValset(Keys{{0x20030001, 1}, {0x40030010, 180}, {0x40030011, 20000}} + messageKeys(0x20910088, 5)),
                      valsetAck, 0, QStringLiteral("survey-in"));
            return;
        }
        // 47.3977123456, 8.5456789012 degrees, 488.2 m, 1 m: 1e-7 degrees and cm with their remainders.
        const QByteArray position = ubxValset({{0x20030001, 2}, {0x20030002, 1}, {0x40030009, 473977123}, {0x2003000C, 45},
                                               {0x4003000A, 85456789}, {0x2003000D, 1}, {0x4003000B, 48820}, {0x2003000E, 0},
                                               {0x4003000F, 10000}});
        // Nine keys take 4 + 9 * 4 bytes plus five values of one byte and four of four bytes: 61,
        // and 8 for the framing. The remainders are cut, not rounded: 473977123.456 leaves 45, and
        // 85456789.012 leaves 1.
        QCOMPARE(position.size(), 61 + 8);
        rx.expect(position, valsetAck, 0, QStringLiteral("fixed position"));
        Keys on = {{0x30210001, 1000}};
        for (uint32_t key : rtcmBases) {
            on += messageKeys(key, 1);
        }
        on += messageKeys(0x20910088, 0);
        rx.expect(ubxValset(on), valsetAck, 0, QStringLiteral("RTCM on"));
    }
}

// Requires the full script to be used, so a step the driver leaves out fails as surely as a wrong
// one. A failed check returns from this helper only, not from the test that called it.
void configureRig(Rig &rig, Mode mode, bool fixed = false)
{
    scriptF9P(rig.receiver, mode, fixed);
    unsigned baud = 0;
    QCOMPARE(rig.driver->configure(baud, driverConfig(mode)), 0);
    QVERIFY2(rig.receiver.failure().isEmpty(), qPrintable(rig.receiver.failure()));
    QVERIFY2(rig.receiver.scriptDone(), qPrintable(rig.receiver.nextExchangeLabel()));
    QCOMPARE(baud, 115200u);
    QCOMPARE(rig.receiver.baudRates(), QList<int>({38400, 115200}));
    QCOMPARE(rig.driver->hardwareGeneration(), uint8_t(10));
    QVERIFY(rig.driver->valsetAvailable());
}

} // namespace

// Every test builds its own Rig, so no driver or receiver state passes from one to the next.
class GPSDriverUBXTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the data function by name: X_data supplies the rows for X, and X runs once per
    // row.
    void silentReceiver_data();
    void silentReceiver();
    void keyConfiguration();
    void fixedBasePosition();
    void legacyConfiguration_data();
    void legacyConfiguration();
    void generationFromMonVer_data();
    void generationFromMonVer();
    void surveyInTurnsRtcmOn();
    void navPvt_data();
    void navPvt();
    void carrierFixedTakesHpposllh();
    void navSat();
    void badChecksumsDropped_data();
    void badChecksumsDropped();
    void monitorAndDop();
    void relativePosition_data();
    void relativePosition();
    void restart_data();
    void restart();
    void badInput();
};

// A requested rate of 0 makes the driver search the whole list; any other value restricts it to
// that one rate.
void GPSDriverUBXTest::silentReceiver_data()
{
    QTest::addColumn<unsigned>("requested");
    QTest::addColumn<QList<int>>("rates");
    QTest::newRow("automatic") << 0u << allRates;
    QTest::newRow("57600 requested") << 57600u << QList<int>{57600};
}

void GPSDriverUBXTest::silentReceiver()
{
    QFETCH(unsigned, requested);
    QFETCH(QList<int>, rates);
    // Nothing is answered, so every exchange runs to its timeout: 14 waits in the automatic row,
    // two for each of seven rates.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    Rig rig;
    for (int rate : rates) {
        rig.receiver.expect(probeValset(), {}, 0, QStringLiteral("probe at %1").arg(rate));
        // The legacy port message follows the probe at every rate and carries the rate being
        // tried, so the driver neither skips it nor sends a fixed one.
        rig.receiver.expect(cfgPrt(uint32_t(rate), 0x01, 0x21), {}, 0, QStringLiteral("CFG-PRT at %1").arg(rate));
    }
    unsigned baud = requested;
    QCOMPARE(rig.driver->configure(baud, driverConfig(Mode::BaseStation)), -1);
    QVERIFY2(rig.receiver.failure().isEmpty(), qPrintable(rig.receiver.failure()));
    QVERIFY(rig.receiver.scriptDone());
    QCOMPARE(rig.receiver.baudRates(), rates);
}

void GPSDriverUBXTest::keyConfiguration()
{
    Rig rig;
    configureRig(rig, Mode::BaseStation);
    QVERIFY(rig.driver->acceptsCorrectionInjection());
    // Seven keys of 4 bytes, each with a one-byte value, after a 4-byte header: 4 + 7 * 5 = 39.
    // Sync bytes, class, id, length and checksum add 8.
    QCOMPARE(probeValset().size(), 39 + 8);
}

void GPSDriverUBXTest::fixedBasePosition()
{
    Rig rig;
    // Has to come before configure, and takes precedence over the survey limits the Rig
    // constructor has already set. The accuracy is in mm: 1000 becomes 10000 in 0.1 mm.
    rig.driver->setBasePosition(47.3977123456, 8.5456789012, 488.2f, 1000.0f);
    configureRig(rig, Mode::BaseStation, true);
}

void GPSDriverUBXTest::legacyConfiguration_data()
{
    QTest::addColumn<bool>("nak");
    QTest::addColumn<QByteArray>("hw");
    QTest::addColumn<unsigned>("endRate");
    // Generation 7 stays at the rate it was found at, while generation 8 is moved to 115200.
    QTest::newRow("NAK, generation 7") << true << QByteArray("00070000") << 38400u;
    QTest::newRow("silence, generation 7") << false << QByteArray("00070000") << 38400u;
    QTest::newRow("NAK, generation 8") << true << QByteArray("00080000") << 115200u;
}

void GPSDriverUBXTest::legacyConfiguration()
{
    QFETCH(bool, nak);
    QFETCH(QByteArray, hw);
    QFETCH(unsigned, endRate);
    // Unanswered, the probe waits out its reply time.
    std::optional<ScopedTimerScale> shorter;
    // The optional applies the scale conditionally yet keeps it until the end of the test. A local
    // inside the if would be gone at its closing brace, before configure runs.
    if (!nak) {
        shorter.emplace(ScopedTimerScale::shortFactor());
    }

    Rig rig;
    FakeGnssReceiver &rx = rig.receiver;
    const QByteArray prtAck = ubxAck(0x06, 0x00);
    const QByteArray msgAck = ubxAck(0x06, 0x01);
    rx.expect(probeValset(), nak ? ubxAck(0x06, 0x8A, false) : QByteArray(), 38400, QStringLiteral("probe"));
    rx.expect(cfgPrt(38400, 0x01, 0x21), prtAck, 38400, QStringLiteral("CFG-PRT"));
    // The same bytes again, but a separate exchange: the first finds the receiver, the second sets
    // the rate to go on with. Each expected write is used up once, so both are needed.
    rx.expect(cfgPrt(38400, 0x01, 0x21), prtAck, 38400, QStringLiteral("CFG-PRT at the end rate"));
    rx.expect(monVerPoll, monVer(hw, {}), 38400, QStringLiteral("MON-VER"));
    // The generation is known only after MON-VER, so the move to 115200 comes as a further port
    // message, still sent at 38400.
    if (endRate == 115200) {
        rx.expect(cfgPrt(115200, 0x01, 0x21), prtAck, 38400, QStringLiteral("CFG-PRT 115200"));
    }
    rx.expect(ubxFrame(0x06, 0x08, le(200, 2) + le(1, 2) + le(0, 2)), ubxAck(0x06, 0x08), 0, QStringLiteral("CFG-RATE"));
    rx.expect(ubxFrame(0x06, 0x24, le(5, 2) + char(2) + char(2) + QByteArray(32, 0)), ubxAck(0x06, 0x24), 0, QStringLiteral("CFG-NAV5"));
    rx.expect(cfgMsg(0x01, 0x07, 1), msgAck, 0, QStringLiteral("NAV-PVT"));
    rx.expect(cfgMsg(0x01, 0x03, 1), msgAck, 0, QStringLiteral("NAV-STATUS"));
    rx.expect(cfgMsg(0x01, 0x04, 1), msgAck, 0, QStringLiteral("NAV-DOP"));
    rx.expect(cfgMsg(0x01, 0x30, 5), msgAck, 0, QStringLiteral("NAV-SVINFO"));
    rx.expect(cfgMsg(0x0A, 0x09, 1), msgAck, 0, QStringLiteral("MON-HW"));
    // Each id is the message number less 1000: 0x4D is 77 for RTCM 1077 and 0xE6 is 230 for 1230.
    const QList<uint8_t> rtcmIds = {0x05, 0x4D, 0x57, 0xE6, 0x61, 0x7F};
    for (uint8_t id : rtcmIds) {
        // The empty reply shows that the driver goes on without an acknowledgement for these,
        // unlike the messages around them.
        rx.expect(cfgMsg(0xF5, id, 0), {}, 0, QStringLiteral("RTCM off %1").arg(id));
    }
    // Any earlier base mode is ended before the survey is started by the second TMODE3.
    rx.expect(ubxFrame(0x06, 0x71, QByteArray(40, 0)), ubxAck(0x06, 0x71), 0, QStringLiteral("TMODE3 off"));
    QByteArray tmode(40, 0);
    tmode[2] = 1;
    tmode.replace(24, 4, le(180, 4));
    tmode.replace(28, 4, le(20000, 4));
    rx.expect(ubxFrame(0x06, 0x71, tmode), ubxAck(0x06, 0x71), 0, QStringLiteral("TMODE3 survey-in"));
    rx.expect(cfgMsg(0x01, 0x3B, 5), msgAck, 0, QStringLiteral("NAV-SVIN"));

    unsigned baud = 0;
    QCOMPARE(rig.driver->configure(baud, driverConfig(Mode::BaseStation)), 0);
    QVERIFY2(rx.failure().isEmpty(), qPrintable(rx.failure()));
    QVERIFY2(rx.scriptDone(), qPrintable(rx.nextExchangeLabel()));
    // The rate is passed by reference: 0 asked for a search, and configure leaves the rate it
    // ended on.
    QCOMPARE(baud, endRate);
    QCOMPARE(rx.baudRates().last(), int(endRate));
    QVERIFY(!rig.driver->valsetAvailable());
    QVERIFY(rig.driver->usePvt());

    // The legacy base turns RTCM on once the survey is done: no acknowledgement is awaited.
    rx.expect(ubxFrame(0x06, 0x08, le(1000, 2) + le(1, 2) + le(0, 2)), {}, 0, QStringLiteral("CFG-RATE 1 Hz"));
    rx.expect(cfgMsg(0x01, 0x3B, 0), {}, 0, QStringLiteral("NAV-SVIN off"));
    for (uint8_t id : rtcmIds) {
        // Here 1005 goes out on every fifth solution and the others on each one, whereas the key
        // configuration sets them all to 1.
        rx.expect(cfgMsg(0xF5, id, id == 0x05 ? 5 : 1), {}, 0, QStringLiteral("RTCM on %1").arg(id));
    }
    // The writes come out of receive, triggered by the valid survey status, so they had to be
    // scripted before this point.
    rx.feed(svinFrame(true, false, 15000));
    rig.driver->receive(unsigned(ZvtTest::scaledMs(50)));
    QVERIFY2(rx.failure().isEmpty(), qPrintable(rx.failure()));
    QVERIFY2(rx.scriptDone(), qPrintable(rx.nextExchangeLabel()));
}

void GPSDriverUBXTest::generationFromMonVer_data()
{
    QTest::addColumn<QByteArray>("hw");
    QTest::addColumn<QList<QByteArray>>("extensions");
    QTest::addColumn<int>("generation");
    // The hardware string selects the family and the extensions the variant within it: 00190000
    // gives 9, 10 or 12, depending on the MOD and FWVER entries.
    QTest::newRow("u-blox 5") << QByteArray("00040005") << QList<QByteArray>{} << 5;
    QTest::newRow("u-blox 6") << QByteArray("00040007") << QList<QByteArray>{} << 6;
    QTest::newRow("u-blox 7") << QByteArray("00070000") << QList<QByteArray>{} << 7;
    QTest::newRow("u-blox 8") << QByteArray("00080000") << QList<QByteArray>{"PROTVER=15.00"} << 8;
    QTest::newRow("F9") << QByteArray("00190000") << QList<QByteArray>{"MOD=ZED-F9R"} << 9;
    QTest::newRow("F9P") << QByteArray("00190000") << QList<QByteArray>{"FWVER=HPG 1.32", "MOD=ZED-F9P"} << 10;
    QTest::newRow("F9P L1/L5") << QByteArray("00190000") << QList<QByteArray>{"FWVER=HPGL1L5 1.40", "MOD=ZED-F9P"} << 12;
    QTest::newRow("u-blox 10") << QByteArray("000A0000") << QList<QByteArray>{"MOD=MAX-M10S"} << 11;
    QTest::newRow("DAN-F10N") << QByteArray("000A0000") << QList<QByteArray>{"MOD=DAN-F10N"} << 13;
    QTest::newRow("X20D") << QByteArray("000B0000") << QList<QByteArray>{"MOD=X20D"} << 14;
    QTest::newRow("X20P") << QByteArray("000B0000") << QList<QByteArray>{"MOD=X20P"} << 15;
    // An unknown hardware string gives 0 even when the module name looks familiar, so the
    // extensions alone decide nothing.
    QTest::newRow("unknown") << QByteArray("12345678") << QList<QByteArray>{"MOD=F9P"} << 0;
}

void GPSDriverUBXTest::generationFromMonVer()
{
    QFETCH(QByteArray, hw);
    QFETCH(QList<QByteArray>, extensions);
    QFETCH(int, generation);
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());

    Rig rig;
    rig.receiver.expect(probeValset(), valsetAck);
    // The rate is set even though it equals the one in use, and the receiver's list of rates then
    // holds just the single entry.
    rig.receiver.expect(ubxValset({{0x40520001, 38400}}), valsetAck);
    rig.receiver.expect(monVerPoll, monVer(hw, extensions));
    // What follows depends on the generation; the receiver stops answering.
    rig.receiver.setAllowWritesAfterScript(true);
    unsigned baud = 38400;
    // Configuration fails for want of further replies, yet the generation read from MON-VER stays
    // available afterwards.
    QCOMPARE(rig.driver->configure(baud, driverConfig(Mode::BaseStation)), -1);
    QVERIFY2(rig.receiver.failure().isEmpty(), qPrintable(rig.receiver.failure()));
    QCOMPARE(rig.receiver.baudRates(), QList<int>{38400});
    QCOMPARE(int(rig.driver->hardwareGeneration()), generation);
}

void GPSDriverUBXTest::surveyInTurnsRtcmOn()
{
    Rig rig;
    configureRig(rig, Mode::BaseStation);
    FakeGnssReceiver &rx = rig.receiver;

    // Still surveying: a status, nothing written.
    rx.feed(svinFrame(false, true, 123456));
    // The script is used up at this point, so an empty failure also proves that an unfinished
    // survey makes the driver write nothing.
    rig.driver->receive(unsigned(ZvtTest::scaledMs(30)));
    QVERIFY2(rx.failure().isEmpty(), qPrintable(rx.failure()));
    QCOMPARE(rig.surveyIn.size(), 1);
    QCOMPARE(rig.surveyIn[0].flags, uint8_t(SurveyInStatus::Active));
    // 123456 in units of 0.1 mm is 12345.6 mm, and the fraction is cut.
    QCOMPARE(rig.surveyIn[0].mean_accuracy, 12345u);
    QCOMPARE(rig.surveyIn[0].duration, 185u);
    double lat = 0;
    double lon = 0;
    float alt = 0;
    // The expected position comes from the driver's own conversion helper, which checks the
    // scaling and the signs of the remainders. The comparison with 47.3977 below is independent of
    // that helper.
    GPSHelper::ecefToLla((427755463 + 0.34) * 0.01, (64276566 - 0.49) * 0.01, (467216567 + 0.17) * 0.01, lat, lon, alt);
    QCOMPARE(rig.surveyIn[0].latitude, lat);
    QCOMPARE(rig.surveyIn[0].longitude, lon);
    QVERIFY(qAbs(rig.surveyIn[0].latitude - 47.3977) < 1e-6);

    // Done: RTCM 1005, 1077, 1087, 1230, 1097, 1127 on, NAV-SVIN off, 1 Hz.
    Keys on = {{0x30210001, 1000}};
    for (uint32_t key : rtcmBases) {
        on += messageKeys(key, 1);
    }
    on += messageKeys(0x20910088, 0);
    rx.expect(ubxValset(on), valsetAck, 0, QStringLiteral("RTCM on"));
    const QByteArray rtcm = ZvtTest::rtcmFrame(ZvtTest::patternBytes(120, 9));
    // The RTCM frame arrives in the same chunk, right behind the status that triggers a write. It
    // still has to be passed on whole.
    rx.feed(svinFrame(true, false, 9000) + rtcm);
    rig.driver->receive(unsigned(ZvtTest::scaledMs(30)));
    QVERIFY2(rx.failure().isEmpty(), qPrintable(rx.failure()));
    QVERIFY(rx.scriptDone());
    QCOMPARE(rig.surveyIn.size(), 2);
    QCOMPARE(rig.surveyIn[1].flags, uint8_t(SurveyInStatus::Valid));
    QCOMPARE(rig.surveyIn[1].mean_accuracy, 900u);
    QCOMPARE(rx.rtcmFrames(), QList<QByteArray>{rtcm});
}

void GPSDriverUBXTest::navPvt_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("clock");
    QTest::newRow("2026") << 2026 << true;
    // The frame is the same but for the year. The position is still taken, while no clock is set
    // and time_utc stays 0.
    QTest::newRow("1970") << 1970 << false;
}

void GPSDriverUBXTest::navPvt()
{
    QFETCH(int, year);
    QFETCH(bool, clock);
    Rig rig;
    configureRig(rig, Mode::Navigation);
    Pvt p;
    p.year = year;
    rig.receiver.feed(pvtFrame(p));
    // A result of 1 reports a position; navSat expects 3 when satellite data came with it.
    QCOMPARE(rig.driver->receive(unsigned(ZvtTest::scaledMs(500))), 1);
    const sensor_gps_s &g = rig.gps;
    QCOMPARE(g.fix_type, uint8_t(3));
    QCOMPARE(g.satellites_used, uint8_t(14));
    QCOMPARE(g.latitude, 47.3977);
    QCOMPARE(g.longitude, 8.5456);
    QCOMPARE(g.altitude_msl, 488.2);
    QCOMPARE(g.altitude_ellipsoid, 536.1);
    QCOMPARE(g.eph, 1.5f);
    QCOMPARE(g.epv, 2.5f);
    QCOMPARE(g.vel_north, 1.0f);
    QCOMPARE(g.vel_east, -2.0f);
    QCOMPARE(g.speed, 2.236f);
    // Angles are converted to radians: a heading of 9000000 in 1e-5 degrees is 90 degrees, so pi /
    // 2.
    QVERIFY(qAbs(g.course - float(M_PI / 2)) < 1e-6f);
    QVERIFY(qAbs(g.course_variance - float(M_PI)) < 1e-6f);
    QVERIFY(g.vel_valid);
    QVERIFY(g.timestamp > 0);
    if (clock) {
        QCOMPARE(rig.clocks.size(), 1);
        QCOMPARE(rig.clocks[0].seconds, qint64(1782907200));
        QCOMPARE(rig.clocks[0].nanoseconds, 500000000);
        // Microseconds: 1782907200 s plus 500000000 ns.
        QCOMPARE(g.time_utc, quint64(1782907200500000ull));
    } else {
        QVERIFY(rig.clocks.isEmpty());
        QCOMPARE(g.time_utc, 0ull);
    }
}

void GPSDriverUBXTest::carrierFixedTakesHpposllh()
{
    Rig rig;
    configureRig(rig, Mode::Navigation);
    Pvt p;
    p.flags = 0x81;
    // Deliberately 10 degrees, far from the high-precision latitude, so a position taken from the
    // wrong message cannot pass.
    p.lat = 100000000;
    rig.receiver.feed(pvtFrame(p) + hpposllhFrame(473977123, -7));
    QCOMPARE(rig.driver->receive(unsigned(ZvtTest::scaledMs(500))), 1);
    // The frame itself says fix type 3; the carrier solution in the top bits of flags raises it to
    // 6.
    QCOMPARE(rig.gps.fix_type, uint8_t(6));
    QCOMPARE(rig.gps.latitude, -7 * 1e-9 + 473977123 * 1e-7);
    QCOMPARE(rig.gps.altitude_msl, -5 * 1e-4 + 488.2);
    QVERIFY(qAbs(rig.gps.eph - 0.014f) < 1e-6f);

    // An invalid high-precision position is skipped: the receive runs out of time.
    rig.gps.latitude = 1;
    // The latitude of 1 is a marker. Neither the 10 degrees of NAV-PVT nor the invalid
    // high-precision value may replace it.
    rig.receiver.feed(pvtFrame(p) + hpposllhFrame(473977123, -7, 0x01));
    QCOMPARE(rig.driver->receive(unsigned(ZvtTest::scaledMs(100))), -1);
    QCOMPARE(rig.gps.latitude, 1.0);
}

void GPSDriverUBXTest::navSat()
{
    Rig rig;
    configureRig(rig, Mode::Navigation);
    QList<Sv> svs = {{0, 5}, {2, 5}, {6, 3}, {7, 1}, {0, 40}, {3, 3}, {3, 10}, {1, 130}, {5, 2}, {2, 40}};
    // Adds ids 1 to 15 of system 0, making 25 entries, five more than the driver keeps. Entry 10
    // has id 1, so the last one kept, entry 19, has id 10.
    for (int i = 1; svs.size() < 25; i++) {
        svs.append({0, uint8_t(i)});
    }
    rig.receiver.feed(satFrame(svs) + pvtFrame(Pvt()));
    QCOMPARE(rig.driver->receive(unsigned(ZvtTest::scaledMs(500))), 3);
    const satellite_info_s &s = rig.satellites;
    QCOMPARE(s.count, uint8_t(20));
    // Each system gets its own number range: system 2 with id 5 becomes 215, system 6 with id 3
    // becomes 67. Satellites without a number, such as system 7 or id 40 of system 0, get 255 but
    // keep their place in the list.
    const QList<int> numbers = {5, 215, 67, 255, 255, 161, 38, 130, 194, 255};
    for (int i = 0; i < numbers.size(); i++) {
        QCOMPARE(int(s.svid[i]), numbers[i]);
        QCOMPARE(int(s.prn[i]), numbers[i]);
    }
    QCOMPARE(int(s.svid[19]), 10);
    QCOMPARE(int(s.used[0]), 0);
    QCOMPARE(int(s.used[1]), 1);
    QCOMPARE(int(s.snr[3]), 33);
    QCOMPARE(int(s.elevation[3]), 13);
    // 360 degrees are scaled to 255: 180 * 255 / 360 is 127.5, cut to 127.
    QCOMPARE(int(s.azimuth[3]), 127);
    QVERIFY(s.timestamp > 0);
}

void GPSDriverUBXTest::badChecksumsDropped_data()
{
    QTest::addColumn<int>("fromEnd");
    QTest::newRow("CK_B") << 1;
    QTest::newRow("CK_A") << 2;
    // The frame has 100 bytes, so this is index 80, byte 74 of the payload, which belongs to the
    // heading accuracy.
    QTest::newRow("payload") << 20;
}

void GPSDriverUBXTest::badChecksumsDropped()
{
    QFETCH(int, fromEnd);
    Rig rig;
    configureRig(rig, Mode::Navigation);
    QByteArray frame = pvtFrame(Pvt());
    // Flipping one bit guarantees a changed byte, whatever value it had.
    frame[frame.size() - fromEnd] = char(frame.at(frame.size() - fromEnd) ^ 0x10);
    rig.gps.latitude = 1;
    rig.receiver.feed(frame);
    QCOMPARE(rig.driver->receive(unsigned(ZvtTest::scaledMs(100))), -1);
    QCOMPARE(rig.gps.latitude, 1.0);
    QVERIFY(rig.clocks.isEmpty());
    // The good frame behind it is read.
    rig.receiver.feed(pvtFrame(Pvt()));
    // Shows that the parser finds the next frame start after a rejected frame.
    QCOMPARE(rig.driver->receive(unsigned(ZvtTest::scaledMs(500))), 1);
    QCOMPARE(rig.gps.latitude, 47.3977);
}

void GPSDriverUBXTest::monitorAndDop()
{
    Rig rig;
    configureRig(rig, Mode::Navigation);
    // MON-RF with two RF blocks: only the first counts.
    QByteArray rf = QByteArray("\x00\x02\x00\x00", 4);
    // The second block has different values (3, 86 and 41), so reading it in place of the first
    // would fail the checks.
    for (int block = 0; block < 2; block++) {
        QByteArray b(24, 0);
        b[1] = char(2 + block);                 // jamming state
        b.replace(12, 2, le(uint16_t(85 + block), 2)); // noise per ms
        b[16] = char(40 + block);               // jamming indicator
        rf += b;
    }
    QByteArray dop(18, 0);
    // Vertical before horizontal, both in hundredths: 180 is a vdop of 1.8 and 95 an hdop of 0.95.
    dop.replace(10, 2, le(180, 2));
    dop.replace(12, 2, le(95, 2));
    QByteArray status(16, 0);
    // The spoofing state sits in bits 3 and 4: 0x10 shifted right by 3 is 2.
    status[7] = char(0x10);
    // The position goes last, so the three frames before it have been parsed by the time receive
    // reports it.
    rig.receiver.feed(ubxFrame(0x0A, 0x38, rf) + ubxFrame(0x01, 0x04, dop) + ubxFrame(0x01, 0x03, status) + pvtFrame(Pvt()));
    QCOMPARE(rig.driver->receive(unsigned(ZvtTest::scaledMs(500))), 1);
    QCOMPARE(rig.gps.jamming_state, uint8_t(2));
    QCOMPARE(rig.gps.noise_per_ms, 85);
    QCOMPARE(rig.gps.jamming_indicator, 40);
    QCOMPARE(rig.gps.hdop, 0.95f);
    QCOMPARE(rig.gps.vdop, 1.8f);
    QCOMPARE(rig.gps.spoofing_state, uint8_t(2));
}

void GPSDriverUBXTest::relativePosition_data()
{
    QTest::addColumn<int32_t>("lengthCm");
    QTest::addColumn<uint32_t>("flags");
    QTest::addColumn<bool>("headingValid");
    // Flags: gnssFixOK, relPosValid, carrier fixed, relPosHeadingValid.
    QTest::newRow("5 m, fixed") << 500 << 0x115u << true;
    // Same flags as the first row: the longer baseline alone makes the heading invalid, while the
    // carrier solution still counts as fixed.
    QTest::newRow("12 m, fixed") << 1200 << 0x115u << false;
    // 0x10D differs from 0x115 in the carrier bits, 0x08 for float in place of 0x10 for fixed.
    QTest::newRow("5 m, float") << 500 << 0x10Du << false;
}

void GPSDriverUBXTest::relativePosition()
{
    QFETCH(int32_t, lengthCm);
    QFETCH(uint32_t, flags);
    QFETCH(bool, headingValid);
    Rig rig;
    configureRig(rig, Mode::Navigation);
    QList<sensor_gnss_relative_s> relatives;
    // Replaces the handler set by Rig, so clocks and survey-in records are no longer collected in
    // this test.
    rig.receiver.onRecord = [&](int kind, const void *data, int value) {
        if (kind == FakeGnssReceiver::RelativePosition && value == int(sizeof(sensor_gnss_relative_s))) {
            relatives.append(*static_cast<const sensor_gnss_relative_s *>(data));
        }
    };
    QByteArray b(64, 0);
    b.replace(2, 2, le(7, 2));
    b.replace(4, 4, le(360000, 4));
    b.replace(8, 4, le(300, 4));
    // The remainder of the north component in 0.01 cm: 300 cm and 25 give 300.25 cm, or 3.0025 m.
    b[32] = char(25);
    b.replace(20, 4, le(uint32_t(lengthCm), 4));
    b.replace(24, 4, le(uint32_t(27000000), 4)); // 270 degrees
    b.replace(52, 4, le(50000, 4));
    b.replace(60, 4, le(flags, 4));
    rig.receiver.feed(ubxFrame(0x01, 0x3C, b) + pvtFrame(Pvt()));
    QCOMPARE(rig.driver->receive(unsigned(ZvtTest::scaledMs(500))), 1);
    QCOMPARE(relatives.size(), 1);
    const sensor_gnss_relative_s &r = relatives[0];
    QCOMPARE(r.reference_station_id, uint16_t(7));
    QCOMPARE(r.time_of_week_us, 360000000ull);
    QCOMPARE(r.position_north, float((25 * 0.01 + 300) * 0.01));
    QCOMPARE(r.position_length, float(lengthCm * 0.01));
    QCOMPARE(r.heading_valid, headingValid);
    QCOMPARE(r.carrier_solution_fixed, bool(flags & 0x10));
    if (headingValid) {
        // Headings run from -pi to pi, so 270 degrees arrive as -90 and adding pi / 2 gives about
        // zero.
        QVERIFY(qAbs(rig.gps.heading + float(M_PI / 2)) < 1e-5f);
        QVERIFY(qAbs(r.heading_accuracy - float(qDegreesToRadians(0.5))) < 1e-6f);
    } else {
        // An invalid heading is reported as NaN in both structures, so no stale or zero angle can
        // be read as a direction.
        QVERIFY(std::isnan(rig.gps.heading));
        QVERIFY(std::isnan(r.heading));
    }
}

void GPSDriverUBXTest::restart_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mask");
    QTest::newRow("hot") << 1 << 0x0000;
    QTest::newRow("warm") << 2 << 0x0001;
    QTest::newRow("cold") << 3 << 0xFFFF;
    // A mask of -1 stands for no frame at all: reset has to return -2 and write nothing.
    QTest::newRow("unknown") << 4 << -1;
}

void GPSDriverUBXTest::restart()
{
    QFETCH(int, kind);
    QFETCH(int, mask);
    Rig rig;
    if (mask >= 0) {
        rig.receiver.expect(ubxFrame(0x06, 0x04, le(uint32_t(mask), 2) + char(1) + char(0)));
    }
    QCOMPARE(rig.driver->reset(kind), mask >= 0 ? 0 : -2);
    QVERIFY2(rig.receiver.failure().isEmpty(), qPrintable(rig.receiver.failure()));
    QVERIFY(rig.receiver.scriptDone());
    QVERIFY(mask >= 0 || rig.receiver.written().isEmpty());
}

void GPSDriverUBXTest::badInput()
{
    Rig rig;
    configureRig(rig, Mode::BaseStation);
    // The changed input can make the driver write, for instance when a survey status reads as
    // finished, and no script could foresee that.
    rig.receiver.setCheckWrites(false);
    QList<Sv> svs;
    // 24 satellites exceed the 20 the driver keeps, so the limit is reached by the unchanged seed
    // as well, and i % 8 brings in system ids 0 to 7.
    for (int i = 1; i <= 24; i++) {
        svs.append({uint8_t(i % 8), uint8_t(i * 3)});
    }
    const QByteArray seed = pvtFrame(Pvt()) + hpposllhFrame(473977123, 4) + satFrame(svs) + svinFrame(false, true, 500)
                            + ZvtTest::rtcmFrame(ZvtTest::patternBytes(60, 3)) + monVer("00190000", {"MOD=ZED-F9P"})
                            + ubxFrame(0x04, 0x01, QByteArray(120, 'w')) + pvtFrame(Pvt());
    ZvtTest::BadInputRunner runner(QStringLiteral("ubx"), 1000);
    // The same rig takes every input, so parser state left by one carries over into the next. An
    // empty string means the input passed.
    const QString failure = runner.runMutations(seed, 300, 108, [&](const QByteArray &input, bool &accepted) {
        rig.receiver.feed(input);
        int rounds = 0;
        // The limit on rounds ends the loop if the driver stops taking bytes, and what remains
        // unread is then reported as a failure.
        while (rig.receiver.hasUnreadBytes() && rounds++ < 1000) {
            // Once set, accepted stays set, so one successful receive is enough for the whole
            // input.
            accepted = rig.driver->receive(2) > 0 || accepted;
        }
        if (rig.satellites.count > 20) {
            return QStringLiteral("%1 satellites").arg(rig.satellites.count);
        }
        return rig.receiver.hasUnreadBytes() ? QStringLiteral("input left unread") : QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Supplies main without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(GPSDriverUBXTest)
#include "GPSDriverUBXTest.moc"
