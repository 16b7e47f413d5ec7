/*
 * Checks what a MAVLinkConsoleController sends to its vehicle and what rows it makes of the bytes
 * that come back. One test peer and its vehicle serve the whole class, while init() and cleanup()
 * make and delete a console around each test. Checks of outgoing data note how many messages the
 * peer holds, act, then read the SERIAL_CONTROL messages from that index on. Checks of incoming
 * data send bytes from the peer, wait for the vehicle's signal and compare the console's rows. The
 * last test switches the active vehicle to a simulated one and restores the peer's at its end.
 */
#include "LinkManager.h"
#include "MAVLinkConsoleController.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// The MAVLink console on a vehicle behind a test peer (what it sends, what it shows of SERIAL_CONTROL output) and
// against the simulated vehicle's shell.
class MAVLinkConsoleControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void commandsAreSentInChunks_data();
    void commandsAreSentInChunks();
    void closingSendsTheEmptyMessage();
    void history();
    void pasteSendsCompleteLines();
    void output_data();
    void output();
    void screenKeepsTheLast500Lines();
    void richText();
    void brokenEscapesNeverFreezeTheOutput();
    void shellOfTheSimulatedVehicle();

private:
    void _output(const QByteArray &bytes, uint8_t device = SERIAL_CONTROL_DEV_SHELL);
    QList<mavlink_serial_control_t> _sent(int from);

    VehicleTestPeer *_peer = nullptr;
    Vehicle *_vehicle = nullptr;
    // Null between tests. A test that deletes the console itself must also reset this, or
    // cleanup() would delete it twice.
    MAVLinkConsoleController *_console = nullptr;
};

void MAVLinkConsoleControllerTest::initTestCase()
{
    _peer = new VehicleTestPeer();
    QVERIFY(_peer->isOpen());
    _peer->setRefuseCommands(true);
    _vehicle = VehicleTest::connectVehicle(_peer);
    QVERIFY(_vehicle);
    // The console's constructor is given no vehicle, so the peer's vehicle must be the active one
    // before init() makes the first console.
    QTRY_COMPARE_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), _vehicle, 10000);
}

void MAVLinkConsoleControllerTest::cleanupTestCase()
{
    delete _console;
    _console = nullptr;
    _peer->closeLink();
    QVERIFY(VehicleTest::waitForNoVehicles());
    delete _peer;
}

void MAVLinkConsoleControllerTest::init()
{
    // The closing message of the previous test's console is in before this test looks.
    QVERIFY(_peer->sync());
    _console = new MAVLinkConsoleController();
}

void MAVLinkConsoleControllerTest::cleanup()
{
    delete _console;
    _console = nullptr;
}

// Sends one reply from the peer and returns once the vehicle has signalled it, so rows can be
// compared right after the call. The size goes into the copy as it is: callers keep bytes within
// the 70 of the data field.
void MAVLinkConsoleControllerTest::_output(const QByteArray &bytes, uint8_t device)
{
    mavlink_serial_control_t control{};
    control.device = device;
    control.flags = SERIAL_CONTROL_FLAG_REPLY;
    control.count = uint8_t(bytes.size());
    memcpy(control.data, bytes.constData(), size_t(bytes.size()));
    // The spy is set up before the send, so the signal cannot come before anyone listens.
    QSignalSpy spy(_vehicle, &Vehicle::mavlinkSerialControl);
    _peer->send(VehicleTest::pack(MAVLINK_MSG_ID_SERIAL_CONTROL, control));
    QVERIFY(spy.wait(5000));
}

