#include "BadInputRunner.h"
#include "DataFlashParser.h"
#include "DataFlashTestWriter.h"
#include "ULogParser.h"
#include "ZvtTestSupport.h"

#include <QtTest/QtTest>

// Damaged flight logs through the log viewer's readers: truncations and mutations of the real PX4 logs and of a
// written DataFlash log end in an error text or in a consistent result, within a bound, without a crash.
class LogBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void ulog_data();
    void ulog();
    void dataFlash();
};

namespace {

using ZvtTest::DataFlashTestWriter;

// A result must be a failure with its reason or a success whose series and lists agree.
QString checkResult(const LogParseResult &r, bool &accepted)
{
    accepted = r.success;
    if (!r.success) {
        return r.errorMessage.isEmpty() ? QStringLiteral("failed without a reason") : QString();
    }
    if (!r.errorMessage.isEmpty()) {
        return QStringLiteral("succeeded with the error \"%1\"").arg(r.errorMessage);
    }
    if (QSet<QString>(r.plottableFields.cbegin(), r.plottableFields.cend()) != QSet<QString>(r.samples.keyBegin(), r.samples.keyEnd())) {
        return QStringLiteral("series and plottable fields differ");
    }
    for (const QString &name : r.plottableFields) {
        if (!r.availableFields.contains(name) || r.samples.value(name).isEmpty()) {
            return QStringLiteral("plottable field %1 without samples or not available").arg(name);
        }
    }
    if (r.minTimestamp >= 0 && r.maxTimestamp >= 0 && r.minTimestamp > r.maxTimestamp) {
        return QStringLiteral("time range %1 > %2").arg(r.minTimestamp).arg(r.maxTimestamp);
    }
    for (const QVariant &segment : r.modeSegments) {
        if (segment.toMap().value("start").toDouble() > segment.toMap().value("end").toDouble()) {
            return QStringLiteral("a mode segment ends before it starts");
        }
    }
    return {};
}

QByteArray dataFlashSeed()
{
    DataFlashTestWriter w;
    w.fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89)
        .fmt(129, "PARM", "QNf", "TimeUS,Name,Value")
        .fmt(130, "MODE", "QMB", "TimeUS,Mode,ModeNum")
        .fmt(131, "MSG", "QZ", "TimeUS,Message")
        .fmt(132, "GPS", "QBIHLLegcCEa", "TimeUS,Status,GMS,GWk,Lat,Lng,Alt,H,C1,C2,E,Raw")
        .fmt(133, "ERR", "QBB", "TimeUS,Subsys,ECode")
        .fmt(134, "EV", "QB", "TimeUS,Id");
    w.values(131, {1000, "ArduPlane V4.4.0"});
    for (int i = 0; i < 60; i++) {
        const qulonglong t = 100000ull * i;
        w.values(129, {t, QStringLiteral("P%1").arg(i).toLatin1(), i * 0.5});
        w.values(132, {t, 3, 1000 * i, 2300, -35.3 + i * 1e-5, 149.1, 100.5, 0x3C00, 1.5, 2.5, 3.5, "raw"});
        if (i % 10 == 0) {
            w.values(130, {t, i / 10, i / 10}).values(133, {t, 3, 4}).values(134, {t, 10});
        }
    }
    return w.bytes();
}

} // namespace

void LogBadInputTest::ulog_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("small") << "sample_log_small.ulg";
    QTest::newRow("tagged, defaults") << "sample_logging_tagged_and_default_params.ulg";
}

void LogBadInputTest::ulog()
{
    QFETCH(QString, file);
    QFile f(ZvtTest::sharedDataDir() + QStringLiteral("/ulog/") + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A prefix that ends the definitions and holds the first data keeps each parse short.
    const QByteArray seed = f.read(160 * 1024);
    ZvtTest::BadInputRunner runner(QStringLiteral("ulog"));
    const QString failure = runner.runFileMutations(QStringLiteral("log.ulg"), seed, 150, 7, [](const QString &path, bool &accepted) {
        return checkResult(parseULogFile(path), accepted);
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void LogBadInputTest::dataFlash()
{
    ZvtTest::BadInputRunner runner(QStringLiteral("dataflash"));
    const QString failure = runner.runFileMutations(QStringLiteral("log.bin"), dataFlashSeed(), 300, 11, [](const QString &path, bool &accepted) {
        const LogParseResult r = DataFlashParser::parseFile(path);
        if (r.firmwareType != 2) {
            return QStringLiteral("firmware type %1").arg(r.firmwareType);
        }
        return checkResult(r, accepted);
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(LogBadInputTest)
#include "LogBadInputTest.moc"
