/*
 * Runs the shared DataFlash reader for a QML element and puts ArduPilot error codes into words.
 * parseFile reads in the caller's thread and parseFileAsync on the global thread pool; both raise
 * the generation, clear the old data and use the free function _parseDataFlashFile, which touches
 * no element and so can run in several threads at once. A result enters the element through
 * _applyResult.
 */
#include "APMDataFlashLogParser.h"

#include "APMDataFlashUtility.h"
#include "DataFlashParser.h"
#include "ZvtLoggingCategory.h"
#include "ZvtThreadStartHook.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

ZVT_LOGGING_CATEGORY(APMDataFlashLogParserLog, "AnalyzeView.APMDataFlashLogParser")

namespace {

// Has to match the context in the QT_TRANSLATE_NOOP marks below, or translate finds no entry and
// returns the source text.
constexpr const char *kContext = "APMDataFlashLogParser";

// Code texts per subsystem; subsystems marked as failsafes use the resolved/triggered pair.
const QHash<int, QHash<int, const char *>> &errorCodes()
{
    // Built on first use and only read afterwards. C++ lets a single thread initialise a local
    // static while others wait, which matters because several parses may run at once.
    static const QHash<int, const char *> failsafe {{0, QT_TRANSLATE_NOOP("APMDataFlashLogParser", "Failsafe Resolved")},
                                                    {1, QT_TRANSLATE_NOOP("APMDataFlashLogParser", "Failsafe Triggered")}};
#define TR(text) QT_TRANSLATE_NOOP("APMDataFlashLogParser", text)
    // The outer key is the subsystem and the inner one the code. The texts are only marked here
    // and get translated at each lookup. A pair may be absent: the lookup then falls back to the
    // bare number.
    static const QHash<int, QHash<int, const char *>> codes {
        {1, {{1, TR("INS delay")}}},
        {2, {{0, TR("Errors Resolved")}, {2, TR("Late Frame")}}},
        {3, {{0, TR("Errors Resolved")}, {1, TR("Failed to initialise")}, {4, TR("Unhealthy")}}},
        {5, failsafe}, {6, failsafe}, {7, failsafe}, {8, failsafe},
        {9, {{0, TR("Failsafe Resolved")}, {1, TR("Altitude fence breach")}, {2, TR("Circular fence breach")},
             {3, TR("Altitude and circular fence breach")}, {4, TR("Polygon fence breach")}}},
        {10, {{0, TR("Flight mode change failure")}}},
        {11, {{0, TR("Glitch cleared")}, {2, TR("GPS glitch occurred")}}},
        {12, {{1, TR("Crash into ground detected")}, {2, TR("Loss of control detected")}}},
        {13, {{2, TR("Flip abandoned")}}},
        {15, {{2, TR("Parachute not deployed (too low)")}, {3, TR("Parachute not deployed (landed)")}}},
        {16, {{0, TR("Variance cleared")}, {2, TR("Bad variance")}}},
        {17, failsafe},
        {18, {{0, TR("Errors Resolved")}, {2, TR("Baro glitch")}, {3, TR("Bad depth")}, {4, TR("Unhealthy")}}},
        {19, failsafe},
        {20, {{0, TR("Failsafe Resolved")}, {1, TR("No action report only")}, {2, TR("Avoid by climb/descend")},
              {3, TR("Avoid by horizontal move")}, {4, TR("Avoid perpendicular move")}, {5, TR("RTL invoked")}}},
        {21, {{2, TR("Missing terrain data")}}},
        {22, {{2, TR("Failed to set destination")}, {3, TR("RTL restarted")}, {4, TR("Circle initialisation failed")},
              {5, TR("Destination outside fence")}, {6, TR("RTL missing rangefinder")}}},
        {23, failsafe},
        {24, {{0, TR("1st EKF became primary")}, {1, TR("2nd EKF became primary")}}},
        {25, {{0, TR("Thrust restored")}, {1, TR("Thrust loss detected")}}},
        {26, failsafe}, {27, failsafe}, {28, failsafe},
        {29, {{0, TR("Excessive vibration compensation de-activated")}, {1, TR("Excessive vibration compensation activated")}}},
        {30, {{1, TR("Internal errors detected")}}},
        {31, failsafe},
    };
#undef TR
    return codes;
}

} // namespace