// Returns the SERIAL_CONTROL messages the peer has received since index from. The sync comes first
// so that messages still on their way are counted; if it fails the list is empty, and the callers'
// size comparison fails with it.
QList<mavlink_serial_control_t> MAVLinkConsoleControllerTest::_sent(int from)
{
    QList<mavlink_serial_control_t> controls;
    if (!_peer->sync()) {
        return controls;
    }
    for (int i = from; i < _peer->received().size(); i++) {
        const mavlink_message_t &message = _peer->received().at(i);
        if (message.msgid == MAVLINK_MSG_ID_SERIAL_CONTROL) {
            mavlink_serial_control_t control;
            mavlink_msg_serial_control_decode(&message, &control);
            controls.append(control);
            // A message from an unexpected sender component gets device 0xff. The tests that
            // compare the device with 10 then fail without a separate check of the sender.
            if (message.compid != MAV_COMP_ID_MISSIONPLANNER) {
                controls.last().device = 0xff;
            }
        }
    }
    return controls;
}

void MAVLinkConsoleControllerTest::commandsAreSentInChunks_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ls") << "ls" << QList<int>{3} << QByteArray("ls\n");
    // 150 characters and the added newline are 151 bytes: two full messages of 70 and a last one
    // of 11.
    QTest::newRow("151 bytes") << QString(150, 'x') << QList<int>{70, 70, 11} << QByteArray(150, 'x') + '\n';
    QTest::newRow("empty") << "" << QList<int>{1} << QByteArray("\n");
    // Newlines already in the command are kept and one more is added, so x is followed by three.
    QTest::newRow("x and an empty line") << "x\n\n" << QList<int>{4} << QByteArray("x\n\n\n");
}

void MAVLinkConsoleControllerTest::commandsAreSentInChunks()
{
    QFETCH(QString, command);
    QFETCH(QList<int>, counts);
    QFETCH(QByteArray, bytes);
    const int from = int(_peer->received().size());
    _console->sendCommand(command);
    const auto sent = _sent(from);
    // The sizes are compared first because the loop indexes counts by the position in sent.
    QCOMPARE(sent.size(), counts.size());
    QByteArray joined;
    for (int i = 0; i < sent.size(); i++) {
        QCOMPARE(int(sent[i].count), counts[i]);
        QCOMPARE(int(sent[i].device), 10);
        QCOMPARE(int(sent[i].flags), 22);
        joined += QByteArray(reinterpret_cast<const char *>(sent[i].data), sent[i].count);
        // The part of the data field behind count must be zero: in the 11-byte chunk, bytes 11 to
        // 69.
        QVERIFY(std::all_of(sent[i].data + sent[i].count, sent[i].data + 70, [](uint8_t b) { return b == 0; }));
    }
    QCOMPARE(joined, bytes);
}

void MAVLinkConsoleControllerTest::closingSendsTheEmptyMessage()
{
    const int from = int(_peer->received().size());
    // The destructor is what sends the closing message, so the console is deleted here instead of
    // in cleanup().
    delete _console;
    _console = nullptr;
    const auto sent = _sent(from);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(int(sent[0].flags), 0);
    QCOMPARE(int(sent[0].count), 0);
    QCOMPARE(int(sent[0].device), 10);
}

void MAVLinkConsoleControllerTest::history()
{
    // With nothing in the history, both directions hand back the text that was passed in.
    QCOMPARE(_console->historyUp("typed"), QStringLiteral("typed"));
    QCOMPARE(_console->historyDown("typed"), QStringLiteral("typed"));
    _console->sendCommand("a");
    _console->sendCommand("b");
    // The repeated b is stored once: the first step up gives b and the second already gives a.
    _console->sendCommand("b");
    QCOMPARE(_console->historyUp("t"), QStringLiteral("b"));
    QCOMPARE(_console->historyUp("t"), QStringLiteral("a"));
    // Above the oldest entry the passed text comes back and the position stays on a, which is why
    // the next step down gives b.
    QCOMPARE(_console->historyUp("t"), QStringLiteral("t"));
    QCOMPARE(_console->historyDown("t"), QStringLiteral("b"));
    // The step below the newest entry gives an empty line; only the one after it returns the
    // passed text.
    QCOMPARE(_console->historyDown("t"), QString());
    QCOMPARE(_console->historyDown("t"), QStringLiteral("t"));

    for (int i = 0; i < 101; i++) {
        _console->sendCommand(QString::number(i));
    }
    QString oldest;
    // The history holds 100 entries, so after these commands it runs from 1 to 100. A hundred
    // steps up reach 1, the 101st returns the passed text, and one step down then gives 2.
    for (int i = 0; i < 101; i++) {
        oldest = _console->historyUp("end");
    }
    QCOMPARE(oldest, QStringLiteral("end"));
    QCOMPARE(_console->historyDown("x"), QStringLiteral("2"));
}

