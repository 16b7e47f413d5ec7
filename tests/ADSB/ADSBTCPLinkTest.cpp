/*
 * Runs an ADSBTCPLink against a server on the loopback address and compares the records it emits
 * with the SBS-1 text written to it. init() opens the server, builds the link and collects what
 * its adsbVehicleUpdate signal carries, in order and counted into batches. Cases that ask what a
 * text gives go through _exchange(), which writes a marker line behind the text and returns the
 * records that came before the marker's own. Cases about pace, dropped lines or a lost connection
 * write to _peer directly and wait on the collected records.
 */
#include "ADSBTCPLink.h"
#include "ADSBTestSupport.h"
#include "BadInputRunner.h"
#include "ZvtTestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

// The SBS-1 feed against a TCP server of the test on 127.0.0.1: what each kind of line gives, the pace at which
// a backlog is parsed, the caps on line length and queue, socket errors, and damaged lines.
class ADSBTCPLinkTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each data row, not just each function, so a
    // row of lines() never sees the link, port or records of the row before it.
    void init();
    void cleanup();

    void lines_data();
    void lines();
    void backlogParsedAtMost100Every50Ms();
    void floodKeepsTheNewestLines();
    void overlongLineDropped();
    void queuedLinesOutliveTheConnection();
    void refusedConnection();
    void hostNameRefused();
    void brokenLinesEndCleanly();

private:
    QList<ADSB::VehicleInfo_t> _exchange(const QByteArray &text);
    bool _connect();

    QTcpServer _server;
    ADSBTCPLink *_link = nullptr;
    QTcpSocket *_peer = nullptr;
    // Grows for the whole of a case, across several _exchange() calls, so an index into it has to
    // be taken before writing.
    QList<ADSB::VehicleInfo_t> _records;
    // Records per batch; the entry of the same index in _batchStarts is the batch's first record
    // in milliseconds of _clock.
    QList<int> _batches;
    QList<qint64> _batchStarts;
    bool _batchOpen = false;
    QElapsedTimer _clock;
};

using ADSBTest::positionLine;

namespace {

// Has to equal the address written in kMarker. No row of lines_data() uses it, so a record with
// this address can be taken for the marker.
constexpr quint32 kMarkerAddress = 0xFFFFFE;
// A type 1 line with a callsign, so the link emits a record for it that can be waited for.
const QByteArray kMarker = "MSG,1,1,1,FFFFFE,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,MARKER,,,,,,,,,,,\r\n";

} // namespace

void ADSBTCPLinkTest::init()
{
    // Port 0 lets the system pick a free port, which is why serverPort() can be read only after
    // listen().
    QVERIFY(_server.listen(QHostAddress::LocalHost, 0));
    _link = new ADSBTCPLink(QHostAddress::LocalHost, _server.serverPort());
    // One test object serves all cases, so whatever the last one collected has to be emptied here.
    _records.clear();
    _batches.clear();
    _batchStarts.clear();
    _batchOpen = false;
    _clock.start();
    // A batch is what one drain tick emits: everything up to the next turn of the event loop.
    connect(_link, &ADSBTCPLink::adsbVehicleUpdate, this, [this](const ADSB::VehicleInfo_t &info) {
        _records.append(info);
        if (!_batchOpen) {
            _batchOpen = true;
            _batches.append(0);
            _batchStarts.append(_clock.elapsed());
            // The zero timer fires only when control is back in the event loop, so records emitted
            // within one slot call share a batch. 250 queued lines at 100 a tick would come out as
            // 100, 100 and 50.
            QTimer::singleShot(0, this, [this]() { _batchOpen = false; });
        }
        _batches.last()++;
    });
    QVERIFY(_connect());
}

bool ADSBTCPLinkTest::_connect()
{
    // A true result from connectToFeed() does not prove a connection, as refusedConnection() gets
    // one too. The server's side accepting is what proves it.
    if (!_link->connectToFeed() || !_server.waitForNewConnection(ZvtTest::scaledMs(5000))) {
        return false;
    }
    _peer = _server.nextPendingConnection();
    return _peer != nullptr;
}

