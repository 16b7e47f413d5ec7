#include "Bootloader.h"
#include "FakeBootloader.h"
#include "FirmwareImage.h"
#include "ScopedTimerScale.h"
#include "SettingsTestSupport.h"
#include "Zvt.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

QByteArray imageBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; i++) {
        bytes.append(char((i * 13 + 5) & 0xFF));
    }
    return bytes;
}

QString hexRecord(uint16_t address, const QByteArray &data)
{
    uint sum = uint(data.size()) + (address >> 8) + (address & 0xFF);
    QString line = QStringLiteral(":") + QStringLiteral("%1").arg(data.size(), 2, 16, QLatin1Char('0'))
                   + QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')) + QStringLiteral("00");
    for (const char byte : data) {
        line += QStringLiteral("%1").arg(uint8_t(byte), 2, 16, QLatin1Char('0'));
        sum += uint8_t(byte);
    }
    return (line + QStringLiteral("%1\n").arg((0x100 - (sum & 0xFF)) & 0xFF, 2, 16, QLatin1Char('0'))).toUpper();
}

} // namespace

// The bootloader client against the scripted bootloader on a pty pair: what goes over the wire, the board
// identification, programming and both ways of verifying, and the composed error texts.
class BootloaderTest : public QObject
{
    Q_OBJECT

private slots:
    void flightControllerFlash_data();
    void flightControllerFlash();
    void fmuv3BoardId_data();
    void fmuv3BoardId();
    void identifyErrors_data();
    void identifyErrors();
    void eraseFailure();
    void crcMismatchStillReboots();
    void radioInCommandMode();
    void radioInBootloader();
    void radioWithoutBoardId();
    void radioReadBackDifference();
    void emptyHexImage();

private:
    FirmwareImage *_binImage(int size, int boardId = 9);
    FirmwareImage *_hexImage(const QString &text);
    bool _identify(Bootloader &bootloader, FakeBootloader &fake, uint32_t &version, uint32_t &board, uint32_t &flash);

    QTemporaryDir _dir;
};

FirmwareImage *BootloaderTest::_binImage(int size, int boardId)
{
    const QString path = _dir.filePath(QStringLiteral("image.bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(imageBytes(size)) != size) {
        return nullptr;
    }
    file.close();
    auto *image = new FirmwareImage(this);
    return image->load(path, uint32_t(boardId)) ? image : nullptr;
}

FirmwareImage *BootloaderTest::_hexImage(const QString &text)
{
    const QString path = _dir.filePath(QStringLiteral("radio.ihx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toLatin1()) != text.size()) {
        return nullptr;
    }
    file.close();
    auto *image = new FirmwareImage(this);
    return image->load(path, 78) ? image : nullptr;
}

bool BootloaderTest::_identify(Bootloader &bootloader, FakeBootloader &fake, uint32_t &version, uint32_t &board,
                               uint32_t &flash)
{
    if (!bootloader.open(fake.stationPort())) {
        qWarning() << bootloader.errorString();
        return false;
    }
    return bootloader.getBoardInfo(version, board, flash);
}

void BootloaderTest::flightControllerFlash_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<QStringList>("verifyRequests");
    QTest::newRow("revision 5: CRC") << 5 << QStringList{QStringLiteral("29 20")};
    QTest::newRow("revision 3: CRC") << 3 << QStringList{QStringLiteral("29 20")};
    QTest::newRow("revision 2: read-back")
        << 2
        << QStringList{QStringLiteral("24 20"), QStringLiteral("28 28 20"), QStringLiteral("28 28 20"),
                       QStringLiteral("28 28 20"), QStringLiteral("28 1e 20")};
}

void BootloaderTest::flightControllerFlash()
{
    QFETCH(int, revision);
    QFETCH(QStringList, verifyRequests);
    // At product length, as every case whose board answers each request: a sync answered later than a shortened
    // wait is sent again.
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--revision"), QString::number(revision), QStringLiteral("--flash-size"),
                         QStringLiteral("4096")}),
             qPrintable(fake.errorString()));
    FirmwareImage *image = _binImage(150);
    QVERIFY(image);

    Bootloader bootloader(false);
    uint32_t version = 0, board = 0, flash = 0;
    QVERIFY2(_identify(bootloader, fake, version, board, flash), qPrintable(bootloader.errorString()));
    QCOMPARE(version, uint32_t(revision));
    QCOMPARE(board, 9u);
    QCOMPARE(flash, 4096u);

    QSignalSpy progress(&bootloader, &Bootloader::updateProgress);
    QVERIFY(bootloader.prepareFlash());
    QVERIFY2(bootloader.erase(), qPrintable(bootloader.errorString()));
    QVERIFY2(bootloader.program(image), qPrintable(bootloader.errorString()));
    QCOMPARE(progress.count(), 3);
    QCOMPARE(progress.at(0), (QList<QVariant>{64, 150}));
    QCOMPARE(progress.at(2), (QList<QVariant>{150, 150}));
    QVERIFY2(bootloader.verify(image), qPrintable(bootloader.errorString()));

    const QStringList expected = QStringList{QStringLiteral("21 20"), QStringLiteral("22 01 20"), QStringLiteral("22 02 20"),
                                             QStringLiteral("22 04 20"), QStringLiteral("23 20"),
                                             QStringLiteral("27 40 [64] 20"), QStringLiteral("27 40 [64] 20"),
                                             QStringLiteral("27 16 [22] 20")}
                                 + verifyRequests + QStringList{QStringLiteral("30 20")};
    // Closed once the peer has every request: it reads the port's baud rate as each one arrives.
    QTRY_COMPARE_WITH_TIMEOUT(fake.requests(), expected, ZvtTest::scaledMs(5000));
    bootloader.close();
    for (const QString &line : fake.log()) {
        QVERIFY2(line.startsWith(QStringLiteral("115200 ")), qPrintable(line));
    }
}

