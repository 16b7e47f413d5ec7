// Read speed of the log viewer's readers: parseULogFile on each real PX4 log beside @foxglove/ulog (installed in
// tests/support) on the same files, as MB/s and a ratio, and DataFlashParser::parseFile on a generated DataFlash
// log of about --megabytes MB (best of --runs runs). The two ULog readers take turns, run by run (which goes first
// alternates), after one unmeasured run each; each pair of runs gives a ratio, and the median and the range of
// the --ulog-runs ratios are printed. Not a test: run by hand.
//
//     log_read_bench [--megabytes 100] [--runs 5] [--ulog-runs 21]
#include "DataFlashParser.h"
#include "DataFlashTestWriter.h"
#include "ULogParser.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double mb(qint64 bytes)
{
    return bytes / 1048576.0;
}

// The fastest of runs calls of read, in seconds; false from read stops with -1.
double bestSeconds(int runs, const std::function<bool()> &read)
{
    double best = -1;
    for (int run = 0; run < runs; run++) {
        QElapsedTimer timer;
        timer.start();
        if (!read()) {
            return -1;
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        best = best < 0 ? seconds : qMin(best, seconds);
    }
    return best;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// @foxglove/ulog in a node process that reads one file a request, kept for all the runs.
class OtherReader
{
public:
    bool start()
    {
        _node.setWorkingDirectory(ZvtTest::supportDir());
        _node.setProcessChannelMode(QProcess::SeparateChannels);
        _node.start(ZvtTest::nodeExecutable(),
                    {ZvtTest::supportDir() + QStringLiteral("/ulog-bench.js"), QStringLiteral("--serve")});
        return _node.waitForStarted(10000);
    }
    ~OtherReader()
    {
        _node.closeWriteChannel();
        if (!_node.waitForFinished(10000)) {
            _node.kill();
            _node.waitForFinished(2000);
        }
    }
    /// The seconds of one read of the file, timed inside node; -1 on failure.
    double read(const QString &file)
    {
        _node.write(QFile::encodeName(file) + '\n');
        while (!_node.canReadLine()) {
            if (!_node.waitForReadyRead(600000)) {
                fprintf(stderr, "@foxglove/ulog run failed (is it installed in tests/support?): %s\n",
                        _node.readAllStandardError().constData());
                return -1;
            }
        }
        return QJsonDocument::fromJson(_node.readLine()).object().value(QLatin1String("seconds")).toDouble(-1);
    }

private:
    QProcess _node;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"megabytes", "size of the generated DataFlash log", "MB", "100"});
    parser.addOption({"runs", "runs of the DataFlash read; the fastest counts", "N", "5"});
    parser.addOption({"ulog-runs", "measured runs of each ULog reader, taking turns", "N", "21"});
    parser.addHelpOption();
    parser.process(app);
    QLoggingCategory::setFilterRules(QStringLiteral("zvt.*.debug=false\nAnalyzeView.*.debug=false"));
    const int runs = qMax(1, parser.value("runs").toInt());

    const QDir ulogDir(ZvtTest::sharedDataDir() + QStringLiteral("/ulog"));
    QStringList files;
    for (const QString &name : ulogDir.entryList({QStringLiteral("*.ulg")}, QDir::Files, QDir::Name)) {
        files << ulogDir.filePath(name);
    }
    if (files.isEmpty()) {
        fprintf(stderr, "no ULog files in %s\n", qPrintable(ulogDir.path()));
        return 1;
    }
    const int ulogRuns = qMax(1, parser.value("ulog-runs").toInt());
    OtherReader other;
    if (!other.start()) {
        fprintf(stderr, "node could not be started\n");
        return 1;
    }
    const auto ourRead = [](const QString &file) {
        QElapsedTimer timer;
        timer.start();
        return parseULogFile(file).success ? timer.nsecsElapsed() / 1e9 : -1.0;
    };

    printf("%-46s %6s %10s %15s %14s %20s\n", "ULog file", "MB", "ours MB/s", "@foxglove MB/s", "median ratio",
           "ratio range (runs)");
    for (const QString &file : files) {
        const double megabytes = mb(QFileInfo(file).size());
        // One run each first: node's compiler and the page cache warm up.
        if (ourRead(file) <= 0 || other.read(file) <= 0) {
            fprintf(stderr, "%s could not be read\n", qPrintable(file));
            return 1;
        }
        QList<double> ours, theirs, ratios;
        for (int run = 0; run < ulogRuns; run++) {
            double mine = -1, node = -1;
            if (run % 2 == 0) {
                mine = ourRead(file);
                node = other.read(file);
            } else {
                node = other.read(file);
                mine = ourRead(file);
            }
            if (mine <= 0 || node <= 0) {
                fprintf(stderr, "%s could not be read\n", qPrintable(file));
                return 1;
            }
            ours.append(mine);
            theirs.append(node);
            ratios.append(node / mine);
        }
        const auto [low, high] = std::minmax_element(ratios.cbegin(), ratios.cend());
        printf("%-46s %6.2f %10.1f %15.1f %13.1fx %9.1fx - %5.1fx (%d)\n", qPrintable(QFileInfo(file).fileName()),
               megabytes, megabytes / median(ours), megabytes / median(theirs), median(ratios), *low, *high, ulogRuns);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.bin"));
    const QByteArray log = ZvtTest::DataFlashTestWriter::generatedLog(parser.value("megabytes").toLongLong() * 1048576);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size()) {
        fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.close();
    int records = 0;
    const double seconds = bestSeconds(runs, [&]() {
        const LogParseResult result = DataFlashParser::parseFile(path);
        records = result.sampleCount;
        return result.success;
    });
    if (seconds <= 0) {
        fprintf(stderr, "the generated DataFlash log could not be read\n");
        return 1;
    }
    printf("DataFlashParser::parseFile: %.1f MB (%d records) in %.2f s: %.1f MB/s\n", mb(log.size()), records, seconds,
           mb(log.size()) / seconds);
    return 0;
}
