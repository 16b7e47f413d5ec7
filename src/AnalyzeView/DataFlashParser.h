#pragma once

#include "LogParseResult.h"

#include <QtCore/QString>

// The log viewer's reader of ArduPilot DataFlash (.bin) logs.
namespace DataFlashParser {

LogParseResult parseFile(const QString &filePath, const LogParseProgress &progress = {},
                         const LogParseCancelFlag &cancel = {});

} // namespace DataFlashParser
