#pragma once

#include "LogParseResult.h"

#include <QtCore/QString>

/// Reads a PX4 ULog (.ulg) file for the log viewer.
LogParseResult parseULogFile(const QString &filePath, const LogParseProgress &progress = {},
                             const LogParseCancelFlag &cancel = {});
