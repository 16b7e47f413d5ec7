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

    const QByteArray log = ZvtTest::DataFlashTestWriter::generatedLog(parser.value("megabytes").toLongLong() * 1024 * 1024);
    QTemporaryDir dir;
    const QString binary = dir.filePath("bench.bin");
    QFile file(binary);
    if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size()) {
        return 1;
    }
    file.close();

    QElapsedTimer timer;
    timer.start();
    const bool ok = LogDownloadController::_convertBinaryLog(binary, dir.filePath("bench.log"));
    const double seconds = timer.nsecsElapsed() / 1e9;
    QTextStream(stdout) << QStringLiteral("%1 MB in %2 s: %3 MB/s%4\n")
                               .arg(log.size() / 1048576.0, 0, 'f', 1)
                               .arg(seconds, 0, 'f', 2)
                               .arg(log.size() / 1048576.0 / seconds, 0, 'f', 1)
                               .arg(ok ? QString() : QStringLiteral(" (conversion failed)"));
    return ok ? 0 : 1;
}
