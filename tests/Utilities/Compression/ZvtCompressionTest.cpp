/*
 * Builds gzip and xz streams in memory and checks that format detection, the in-memory decoder,
 * the file reader and the seekable device give back the right data or fail with the expected
 * message. initTestCase() fills _content and checks the temporary directory before the other slots
 * run, and several _data functions pack _content into their rows. gzip() and xz() make the
 * streams, writeFile() puts them on disk where a path is needed, and the slots compare the decoded
 * bytes with the source. The slots share no other state and use different file names, so their
 * order doesn't matter.
 */
#include "ZvtCompression.h"
#include "ZvtDecompressDevice.h"
#include "Zvtlibarchive.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <lzma.h>
#include <zlib.h>

// Format detection, in-memory decompression and the decompressing device, on data made here with
// zlib and liblzma's encoders.
class ZvtCompressionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, so
    // the two names must change together.
    void detectFormatFromExtension_data();
    void detectFormatFromExtension();
    void detectFormatFromData_data();
    void detectFormatFromData();
    void formatFromMimeType_data();
    void formatFromMimeType();
    void formatName();

    void decompressData_data();
    void decompressData();
    void decompressTruncated_data();
    void decompressTruncated();
    void decompressCorrupt();
    void decompressUnknownFormat();
    void decompressionBombStopsAtCap_data();
    void decompressionBombStopsAtCap();

    void readFile();
    void readFileMaximum();
    void readFileRecognisedButUnsupported();
    void readFileTruncated();
    void deviceReadOnlyAndSeek();
    void deviceEmptyStream();

private:
    static QByteArray gzip(const QByteArray &data);
    static QByteArray xz(const QByteArray &data, lzma_check check = LZMA_CHECK_CRC64);
    QString writeFile(const QString &name, const QByteArray &data);

    // Deleted with its contents when the test object is destroyed, so the slots leave their files
    // behind without cleanup.
    QTemporaryDir _dir;
    // Filled once in initTestCase() and only read afterwards; a slot that changed it would shift
    // the expected result of the slots after it.
    QByteArray _content;
};

// A failed QVERIFY in here makes Qt Test skip the test slots, so they can count on a usable
// directory and a filled _content.
void ZvtCompressionTest::initTestCase()
{
    // Sends QStandardPaths lookups to test locations instead of the user's real settings and data
    // directories.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    // Text with a binary tail, larger than every buffer the decoders use.
    QRandomGenerator rng(42);
    // The fixed seed gives the same bytes on each run. A line has at least 24 bytes, such as "0
    // the quick brown fox 7" and its newline, so the text part comes to 480000 bytes or more.
    for (int i = 0; i < 20000; i++) {
        _content += QByteArray::number(i) + " the quick brown fox " + QByteArray::number(rng.generate() % 1000) + '\n';
    }
    // Random bytes hardly compress, so the streams hold long stretches without matches as well as
    // the repetitive text.
    for (int i = 0; i < 70000; i++) {
        _content += char(rng.generate() & 0xFF);
    }
}

// Packs the data with a single deflate() call. An empty result means the encoder failed, since
// even empty input yields a header and a trailer; decompressData() checks for that before it
// decodes.
QByteArray ZvtCompressionTest::gzip(const QByteArray &data)
{
    z_stream stream = {};
    // Window bits of 31 are 15 for a 32 KiB window plus 16, which makes zlib write a gzip header
    // and trailer instead of its own wrapper.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    // deflateBound() must come after deflateInit2(), because the bound depends on the wrapper and
    // settings chosen there. With that much room, Z_FINISH can end the stream in one call.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 64, 0);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int ret = deflate(&stream, Z_FINISH);
    // total_out is read before deflateEnd() and cuts off the unused rest of the buffer, which
    // would otherwise follow the stream as zero bytes.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    // Z_STREAM_END alone means a complete stream; Z_OK would mean that output space ran out before
    // the trailer was written.
    return ret == Z_STREAM_END ? out : QByteArray();
}