void ADSBTCPLinkTest::cleanup()
{
    // The link goes before its peer, so it is no longer there to report the peer's closing as an
    // error.
    delete _link;
    _link = nullptr;
    // The server is the parent of this socket and lives as long as the test object, so sockets
    // would pile up over the rows without this. It is null if _connect() failed, which delete
    // accepts.
    delete _peer;
    _peer = nullptr;
    // Lets the next init() call listen() again on the same object.
    _server.close();
}

// The records the link makes of text, up to a marker line written after it.
QList<ADSB::VehicleInfo_t> ADSBTCPLinkTest::_exchange(const QByteArray &text)
{
    const int from = int(_records.size());
    // The extra newline ends a text that has no line end of its own, so that the marker always
    // starts a line. After a text that ends in one it only adds an empty line.
    _peer->write(text + "\n" + kMarker);
    const auto markerIndex = [&]() {
        // Starts at from because the markers of earlier exchanges in the same case are still in
        // _records.
        for (int i = from; i < _records.size(); i++) {
            if (_records[i].icaoAddress == kMarkerAddress) {
                return i;
            }
        }
        return -1;
    };
    // Waiting runs the event loop that the link needs to read and parse. The marker is queued
    // behind the text, so its record shows that the whole text has been handled, even where the
    // right result is no record at all.
    if (!QTest::qWaitFor([&]() { return markerIndex() >= 0; }, ZvtTest::scaledMs(5000))) {
        // Stands for a timeout. A row that expects no record then fails on the count, one that
        // expects a record fails on the flags, and brokenLinesEndCleanly() looks for this very
        // pair.
        return {ADSB::VehicleInfo_t{0xdead, 0xdead}};
    }
    return _records.mid(from, markerIndex() - from);
}

