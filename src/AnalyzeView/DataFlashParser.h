#pragma once

#include "GeoTagData.h"
#include "LogParseResult.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

// The log viewer's reader of ArduPilot DataFlash (.bin) logs.
namespace DataFlashParser {

LogParseResult parseFile(const QString &filePath, const LogParseProgress &progress = {},
                         const LogParseCancelFlag &cancel = {});

/// How a DataFlash reader built on this one differs from the log viewer's.
struct ReadOptions
{
    const char *context = "LogFileParser"; ///< translation context of every text
    const char *openFailed = QT_TRANSLATE_NOOP("LogFileParser", "Failed to open file");
    const char *empty = QT_TRANSLATE_NOOP("LogFileParser", "File is empty");
    const char *mapFailed = QT_TRANSLATE_NOOP("LogFileParser", "Failed to memory-map file");
    /// Header check with its own text, start time, firmware version and parameter defaults.
    bool viewerDetails = true;
    /// Description of an ERR record (subsystem, code); the shared short form when empty.
    std::function<QString(int, int)> errorDescription;
};

LogParseResult readFile(const QString &filePath, const LogParseProgress &progress, const LogParseCancelFlag &cancel,
                        const ReadOptions &options);

/// The camera captures (CAM records with a valid position) of a whole log in memory, in file order; false with
/// the reason when there is none.
bool getTagsFromLog(const char *data, qint64 size, QList<GeoTagData> &tags, QString &errorMessage);

} // namespace DataFlashParser