// Encodes in one call with preset 1. The check argument picks the integrity check stored after the
// block, so the decoder can be tried with several kinds.
QByteArray ZvtCompressionTest::xz(const QByteArray &data, lzma_check check)
{
    // The bound is the worst case for incompressible input, so the encoder can't run out of space.
    // outPos then tells how much of it was used.
    QByteArray out(int(lzma_stream_buffer_bound(size_t(data.size()))), 0);
    size_t outPos = 0;
    if (lzma_easy_buffer_encode(1, check, nullptr, reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()),
                                reinterpret_cast<uint8_t *>(out.data()), &outPos, size_t(out.size())) != LZMA_OK) {
        return {};
    }
    out.resize(qsizetype(outPos));
    return out;
}

// Returns the full path, or an empty string when the file can't be opened or is written short. The
// QFile closes as it goes out of scope, so the bytes are flushed before the caller uses the path.
QString ZvtCompressionTest::writeFile(const QString &name, const QByteArray &data)
{
    const QString path = _dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        return {};
    }
    return path;
}

void ZvtCompressionTest::detectFormatFromExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    // The double suffix has to win over the single one: "data.TAR.GZ" ends in ".gz" too, but must
    // give TAR_GZ and not GZIP. The row also demands that case is ignored.
    QTest::newRow("tar.gz upper") << "data.TAR.GZ" << int(ZvtCompression::TAR_GZ);
    QTest::newRow("tgz") << "data.tgz" << int(ZvtCompression::TAR_GZ);
    QTest::newRow("txz") << "a/b/data.txz" << int(ZvtCompression::TAR_XZ);
    QTest::newRow("tar.zstd") << "x.tar.zstd" << int(ZvtCompression::TAR_ZSTD);
    QTest::newRow("tbz") << "x.tbz" << int(ZvtCompression::TAR_BZ2);
    QTest::newRow("tar.lz4") << "x.tar.lz4" << int(ZvtCompression::TAR_LZ4);
    QTest::newRow("zip") << "x.ZIP" << int(ZvtCompression::ZIP);
    QTest::newRow("7z") << "x.7z" << int(ZvtCompression::SEVENZIP);
    QTest::newRow("gz") << "data.gz" << int(ZvtCompression::GZIP);
    QTest::newRow("gzip") << "data.gzip" << int(ZvtCompression::GZIP);
    // The .lzma suffix shares the XZ value; there is no separate format for it.
    QTest::newRow("lzma") << "data.lzma" << int(ZvtCompression::XZ);
    QTest::newRow("xz") << "data.json.xz" << int(ZvtCompression::XZ);
    QTest::newRow("zst") << "data.zst" << int(ZvtCompression::ZSTD);
    QTest::newRow("bzip2") << "data.bzip2" << int(ZvtCompression::BZIP2);
    QTest::newRow("lz4") << "data.lz4" << int(ZvtCompression::LZ4);
    QTest::newRow("tar") << "data.tar" << int(ZvtCompression::TAR);
    QTest::newRow("plain") << "data.json" << int(ZvtCompression::Auto);
    // The suffix counts only with its dot, so a bare "targz" stays Auto, the value for "not
    // recognised".
    QTest::newRow("no dot") << "targz" << int(ZvtCompression::Auto);
}

void ZvtCompressionTest::detectFormatFromExtension()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QCOMPARE(int(ZvtCompression::detectFormatFromExtension(name)), format);
}

