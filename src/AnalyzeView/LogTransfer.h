#pragma once

#include <QtCore/QBitArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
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
        if (!complete && !file.fileName().isEmpty()) {
            file.close();
            (void)QFile::remove(file.fileName());
        }
    }
    /// Closes the file and gives it its own name.
    bool finish()
    {
        file.close();
        complete = file.rename(finalPath);
        return complete;
    }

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