void BootloaderTest::fmuv3BoardId_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<int>("flashSize");
    QTest::addColumn<int>("boardId");
    QTest::newRow("larger flash, revision 5") << 5 << 1032193 << 255;
    QTest::newRow("exactly 0xFC000") << 5 << 1032192 << 9;
    QTest::newRow("revision 4") << 4 << 1032193 << 9;
}

void BootloaderTest::fmuv3BoardId()
{
    QFETCH(int, revision);
    QFETCH(int, flashSize);
    QFETCH(int, boardId);
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--revision"), QString::number(revision), QStringLiteral("--flash-size"),
                         QString::number(flashSize)}),
             qPrintable(fake.errorString()));
    Bootloader bootloader(false);
    uint32_t version = 0, board = 0, flash = 0;
    QVERIFY2(_identify(bootloader, fake, version, board, flash), qPrintable(bootloader.errorString()));
    QCOMPARE(board, uint32_t(boardId));
    QCOMPARE(flash, uint32_t(flashSize));
}

void BootloaderTest::identifyErrors_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("syncTries");
    QTest::newRow("silence") << QStringList{QStringLiteral("--silent")}
                             << QStringLiteral("Get Board Info: Sync: Send Command: Get Command Response: Timeout waiting for bytes to be available")
                             << 3;
    QTest::newRow("failed") << QStringList{QStringLiteral("--reply"), QStringLiteral("21=1211")}
                            << QStringLiteral("Get Board Info: Sync: Send Command: Command failed: 0x11 (PROTO_FAILED)") << 3;
    QTest::newRow("invalid") << QStringList{QStringLiteral("--reply"), QStringLiteral("21=1213")}
                             << QStringLiteral("Get Board Info: Sync: Send Command: Command failed: 0x13 (PROTO_INVALID)") << 3;
    QTest::newRow("unknown code") << QStringList{QStringLiteral("--reply"), QStringLiteral("21=1277")}
                                  << QStringLiteral("Get Board Info: Sync: Send Command: Command failed: 0x77 (Unknown response code)") << 3;
    QTest::newRow("not in sync") << QStringList{QStringLiteral("--reply"), QStringLiteral("21=1310")}
                                 << QStringLiteral("Get Board Info: Sync: Send Command: Invalid sync response: 0x13 0x10") << 3;
    QTest::newRow("faulty silicon")
        << QStringList{QStringLiteral("--reply"), QStringLiteral("21=1214")}
        << QStringLiteral("Get Board Info: Sync: Send Command: This board is using a microcontroller with faulty silicon "
                          "and an incorrect configuration and should be put out of service.")
        << 3;
    QTest::newRow("revision 6") << QStringList{QStringLiteral("--revision"), QStringLiteral("6")}
                                << QStringLiteral("Get Board Info: Found unsupported bootloader version: 6") << 1;
    QTest::newRow("revision 1") << QStringList{QStringLiteral("--revision"), QStringLiteral("1")}
                                << QStringLiteral("Get Board Info: Found unsupported bootloader version: 1") << 1;
    QTest::newRow("device info refused") << QStringList{QStringLiteral("--reply"), QStringLiteral("22=1211")}
                                         << QStringLiteral("Get Board Info: Get Device: Command failed: 0x11 (PROTO_FAILED)") << 1;
}

