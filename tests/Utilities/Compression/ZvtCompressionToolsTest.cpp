/*
 * Packs test data with the gzip and xz command-line tools and decodes it with the file decoders
 * ZvtZlib and ZvtLZMA and with the in-memory decoder. compress() runs the tool, writeFile() stores
 * its possibly damaged output in _dir, and the slots check the result, the error text and what is
 * left on disk. initTestCase() has to fill _content first. File names such as input.raw and
 * unpacked.raw are used again by later rows, so the slots can't run in parallel on one directory.
 * Both tools, and sh and head for the bomb, must be installed.
 */
#include "ZvtCompression.h"
#include "ZvtLZMA.h"
#include "ZvtZlib.h"
#include "Zvtlibarchive.h"
#include "ZvtTestSupport.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <zlib.h>

// Files made by the system's gzip and xz tools, decoded here.
class ZvtCompressionToolsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void decodesToolOutput_data();
    void decodesToolOutput();
    void truncatedFileFails_data();
    void truncatedFileFails();
    void corruptFileFails();
    void outputCapStopsBomb_data();
    void outputCapStopsBomb();
    void unverifiableCheck();
    void missingInput();

private:
    QByteArray compress(const QString &tool, const QStringList &args, const QByteArray &data);
    QString writeFile(const QString &name, const QByteArray &data);
    QByteArray readAll(const QString &path);

    QTemporaryDir _dir;
    // Source data for the tools and the expected result of the decoders; it doesn't change after
    // initTestCase().
    QByteArray _content;
};

void ZvtCompressionToolsTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
    QRandomGenerator rng(7);
    // The seed is fixed, so the data is the same on each run. Each line carries a 32-bit random
    // number, which keeps the packed size above 200 KB together with the random tail; the small
    // cuts in truncatedFileFails_data() depend on that.
    for (int i = 0; i < 30000; i++) {
        _content += "line " + QByteArray::number(i) + ' ' + QByteArray::number(rng.generate()) + '\n';
    }
    for (int i = 0; i < 100000; i++) {
        _content += char(rng.generate() & 0xFF);
    }
}

// Returns what the tool wrote to standard output, or an empty array after logging the exit code
// and error text. Callers check for empty before they go on.
QByteArray ZvtCompressionToolsTest::compress(const QString &tool, const QStringList &args, const QByteArray &data)
{
    const QString input = writeFile(QStringLiteral("input.raw"), data);
    QByteArray out;
    QByteArray err;
    // With -c the tool writes to standard output and leaves input.raw in place. As it is given a
    // file and not a pipe, gzip also stores the name in the header, an optional field that the
    // decoders have to skip.
    const int rc = ZvtTest::runProgram(tool, args + QStringList{QStringLiteral("-c"), input}, &out, &err);
    if (rc != 0) {
        qWarning() << tool << args << "failed:" << rc << err;
        return {};
    }
    return out;
}

QString ZvtCompressionToolsTest::writeFile(const QString &name, const QByteArray &data)
{
    const QString path = _dir.filePath(name);
    QFile file(path);
    // Truncate matters because names are reused: a shorter file must not keep the tail of a longer
    // one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        return {};
    }
    return path;
}

// Gives an empty array for a missing file as well, so slots that care about existence ask
// QFile::exists() instead.
QByteArray ZvtCompressionToolsTest::readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ZvtCompressionToolsTest::decodesToolOutput_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("gzip") << "gzip" << QStringList{"-9"} << ".gz";
    QTest::newRow("gzip fast") << "gzip" << QStringList{"-1"} << ".gz";
    QTest::newRow("xz crc64") << "xz" << QStringList{"-C", "crc64"} << ".xz";
    QTest::newRow("xz crc32") << "xz" << QStringList{"-C", "crc32"} << ".xz";
    QTest::newRow("xz sha256") << "xz" << QStringList{"-C", "sha256"} << ".xz";
    QTest::newRow("xz none") << "xz" << QStringList{"-C", "none"} << ".xz";
    // Preset 9 declares a 64 MiB dictionary, far more than this content needs, and the decoders
    // must accept it.
    QTest::newRow("xz extreme") << "xz" << QStringList{"-9e"} << ".xz";
}

void ZvtCompressionToolsTest::decodesToolOutput()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, suffix);

    const QByteArray compressed = compress(tool, args, _content);
    QVERIFY(!compressed.isEmpty());
    const QString packed = writeFile(QStringLiteral("packed") + suffix, compressed);
    const QString unpacked = _dir.filePath(QStringLiteral("unpacked.raw"));

    QString error;
    // The suffix picks the decoder here, while readFile() below has to find the format by itself.
    const bool ok = (suffix == QLatin1String(".gz")) ? ZvtZlib::decompressFile(packed, unpacked, &error)
                                                      : ZvtLZMA::decompressFile(packed, unpacked, &error);
    QVERIFY2(ok, qPrintable(error));
    // Rows after the first find unpacked.raw already there, so the decoders must also be able to
    // replace an existing output file.
    QVERIFY(readAll(unpacked) == _content);

    QVERIFY(Zvtlibarchive::decompressData(compressed) == _content);
    QVERIFY(ZvtCompression::readFile(packed, &error) == _content);
}

