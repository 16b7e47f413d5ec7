#pragma once

#include "GeoTagData.h"
#include "LogParseResult.h"

#include <QtCore/QList>

#include <QtCore/QString>

/// Reads a PX4 ULog (.ulg) file for the log viewer.
LogParseResult parseULogFile(const QString &filePath, const LogParseProgress &progress = {},
                             const LogParseCancelFlag &cancel = {});

namespace ULogParser {

/// The camera captures ("camera_capture" messages) of a whole ULog file in memory, in file order, unfiltered;
/// false with the reason when there is none.
bool getTagsFromLog(const char *data, qint64 size, QList<GeoTagData> &tags, QString &errorMessage);

} // namespace ULogParser