void BootloaderTest::identifyErrors()
{
    QFETCH(QStringList, options);
    QFETCH(QString, error);
    QFETCH(int, syncTries);
    // A silent board: each sync waits for its answer until it runs out.
    const ScopedTimerScale shorter(options.contains(QStringLiteral("--silent")) ? ScopedTimerScale::shortFactor() : 1);
    FakeBootloader fake;
    QVERIFY2(fake.start(options), qPrintable(fake.errorString()));
    Bootloader bootloader(false);
    uint32_t version = 0, board = 0, flash = 0;
    QVERIFY(!_identify(bootloader, fake, version, board, flash));
    QCOMPARE(bootloader.errorString(), error);
    QCOMPARE(fake.requests().count(QStringLiteral("21 20")), syncTries);
}

void BootloaderTest::eraseFailure()
{
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--reply"), QStringLiteral("23=1211")}), qPrintable(fake.errorString()));
    Bootloader bootloader(false);
    uint32_t version = 0, board = 0, flash = 0;
    QVERIFY(_identify(bootloader, fake, version, board, flash));
    QVERIFY(!bootloader.erase());
    QCOMPARE(bootloader.errorString(), QStringLiteral("Erase failed: Send Command: Command failed: 0x11 (PROTO_FAILED)"));
}

void BootloaderTest::crcMismatchStillReboots()
{
    // The board pads the image with erased bytes up to its flash size; the client folds the same in.
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--flash-size"), QStringLiteral("1032193"), QStringLiteral("--crc-xor"),
                         QStringLiteral("1")}),
             qPrintable(fake.errorString()));
    FirmwareImage *image = _binImage(1000, 255);
    QVERIFY(image);
    Bootloader bootloader(false);
    uint32_t version = 0, board = 0, flash = 0;
    QVERIFY(_identify(bootloader, fake, version, board, flash));
    QCOMPARE(board, 255u);
    QVERIFY(bootloader.erase());
    QVERIFY(bootloader.program(image));

    QByteArray flashBytes = imageBytes(1000) + QByteArray(1032193 - 1000, char(0xFF));
    const quint32 fileCrc = Zvt::crc32(reinterpret_cast<const quint8 *>(flashBytes.constData()), unsigned(flashBytes.size()), 0);
    QVERIFY(!bootloader.verify(image));
    QCOMPARE(bootloader.errorString(), QStringLiteral("CRC mismatch: board(0x%1) file(0x%2)")
                                           .arg(fileCrc ^ 1, 4, 16, QLatin1Char('0'))
                                           .arg(fileCrc, 4, 16, QLatin1Char('0')));
    QTRY_COMPARE_WITH_TIMEOUT(fake.requests().mid(fake.requests().size() - 2),
                              (QStringList{QStringLiteral("29 20"), QStringLiteral("30 20")}), ZvtTest::scaledMs(5000));
}

void BootloaderTest::radioInCommandMode()
{
    // Two blocks of 80 and 16 bytes: the first is programmed and read back in two chunks each.
    const QByteArray first = imageBytes(80);
    const QByteArray second = imageBytes(16);
    FirmwareImage *image = _hexImage(hexRecord(0x0000, first.left(16)) + hexRecord(0x0010, first.mid(16, 16))
                                     + hexRecord(0x0020, first.mid(32, 16)) + hexRecord(0x0030, first.mid(48, 16))
                                     + hexRecord(0x0040, first.mid(64, 16)) + hexRecord(0x1234, second)
                                     + QStringLiteral(":00000001FF\n"));
    QVERIFY(image);
    QCOMPARE(image->hexBlockCount(), 2);
    // A radio in its normal mode leaves the syncs unanswered until they run out; its port settles once opened.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());

    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--mode"), QStringLiteral("radio-normal"), QStringLiteral("--ati2"),
                         QStringLiteral("78"), QStringLiteral("--flash-size"), QStringLiteral("65536")}),
             qPrintable(fake.errorString()));
    Bootloader bootloader(true);
    uint32_t version = 1, board = 0, flash = 1;
    QVERIFY2(_identify(bootloader, fake, version, board, flash), qPrintable(bootloader.errorString()));
    QCOMPARE(version, 0u);
    QCOMPARE(board, 78u);
    QCOMPARE(flash, 0u);
    QVERIFY(!bootloader.inBootloaderMode());

    QSignalSpy progress(&bootloader, &Bootloader::updateProgress);
    QVERIFY2(bootloader.prepareFlash(), qPrintable(bootloader.errorString()));
    QVERIFY(bootloader.inBootloaderMode());
    QVERIFY2(bootloader.erase(), qPrintable(bootloader.errorString()));
    QVERIFY2(bootloader.program(image), qPrintable(bootloader.errorString()));
    QCOMPARE(progress.last(), (QList<QVariant>{96, 96}));
    QVERIFY2(bootloader.verify(image), qPrintable(bootloader.errorString()));

    const QStringList expected{
        QStringLiteral("57600 AT +++"), QStringLiteral("57600 AT ATI2\\r\\n"), QStringLiteral("57600 AT AT&UPDATE\\r\\n"),
        QStringLiteral("115200 21 20"), QStringLiteral("115200 23 20"),
        QStringLiteral("115200 24 00 00 20"), QStringLiteral("115200 27 40 [64] 20"), QStringLiteral("115200 27 10 [16] 20"),
        QStringLiteral("115200 24 34 12 20"), QStringLiteral("115200 27 10 [16] 20"),
        QStringLiteral("115200 24 00 00 20"), QStringLiteral("115200 28 28 20"), QStringLiteral("115200 28 28 20"),
        QStringLiteral("115200 24 34 12 20"), QStringLiteral("115200 28 10 20"),
        QStringLiteral("115200 30 20")};
    QStringList log;
    QTRY_VERIFY_WITH_TIMEOUT((log = fake.log()).contains(QStringLiteral("115200 30 20")), ZvtTest::scaledMs(5000));
    log.removeAll(QStringLiteral("115200 noise 21 20"));
    QCOMPARE(log, expected);
}