void ZvtCompressionToolsTest::truncatedFileFails_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<double>("keep");
    QTest::addColumn<QString>("expectedError");
    QTest::newRow("gzip half") << "gzip" << 0.5 << "inflate did not reach stream end:";
    // With more than 200 KB packed, 0.9999 drops about 20 bytes or more: beyond gzip's 8-byte
    // trailer and the 12-byte xz footer, but with nearly the whole content still decodable.
    QTest::newRow("gzip nearly all") << "gzip" << 0.9999 << "inflate did not reach stream end:";
    QTest::newRow("xz half") << "xz" << 0.5 << "File is corrupt";
    QTest::newRow("xz nearly all") << "xz" << 0.9999 << "File is corrupt";
}

void ZvtCompressionToolsTest::truncatedFileFails()
{
    QFETCH(QString, tool);
    QFETCH(double, keep);
    QFETCH(QString, expectedError);

    const QByteArray compressed = compress(tool, {}, _content);
    QVERIFY(!compressed.isEmpty());
    // The name ends in the tool's name, such as truncated.gzip; that has no effect, as the decoder
    // is chosen from the tool below.
    const QString packed = writeFile(QStringLiteral("truncated.") + tool, compressed.left(qsizetype(compressed.size() * keep)));
    // The output file keeps what it held: no partial result replaces it.
    const QString unpacked = writeFile(QStringLiteral("previous.raw"), "previous content");

    QString error;
    const bool ok = (tool == QLatin1String("gzip")) ? ZvtZlib::decompressFile(packed, unpacked, &error)
                                                     : ZvtLZMA::decompressFile(packed, unpacked, &error);
    QVERIFY(!ok);
    QVERIFY2(error.startsWith(expectedError), qPrintable(error));
    QCOMPARE(readAll(unpacked), QByteArray("previous content"));

    const QString fresh = _dir.filePath(QStringLiteral("fresh-") + tool + QStringLiteral(".raw"));
    // Clears a possible leftover, so that the exists() check speaks about this call alone. Here no
    // output existed before, and a failed run must not leave a partial one.
    QFile::remove(fresh);
    QVERIFY(!((tool == QLatin1String("gzip")) ? ZvtZlib::decompressFile(packed, fresh) : ZvtLZMA::decompressFile(packed, fresh)));
    QVERIFY(!QFile::exists(fresh));

    QVERIFY(Zvtlibarchive::decompressData(compressed.left(qsizetype(compressed.size() * keep)), 0, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void ZvtCompressionToolsTest::corruptFileFails()
{
    for (const QString tool : {QStringLiteral("gzip"), QStringLiteral("xz")}) {
        QByteArray compressed = compress(tool, {}, _content);
        QVERIFY(!compressed.isEmpty());
        // A flipped byte in the last part: caught by the CRC at the latest.
        compressed[compressed.size() - 20] = char(compressed.at(compressed.size() - 20) ^ 0x01);
        const QString packed = writeFile(QStringLiteral("corrupt.") + tool, compressed);
        const QString unpacked = _dir.filePath(QStringLiteral("corrupt-out-") + tool);
        QString error;
        const bool ok = (tool == QLatin1String("gzip")) ? ZvtZlib::decompressFile(packed, unpacked, &error)
                                                         : ZvtLZMA::decompressFile(packed, unpacked, &error);
        QVERIFY2(!ok, qPrintable(tool));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(unpacked));
    }
}

void ZvtCompressionToolsTest::outputCapStopsBomb_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("gzip") << "gzip";
    QTest::newRow("xz") << "xz";
}

void ZvtCompressionToolsTest::outputCapStopsBomb()
{
    QFETCH(QString, tool);
    // 64 MiB of zeros in a small file.
    QByteArray out;
    // A pipeline ends with the status of its last command, so rc is that of gzip or xz.
    const int rc = ZvtTest::runProgram(QStringLiteral("sh"),
                                       {QStringLiteral("-c"), QStringLiteral("head -c 67108864 /dev/zero | %1 -c").arg(tool)},
                                       &out);
    QCOMPARE(rc, 0);
    // The packed file must be smaller than the cap of 4 MiB, so that the output and not the input
    // reaches the limit.
    QVERIFY(out.size() < 2 * 1024 * 1024);
    const QString packed = writeFile(QStringLiteral("bomb.") + tool, out);
    const QString unpacked = _dir.filePath(QStringLiteral("bomb-out"));
    constexpr qint64 cap = 4 * 1024 * 1024;

    QString error;
    const bool ok = (tool == QLatin1String("gzip")) ? ZvtZlib::decompressFile(packed, unpacked, &error, cap)
                                                     : ZvtLZMA::decompressFile(packed, unpacked, &error, cap);
    QVERIFY(!ok);
    // The file decoders say "output" where the in-memory decoder below says "data"; the two texts
    // are separate and both are fixed here.
    QCOMPARE(error, QStringLiteral("Decompressed output exceeds the limit of %1 bytes").arg(cap));
    QVERIFY(!QFile::exists(unpacked));

    QVERIFY(Zvtlibarchive::decompressData(out, cap, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("Decompressed data exceeds the limit of %1 bytes").arg(cap));
}

void ZvtCompressionToolsTest::unverifiableCheck()
{
    // An .xz stream whose check id (2) names no check this decoder knows: the stream header and footer
    // flags are rewritten from CRC-32 (1), which has the same 4-byte size, with their CRCs.
    QByteArray compressed = compress(QStringLiteral("xz"), {QStringLiteral("-C"), QStringLiteral("crc32")}, _content);
    // Header and footer take 12 bytes each, so anything longer than 24 has room for both without
    // overlap.
    QVERIFY(compressed.size() > 24);
    // The header is 6 magic bytes, 2 flag bytes and a CRC-32 of the flags. The check id is the
    // second flag byte, at offset 7.
    QCOMPARE(int(compressed.at(7)), 1);
    compressed[7] = 2;
    quint32 crc = crc32(0, reinterpret_cast<const Bytef *>(compressed.constData() + 6), 2);
    for (int i = 0; i < 4; i++) {
        // The CRC is stored with the lowest byte first: 0x11223344 becomes 44 33 22 11. Without
        // the new CRC the header would be rejected as corrupt before the check id mattered.
        compressed[8 + i] = char((crc >> (8 * i)) & 0xFF);
    }
    // The footer starts with its CRC-32, followed by 4 bytes of backward size, 2 flag bytes and 2
    // magic bytes. The id is thus at offset 9, and the CRC covers the 6 bytes from offset 4.
    const qsizetype footer = compressed.size() - 12;
    QCOMPARE(int(compressed.at(footer + 9)), 1);
    // Header and footer flags must agree, so changing one alone would make the stream corrupt
    // instead of unverifiable.
    compressed[footer + 9] = 2;
    crc = crc32(0, reinterpret_cast<const Bytef *>(compressed.constData() + footer + 4), 6);
    for (int i = 0; i < 4; i++) {
        compressed[footer + i] = char((crc >> (8 * i)) & 0xFF);
    }

    const QString packed = writeFile(QStringLiteral("check2.xz"), compressed);
    const QString unpacked = _dir.filePath(QStringLiteral("check2.raw"));
    // The two decoders differ on purpose of this test: ZvtLZMA warns and still delivers the
    // content, while decompressData() below refuses the stream.
    QTest::ignoreMessage(QtWarningMsg, "Unsupported check; not verifying file integrity");
    QString error;
    QVERIFY2(ZvtLZMA::decompressFile(packed, unpacked, &error), qPrintable(error));
    QVERIFY(readAll(unpacked) == _content);

    QTest::ignoreMessage(QtWarningMsg, "xz_dec_run failed: XZ_UNSUPPORTED_CHECK");
    QVERIFY(Zvtlibarchive::decompressData(compressed, 0, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void ZvtCompressionToolsTest::missingInput()
{
    QString error;
    QVERIFY(!ZvtZlib::decompressFile(_dir.filePath(QStringLiteral("nope.gz")), _dir.filePath(QStringLiteral("o")), &error));
    // Just the start of the message is compared, as the rest isn't fixed by this test.
    QVERIFY(error.startsWith(QStringLiteral("open input file failed")));
    QVERIFY(!ZvtLZMA::decompressFile(_dir.filePath(QStringLiteral("nope.xz")), _dir.filePath(QStringLiteral("o")), &error));
    QVERIFY(error.startsWith(QStringLiteral("open input file failed")));
    // Not an .xz file at all.
    const QString text = writeFile(QStringLiteral("text.xz"), QByteArray(100, 'a'));
    QVERIFY(!ZvtLZMA::decompressFile(text, _dir.filePath(QStringLiteral("o")), &error));
    QCOMPARE(error, QStringLiteral("Not a .xz file"));
}

// Needs no display; the .moc include that follows supplies the meta-object code for the class
// defined in this source file.
QTEST_GUILESS_MAIN(ZvtCompressionToolsTest)
#include "ZvtCompressionToolsTest.moc"
