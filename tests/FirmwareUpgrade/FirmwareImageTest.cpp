/*
 * Writes firmware files into a temporary directory, loads them through FirmwareImage and checks
 * the outcome, the sizes and bytes, and the status messages. The tests with fixed inputs go
 * through _load(), which records the messages of one load; the two bad-input tests give a valid
 * seed to BadInputRunner and check rules that must hold for whatever mutation is loaded. A refusal
 * is recognised by its last message, so the order in which the loader reports matters here.
 */
#include "BadInputRunner.h"
#include "FirmwareImage.h"
#include "SettingsTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

/// The base64 text of a zlib stream of bytes, as .px4 files carry it.
QString zlibBase64(const QByteArray &bytes)
{
    // qCompress() puts a four-byte length in front of the zlib stream; mid(4) drops it so that
    // only the stream itself is encoded.
    return QString::fromLatin1(qCompress(bytes).mid(4).toBase64());
}

/// A .px4 document: board id, an image, optional extra keys.
QByteArray px4Document(int boardId, const QByteArray &image, const QJsonObject &extra = {})
{
    QJsonObject json = extra;
    // These inserts come after the copy of extra, so a key of the same name in extra is replaced.
    // A test that needs a different image_size has to change the finished document, as
    // px4DeclaredSizeCapped() does.
    json.insert(QStringLiteral("board_id"), boardId);
    json.insert(QStringLiteral("image_size"), image.size());
    json.insert(QStringLiteral("image"), zlibBase64(image));
    json.insert(QStringLiteral("magic"), QStringLiteral("PX4FWv1"));
    // The indented form writes one blank between a key's colon and its value. The loader depends
    // on that blank for the compressed text, and px4CompressedTextNeedsOneBlank() searches for
    // exactly this spelling.
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

QByteArray patternBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; i++) {
        // Gives 3, 10, 17 and so on, wrapping at 256: index 36 is 255 and index 37 is 6. Since 7
        // is odd, the sequence repeats only after 256 bytes, so a shifted or shortened copy is
        // noticed.
        bytes.append(char((i * 7 + 3) & 0xFF));
    }
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Firmware image files: the real PX4 image, .px4 board checks and padding, .bin, and Intel-hex records written
// by srec_cat.
class FirmwareImageTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and again before each data row; a failed check
    // here skips that run. A slot ending in _data supplies the rows for the slot of the same name
    // without the suffix.
    void init();

    void realPx4ImageLoads();
    void px4BoardCheck_data();
    void px4BoardCheck();
    void px4ImagePaddedToWords();
    void px4MissingMetadataSizeStillLoads();
    void px4CompressedTextNeedsOneBlank_data();
    void px4CompressedTextNeedsOneBlank();
    void px4DeclaredSizeCapped_data();
    void px4DeclaredSizeCapped();
    void binLoadsAndExtensionsAreExact_data();
    void binLoadsAndExtensionsAreExact();
    void ihxRecordsMerge();
    void ihxRejected_data();
    void ihxRejected();
    void px4BadInput();
    void ihxBadInput();

private:
    bool _load(FirmwareImage &image, const QString &path, uint32_t boardId, QStringList *messages = nullptr);
    QString _srecIhx(const QList<QPair<int, QByteArray>> &pieces);

    // Shared by all tests and removed with the test object. Files of earlier tests and rows are
    // still there when a later one runs, so a test must write or replace its own input.
    QTemporaryDir _dir;
};

void FirmwareImageTest::init()
{
    QVERIFY(_dir.isValid());
}

bool FirmwareImageTest::_load(FirmwareImage &image, const QString &path, uint32_t boardId, QStringList *messages)
{
    // The spy has to be connected before load(), because messages emitted during the call would
    // otherwise be lost.
    QSignalSpy status(&image, &FirmwareImage::statusMessage);
    const bool loaded = image.load(path, boardId);
    if (messages) {
        // Emptied first, so a list used for several loads holds only the messages of the latest
        // one, in the order they were emitted.
        messages->clear();
        for (const QList<QVariant> &args : std::as_const(status)) {
            messages->append(args.at(0).toString());
        }
    }
    return loaded;
}