void MAVLinkConsoleControllerTest::pasteSendsCompleteLines()
{
    QGuiApplication::clipboard()->setText("ls\nps\nfre");
    const int from = int(_peer->received().size());
    // The text already typed goes in front of the first pasted line. The last piece, fre, has no
    // newline, so it is returned for further editing and not sent.
    QCOMPARE(_console->handleClipboard("echo "), QStringLiteral("fre"));
    const auto sent = _sent(from);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(sent[0].data), sent[0].count), QByteArray("echo ls\nps\n"));
    // The two lines left in one message, yet each is a history entry of its own.
    QCOMPARE(_console->historyUp(""), QStringLiteral("ps"));
    QCOMPARE(_console->historyUp(""), QStringLiteral("echo ls"));
}

void MAVLinkConsoleControllerTest::output_data()
{
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("two messages, one line") << QList<QByteArray>{"abc", "def\n"} << QStringList{"abcdef", ""};
    // Going home moves only the cursor: new replaces the first three characters of the first row,
    // and the rest of that row and the second row stay.
    QTest::newRow("home, then back home overwrites")
        << QList<QByteArray>{"\x1b[Hfirst line\nsecond\n", "\x1b[Hnew\n"} << QStringList{"newst line", "second", ""};
    // The cursor stands behind the last character, so there is nothing to erase.
    QTest::newRow("erase to the end of the line")
        << QList<QByteArray>{"hello world", "\x1b[K\n"} << QStringList{"hello world", ""};
    QTest::newRow("erase after going home")
        << QList<QByteArray>{"\x1b[Hhello world\n", "\x1b[Hhi\x1b[K\n"} << QStringList{"hi", ""};
    QTest::newRow("clear without home") << QList<QByteArray>{"a\x1b[2Jb\n"} << QStringList{"ab", ""};
    // The rows are blanked but not removed, so three empty ones remain.
    QTest::newRow("clear from home")
        << QList<QByteArray>{"\x1b[Hone\ntwo\n", "\x1b[H\x1b[2J\n"} << QStringList{"", "", ""};
    QTest::newRow("other sequences stay text") << QList<QByteArray>{"\x1b[1mbold\n"} << QStringList{"\x1b[1mbold", ""};
    // The first message ends inside a sequence. Its last two bytes are held until 2J arrives, and
    // the completed sequence leaves no text behind.
    QTest::newRow("a cut sequence waits") << QList<QByteArray>{"abc\x1b[", "2Jd\n"} << QStringList{"abcd", ""};
    QTest::newRow("other device ignored") << QList<QByteArray>{} << QStringList{};
}

void MAVLinkConsoleControllerTest::output()
{
    QFETCH(QList<QByteArray>, messages);
    QFETCH(QStringList, rows);
    for (const QByteArray &bytes : messages) {
        _output(bytes);
    }
    // Runs after the messages of each data row: output of a device other than the shell must add
    // nothing.
    _output("ignored\n", 0);
    QCOMPARE(_console->stringList(), rows);
}

void MAVLinkConsoleControllerTest::screenKeepsTheLast500Lines()
{
    _output("\x1b[H");
    // Six lines take at most 54 bytes, which fits one message.
    for (int i = 0; i < 600; i += 6) {
        QByteArray bytes;
        for (int j = i; j < i + 6; j++) {
            bytes += "line " + QByteArray::number(j) + '\n';
        }
        _output(bytes);
    }
    // 500 finished lines and the empty row behind the last newline. Of the 600 lines written, 0 to
    // 99 have gone.
    QCOMPARE(_console->rowCount(), 501);
    QCOMPARE(_console->stringList().first(), QStringLiteral("line 100"));
    QCOMPARE(_console->stringList().at(499), QStringLiteral("line 599"));
    _output("x\n");
    QCOMPARE(_console->rowCount(), 501);
    QCOMPARE(_console->stringList().first(), QStringLiteral("line 101"));
}

