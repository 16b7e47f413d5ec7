/*
 * Drives the flashing worker through its thread controller and checks both the signals it emits
 * and the requests a scripted bootloader receives. Each test sets the fake port list, calls
 * findBoard, flash or cancel, and then waits on _events, where the handlers connected by _record
 * append one text per signal. A board listed at the first scan is reported but not opened, so
 * _plugIn lets one scan find nothing before it lists the port. The port list outlives a single
 * test and is therefore emptied before and after each one.
 */
#include "FakeBootloader.h"
#include "FirmwareImage.h"
#include "FirmwareUpgradeTestSupport.h"
#include "PX4FirmwareUpgradeThreadController.h"
#include "SettingsTestSupport.h"
#include "ZvtSerialPortInfo.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

using FirmwareUpgradeTest::listPorts;

// A port that the search reports as type 0 with the name "PX4 FMU V2"; the tests compare that
// text, not the description given here.
ZvtSerialPortInfo pixhawkPort(const QString &location)
{
    return FirmwareUpgradeTest::port(location, FirmwareUpgradeTest::pixhawkVid, FirmwareUpgradeTest::pixhawkFmuV2Pid,
                                     QStringLiteral("PX4 FMU v2.x"));
}

} // namespace

// The flashing worker on its thread: the board search over a fake port list, and flash runs against the scripted
// bootloader on a pty pair. The worker's signals arrive through the thread controller.
class PX4FirmwareUpgradeThreadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boardPresentAtStartIsNotOpened();
    void noBoardThenPluggedIn();
    void goodRunInOrder();
    void eraseFailureEndsRun();
    void verifyFailureEndsRun_data();
    void verifyFailureEndsRun();
    void flashWithoutBootloaderIsRefused();
    void cancelReleasesBoard();

private:
    // Appends a text to _events for each signal of controller. Call it once per controller, as a
    // second call would record every signal twice. The test object is the context of the
    // connections, so the handlers run in its thread and _events needs no lock.
    void _record(PX4FirmwareUpgradeThreadController &controller);
    // Writes size bytes of 'z' (0x7a) to a file and loads it; null if either step fails. The image
    // is a child of the test object and lives as long as that, so a test need not delete it.
    FirmwareImage *_image(int size);
    /// Lists fake's port after an empty scan, waits for its bootloader to answer and records the controller's
    /// signals from then on.
    bool _plugIn(PX4FirmwareUpgradeThreadController &controller, FakeBootloader &fake);
    /// Plugs fake in as _plugIn does and flashes an image of imageSize bytes.
    bool _startFlash(PX4FirmwareUpgradeThreadController &controller, FakeBootloader &fake, int imageSize);

    // Signals in order of arrival, as text with their arguments; runs of progress signals are
    // folded into one entry.
    QStringList _events;
    // Holds image.bin, which each call of _image overwrites.
    QTemporaryDir _dir;
};

// The enumerator is installed once for all tests; from then on a test changes the visible ports
// through listPorts alone.
void PX4FirmwareUpgradeThreadTest::initTestCase()
{
    FirmwareUpgradeTest::useListedPorts();
}

void PX4FirmwareUpgradeThreadTest::init()
{
    listPorts({});
    _events.clear();
}

// Runs after a failed test as well, when the local FakeBootloader is already gone and its port
// must no longer be listed.
void PX4FirmwareUpgradeThreadTest::cleanup()
{
    listPorts({});
}

void PX4FirmwareUpgradeThreadTest::_record(PX4FirmwareUpgradeThreadController &controller)
{
    connect(&controller, &PX4FirmwareUpgradeThreadController::foundBoard, this,
            [this](bool first, const ZvtSerialPortInfo &info, int type, const QString &name) {
                // The first argument prints as 1 for a board seen by the first scan and as 0 for
                // one plugged in later.
                _events << QStringLiteral("foundBoard %1 %2 %3 %4").arg(first).arg(info.portName()).arg(type).arg(name);
            });
    connect(&controller, &PX4FirmwareUpgradeThreadController::noBoardFound, this, [this] { _events << QStringLiteral("noBoardFound"); });
    connect(&controller, &PX4FirmwareUpgradeThreadController::boardGone, this, [this] { _events << QStringLiteral("boardGone"); });
    connect(&controller, &PX4FirmwareUpgradeThreadController::foundBoardInfo, this, [this](int version, int board, int flash) {
        _events << QStringLiteral("foundBoardInfo %1 %2 %3").arg(version).arg(board).arg(flash);
    });
    connect(&controller, &PX4FirmwareUpgradeThreadController::error, this, [this](const QString &text) { _events << QStringLiteral("error ") + text; });
    connect(&controller, &PX4FirmwareUpgradeThreadController::status, this, [this](const QString &text) { _events << QStringLiteral("status ") + text; });
    connect(&controller, &PX4FirmwareUpgradeThreadController::eraseStarted, this, [this] { _events << QStringLiteral("eraseStarted"); });
    connect(&controller, &PX4FirmwareUpgradeThreadController::eraseComplete, this, [this] { _events << QStringLiteral("eraseComplete"); });
    connect(&controller, &PX4FirmwareUpgradeThreadController::flashComplete, this, [this] { _events << QStringLiteral("flashComplete"); });
    connect(&controller, &PX4FirmwareUpgradeThreadController::updateProgress, this, [this](int curr, int total) {
        // Consecutive progress signals leave a single entry, so expected lists do not depend on
        // how many steps an image takes. Programming and verifying still give one entry each,
        // because status texts come between them.
        if (!_events.isEmpty() && _events.last() == QStringLiteral("progress")) {
            return;
        }
        _events << QStringLiteral("progress");
        Q_UNUSED(curr) Q_UNUSED(total)
    });
}