// Writes each piece to its own binary file and has srec_cat join them at the given addresses into
// one Intel-hex file. Returns an empty path if a piece can't be written or srec_cat fails, so
// callers check the path before loading.
QString FirmwareImageTest::_srecIhx(const QList<QPair<int, QByteArray>> &pieces)
{
    QStringList args;
    for (int i = 0; i < pieces.size(); i++) {
        const QString piece = _dir.filePath(QStringLiteral("piece%1.bin").arg(i));
        if (!ZvtTest::BadInputRunner::writeFile(piece, pieces[i].second)) {
            return {};
        }
        // srec_cat applies a format and an offset to the input file named just before them, so the
        // order of these four arguments matters.
        args << piece << QStringLiteral("-binary") << QStringLiteral("-offset") << QString::number(pieces[i].first);
    }
    const QString out = _dir.filePath(QStringLiteral("radio.ihx"));
    // Records carry at most 16 data bytes, so a longer piece spans several of them. Two-byte
    // addresses avoid extended address records, which the loader refuses, as the "extended
    // address" row of ihxRejected_data() shows.
    args << QStringLiteral("-o") << out << QStringLiteral("-intel") << QStringLiteral("-obs=16")
         << QStringLiteral("-address-length=2") << QStringLiteral("-disable=exec-start-address");
    QByteArray err;
    if (ZvtTest::runProgram(QStringLiteral("srec_cat"), args, nullptr, &err, 20000) != 0) {
        qWarning() << "srec_cat failed:" << err;
        return {};
    }
    return out;
}