void ZvtCompressionTest::detectFormatFromData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("format");
    // Padding lifts the short signatures above the minimum length that detection asks for, so
    // these rows test the signature and not the size.
    const QByteArray pad(32, 'x');
    // The gzip signature is there in full, yet five bytes are too few to be judged. The explicit
    // length is needed because the literal contains a zero byte, at which a plain conversion would
    // stop.
    QTest::newRow("five bytes of gzip") << QByteArray("\x1F\x8B\x08\x00\x00", 5) << int(ZvtCompression::Auto);
    QTest::newRow("zip 3") << QByteArray("PK\x03\x04", 4) + pad << int(ZvtCompression::ZIP);
    QTest::newRow("zip 5") << QByteArray("PK\x05\x06", 4) + pad << int(ZvtCompression::ZIP);
    // "PK" alone isn't enough: the third byte has to fit as well, so 9 is turned down while 3 and
    // 5 pass.
    QTest::newRow("zip 9 is not zip") << QByteArray("PK\x09\x04", 4) + pad << int(ZvtCompression::Auto);
    QTest::newRow("7z") << QByteArray("\x37\x7A\xBC\xAF\x27\x1C", 6) + pad << int(ZvtCompression::SEVENZIP);
    QTest::newRow("gzip") << gzip("hello") << int(ZvtCompression::GZIP);
    QTest::newRow("xz") << xz("hello") << int(ZvtCompression::XZ);
    QTest::newRow("zstd") << QByteArray("\x28\xB5\x2F\xFD", 4) + pad << int(ZvtCompression::ZSTD);
    QTest::newRow("bzip2") << QByteArray("BZh9") + pad << int(ZvtCompression::BZIP2);
    QTest::newRow("lz4") << QByteArray("\x04\x22\x4D\x18", 4) + pad << int(ZvtCompression::LZ4);

    // A tar archive has no signature at its start; "ustar" sits at offset 257 of the first
    // 512-byte header, behind the file name and other fields.
    QByteArray tar(512, '\0');
    tar.replace(0, 8, "file.txt");
    tar.replace(257, 5, "ustar");
    // "ustar" fills offsets 257 to 261, so 262 bytes already hold it whole. Detection still wants
    // one byte more, and this pair of rows pins that boundary: 263 gives TAR, 262 gives Auto.
    QTest::newRow("tar 263") << tar.left(263) << int(ZvtCompression::TAR);
    QTest::newRow("tar 262") << tar.left(262) << int(ZvtCompression::Auto);
    QTest::newRow("text") << QByteArray("just some plain text that is not compressed") << int(ZvtCompression::Auto);
}

void ZvtCompressionTest::detectFormatFromData()
{
    QFETCH(QByteArray, data);
    QFETCH(int, format);
    QCOMPARE(int(ZvtCompression::detectFormatFromData(data)), format);
}

void ZvtCompressionTest::formatFromMimeType_data()
{
    QTest::addColumn<QString>("mime");
    QTest::addColumn<int>("format");
    QTest::newRow("zip") << "application/x-zip-compressed" << int(ZvtCompression::ZIP);
    QTest::newRow("gzip") << "application/x-gzip" << int(ZvtCompression::GZIP);
    QTest::newRow("xz") << "application/x-xz" << int(ZvtCompression::XZ);
    QTest::newRow("bzip2") << "application/bzip2" << int(ZvtCompression::BZIP2);
    QTest::newRow("tar.gz") << "application/x-compressed-tar" << int(ZvtCompression::TAR_GZ);
    QTest::newRow("tar.bz") << "application/x-bzip-compressed-tar" << int(ZvtCompression::TAR_BZ2);
    QTest::newRow("tar.lz4") << "application/x-lz4-compressed-tar" << int(ZvtCompression::TAR_LZ4);
    // Unlike file suffixes, MIME types are compared with case, so this spelling isn't matched.
    QTest::newRow("case matters") << "Application/Gzip" << int(ZvtCompression::Auto);
    QTest::newRow("json") << "application/json" << int(ZvtCompression::Auto);
}

void ZvtCompressionTest::formatFromMimeType()
{
    QFETCH(QString, mime);
    QFETCH(int, format);
    QCOMPARE(int(ZvtCompression::formatFromMimeType(mime)), format);
}

void ZvtCompressionTest::formatName()
{
    QCOMPARE(ZvtCompression::formatName(ZvtCompression::XZ), QStringLiteral("XZ/LZMA"));
    QCOMPARE(ZvtCompression::formatName(ZvtCompression::SEVENZIP), QStringLiteral("7-Zip"));
    QCOMPARE(ZvtCompression::formatName(ZvtCompression::ZSTD), QStringLiteral("Zstandard"));
    QCOMPARE(ZvtCompression::formatName(ZvtCompression::TAR_ZSTD), QStringLiteral("TAR.ZSTD"));
    QCOMPARE(ZvtCompression::formatName(ZvtCompression::Auto), QStringLiteral("Auto"));
    // A value outside the enumeration falls back to the name of Auto instead of an empty string.
    QCOMPARE(ZvtCompression::formatName(ZvtCompression::Format(99)), QStringLiteral("Auto"));
}