FirmwareImage *PX4FirmwareUpgradeThreadTest::_image(int size)
{
    const QString path = _dir.filePath(QStringLiteral("image.bin"));
    QFile file(path);
    // Truncate matters because the path is shared: a 64 byte image written after a 300 byte one
    // must not keep the old tail. Comparing the count written with size catches a short write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QByteArray(size, 'z')) != size) {
        return nullptr;
    }
    // Closing flushes the buffered bytes, so that load reads the complete file.
    file.close();
    auto *image = new FirmwareImage(this);
    // The 9 is the board number that the fake bootloader reports in "foundBoardInfo 5 9 4096".
    return image->load(path, 9) ? image : nullptr;
}

bool PX4FirmwareUpgradeThreadTest::_plugIn(PX4FirmwareUpgradeThreadController &controller, FakeBootloader &fake)
{
    // The spy is connected before the search starts, so an early noBoardFound is not missed.
    QSignalSpy noBoard(&controller, &PX4FirmwareUpgradeThreadController::noBoardFound);
    controller.findBoard();
    if (!noBoard.wait(ZvtTest::scaledMs(5000))) {
        return false;
    }
    // Listed after the empty scan, the port counts as newly plugged in and its bootloader is
    // opened.
    listPorts({pixhawkPort(fake.stationPort())});
    QSignalSpy info(&controller, &PX4FirmwareUpgradeThreadController::foundBoardInfo);
    if (!info.wait(ZvtTest::scaledMs(5000))) {
        return false;
    }
    // Recording starts after the search, so _events holds just what the following flash or cancel
    // causes and can be compared as a whole list.
    _record(controller);
    return true;
}

// True means that the flash was requested, not that it succeeded; callers wait for the outcome in
// _events. The image is made first, so a file problem returns before any search has begun.
bool PX4FirmwareUpgradeThreadTest::_startFlash(PX4FirmwareUpgradeThreadController &controller, FakeBootloader &fake,
                                               int imageSize)
{
    FirmwareImage *image = _image(imageSize);
    if (!image || !_plugIn(controller, fake)) {
        return false;
    }
    controller.flash(image);
    return true;
}

void PX4FirmwareUpgradeThreadTest::boardPresentAtStartIsNotOpened()
{
    FakeBootloader fake;
    QVERIFY2(fake.start(), qPrintable(fake.errorString()));
    // Declared after fake and so destroyed before it: the controller goes while the bootloader
    // still exists. The other tests keep the same order.
    PX4FirmwareUpgradeThreadController controller;
    _record(controller);
    // Listed before findBoard, so that the first scan already sees the board.
    listPorts({pixhawkPort(fake.stationPort())});
    controller.findBoard();
    QTRY_COMPARE_WITH_TIMEOUT(_events.size(), 1, ZvtTest::scaledMs(5000));
    QCOMPARE(_events.first(), QStringLiteral("foundBoard 1 %1 0 PX4 FMU V2").arg(fake.stationPort()));

    listPorts({});
    QTRY_COMPARE_WITH_TIMEOUT(_events.size(), 2, ZvtTest::scaledMs(5000));
    QCOMPARE(_events.last(), QStringLiteral("boardGone"));
    QVERIFY(fake.requests().isEmpty()); // never opened

    // The same port is back after a scan without it, so it now counts as plugged in: the flag is 0
    // and the bootloader is asked for version 5, board 9 and flash size 4096.
    listPorts({pixhawkPort(fake.stationPort())});
    QTRY_COMPARE_WITH_TIMEOUT(_events.size(), 4, ZvtTest::scaledMs(5000));
    QCOMPARE(_events.at(2), QStringLiteral("foundBoard 0 %1 0 PX4 FMU V2").arg(fake.stationPort()));
    QCOMPARE(_events.at(3), QStringLiteral("foundBoardInfo 5 9 4096"));
    controller.cancel();
}