void FirmwareImageTest::realPx4ImageLoads()
{
    // Read from a copy: the decompressed image is written beside the file.
    const QString path = _dir.filePath(QStringLiteral("px4fmu-v2_default.px4"));
    // QFile::copy() does not overwrite an existing file, so a leftover copy would make the next
    // line fail.
    QFile::remove(path);
    QVERIFY(QFile::copy(ZvtTest::sharedDataDir() + QStringLiteral("/px4/px4fmu-v2_default.px4"), path));
    // With the cached files gone, the comparisons at the end can only see metadata written by this
    // load.
    QFile::remove(ZvtAppServices::cachedParameterMetaDataFile());
    QFile::remove(ZvtAppServices::cachedAirframeMetaDataFile());

    FirmwareImage image;
    QStringList messages;
    QVERIFY2(_load(image, path, 9, &messages), qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(image.isBinary());
    QCOMPARE(image.imageSize(), 1020948u);
    QCOMPARE(image.binaryFilePath(), _dir.filePath(QStringLiteral("PX4FlashUpgrade.bin")));
    QCOMPARE(QFileInfo(image.binaryFilePath()).size(), 1020948); // already a multiple of 4
    QVERIFY(messages.contains(QStringLiteral("MAV_AUTOPILOT = 12")));
    QVERIFY(messages.contains(QStringLiteral("Successfully decompressed parameter_xml")));
    QVERIFY(messages.contains(QStringLiteral("Successfully decompressed airframe_xml")));
    QVERIFY(messages.contains(QStringLiteral("Successfully decompressed image")));

    // The metadata inside the image is the metadata the same build published beside it.
    QCOMPARE(readFile(ZvtAppServices::cachedParameterMetaDataFile()),
             readFile(ZvtTest::sharedDataDir() + QStringLiteral("/px4/parameters.xml")));
    QCOMPARE(readFile(ZvtAppServices::cachedAirframeMetaDataFile()),
             readFile(ZvtTest::sharedDataDir() + QStringLiteral("/px4/airframes.xml")));
}

void FirmwareImageTest::px4BoardCheck_data()
{
    QTest::addColumn<int>("fileBoard");
    QTest::addColumn<int>("hardwareBoard");
    QTest::addColumn<QString>("failure");
    QTest::newRow("same board") << 50 << 50 << QString();
    // Compatibility runs one way: a file for board 9 loads on hardware 255, but a file for 255 is
    // refused on hardware 9. The message names the file's id first, then the hardware's.
    QTest::newRow("fmuv2 image on fmuv3") << 9 << 255 << QString();
    QTest::newRow("fmuv3 image on fmuv2") << 255 << 9
                                          << QStringLiteral("Downloaded firmware board id does not match hardware board id: 255 != 9");
    QTest::newRow("other board") << 11 << 50
                                 << QStringLiteral("Downloaded firmware board id does not match hardware board id: 11 != 50");
}

void FirmwareImageTest::px4BoardCheck()
{
    QFETCH(int, fileBoard);
    QFETCH(int, hardwareBoard);
    QFETCH(QString, failure);
    const QString path = _dir.filePath(QStringLiteral("board.px4"));
    QVERIFY(ZvtTest::BadInputRunner::writeFile(path, px4Document(fileBoard, patternBytes(256))));
    FirmwareImage image;
    QStringList messages;
    // An empty failure text stands for a row that must load, so one column gives both the expected
    // result and the expected message.
    QCOMPARE(_load(image, path, uint32_t(hardwareBoard), &messages), failure.isEmpty());
    if (!failure.isEmpty()) {
        QCOMPARE(messages.last(), failure);
    }
}

void FirmwareImageTest::px4ImagePaddedToWords()
{
    const QString path = _dir.filePath(QStringLiteral("odd.px4"));
    const QByteArray bytes = patternBytes(1001);
    QVERIFY(ZvtTest::BadInputRunner::writeFile(path, px4Document(9, bytes)));
    FirmwareImage image;
    QVERIFY(_load(image, path, 9));
    // The reported size stays that of the unpadded image, while the file written for flashing is
    // filled with 0xFF up to a multiple of four: 1001 + 3 = 1004 bytes. Code that reads the file
    // must not take the two sizes to be equal.
    QCOMPARE(image.imageSize(), 1001u);
    QCOMPARE(readFile(image.binaryFilePath()), bytes + QByteArray(3, char(0xFF)));
}

void FirmwareImageTest::px4MissingMetadataSizeStillLoads()
{
    const QString path = _dir.filePath(QStringLiteral("nosize.px4"));
    QJsonObject extra;
    // Only the text is added, without its parameter_xml_size key. The gap is reported in a
    // message, but the load still succeeds, because the metadata is not needed to flash the image.
    extra.insert(QStringLiteral("parameter_xml"), zlibBase64("<parameters/>"));
    QVERIFY(ZvtTest::BadInputRunner::writeFile(path, px4Document(9, patternBytes(64), extra)));
    FirmwareImage image;
    QStringList messages;
    QVERIFY(_load(image, path, 9, &messages));
    QVERIFY(messages.contains(QStringLiteral("Firmware file missing parameter_xml_size key")));
}

void FirmwareImageTest::px4CompressedTextNeedsOneBlank_data()
{
    QTest::addColumn<QByteArray>("separator");
    QTest::newRow("no blank") << QByteArray("\":\"");
    QTest::newRow("two blanks") << QByteArray("\":  \"");
}

void FirmwareImageTest::px4CompressedTextNeedsOneBlank()
{
    QFETCH(QByteArray, separator);
    QByteArray document = px4Document(9, patternBytes(64));
    // The quote after image keeps the search from matching "image_size". The results are
    // "image":"... and "image":  "..., both still valid JSON with the same value, so the refusal
    // depends on the spacing in the raw text and not on JSON syntax.
    document.replace("\"image\": \"", "\"image" + separator);
    const QString path = _dir.filePath(QStringLiteral("blank.px4"));
    QVERIFY(ZvtTest::BadInputRunner::writeFile(path, document));
    FirmwareImage image;
    QStringList messages;
    QVERIFY(!_load(image, path, 9, &messages));
    QCOMPARE(messages.last(), QStringLiteral("Could not find compressed bytes for image in Firmware file"));
}

void FirmwareImageTest::px4DeclaredSizeCapped_data()
{
    QTest::addColumn<qint64>("declared");
    // The first value past the limit, 16777217. The next row is the largest unsigned 32-bit
    // number, and -4 would become 4294967292 if it were converted to that type before the range
    // check.
    QTest::newRow("over 16 MiB") << qint64(16 * 1024 * 1024 + 1);
    QTest::newRow("4 GiB") << qint64(4294967295LL);
    QTest::newRow("negative") << qint64(-4);
}

void FirmwareImageTest::px4DeclaredSizeCapped()
{
    // A small stream declaring a huge size is refused before anything is inflated.
    QFETCH(qint64, declared);
    // One MiB of zeros compresses to a tiny stream. The document is parsed again so that only
    // image_size changes; JSON numbers are doubles, which hold these integers exactly.
    QJsonObject json = QJsonDocument::fromJson(px4Document(9, QByteArray(1 << 20, '\0'))).object();
    json.insert(QStringLiteral("image_size"), double(declared));
    const QString path = _dir.filePath(QStringLiteral("huge.px4"));
    QVERIFY(ZvtTest::BadInputRunner::writeFile(path, QJsonDocument(json).toJson()));
    FirmwareImage image;
    QStringList messages;
    QVERIFY(!_load(image, path, 9, &messages));
    QCOMPARE(messages.last(), QStringLiteral("Firmware file has invalid decompressed size for image_size"));
}

void FirmwareImageTest::binLoadsAndExtensionsAreExact_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("loads");
    QTest::newRow(".bin") << QStringLiteral("fw.bin") << true;
    // The match is case-sensitive: the same bytes load as .bin and are refused as .BIN.
    QTest::newRow(".BIN") << QStringLiteral("fw.BIN") << false;
    QTest::newRow(".Px4") << QStringLiteral("fw.Px4") << false;
    QTest::newRow(".hex") << QStringLiteral("fw.hex") << false;
}

