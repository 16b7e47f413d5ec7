/*
 * Feeds hand-built binary logs to LogDownloadController::_convertBinaryLog and compares the text
 * file it writes, byte for byte. Each table row builds its input with a DataFlashTestWriter that
 * starts with the FMT record describing FMT itself, so the expected text of those rows starts with
 * the same line. The remaining tests cover refused conversions and a few hundred mutated logs,
 * where only the shape of the result is checked.
 */
#include "BadInputRunner.h"
#include "DataFlashTestWriter.h"
#include "LogDownloadController.h"
#include "ZvtTestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// DataFlash binary logs written by the test writer converted to their text form.
class LogConvertTest : public QObject
{
    Q_OBJECT

private slots:
    void convertsToText_data();
    void convertsToText();
    void failures();
    void badInput();

private:
    QTemporaryDir _dir;
};

namespace {

using ZvtTest::DataFlashTestWriter;

const QByteArray kFmtSelf = "FMT, 128, 89, FMT, BBnNZ, Type,Length,Name,Format,Columns\r\n";

DataFlashTestWriter withFmt()
{
    // Length 89 is the 3 header bytes plus the body: B and B take 1 each, n takes 4, N 16 and Z
    // 64, so 3 + 86.
    DataFlashTestWriter w;
    w.fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89);
    return w;
}

QByteArray convert(const QString &dir, const QByteArray &binary, bool *ok = nullptr)
{
    const QString in = dir + QStringLiteral("/in.bin");
    const QString out = dir + QStringLiteral("/out.log");
    ZvtTest::BadInputRunner::writeFile(in, binary);
    // The rows share one output path. Without this removal, a conversion that wrote nothing could
    // pass on the text of the row before.
    QFile::remove(out);
    const bool result = LogDownloadController::_convertBinaryLog(in, out);
    if (ok) {
        *ok = result;
    }
    QFile file(out);
    // The marker keeps a missing file apart from an empty one, which also reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

} // namespace

void LogConvertTest::convertsToText_data()
{
    QTest::addColumn<QByteArray>("binary");
    QTest::addColumn<QByteArray>("text");

    {
        DataFlashTestWriter w = withFmt();
        // One column for each format character. The sizes add up to 62 bytes, and with the 3
        // header bytes that gives the 65 expected in the FMT line.
        w.fmt(1, "ATT", "QbBhHiIqfdcCeELn", "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p");
        w.fmt(11, "TXT", "NZM", "q,r,s");
        // The columns c, C, e and E travel as integers in hundredths and L in units of 1e-7
        // degrees, so -12.34 is stored as -1234 and must come back with its decimals.
        w.values(1, {qulonglong(1234567890123ull), -5, 250, -300, 60000, -70000, 4000000000u, -9000000000ll, 3.25f,
                     1.0 / 3.0, -12.34, 655.35, -1234.56, 99.99, -35.1234567, "abc"});
        // The first string fills all 16 bytes of an N field, so no zero byte ends it and the field
        // width has to.
        w.values(11, {"sixteen_chars_xx", "Z text", 7});
        QTest::newRow("every field type") << w.bytes()
                                          << kFmtSelf
                                                 + "FMT, 1, 65, ATT, QbBhHiIqfdcCeELn, a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p\r\n"
                                                   "FMT, 11, 84, TXT, NZM, q,r,s\r\n"
                                                   "ATT, 1234567890123, -5, 250, -300, 60000, -70000, 4000000000, "
                                                   "-9000000000, 3.25, 0.333333333333333, -12.34, 655.35, -1234.56, "
                                                   "99.99, -35.1234567, abc\r\n"
                                                   "TXT, sixteen_chars_xx, Z text, 7\r\n";
    }
    {
        DataFlashTestWriter w = withFmt();
        w.fmt(2, "GP", "Bf", "A,B");
        // From the second A3 on, these bytes would be a whole 8-byte GP message of zeros. A
        // converter that took that A3 as a new start would print an extra "GP, 0, 0".
        w.raw(QByteArray("\xA3\xA3\x95\x02", 4)).raw(QByteArray(5, '\x00'));
        w.values(2, {9, 1.5f});
        // "A3 A3 95 02 ..." is garbage: the second A3 resets the sync; the 95 02 then start nothing.
        QTest::newRow("A3 A3 95 starts no message") << w.bytes()
                                                    << kFmtSelf + "FMT, 2, 8, GP, Bf, A,B\r\nGP, 9, 1.5\r\n";
    }
    {
        DataFlashTestWriter w = withFmt();
        w.fmt(3, "V", "B", "X").values(3, {1});
        // 513 is 0x0201, so the old one-byte format would print 1 here instead of 513.
        w.fmt(3, "V", "H", "Y").values(3, {513});
        QTest::newRow("a redefined type uses the later FMT")
            << w.bytes() << kFmtSelf + "FMT, 3, 4, V, B, X\r\nV, 1\r\nFMT, 3, 5, V, H, Y\r\nV, 513\r\n";
    }
    {
        DataFlashTestWriter w = withFmt();
        w.fmt(4, "S", "BIB", "A,B,C", 6).record(4, QByteArray("\x07\x01\x02", 3));
        QTest::newRow("fields never read past the body")
            << w.bytes() << kFmtSelf + "FMT, 4, 6, S, BIB, A,B,C\r\nS, 7, , \r\n";
    }
    {
        DataFlashTestWriter w = withFmt();
        w.fmt(5, "U", "BxB", "A,X,B").record(5, QByteArray("\x03\x04", 2));
        QTest::newRow("an unknown character reads nothing")
            << w.bytes() << kFmtSelf + "FMT, 5, 5, U, BxB, A,X,B\r\nU, 3, , 4\r\n";
    }
    {
        DataFlashTestWriter w = withFmt();
        w.fmt(6, "T", "I", "A").values(6, {1}).values(6, {2});
        QByteArray bytes = w.bytes();
        // Cuts the second T message to 6 of its 7 bytes.
        bytes.chop(1);
        QTest::newRow("a truncated last message is dropped")
            << bytes << kFmtSelf + "FMT, 6, 7, T, I, A\r\nT, 1\r\n";
    }
    {
        DataFlashTestWriter w = withFmt();
        // Type 7 has no FMT, so its record must vanish without costing the FMT that follows.
        w.record(7, QByteArray(4, '\x01'));
        // Length 3 covers the header alone. The definition is still printed, but its record gives
        // no line.
        w.fmt(8, "Q", "B", "A", 3).record(8, QByteArray());
        QTest::newRow("undefined types and short definitions are skipped")
            << w.bytes() << kFmtSelf + "FMT, 8, 3, Q, B, A\r\n";
    }
    // Input without a single message still converts successfully, to an empty text. Only a
    // zero-length input is refused, as failures() checks.
    QTest::newRow("garbage only") << QByteArray("no log here \xA3", 13) << QByteArray();
}

