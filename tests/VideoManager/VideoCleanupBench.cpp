// The video storage clean-up over 10,000 recordings (sparse files) in a temporary folder: the time of one
// clean-up that removes half of them and of one that finds the folder below its limit.
#include "VideoManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // As in the station, where debug categories are off unless asked for: one line per removed file would
    // measure the console.
    QLoggingCategory::setFilterRules(QStringLiteral("zvt.*.debug=false"));
    constexpr int kFiles = 10000;
    constexpr qint64 kFileBytes = qint64(1) << 20;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 1;
    }
    const QStringList extensions = VideoManager::videoFileExtensions();
    const QDateTime start = QDateTime::currentDateTime().addDays(-30);
    for (int i = 0; i < kFiles; ++i) {
        QFile file(dir.filePath(QStringLiteral("rec%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(extensions.at(i % 3))));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(kFileBytes)
            || !file.setFileTime(start.addSecs(i), QFileDevice::FileModificationTime)) {
            return 1;
        }
    }

    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    const int removed = VideoManager::removeOldVideos(dir.path(), quint64(kFiles / 2) * quint64(kFileBytes));
    const qint64 removing = timer.elapsed();
    timer.restart();
    const int again = VideoManager::removeOldVideos(dir.path(), quint64(kFiles) * quint64(kFileBytes));
    const qint64 scanning = timer.elapsed();
    out << "recordings: " << kFiles << "\n"
        << "clean-up removing " << removed << " files: " << removing << " ms\n"
        << "clean-up below the limit (" << again << " removed): " << scanning << " ms\n";
    return removed == kFiles / 2 + 1 && again == 0 ? 0 : 1;
}