void FirmwareImageTest::binLoadsAndExtensionsAreExact()
{
    QFETCH(QString, name);
    QFETCH(bool, loads);
    const QString path = _dir.filePath(name);
    QVERIFY(ZvtTest::BadInputRunner::writeFile(path, patternBytes(333)));
    FirmwareImage image;
    QStringList messages;
    QCOMPARE(_load(image, path, 9, &messages), loads);
    if (loads) {
        QCOMPARE(image.imageSize(), 333u);
        // A .bin file is used where it lies, with no copy and no padding, although 333 is not a
        // multiple of four.
        QCOMPARE(image.binaryFilePath(), path);
    } else {
        // Compares the whole list: an unknown extension gives this one message and nothing before
        // it.
        QCOMPARE(messages, QStringList{QStringLiteral("Unsupported file format")});
    }
}

void FirmwareImageTest::ihxRecordsMerge()
{
    const QByteArray first = patternBytes(32);
    const QByteArray second(16, char(0x5A));
    // The first 32 bytes become two records, at 0x00 and 0x10, which touch and must merge into one
    // block. The second piece starts at 0x30, after a gap from 0x20 to 0x2F, and so opens a block
    // of its own.
    const QString path = _srecIhx({{0x0000, first}, {0x0030, second}});
    QVERIFY(!path.isEmpty());
    FirmwareImage image;
    QVERIFY(_load(image, path, 78));
    QVERIFY(!image.isBinary());
    // Counts only the data, 32 + 16; the 16 bytes of the gap are not included.
    QCOMPARE(image.imageSize(), 48u);
    QCOMPARE(image.hexBlockCount(), 2);
    // Starts at a value other than the expected 0, so the check below proves that hexBlock() wrote
    // the address.
    uint16_t address = 1;
    QByteArray bytes;
    QVERIFY(image.hexBlock(0, address, bytes));
    QCOMPARE(address, uint16_t(0));
    QCOMPARE(bytes, first);
    QVERIFY(image.hexBlock(1, address, bytes));
    QCOMPARE(address, uint16_t(0x30));
    QCOMPARE(bytes, second);
    // An index past the last block returns false and also resets both outputs, which still held
    // 0x30 and 16 bytes from the call before.
    QVERIFY(!image.hexBlock(2, address, bytes));
    QCOMPARE(address, uint16_t(0));
    QVERIFY(bytes.isEmpty());
}

void FirmwareImageTest::ihxRejected_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("failure");
    // Length 10, address 0000, type 00, the data bytes 00 to 0F, then the checksum. The data adds
    // up to 0x78 and the length brings it to 0x88; 0x100 - 0x88 = 0x78 makes the whole record add
    // up to zero in its low byte.
    const QByteArray good = ":10000000000102030405060708090A0B0C0D0E0F78\n";
    QTest::newRow("no end record") << good << QStringLiteral("Incorrectly formatted .ihx file, line does not begin with :");
    // The checksum F2 is correct here (02 + 04 + 08 + F2 = 0x100), so the record type alone causes
    // the refusal.
    QTest::newRow("extended address") << QByteArray(":020000040800F2\n:00000001FF\n")
                                      << QStringLiteral("Unsupported record type in file: 4");
    QTest::newRow("short line") << QByteArray(":1000000000010203\n:00000001FF\n")
                                << QStringLiteral("Incorrectly formatted line in .ihx file, line too short");
    // This line has its full length, but a digit that can't be read is reported with the same
    // message as missing text.
    QTest::newRow("not hexadecimal") << QByteArray(":10000000000102030405060708090A0B0C0D0E0GZZ\n:00000001FF\n")
                                     << QStringLiteral("Incorrectly formatted line in .ihx file, line too short");
    // One data digit changed: the checksum no longer matches, and the line is not flashed.
    QTest::newRow("bad checksum") << QByteArray(":10000000000102030405060708090A0B0C0D0E1F78\n:00000001FF\n")
                                  << QStringLiteral("Incorrect checksum in .ihx file, line 1");
    QTest::newRow("good") << good + ":00000001FF\n" << QString();
}