void ADSBTCPLinkTest::lines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<uint>("icao");
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("heading");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("verticalVel");
    QTest::addColumn<bool>("alert");

    // Fills the columns of fields that a row does not expect. lines() skips them by flag, and a
    // comparison with NaN is false, so one compared by mistake would fail.
    const double nan = qQNaN();
    const uint position = ADSB::LocationAvailable | ADSB::AltitudeAvailable | ADSB::AlertAvailable;
    // 35000 ft x 0.3048 = 10668 m; the one trailing H is accepted as part of the altitude.
    QTest::newRow("position, 35000 ft with H") << positionLine("4CA2D6", "35000H", "53.34980", "-6.26030") << 1
        << position << 0x4CA2D6u << QString() << 53.3498 << -6.2603 << 10668.0 << nan << nan << nan << false;
    // The address may be in lower case, unlike the MSG at the start of the line, which has a row
    // of its own below.
    QTest::newRow("position, plain feet") << positionLine("4ca2d7", "1000", "-33.9", "151.2") << 1
        << position << 0x4CA2D7u << QString() << -33.9 << 151.2 << 304.8 << nan << nan << nan << false;
    QTest::newRow("position, emergency 1 is an alert") << positionLine("400001", "2500", "51.5", "-0.1", "1") << 1
        << position << 0x400001u << QString() << 51.5 << -0.1 << 762.0 << nan << nan << nan << true;
    QTest::newRow("position, emergency -1 is none") << positionLine("400002", "2500", "51.5", "-0.1", "-1") << 1
        << position << 0x400002u << QString() << 51.5 << -0.1 << 762.0 << nan << nan << nan << false;
    // Only both coordinates being zero rules a position out; the next row has latitude 0 with
    // another longitude and is kept.
    QTest::newRow("position at 0,0 ignored") << positionLine("400003", "2500", "0", "0.0") << 0
        << 0u << 0u << QString() << nan << nan << nan << nan << nan << nan << false;
    QTest::newRow("position with latitude 0 kept") << positionLine("400004", "2500", "0", "12.5") << 1
        << position << 0x400004u << QString() << 0.0 << 12.5 << 762.0 << nan << nan << nan << false;
    // The emergency value is at index 19, counted from 0, and this line ends at index 18.
    QTest::newRow("position of 19 fields ignored")
        << QByteArray("MSG,3,1,1,400005,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,,2500,,,51.5,-0.1,,,0\r\n")
        << 0 << 0u << 0u << QString() << nan << nan << nan << nan << nan << nan << false;
    // One bad field costs the whole record: no position is emitted without its altitude, and the
    // next row shows the same for an empty emergency field.
    QTest::newRow("position, altitude not a number") << positionLine("400006", "25HH", "51.5", "-0.1") << 0
        << 0u << 0u << QString() << nan << nan << nan << nan << nan << nan << false;
    QTest::newRow("position, no emergency field value") << positionLine("400007", "2500", "51.5", "-0.1", "") << 0
        << 0u << 0u << QString() << nan << nan << nan << nan << nan << nan << false;

    const uint motion = ADSB::HeadingAvailable | ADSB::VelocityAvailable;
    // Knots and feet per minute become metres per second: 450 x 0.514444 = 231.4998 and -640 x
    // 0.00508 = -3.2512.
    QTest::newRow("velocity with vertical rate")
        << QByteArray("MSG,4,1,1,4CA2D6,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,,,450,90.5,,,-640,,,,,0\r\n")
        << 1 << (motion | ADSB::VerticalVelAvailable) << 0x4CA2D6u << QString() << nan << nan << nan << 90.5
        << 450 * 0.514444 << -640 * 0.00508 << false;
    // The vertical rate is at index 16, so a line of 16 fields stops just short of it and still
    // gives heading and speed. The next row has one field more and gets 1000 x 0.00508 = 5.08.
    QTest::newRow("velocity of 16 fields: no vertical rate")
        << QByteArray("MSG,4,1,1,4CA2D6,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,,,100,270,,\r\n")
        << 1 << motion << 0x4CA2D6u << QString() << nan << nan << nan << 270.0 << 51.4444 << nan << false;
    QTest::newRow("velocity of 17 fields, rate last")
        << QByteArray("MSG,4,1,1,4CA2D6,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,,,100,270,,,1000\r\n")
        << 1 << (motion | ADSB::VerticalVelAvailable) << 0x4CA2D6u << QString() << nan << nan << nan << 270.0
        << 51.4444 << 5.08 << false;
    // Heading and rate are there, yet without a speed nothing is emitted.
    QTest::newRow("velocity without a speed")
        << QByteArray("MSG,4,1,1,4CA2D6,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,,,,270,,,1000,,,,,0\r\n")
        << 0 << 0u << 0u << QString() << nan << nan << nan << nan << nan << nan << false;

    QTest::newRow("callsign, trimmed")
        << QByteArray("MSG,1,1,1,3C6DD4,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,DLH4AB  ,,,,,,,,,,,0\r\n")
        << 1 << uint(ADSB::CallsignAvailable) << 0x3C6DD4u << QStringLiteral("DLH4AB") << nan << nan << nan << nan
        << nan << nan << false;
    QTest::newRow("callsign of type 5")
        << QByteArray("MSG,5,1,1,3C6DD4,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,EZY12,,,,,,,,,,,0\r\n")
        << 1 << uint(ADSB::CallsignAvailable) << 0x3C6DD4u << QStringLiteral("EZY12") << nan << nan << nan << nan
        << nan << nan << false;
    QTest::newRow("type 10 read as 1")
        << QByteArray("MSG,10,1,1,3C6DD4,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,BAW1,,,,,,,,,,,0\r\n")
        << 1 << uint(ADSB::CallsignAvailable) << 0x3C6DD4u << QStringLiteral("BAW1") << nan << nan << nan << nan
        << nan << nan << false;
    // The limit counts plain characters: the first eight are exactly <b>X</b>, kept as text with
    // its tags.
    QTest::newRow("long callsign cut to 8")
        << QByteArray("MSG,1,1,1,3C6DD4,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,<b>X</b><font size=7>,,,,,,,,,,,0\r\n")
        << 1 << uint(ADSB::CallsignAvailable) << 0x3C6DD4u << QStringLiteral("<b>X</b>") << nan << nan << nan << nan
        << nan << nan << false;
    // Trimming leaves nothing, and an empty callsign makes no record rather than one that would
    // blank a known callsign.
    QTest::newRow("blank callsign")
        << QByteArray("MSG,1,1,1,3C6DD4,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,   ,,,,,,,,,,,0\r\n")
        << 0 << 0u << 0u << QString() << nan << nan << nan << nan << nan << nan << false;

    // Lines that would give a position if their type were 3.
    for (const char type : {'0', '2', '7', '8', '9'}) {
        QTest::addRow("type %c dropped", type) << positionLine("400010", "2500", "51.5", "-0.1", "0", type) << 0
            << 0u << 0u << QString() << nan << nan << nan << nan << nan << nan << false;
    }
    QTest::newRow("type not a digit") << positionLine("400011", "2500", "51.5", "-0.1", "0", 'X') << 0
        << 0u << 0u << QString() << nan << nan << nan << nan << nan << nan << false;
    QTest::newRow("lower-case msg") << positionLine("400012", "2500", "51.5", "-0.1").replace("MSG", "msg") << 0
        << 0u << 0u << QString() << nan << nan << nan << nan << nan << nan << false;
    QTest::newRow("address not hexadecimal") << positionLine("40001G", "2500", "51.5", "-0.1") << 0
        << 0u << 0u << QString() << nan << nan << nan << nan << nan << nan << false;
    // Ends at index 1, before the address, so it covers reading a line with too few fields for any
    // type.
    QTest::newRow("only MSG,3") << QByteArray("MSG,3\r\n") << 0
        << 0u << 0u << QString() << nan << nan << nan << nan << nan << nan << false;
}

