// Read speed of the log viewer's readers: parseULogFile on each real PX4 log beside @foxglove/ulog (installed in
// tests/support) on the same files, as MB/s and a ratio, and DataFlashParser::parseFile on a generated DataFlash
// log of about --megabytes MB. Best of --runs runs each. Not a test: run by hand.
//
//     log_read_bench [--megabytes 100] [--runs 5]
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
#include <QtCore/QTemporaryDir>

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"megabytes", "size of the generated DataFlash log", "MB", "100"});
    parser.addOption({"runs", "runs of each read; the fastest counts", "N", "5"});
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
    QByteArray out, err;
    if (ZvtTest::runNode(QStringLiteral("ulog-bench.js"), QStringList {"--runs", QString::number(runs)} + files, &out,
                         &err, 600000)
        != 0) {
        fprintf(stderr, "@foxglove/ulog run failed (is it installed in tests/support?): %s\n", err.constData());
        return 1;
    }
    const QJsonArray other = QJsonDocument::fromJson(out).array();

    printf("%-46s %8s %12s %18s %7s\n", "ULog file", "MB", "ours MB/s", "@foxglove MB/s", "ratio");
    for (int i = 0; i < files.size(); i++) {
        const qint64 bytes = QFileInfo(files[i]).size();
        const double ours = bestSeconds(runs, [&]() { return parseULogFile(files[i]).success; });
        const double theirs = other.at(i).toObject().value(QLatin1String("seconds")).toDouble();
        if (ours <= 0 || theirs <= 0) {
            fprintf(stderr, "%s could not be read\n", qPrintable(files[i]));
            return 1;
        }
        printf("%-46s %8.2f %12.1f %18.1f %6.1fx\n", qPrintable(QFileInfo(files[i]).fileName()), mb(bytes),
               mb(bytes) / ours, mb(bytes) / theirs, theirs / ours);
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