void ZvtCompressionTest::decompressData_data()
{
    QTest::addColumn<QByteArray>("compressed");
    QTest::newRow("gzip") << gzip(_content);
    QTest::newRow("xz crc64") << xz(_content, LZMA_CHECK_CRC64);
    QTest::newRow("xz crc32") << xz(_content, LZMA_CHECK_CRC32);
    QTest::newRow("xz sha256") << xz(_content, LZMA_CHECK_SHA256);
    // Without a check the decoder has nothing to compare the output with, but it must still accept
    // the stream.
    QTest::newRow("xz no check") << xz(_content, LZMA_CHECK_NONE);
}

void ZvtCompressionTest::decompressData()
{
    QFETCH(QByteArray, compressed);
    QVERIFY(!compressed.isEmpty());
    QString error;
    // A limit of 0 means no limit; the next call passes the exact size instead.
    QCOMPARE(Zvtlibarchive::decompressData(compressed, 0, &error), _content);
    QVERIFY(error.isEmpty());
    // A limit equal to the size is not exceeded.
    QCOMPARE(Zvtlibarchive::decompressData(compressed, _content.size(), &error), _content);
    // Trailing bytes after the stream are not content.
    QCOMPARE(Zvtlibarchive::decompressData(compressed + QByteArray(16, '\0')), _content);
}

void ZvtCompressionTest::decompressTruncated_data()
{
    QTest::addColumn<QByteArray>("compressed");
    // The column type is checked against the streamed value, so a plain 12 has to be cast to
    // qsizetype in the rows below.
    QTest::addColumn<qsizetype>("keep");
    const QByteArray gz = gzip(_content);
    const QByteArray x = xz(_content);
    // A gzip header without optional fields takes 10 bytes, so 12 bytes leave two bytes of
    // compressed data. For xz, 12 bytes are exactly the stream header.
    QTest::newRow("gzip header only") << gz << qsizetype(12);
    QTest::newRow("gzip half") << gz << gz.size() / 2;
    // The last 8 bytes are the CRC-32 and the length. The content can be decoded in full here, but
    // it must be refused because it can't be verified.
    QTest::newRow("gzip without trailer") << gz << gz.size() - 8;
    QTest::newRow("gzip one byte short") << gz << gz.size() - 1;
    QTest::newRow("xz header only") << x << qsizetype(12);
    QTest::newRow("xz half") << x << x.size() / 2;
    // The 12-byte footer closes an xz stream. Block and index are complete without it, and the
    // result must still be refused.
    QTest::newRow("xz without footer") << x << x.size() - 12;
    QTest::newRow("xz one byte short") << x << x.size() - 1;
}

void ZvtCompressionTest::decompressTruncated()
{
    QFETCH(QByteArray, compressed);
    QFETCH(qsizetype, keep);
    QString error;
    const QByteArray result = Zvtlibarchive::decompressData(compressed.left(keep), 0, &error);
    QVERIFY2(result.isEmpty(), "partial data must not be reported as a result");
    // Either message will do, since the cut falls at different points of the two formats; an empty
    // or other message fails and is printed.
    QVERIFY2(error == QStringLiteral("Compressed data is truncated") || error == QStringLiteral("Compressed data is corrupt"),
             qPrintable(error));
}

void ZvtCompressionTest::decompressCorrupt()
{
    for (QByteArray compressed : {gzip(_content), xz(_content)}) {
        // XOR with 0x55 flips four bits, so the byte is sure to change whatever it was: 0x00
        // becomes 0x55, for instance.
        compressed[compressed.size() / 2] = char(compressed.at(compressed.size() / 2) ^ 0x55);
        QString error;
        QVERIFY(Zvtlibarchive::decompressData(compressed, 0, &error).isEmpty());
        // The wording is left open, because damage in the middle can show up as an invalid code or
        // as a failed check.
        QVERIFY(!error.isEmpty());
    }
}