void PX4FirmwareUpgradeThreadTest::noBoardThenPluggedIn()
{
    FakeBootloader fake;
    QVERIFY2(fake.start(), qPrintable(fake.errorString()));
    // Stands behind the first board in the list and must not receive a single request.
    FakeBootloader second;
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    PX4FirmwareUpgradeThreadController controller;
    _record(controller);
    controller.findBoard();
    QTRY_COMPARE_WITH_TIMEOUT(_events, QStringList{QStringLiteral("noBoardFound")}, ZvtTest::scaledMs(5000));

    // An unknown port first, then two flashable boards: the first flashable one in list order is taken.
    listPorts({FirmwareUpgradeTest::port(QStringLiteral("/dev/null"), 0x1234, 0x5678, QStringLiteral("Modem")),
               pixhawkPort(fake.stationPort()), pixhawkPort(second.stationPort())});
    QTRY_COMPARE_WITH_TIMEOUT(_events.size(), 3, ZvtTest::scaledMs(5000));
    QCOMPARE(_events.at(1), QStringLiteral("foundBoard 0 %1 0 PX4 FMU V2").arg(fake.stationPort()));
    QCOMPARE(_events.at(2), QStringLiteral("foundBoardInfo 5 9 4096"));
    QVERIFY(second.requests().isEmpty());
    controller.cancel();
}

void PX4FirmwareUpgradeThreadTest::goodRunInOrder()
{
    FakeBootloader fake;
    // With revision 2 the program is verified by reading it back; the fake's default revision, 5,
    // is verified by CRC.
    QVERIFY2(fake.start({QStringLiteral("--revision"), QStringLiteral("2")}), qPrintable(fake.errorString()));
    PX4FirmwareUpgradeThreadController controller;
    QVERIFY(_startFlash(controller, fake, 300));
    QTRY_VERIFY_WITH_TIMEOUT(_events.contains(QStringLiteral("flashComplete")), ZvtTest::scaledMs(10000));
    // The whole list is compared, so an extra, missing or swapped signal fails the test. The first
    // progress entry belongs to programming, the second to verifying.
    QCOMPARE(_events, (QStringList{QStringLiteral("eraseStarted"), QStringLiteral("status Erasing previous program..."),
                                   QStringLiteral("status Erase complete"), QStringLiteral("eraseComplete"),
                                   QStringLiteral("status Programming new version..."), QStringLiteral("progress"),
                                   QStringLiteral("status Program complete"), QStringLiteral("status Verifying program..."),
                                   QStringLiteral("progress"), QStringLiteral("status Verify complete"),
                                   QStringLiteral("status Rebooting board"), QStringLiteral("flashComplete")}));
    // Verified by read-back, rebooted by verify and once more at the end.
    QCOMPARE(fake.requests().count(QStringLiteral("30 20")), 2);
}

