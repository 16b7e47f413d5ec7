#pragma once

#include <QtCore/QBitArray>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>

#include <cmath>

class ZvtLogEntry;

// The log being downloaded: its file and which 90-byte bins of the current 46080-byte chunk arrived. The file is
// written under a ".part" name and takes its own name only once complete; an unfinished one is removed with it.
struct LogTransfer
{
    static constexpr const char *partSuffix = ".part";

    LogTransfer() = default;
    LogTransfer(const LogTransfer &) = delete;
    LogTransfer &operator=(const LogTransfer &) = delete;
    ~LogTransfer()
    {
        if (!complete && !kept && !file.fileName().isEmpty()) {
            file.close();
            (void)QFile::remove(file.fileName());
        }
    }
    /// Closes the complete file and gives it its own name, or the first free one after it ("<base>_<n>.<ext>")
    /// when a file took that name meanwhile; finalPath is then the name it got. When no rename works the data
    /// stays in the ".part" file (kept) and false is returned.
    bool finish()
    {
        file.close();
        const QString directory = QFileInfo(finalPath).path();
        const QString base = fileName.section('.', 0, 0);
        const QString suffix = fileName.section('.', 1);
        QString target = finalPath;
        for (int n = 1; !complete && n <= maxRenameTries; n++) {
            if (!QFile::exists(target)) {
                complete = file.rename(target);
            }
            if (!complete) {
                target = QDir(directory).filePath(QStringLiteral("%1_%2.%3").arg(base).arg(n).arg(suffix));
            }
        }
        if (complete) {
            finalPath = target;
        } else {
            kept = true;
        }
        return complete;
    }

    static constexpr int maxRenameTries = 1000;

    static constexpr uint32_t binSize = 90;
    static constexpr uint32_t binsPerChunk = 512;
    static constexpr uint32_t chunkSize = binSize * binsPerChunk;

    uint id = 0;
    ZvtLogEntry *entry = nullptr;
    QBitArray bins;
    uint32_t chunk = 0;
    QFile file;
    QString fileName;
    QString finalPath;
    bool complete = false;
    /// Complete, but left under its ".part" name: never removed.
    bool kept = false;
    uint32_t written = 0;
    quint64 rateBytes = 0;
    double rateAvg = 0;
    QElapsedTimer elapsed;

    uint32_t binCount(uint32_t logSize) const
    {
        const uint32_t left = logSize - chunk * chunkSize;
        return uint32_t(qMin(std::ceil(left / double(binSize)), double(binsPerChunk)));
    }
    static uint32_t chunkCount(uint32_t logSize) { return uint32_t(std::ceil(logSize / double(chunkSize))); }
    bool allBinsSet() const { return bins.count(true) == bins.size(); }
    void nextChunk(uint32_t logSize)
    {
        chunk++;
        bins = QBitArray(int(binCount(logSize)));
    }
};