void ZvtCompressionTest::decompressUnknownFormat()
{
    QString error;
    // Has to precede the call. Qt Test also fails the slot if the announced warning never arrives,
    // so this checks the log output too.
    QTest::ignoreMessage(QtWarningMsg, "Unsupported or undetectable compression format");
    QVERIFY(Zvtlibarchive::decompressData("plain text, not compressed", 0, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("Unsupported or undetectable compression format"));
}

void ZvtCompressionTest::decompressionBombStopsAtCap_data()
{
    QTest::addColumn<QByteArray>("compressed");
    const QByteArray zeros(32 * 1024 * 1024, '\0');
    QTest::newRow("gzip") << gzip(zeros);
    QTest::newRow("xz") << xz(zeros);
}

void ZvtCompressionTest::decompressionBombStopsAtCap()
{
    QFETCH(QByteArray, compressed);
    // Makes sure that the input really is a bomb: 32 MiB of zeros have to shrink to less than the
    // cap, so input size alone can't trigger the limit.
    QVERIFY(compressed.size() < 1024 * 1024);
    constexpr qint64 cap = 1024 * 1024;

    QString error;
    QVERIFY(Zvtlibarchive::decompressData(compressed, cap, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("Decompressed data exceeds the limit of %1 bytes").arg(cap));
    // It stops at the cap, far from the end of the 32 MiB inside: a spoiled end is never reached.
    QByteArray spoiled = compressed;
    // For gzip these 8 bytes are the CRC-32 and length; for xz they are the footer's backward
    // size, flags and magic. Inverting them breaks the end and leaves the compressed data intact.
    for (qsizetype i = spoiled.size() - 8; i < spoiled.size(); ++i) {
        spoiled[i] = char(~spoiled[i]);
    }
    // Without a cap the spoiled end must be noticed, with an error other than the limit. This
    // gives the next check its meaning: with the cap the limit is reported, so decoding ended
    // earlier.
    QVERIFY(Zvtlibarchive::decompressData(spoiled, 0, &error).isEmpty());
    QVERIFY2(!error.isEmpty() && !error.startsWith(QStringLiteral("Decompressed data exceeds")), qPrintable(error));
    QVERIFY(Zvtlibarchive::decompressData(spoiled, cap, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("Decompressed data exceeds the limit of %1 bytes").arg(cap));

    // Truncate turns the limit from an error into a cut: the first 1048576 bytes come back. error
    // still holds the last failure, so finding it empty shows that success clears it.
    const QByteArray prefix = Zvtlibarchive::decompressData(compressed, cap, &error, Zvtlibarchive::SizeLimit::Truncate);
    QVERIFY(error.isEmpty());
    QCOMPARE(prefix, QByteArray(cap, '\0'));
}

void ZvtCompressionTest::readFile()
{
    const QString plain = writeFile(QStringLiteral("plain.txt"), "hello plain");
    const QString gz = writeFile(QStringLiteral("content.gz"), gzip(_content));
    const QString x = writeFile(QStringLiteral("content.xz"), xz(_content));
    // No telling name: found by content.
    const QString unnamed = writeFile(QStringLiteral("content.bin"), xz(_content));

    QString error;
    // A file in no known format comes back unchanged and isn't an error.
    QCOMPARE(ZvtCompression::readFile(plain, &error), QByteArray("hello plain"));
    QCOMPARE(ZvtCompression::readFile(gz, &error), _content);
    QCOMPARE(ZvtCompression::readFile(x, &error), _content);
    // The second argument allows a look at the content. The .bin suffix says nothing, so without
    // it the answer is Auto.
    QCOMPARE(ZvtCompression::detectFormat(unnamed, false), ZvtCompression::Auto);
    QCOMPARE(ZvtCompression::detectFormat(unnamed, true), ZvtCompression::XZ);
    QCOMPARE(ZvtCompression::readFile(unnamed, &error), _content);
    QVERIFY(error.isEmpty());
}

void ZvtCompressionTest::readFileMaximum()
{
    const QString gz = writeFile(QStringLiteral("max.gz"), gzip(_content));
    QString error;
    // The maximum cuts the result and doesn't fail it, unlike the default limit of
    // decompressData(). Ten bytes of _content are "0 the quic".
    QCOMPARE(ZvtCompression::readFile(gz, &error, 10), _content.left(10));
    // Only the start of a bomb is decoded when only the start is asked for.
    const QString bomb = writeFile(QStringLiteral("bomb.gz"), gzip(QByteArray(32 * 1024 * 1024, 'z')));
    QCOMPARE(ZvtCompression::readFile(bomb, &error, 100), QByteArray(100, 'z'));
}

void ZvtCompressionTest::readFileRecognisedButUnsupported()
{
    const QString zst = writeFile(QStringLiteral("data.zst"), QByteArray("\x28\xB5\x2F\xFD", 4) + QByteArray(64, 'x'));
    QString error;
    // A recognised format that can't be decoded must fail; handing back the raw bytes, as for a
    // plain file, would pass compressed data off as content.
    QVERIFY(ZvtCompression::readFile(zst, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("Failed to open compressed file: %1").arg(zst));
}

void ZvtCompressionTest::readFileTruncated()
{
    const QByteArray gz = gzip(_content);
    const QString path = writeFile(QStringLiteral("truncated.gz"), gz.left(gz.size() / 2));
    QString error;
    QVERIFY(ZvtCompression::readFile(path, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("Failed to open compressed file: %1").arg(path));

    ZvtDecompressDevice device(path);
    // The damage already shows in open(), not in a later read. readFile() reports the path, while
    // the device keeps the actual reason.
    QVERIFY(!device.open(QIODevice::ReadOnly));
    QCOMPARE(device.errorString(), QStringLiteral("Compressed data is truncated"));
}

void ZvtCompressionTest::deviceReadOnlyAndSeek()
{
    const QString path = writeFile(QStringLiteral("device.xz"), xz(_content));
    {
        ZvtDecompressDevice device(path);
        QVERIFY(!device.open(QIODevice::WriteOnly));
        QCOMPARE(device.errorString(), QStringLiteral("ZvtDecompressDevice is read-only"));
    }

    ZvtDecompressDevice device(path);
    QVERIFY(device.open(QIODevice::ReadOnly));
    // A second open() on an open device is refused, and the reads below show that it leaves the
    // first one usable.
    QVERIFY(!device.open(QIODevice::ReadOnly));
    QVERIFY(!device.isSequential());
    // The size is that of the decoded data, not of the file on disk.
    QCOMPARE(device.size(), qint64(_content.size()));
    QCOMPARE(device.read(5), _content.left(5));
    QVERIFY(device.seek(1000));
    QCOMPARE(device.read(20), _content.mid(1000, 20));
    QVERIFY(!device.seek(-1));
    QVERIFY(!device.seek(device.size() + 1));
    // The position just behind the last byte is valid, one further is not.
    QVERIFY(device.seek(device.size()));
    QVERIFY(device.atEnd());
    char buffer[8];
    // The buffer form of read() tells the end of data, 0, from an error, -1; the form that returns
    // a QByteArray gives an empty array for both.
    QCOMPARE(device.read(buffer, sizeof(buffer)), qint64(0));
    QCOMPARE(device.write("x"), qint64(-1));
    device.close();
    // Closing drops the decoded data and resets the position, so a closed device reports nothing
    // of its former content.
    QCOMPARE(device.size(), qint64(0));
    QCOMPARE(device.pos(), qint64(0));
}

void ZvtCompressionTest::deviceEmptyStream()
{
    // A stream that holds no data opens as an empty device.
    const QString path = writeFile(QStringLiteral("empty.gz"), gzip(QByteArray()));
    ZvtDecompressDevice device(path);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(device.size(), qint64(0));

    // An unreadable file must not look like the empty stream above: open() fails here and says
    // why.
    ZvtDecompressDevice missing(_dir.filePath(QStringLiteral("missing.gz")));
    QVERIFY(!missing.open(QIODevice::ReadOnly));
    QVERIFY(missing.errorString().startsWith(QStringLiteral("Failed to read ")));
}

// Runs the slots with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ZvtCompressionTest)
#include "ZvtCompressionTest.moc"