void ADSBTCPLinkTest::lines()
{
    QFETCH(QByteArray, line);
    QFETCH(int, count);
    QFETCH(uint, flags);
    QFETCH(uint, icao);
    QFETCH(QString, callsign);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);
    QFETCH(double, heading);
    QFETCH(double, velocity);
    QFETCH(double, verticalVel);
    QFETCH(bool, alert);

    const QList<ADSB::VehicleInfo_t> records = _exchange(line);
    // Has to come before first(), which needs a list that is not empty.
    QCOMPARE(records.size(), count);
    if (count == 0) {
        return;
    }
    const ADSB::VehicleInfo_t &info = records.first();
    // Compares the whole mask, so a field reported without cause fails just like a missing one.
    // From here on the expected flags also tell which members of info may be read.
    QCOMPARE(info.availableFlags, flags);
    QCOMPARE(info.icaoAddress, icao);
    // False when either side is NaN, so a value that was never set cannot pass.
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    if (flags & ADSB::CallsignAvailable) {
        QCOMPARE(info.callsign, callsign);
    }
    if (flags & ADSB::LocationAvailable) {
        QVERIFY2(near(info.location.latitude(), latitude) && near(info.location.longitude(), longitude),
                 qPrintable(info.location.toString()));
        QVERIFY2(near(info.location.altitude(), altitude), qPrintable(QString::number(info.location.altitude())));
        QCOMPARE(info.alert, alert);
    }
    // Speed is checked under the heading flag because the rows set both flags together, through
    // motion.
    if (flags & ADSB::HeadingAvailable) {
        QVERIFY(near(info.heading, heading));
        QVERIFY2(near(info.velocity, velocity), qPrintable(QString::number(info.velocity)));
    }
    if (flags & ADSB::VerticalVelAvailable) {
        QVERIFY2(near(info.verticalVel, verticalVel), qPrintable(QString::number(info.verticalVel)));
    }
}