QString arduPilotErrorDescription(int subsystem, int code)
{
    // An unknown subsystem gives an empty inner hash, so both kinds of miss end in a null text.
    // For subsystem 13, code 2 ends in "Flip abandoned (2)", while code 5 is not listed and ends
    // in "Code 5 (5)".
    const char *text = errorCodes().value(subsystem).value(code, nullptr);
    const QString codeText = text ? QCoreApplication::translate(kContext, text)
                                  : QCoreApplication::translate(kContext, "Code %1").arg(code);
    return QStringLiteral("%1 (%2): %3 (%4)")
        .arg(APMDataFlashUtility::arduPilotErrorSubsystemName(subsystem, kContext))
        .arg(subsystem)
        .arg(codeText)
        .arg(code);
}

ParseResult _parseDataFlashFile(const QString &filePath)
{
    DataFlashParser::ReadOptions options;
    // The texts are handed over untranslated: readFile translates the one it needs with this
    // context.
    options.context = kContext;
    options.openFailed = QT_TRANSLATE_NOOP("APMDataFlashLogParser", "Failed to open DataFlash file");
    options.empty = QT_TRANSLATE_NOOP("APMDataFlashLogParser", "DataFlash file is empty");
    options.mapFailed = QT_TRANSLATE_NOOP("APMDataFlashLogParser", "Failed to memory-map DataFlash file");
    // Leaves out the header check, the start time, the firmware version and the float and default
    // entries of parameters.
    options.viewerDetails = false;
    options.errorDescription = arduPilotErrorDescription;
    // With no progress callback and no cancel flag, this read reports nothing on the way and
    // cannot be cancelled.
    const LogParseResult read = DataFlashParser::readFile(filePath, {}, {}, options);
    ParseResult result;
    // ParseResult adds no member of its own, so assigning the base part fills it completely.
    static_cast<LogParseData &>(result) = read;
    return result;
}

APMDataFlashLogParser::APMDataFlashLogParser(QObject *parent)
    : LogParserBase(APMDataFlashLogParserLog, true, parent)
{
    qCDebug(APMDataFlashLogParserLog) << this;
}

APMDataFlashLogParser::~APMDataFlashLogParser()
{
    qCDebug(APMDataFlashLogParserLog) << this;
}

bool APMDataFlashLogParser::parseFile(const QString &filePath)
{
    // A background read still under way was started with a lower number, which tells its late
    // result from this one.
    _parseGeneration++;
    clear();
    const ParseResult result = _parseDataFlashFile(filePath);
    return _takeResult(result, [&]() { _applyResult(result); });
}

void APMDataFlashLogParser::parseFileAsync(const QString &filePath)
{
    // This read keeps its own copy of the number: if another parse starts meanwhile,
    // _parseGeneration moves on and the two differ.
    const qint64 generation = ++_parseGeneration;
    clear();
    // The work on the pool captures the path by value and not the element, so reading does not
    // depend on the element's lifetime. Only the last lambda, which applies the result, uses this.
    _watchParse<ParseResult>(QtConcurrent::run(QThreadPool::globalInstance(),
                                               [filePath]() {
                                                   ZvtThreadStartHook::run();
                                                   return _parseDataFlashFile(filePath);
                                               }), filePath,
                             generation, [this](const ParseResult &result) { _applyResult(result); });
}

void APMDataFlashLogParser::clear()
{
    _clearParsed();
}

void APMDataFlashLogParser::_applyResult(const ParseResult &result)
{
    _applyParsed(result);
}
