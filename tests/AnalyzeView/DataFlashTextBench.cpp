// DataFlash-to-text conversion speed: writes a generated DataFlash log of about --megabytes MB (attitude, GPS and
// text records), converts it to text and prints the input rate in MB/s. Not a test: run by hand.
//
//     dataflash_text_bench [--megabytes 100]
#include "DataFlashTestWriter.h"
#include "LogDownloadController.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"megabytes", "size of the generated log", "MB", "100"});
    parser.addHelpOption();
    parser.process(app);
    QLoggingCategory::setFilterRules(QStringLiteral("zvt.*.debug=false"));

    ZvtTest::DataFlashTestWriter writer;
    writer.fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89)
        .fmt(1, "ATT", "QccCfff", "TimeUS,DesRoll,Roll,Yaw,A,B,C")
        .fmt(2, "GPS", "QBIHLLefd", "TimeUS,Status,GMS,GWk,Lat,Lng,Alt,Spd,D")
        .fmt(3, "MSG", "QZ", "TimeUS,Message");
    const qint64 target = parser.value("megabytes").toLongLong() * 1024 * 1024;
    for (qint64 i = 0; writer.bytes().size() < target; i++) {
        writer.values(1, {qulonglong(i), 1.5, -2.25, 180.5, 0.5f, 1.25f, -3.75f});
        writer.values(2, {qulonglong(i), 3, 1000, 2300, -35.3, 149.1, 100.5, 12.5f, 0.125});
        if (i % 100 == 0) {
            writer.values(3, {qulonglong(i), "a text message of the log"});
        }
    }
    QTemporaryDir dir;
    const QString binary = dir.filePath("bench.bin");
    QFile file(binary);
    if (!file.open(QIODevice::WriteOnly) || file.write(writer.bytes()) != writer.bytes().size()) {
        return 1;
    }
    file.close();

    QElapsedTimer timer;
    timer.start();
    const bool ok = LogDownloadController::_convertBinaryLog(binary, dir.filePath("bench.log"));
    const double seconds = timer.nsecsElapsed() / 1e9;
    QTextStream(stdout) << QStringLiteral("%1 MB in %2 s: %3 MB/s%4\n")
                               .arg(writer.bytes().size() / 1048576.0, 0, 'f', 1)
                               .arg(seconds, 0, 'f', 2)
                               .arg(writer.bytes().size() / 1048576.0 / seconds, 0, 'f', 1)
                               .arg(ok ? QString() : QStringLiteral(" (conversion failed)"));
    return ok ? 0 : 1;
}