void LogConvertTest::convertsToText()
{
    QFETCH(QByteArray, binary);
    QFETCH(QByteArray, text);
    bool ok = false;
    QCOMPARE(convert(_dir.path(), binary, &ok), text);
    QVERIFY(ok);
}

void LogConvertTest::failures()
{
    const QString text = _dir.filePath(QStringLiteral("missing.log"));
    QVERIFY(!LogDownloadController::_convertBinaryLog(_dir.filePath(QStringLiteral("nothing.bin")), text));
    // An unreadable input must be noticed before the output is created.
    QVERIFY(!QFile::exists(text));

    bool ok = true;
    // An empty input is refused too, but here the output file does exist and is empty, otherwise
    // convert() would return its "<no file>" marker.
    QCOMPARE(convert(_dir.path(), QByteArray(), &ok), QByteArray());
    QVERIFY(!ok);

    ZvtTest::BadInputRunner::writeFile(_dir.filePath(QStringLiteral("in2.bin")), withFmt().bytes());
    QVERIFY(!LogDownloadController::_convertBinaryLog(_dir.filePath(QStringLiteral("in2.bin")),
                                                      _dir.filePath(QStringLiteral("no/such/dir/out.log"))));
}

void LogConvertTest::badInput()
{
    DataFlashTestWriter w = withFmt();
    w.fmt(9, "MIX", "QfNZhL", "a,b,c,d,e,f").fmt(10, "SH", "BB", "a,b");
    for (int i = 0; i < 40; i++) {
        w.values(9, {qulonglong(i), i * 0.5f, "name", "a longer text", -i, 1.5}).values(10, {i, i + 1});
    }
    ZvtTest::BadInputRunner runner(QStringLiteral("dataflash-text"));
    const QString out = _dir.filePath(QStringLiteral("mutated.log"));
    const QString failure = runner.runFileMutations(
        QStringLiteral("log.bin"), w.bytes(), 300, 13, [&out](const QString &path, bool &accepted) {
            accepted = LogDownloadController::_convertBinaryLog(path, out);
            QFile file(out);
            // A refused input never opens the file, so the text below reads as empty and passes.
            // Refusing is a valid answer to a mutated log.
            if (accepted && !file.open(QIODevice::ReadOnly)) {
                return QStringLiteral("converted without a text file");
            }
            const QByteArray text = file.readAll();
            // A mutation may drop or change messages, but each line must be written whole, so a
            // text that isn't empty ends in a line break.
            if (!text.isEmpty() && !text.endsWith("\r\n")) {
                return QStringLiteral("the text does not end with a whole line");
            }
            return QString();
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(LogConvertTest)
#include "LogConvertTest.moc"