void PX4FirmwareUpgradeThreadTest::eraseFailureEndsRun()
{
    FakeBootloader fake;
    // Answers request 23, the erase, with the bytes 12 11; the 11 turns up as 0x11 (PROTO_FAILED)
    // in the error text.
    QVERIFY2(fake.start({QStringLiteral("--reply"), QStringLiteral("23=1211")}), qPrintable(fake.errorString()));
    PX4FirmwareUpgradeThreadController controller;
    QVERIFY(_startFlash(controller, fake, 64));
    // The board is rebooted even though the erase failed, so the reboot request is awaited before
    // the signals are compared.
    QTRY_VERIFY_WITH_TIMEOUT(fake.requests().contains(QStringLiteral("30 20")), ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(_events.size(), 3, ZvtTest::scaledMs(5000));
    QCOMPARE(_events, (QStringList{QStringLiteral("eraseStarted"), QStringLiteral("status Erasing previous program..."),
                                   QStringLiteral("error Erase failed: Send Command: Command failed: 0x11 (PROTO_FAILED)")}));
    // The 64 byte image would be programmed by one request with the count 0x40; its absence shows
    // that nothing was written after the failed erase.
    QVERIFY(!fake.requests().contains(QStringLiteral("27 40 [64] 20")));
}

void PX4FirmwareUpgradeThreadTest::verifyFailureEndsRun_data()
{
    QTest::addColumn<QStringList>("options");
    // Beginning of the expected error text, without the "error " prefix; whatever follows it is
    // not compared.
    QTest::addColumn<QString>("failure");
    // Byte 0x64 of the image ('z') reads back inverted.
    QTest::newRow("read-back differs") << QStringList{QStringLiteral("--revision"), QStringLiteral("2"), QStringLiteral("--corrupt-at"),
                                                      QStringLiteral("100")}
                                       << QStringLiteral("Compare failed: expected(0x7a) actual(0x85) at address: 0x00000064");
    QTest::newRow("CRC differs") << QStringList{QStringLiteral("--crc-xor"), QStringLiteral("1")} << QStringLiteral("CRC mismatch: ");
}

void PX4FirmwareUpgradeThreadTest::verifyFailureEndsRun()
{
    QFETCH(QStringList, options);
    QFETCH(QString, failure);
    FakeBootloader fake;
    QVERIFY2(fake.start(options), qPrintable(fake.errorString()));
    FirmwareImage *image = _image(300);
    QVERIFY(image);
    PX4FirmwareUpgradeThreadController controller;
    QVERIFY(_plugIn(controller, fake));
    controller.flash(image);
    // Looks through the whole list instead of at the last entry, so it does not matter what is
    // recorded after the error.
    const auto failed = [this] {
        return std::any_of(_events.begin(), _events.end(), [](const QString &event) { return event.startsWith(QLatin1String("error ")); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(failed(), ZvtTest::scaledMs(10000));
    // The worker takes requests in turn: a second flash is answered once the first run has ended, and finds the
    // board released.
    controller.flash(image);
    QTRY_COMPARE_WITH_TIMEOUT(_events.last(), QStringLiteral("error No board is ready for flashing"), ZvtTest::scaledMs(10000));
    // Progress entries are dropped so that both rows share one list of steps, whether or not
    // verifying got as far as reporting progress.
    QStringList steps = _events;
    steps.removeAll(QStringLiteral("progress"));
    QCOMPARE(steps.mid(0, 7), (QStringList{QStringLiteral("eraseStarted"), QStringLiteral("status Erasing previous program..."),
                                           QStringLiteral("status Erase complete"), QStringLiteral("eraseComplete"),
                                           QStringLiteral("status Programming new version..."), QStringLiteral("status Program complete"),
                                           QStringLiteral("status Verifying program...")}));
    // value(7) gives an empty string when the list is shorter, so a missing error fails with a
    // message instead of an index out of range.
    QVERIFY2(steps.value(7).startsWith(QStringLiteral("error ") + failure), qPrintable(steps.value(7)));
    QCOMPARE(steps.mid(8), QStringList{QStringLiteral("error No board is ready for flashing")});
    QVERIFY(!_events.contains(QStringLiteral("flashComplete")));
    // The reboot is the last request of a failed run too, so the refused second flash has sent
    // nothing to the board.
    QTRY_COMPARE_WITH_TIMEOUT(fake.requests().last(), QStringLiteral("30 20"), ZvtTest::scaledMs(5000));
}

// No search has run here, so the worker has no open bootloader and must refuse a valid image with
// an error.
void PX4FirmwareUpgradeThreadTest::flashWithoutBootloaderIsRefused()
{
    FirmwareImage *image = _image(64);
    QVERIFY(image);
    PX4FirmwareUpgradeThreadController controller;
    _record(controller);
    controller.cancel(); // nothing open: nothing happens
    controller.flash(image);
    QTRY_COMPARE_WITH_TIMEOUT(_events, QStringList{QStringLiteral("error No board is ready for flashing")}, ZvtTest::scaledMs(5000));
}

void PX4FirmwareUpgradeThreadTest::cancelReleasesBoard()
{
    FakeBootloader fake;
    QVERIFY2(fake.start(), qPrintable(fake.errorString()));
    FirmwareImage *image = _image(64);
    QVERIFY(image);
    PX4FirmwareUpgradeThreadController controller;
    QVERIFY(_plugIn(controller, fake));
    controller.cancel();
    // Cancelling reboots the board it lets go of; waiting for that request makes sure the cancel
    // was carried out before the flash is asked for.
    QTRY_COMPARE_WITH_TIMEOUT(fake.requests().last(), QStringLiteral("30 20"), ZvtTest::scaledMs(5000));
    // A flash after the cancel finds no board: nothing is erased.
    controller.flash(image);
    QTRY_COMPARE_WITH_TIMEOUT(_events, QStringList{QStringLiteral("error No board is ready for flashing")}, ZvtTest::scaledMs(5000));
    // 23 is the erase command, the one whose reply eraseFailureEndsRun replaces.
    QVERIFY(!fake.requests().contains(QStringLiteral("23 20")));
}

int main(int argc, char *argv[])
{
    // Comes before the application object, so that code run by its constructor already finds the
    // temporary home.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    PX4FirmwareUpgradeThreadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PX4FirmwareUpgradeThreadTest.moc"