void ADSBTCPLinkTest::backlogParsedAtMost100Every50Ms()
{
    QByteArray text;
    for (int i = 0; i < 250; i++) {
        // Each line has its own address, six hexadecimal digits from 100000 to 1000f9, so order
        // and loss can be told from the addresses alone.
        text += positionLine(QByteArray::number(0x100000 + i, 16), "3000", "48.1", QByteArray::number(11.0 + i / 1000.0));
    }
    // Read before the write, so the delays below can come out longer than the real ones but not
    // shorter.
    const qint64 written = _clock.elapsed();
    _peer->write(text);
    QTRY_COMPARE_WITH_TIMEOUT(_records.size(), 250, ZvtTest::scaledMs(5000));
    for (int i = 0; i < 250; i++) {
        QCOMPARE(_records[i].icaoAddress, quint32(0x100000 + i));
    }
    // 250 lines at no more than 100 a tick need at least three ticks.
    QVERIFY2(_batches.size() >= 3, qPrintable(QString::number(_batches.size())));
    for (int i = 0; i < _batches.size(); i++) {
        QVERIFY2(_batches[i] <= ADSBTCPLink::linesPerTick, qPrintable(QString::number(_batches[i])));
        // The drain ticks start with the first bytes, after the write: the n-th comes n ticks later at the
        // earliest (a coarse timer may fire 5 % early, never catching up on late ticks).
        const qint64 after = _batchStarts[i] - written;
        // With a tick of 50 ms the first batch may not start before 50 x 0.95 - 1 = 46.5 ms and
        // the third not before 141.5 ms. The 1 covers elapsed() counting in whole milliseconds.
        QVERIFY2(after >= (i + 1) * ADSBTCPLink::tickMs * 0.95 - 1, qPrintable(QStringLiteral("batch %1 after %2 ms").arg(i).arg(after)));
    }
}

void ADSBTCPLinkTest::floodKeepsTheNewestLines()
{
    // Two and a half times what the queue holds, so lines have to be dropped unless the link
    // drains as fast as it reads.
    const int total = ADSBTCPLink::maxQueuedLines * 5 / 2;
    QByteArray text;
    for (int i = 0; i < total; i++) {
        text += positionLine(QByteArray::number(0x200000 + i, 16), "3000", "48.1", "11.5");
    }
    _peer->write(text);
    // The newest line comes through; the oldest ones beyond the queue's room are gone.
    QTRY_VERIFY_WITH_TIMEOUT(!_records.isEmpty() && _records.last().icaoAddress == quint32(0x200000 + total - 1),
                             ZvtTest::scaledMs(15000));
    QVERIFY2(_records.size() < total, qPrintable(QString::number(_records.size())));
    // Dropping may not cost more than needed: at least one full queue of lines has to come
    // through.
    QVERIFY(_records.size() >= ADSBTCPLink::maxQueuedLines);
    for (int i = 1; i < _records.size(); i++) {
        // Strictly rising addresses rule out repeated and reordered lines while allowing the gap
        // that dropped lines leave.
        QVERIFY(_records[i].icaoAddress > _records[i - 1].icaoAddress);
    }
}

void ADSBTCPLinkTest::overlongLineDropped()
{
    // A position line that the padding makes longer than a line may be: nothing of it is used, in one write or
    // in pieces, and the line after it is read as usual.
    QByteArray longLine = positionLine("400020", "2500", "51.5", "-0.1");
    // Goes in before the closing \r\n, so the padding belongs to the line instead of following it.
    longLine.insert(longLine.size() - 2, QByteArray(ADSBTCPLink::maxLineLength * 4, ' '));
    QCOMPARE(_exchange(longLine).size(), 0);

    // This piece is already over the limit and holds no line end, so the link has to remember that
    // it is inside a dropped line when the rest arrives.
    _peer->write(longLine.left(ADSBTCPLink::maxLineLength * 2));
    QVERIFY(_peer->waitForBytesWritten(ZvtTest::scaledMs(5000)));
    // Runs the event loop so that the link can read the first piece before the second is written;
    // otherwise both could arrive as one.
    QTest::qWait(100);
    QCOMPARE(_exchange(longLine.mid(ADSBTCPLink::maxLineLength * 2)).size(), 0);

    const QList<ADSB::VehicleInfo_t> records = _exchange(positionLine("400021", "2500", "51.5", "-0.1"));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().icaoAddress, 0x400021u);
}