void MAVLinkConsoleControllerTest::richText()
{
    _output("WARN: a<b\n  ERROR x\nERROR\tz\n");
    const QStringList lines = _console->text().split("<br>");
    QCOMPARE(lines.size(), 4);
    QVERIFY2(QRegularExpression("^<font color=\"#[0-9a-f]{6}\">WARN</font>:&nbsp;a&lt;b$").match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
    // Only a word at the very start of a line is coloured; here two spaces come before it.
    QCOMPARE(lines[1], QStringLiteral("&nbsp;&nbsp;ERROR&nbsp;x"));
    QVERIFY2(lines[2].startsWith("<font color=\"#") && lines[2].endsWith(">ERROR</font>&nbsp;&nbsp;&nbsp;&nbsp;z"),
             qPrintable(lines[2]));
    QCOMPARE(lines[3], QString());
}

void MAVLinkConsoleControllerTest::brokenEscapesNeverFreezeTheOutput()
{
    _output("a\x1bXb\n");
    _output("c\x1b\n");
    _output("d\x1b[2\n");
    _output("after\n");
    // Each newline ends its row even when an escape is unfinished, and the raw bytes stay visible.
    QCOMPARE(_console->stringList(), (QStringList{"a\x1bXb", "c\x1b", "d\x1b[2", "after", ""}));
    // Output that never finishes its sequence is shown once the pending bytes pass their bound.
    for (int i = 0; i < 1000 && _console->rowCount() == 5; i++) {
        // With the escape the first message is exactly 70 bytes, so the bracket needs a message of
        // its own.
        _output(QByteArray(69, 'z') + (i == 0 ? "\x1b" : ""));
        if (i == 0) {
            _output("[");
        }
    }
    // No newline was sent, so the text lands in row 4, the empty one behind the row that reads
    // after.
    QVERIFY(_console->stringList().at(4).size() > 0);
}

void MAVLinkConsoleControllerTest::shellOfTheSimulatedVehicle()
{
    ZvtSimVehicle sim;
    SharedLinkConfigurationPtr config =
        VehicleTest::connectSimVehicle(sim, {"--rate", "0", "--sysid", "2", "--shell-output", "bin etc\nnsh> "});
    QVERIFY(config);
    Vehicle *vehicle = VehicleTest::waitForVehicle(2, 10000);
    QVERIFY(vehicle);
    // The console was made while the peer's vehicle was active, so it has to follow this change to
    // reach the simulated shell.
    MultiVehicleManager::instance()->setActiveVehicle(vehicle);
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), vehicle);
    QCOMPARE(_console->rowCount(), 0);
    _console->sendCommand("ls");
    QTRY_COMPARE_WITH_TIMEOUT(_console->stringList(), (QStringList{"bin etc", "nsh> "}), 5000);
    const auto request = sim.waitForMessage("SERIAL_CONTROL", 5000);
    QVERIFY(request);
    QCOMPARE(request->number("count"), 3);
    QCOMPARE(request->number("target_system"), 2);
    // Deleted while the simulated vehicle is still connected, so that the closing message can
    // reach it.
    delete _console;
    _console = nullptr;
    QVERIFY(sim.waitForMessage("SERIAL_CONTROL", 5000, [](const ZvtSimVehicle::Message &m) {
        return m.number("flags") == 0 && m.number("count") == 0;
    }));
    config->link()->disconnect();
    LinkManager::instance()->removeConfiguration(config.get());
    QTRY_VERIFY_WITH_TIMEOUT(!MultiVehicleManager::instance()->getVehicleById(2), 10000);
    MultiVehicleManager::instance()->setActiveVehicle(_vehicle);
}

ZVT_VEHICLE_TEST_MAIN(MAVLinkConsoleControllerTest)
#include "MAVLinkConsoleControllerTest.moc"
