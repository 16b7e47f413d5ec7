#pragma once

#include "LogParserBase.h"

// What one read of a DataFlash log gives the element; times in seconds on the log's clock.
struct ParseResult : LogParseData
{
};

/// Reads one ArduPilot DataFlash log; any number may run at once.
ParseResult _parseDataFlashFile(const QString &filePath);
/// "Compass (3): Unhealthy (4)" from an ERR record's subsystem and code.
QString arduPilotErrorDescription(int subsystem, int code);

// A QML element that reads one ArduPilot DataFlash log, synchronously or in the background, and answers the
// samples of a field, a field's value and the flight mode at a time, and the events near a time.
class APMDataFlashLogParser : public LogParserBase
{
    Q_OBJECT

public:
    explicit APMDataFlashLogParser(QObject *parent = nullptr);
    ~APMDataFlashLogParser() override;

    Q_INVOKABLE bool parseFile(const QString &filePath);
    Q_INVOKABLE void parseFileAsync(const QString &filePath);
    Q_INVOKABLE void clear();

private:
    void _applyResult(const ParseResult &result);
};