void ADSBTCPLinkTest::queuedLinesOutliveTheConnection()
{
    QSignalSpy errors(_link, &ADSBTCPLink::errorOccurred);
    QByteArray text;
    // More than the 100 lines of one tick, so some can still be queued when the connection ends.
    for (int i = 0; i < 150; i++) {
        text += positionLine(QByteArray::number(0x300000 + i, 16), "3000", "48.1", "11.5");
    }
    _peer->write(text);
    // Closes only after the pending bytes are sent, so all 150 lines leave before the end of the
    // connection does.
    _peer->disconnectFromHost();
    QVERIFY(errors.wait(ZvtTest::scaledMs(5000)));
    QCOMPARE(errors.first().at(1).toBool(), false);
    // Part of the records may have come before the error; the rest have to follow from the queue
    // with no connection left.
    QTRY_COMPARE_WITH_TIMEOUT(_records.size(), 150, ZvtTest::scaledMs(5000));
}

void ADSBTCPLinkTest::refusedConnection()
{
    QString refused;
    // Also fetches the socket's own error text, which differs between platforms, so that the
    // comparison below needs no fixed wording.
    const quint16 port = ADSBTest::refusedPort(&refused);
    QVERIFY(port);

    ADSBTCPLink link(QHostAddress::LocalHost, port);
    QSignalSpy errors(&link, &ADSBTCPLink::errorOccurred);
    // Starting succeeds even here, because the refusal comes later, through errorOccurred.
    QVERIFY(link.connectToFeed());
    QVERIFY(errors.wait(ZvtTest::scaledMs(5000)));
    QCOMPARE(errors.first().at(0).toString(), refused);
    QCOMPARE(errors.first().at(1).toBool(), false);
}

void ADSBTCPLinkTest::hostNameRefused()
{
    for (const QString &host : {QStringLiteral("localhost"), QStringLiteral("adsb.example"), QString()}) {
        // QHostAddress parses numeric addresses only, so each of these becomes a null address.
        // connectToFeed() turns it down at once, with no name lookup.
        ADSBTCPLink link{QHostAddress(host), 30003};
        QVERIFY2(!link.connectToFeed(), qPrintable(host));
    }
}

void ADSBTCPLinkTest::brokenLinesEndCleanly()
{
    // One line of each kind used; damaged copies give only records of the kinds a line can make, and the feed
    // reads the next line as usual.
    const QByteArray seed = positionLine("4CA2D6", "35000H", "53.3498", "-6.2603", "1")
        + "MSG,4,1,1,4CA2D6,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,,,450,90.5,,,-640,,,,,0\r\n"
        + "MSG,1,1,1,4CA2D6,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,RYR12AB,,,,,,,,,,,0\r\n";
    // Whole masks, not single bits: a position without its alert flag would be an error. Velocity
    // is listed with and without the vertical rate, since damage can cut a line before that field.
    const QList<quint32> kinds = {ADSB::LocationAvailable | ADSB::AltitudeAvailable | ADSB::AlertAvailable,
                                  ADSB::HeadingAvailable | ADSB::VelocityAvailable,
                                  ADSB::HeadingAvailable | ADSB::VelocityAvailable | ADSB::VerticalVelAvailable,
                                  ADSB::CallsignAvailable};
    ZvtTest::BadInputRunner runner(QStringLiteral("sbs1"));
    // Returning an empty string passes the input and any other text describes the failure;
    // accepted reports whether the damaged text still gave a record.
    const QString failure = runner.runMutations(seed, 60, 0x5b51, [&](const QByteArray &input, bool &accepted) {
        const QList<ADSB::VehicleInfo_t> records = _exchange(input);
        accepted = !records.isEmpty();
        for (const ADSB::VehicleInfo_t &info : records) {
            if (info.icaoAddress == 0xdead && info.availableFlags == 0xdead) {
                return QStringLiteral("the line after it never came through");
            }
            if (!kinds.contains(info.availableFlags)) {
                return QStringLiteral("a record with the fields %1").arg(info.availableFlags);
            }
            if ((info.availableFlags & ADSB::CallsignAvailable) && info.callsign.trimmed() != info.callsign) {
                return QStringLiteral("an untrimmed callsign");
            }
        }
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// The link and sockets need an event loop but no window system, so a core application is enough.
QTEST_GUILESS_MAIN(ADSBTCPLinkTest)
#include "ADSBTCPLinkTest.moc"