void FirmwareImageTest::ihxRejected()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, failure);
    const QString path = _dir.filePath(QStringLiteral("bad.ihx"));
    QVERIFY(ZvtTest::BadInputRunner::writeFile(path, text));
    FirmwareImage image;
    QStringList messages;
    QCOMPARE(_load(image, path, 78, &messages), failure.isEmpty());
    if (!failure.isEmpty()) {
        QCOMPARE(messages.last(), failure);
    }
}

void FirmwareImageTest::px4BadInput()
{
    QJsonObject extra;
    extra.insert(QStringLiteral("parameter_xml"), zlibBase64("<parameters><version>3</version></parameters>"));
    extra.insert(QStringLiteral("parameter_xml_size"), 46);
    const QByteArray seed = px4Document(9, patternBytes(200), extra);
    ZvtTest::BadInputRunner runner(QStringLiteral("px4"));
    // The callback returns an empty text when the rules hold and a description when one is broken;
    // accepted tells the runner whether the file loaded. Loading and refusing are both valid
    // results for a mutated file, but a refusal must come with a message.
    const QString failure = runner.runFileMutations(QStringLiteral("image.px4"), seed, 300, 65, [](const QString &path, bool &accepted) {
        FirmwareImage image;
        QSignalSpy status(&image, &FirmwareImage::statusMessage);
        accepted = image.load(path, 9);
        if (!accepted && status.isEmpty()) {
            return QStringLiteral("refused without a message");
        }
        // The file may be larger than the image size because of the padding to a multiple of four,
        // so only a smaller one is an error.
        if (accepted && (image.imageSize() > FirmwareImage::maxDecompressedSize
                         || QFileInfo(image.binaryFilePath()).size() < image.imageSize())) {
            return QStringLiteral("accepted an image of %1 bytes").arg(image.imageSize());
        }
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void FirmwareImageTest::ihxBadInput()
{
    // The second record starts at 0x0010, right where the first one ends, so the unchanged seed
    // holds 32 contiguous bytes.
    const QByteArray seed = ":10000000000102030405060708090A0B0C0D0E0F78\n"
                            ":10001000101112131415161718191A1B1C1D1E1F68\n"
                            ":00000001FF\n";
    ZvtTest::BadInputRunner runner(QStringLiteral("ihx"));
    const QString failure = runner.runFileMutations(QStringLiteral("radio.ihx"), seed, 400, 65, [](const QString &path, bool &accepted) {
        FirmwareImage image;
        QSignalSpy status(&image, &FirmwareImage::statusMessage);
        accepted = image.load(path, 78);
        if (!accepted && status.isEmpty()) {
            return QStringLiteral("refused without a message");
        }
        // Whatever is accepted passed every record checksum: its bytes are those of the seed's records.
        qsizetype total = 0;
        // A refused file skips this loop and the comparison after it; only its message is checked.
        for (int i = 0; accepted && i < image.hexBlockCount(); i++) {
            uint16_t address = 0;
            QByteArray bytes;
            image.hexBlock(i, address, bytes);
            total += bytes.size();
        }
        if (accepted && total != qsizetype(image.imageSize())) {
            return QStringLiteral("blocks hold %1 bytes, image size %2").arg(total).arg(image.imageSize());
        }
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

int main(int argc, char *argv[])
{
    // Runs before the application object is built, so that code started by its constructor already
    // sees the temporary home.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    FirmwareImageTest test;
    // qExec() returns the number of failed tests, so the process exits with zero only when nothing
    // failed.
    return QTest::qExec(&test, argc, argv);
}

#include "FirmwareImageTest.moc"