void BootloaderTest::radioInBootloader()
{
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--mode"), QStringLiteral("radio-boot"), QStringLiteral("--board-id"),
                         QStringLiteral("80")}),
             qPrintable(fake.errorString()));
    Bootloader bootloader(true);
    uint32_t version = 0, board = 0, flash = 0;
    QVERIFY2(_identify(bootloader, fake, version, board, flash), qPrintable(bootloader.errorString()));
    QCOMPARE(board, 80u);
    QVERIFY(bootloader.inBootloaderMode());
    QCOMPARE(fake.requests(), (QStringList{QStringLiteral("21 20"), QStringLiteral("22 20")}));
}

void BootloaderTest::radioWithoutBoardId()
{
    // The syncs run out, then the wait for the board id.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--mode"), QStringLiteral("radio-normal"), QStringLiteral("--ati2"), QString()}),
             qPrintable(fake.errorString()));
    Bootloader bootloader(true);
    uint32_t version = 0, board = 0, flash = 0;
    QVERIFY(!_identify(bootloader, fake, version, board, flash));
    QCOMPARE(bootloader.errorString(), QStringLiteral("Get Board Info: Radio did not return board id"));
}

void BootloaderTest::radioReadBackDifference()
{
    // A byte of the second 40-byte chunk reads back wrong: the address is the block's plus the byte's offset.
    const QByteArray block = imageBytes(64);
    FirmwareImage *image = _hexImage(hexRecord(0x0100, block.left(32)) + hexRecord(0x0120, block.mid(32))
                                     + QStringLiteral(":00000001FF\n"));
    QVERIFY(image);
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--mode"), QStringLiteral("radio-boot"), QStringLiteral("--corrupt-at"),
                         QString::number(0x100 + 45)}),
             qPrintable(fake.errorString()));
    Bootloader bootloader(true);
    uint32_t version = 0, board = 0, flash = 0;
    QVERIFY(_identify(bootloader, fake, version, board, flash));
    QVERIFY(bootloader.erase());
    QVERIFY(bootloader.program(image));
    QVERIFY(!bootloader.verify(image));
    const uint8_t expected = uint8_t(block[45]);
    QCOMPARE(bootloader.errorString(), QStringLiteral("Compare failed: expected(0x%1) actual(0x%2) at address: 0x0000012d")
                                           .arg(expected, 2, 16, QLatin1Char('0'))
                                           .arg(uint8_t(~expected), 2, 16, QLatin1Char('0')));
    QTRY_COMPARE_WITH_TIMEOUT(fake.requests().last(), QStringLiteral("30 20"), ZvtTest::scaledMs(5000));
}

void BootloaderTest::emptyHexImage()
{
    FirmwareImage *image = _hexImage(QStringLiteral(":00000001FF\n"));
    QVERIFY(image);
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--mode"), QStringLiteral("radio-boot")}), qPrintable(fake.errorString()));
    Bootloader bootloader(true);
    uint32_t version = 0, board = 0, flash = 0;
    QVERIFY(_identify(bootloader, fake, version, board, flash));
    QVERIFY(bootloader.program(image));
    QVERIFY(bootloader.verify(image));
    QTRY_COMPARE_WITH_TIMEOUT(fake.requests(),
                              (QStringList{QStringLiteral("21 20"), QStringLiteral("22 20"), QStringLiteral("30 20")}),
                              ZvtTest::scaledMs(5000));
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    BootloaderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BootloaderTest.moc"
