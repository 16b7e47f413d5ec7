// The log viewer's parser element: a background parse (startParsingAsync to parseFileFinished) of a generated
// DataFlash log of about --megabytes MB in MB/s with the parse's peak resident size beside the size of what it
// read, and fieldSamplesFiltered over a field of --points points at --columns pixel columns in milliseconds per
// call (median of --calls calls), over the whole log and over a tenth of it. Not a test: run by hand.
//
//     log_viewer_bench [--megabytes 100] [--points 1000000] [--columns 1920] [--calls 50]
#include "DataFlashTestWriter.h"
#include "LogFileParser.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// A "Vm…" line of /proc/self/status in MB; 0 where there is none.
double statusMB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() / 1024.0;
        }
    }
    return 0;
}

// Heap bytes in use, in MB.
double heapMB()
{
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1048576.0;
#else
    return 0;
#endif
}

// The peak resident size from here on (Linux: clear_refs 5 resets it).
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One record a millisecond of a slow sine with a fast ripple, so that every column has its own extremes.
QByteArray seriesLog(int points)
{
    ZvtTest::DataFlashTestWriter writer;
    writer.fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89).fmt(1, "VAL", "Qd", "TimeUS,V");
    for (int i = 0; i < points; i++) {
        writer.values(1, {qulonglong(i) * 1000, std::sin(i * 1e-4) + 0.1 * std::sin(i * 0.37)});
    }
    return writer.bytes();
}

double medianMs(LogFileParser &parser, double from, double to, int columns, int calls, qsizetype &returned)
{
    QList<double> ms;
    for (int call = 0; call < calls; call++) {
        QElapsedTimer timer;
        timer.start();
        returned = parser.fieldSamplesFiltered(QStringLiteral("VAL.V"), from, to, columns).size();
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({"megabytes", "size of the generated log of the background parse", "MB", "100"});
    options.addOption({"points", "points of the filtered field", "N", "1000000"});
    options.addOption({"columns", "pixel columns of the filter", "N", "1920"});
    options.addOption({"calls", "calls of the filter; the median counts", "N", "50"});
    options.addHelpOption();
    options.process(app);
    QLoggingCategory::setFilterRules(QStringLiteral("zvt.*.debug=false"));

    QTemporaryDir dir;
    const QString bigPath = dir.filePath(QStringLiteral("big.bin"));
    qint64 bigSize = 0;
    {
        const QByteArray big = ZvtTest::DataFlashTestWriter::generatedLog(options.value("megabytes").toLongLong() * 1048576);
        bigSize = big.size();
        if (!writeFile(bigPath, big)) {
            fprintf(stderr, "cannot write %s\n", qPrintable(bigPath));
            return 1;
        }
    }
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    {
        LogFileParser parser;
        const double baseMB = statusMB("VmRSS");
        const double heapBeforeMB = heapMB();
        resetPeak();
        QEventLoop loop;
        bool ok = false;
        int progressReports = 0;
        QObject::connect(&parser, &LogFileParser::parseProgressChanged, [&]() { progressReports++; });
        QObject::connect(&parser, &LogFileParser::parseFileFinished, [&](const QString &, bool success) {
            ok = success;
            loop.quit();
        });
        QElapsedTimer timer;
        timer.start();
        parser.startParsingAsync(bigPath);
        loop.exec();
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!ok) {
            fprintf(stderr, "the background parse failed: %s\n", qPrintable(parser.parseError()));
            return 1;
        }
        const double peakMB = statusMB("VmHWM");
        const double heldMB = heapMB() - heapBeforeMB;
        qint64 points = 0;
        for (const QString &field : parser.plottableFields()) {
            points += parser.fieldSamples(field).size();
        }
        printf("background parse: %.1f MB (%d records, %d progress reports) in %.2f s: %.1f MB/s\n",
               bigSize / 1048576.0, parser.sampleCount(), progressReports, seconds, bigSize / 1048576.0 / seconds);
        printf("peak resident size %.0f MB: %.0f MB before the parse + %.0f MB, %.2f times the %.0f MB the parsed log "
               "holds (%lld points, %.0f MB as 16 bytes each, and the records)\n",
               peakMB, baseMB, peakMB - baseMB, heldMB > 0 ? (peakMB - baseMB) / heldMB : 0.0, heldMB,
               qlonglong(points), points * 16 / 1048576.0);
    }

    const int points = options.value("points").toInt();
    const int columns = options.value("columns").toInt();
    const int calls = qMax(1, options.value("calls").toInt());
    const QString seriesPath = dir.filePath(QStringLiteral("series.bin"));
    LogFileParser parser;
    if (!writeFile(seriesPath, seriesLog(points)) || !parser.parseFile(seriesPath)) {
        fprintf(stderr, "the series log could not be read: %s\n", qPrintable(parser.parseError()));
        return 1;
    }
    const double first = parser.minTimestamp();
    const double last = parser.maxTimestamp();
    qsizetype returned = 0;
    const double whole = medianMs(parser, first, last, columns, calls, returned);
    printf("fieldSamplesFiltered, %d points at %d columns: %.2f ms per call (%lld points back)\n", points, columns,
           whole, qlonglong(returned));
    const double tenth = medianMs(parser, first + (last - first) * 0.45, first + (last - first) * 0.55, columns, calls,
                                  returned);
    printf("fieldSamplesFiltered, a tenth of them at %d columns: %.2f ms per call (%lld points back)\n", columns, tenth,
           qlonglong(returned));
    return 0;
}
