/*
 * Holds the state of one parsed log behind the properties and announces each change to it. A
 * synchronous result enters through _takeResult and a background one through _report. Both run the
 * caller's apply step on success, and on failure store just the error text, leaving the lists and
 * samples as they were. _applyParsed does not touch _parseError, so a message from an earlier read
 * stays until _clearParsed empties it. The queries at the end hand the stored samples, mode
 * segments and events to LogQueries.
 */
#include "LogParserBase.h"

#include "LogQueries.h"

#include <QtCore/QLoggingCategory>

LogParserBase::LogParserBase(LogCategory log, bool warnErrors, QObject *parent)
    : QObject(parent)
    , _log(log)
    , _warnErrors(warnErrors)
{
}

void LogParserBase::_clearParsed(const Step &afterModeSegments)
{
    // Completion is withdrawn first, so a slot reacting to one of the later signals does not take
    // the half-emptied state for a finished log.
    if (_parseComplete) {
        _parseComplete = false;
        emit parseCompleteChanged();
    }
    // The member is cleared before its signal goes out, so a slot that reads the property back
    // gets the empty value.
    auto empty = [this](auto &member, void (LogParserBase::*signal)()) {
        if (!member.isEmpty()) {
            member.clear();
            emit(this->*signal)();
        }
    };
    empty(_parseError, &LogParserBase::parseErrorChanged);
    empty(_availableFields, &LogParserBase::availableFieldsChanged);
    empty(_parameters, &LogParserBase::parametersChanged);
    empty(_events, &LogParserBase::eventsChanged);
    empty(_messages, &LogParserBase::messagesChanged);
    empty(_modeSegments, &LogParserBase::modeSegmentsChanged);
    if (afterModeSegments) {
        afterModeSegments();
    }
    empty(_detectedVehicleType, &LogParserBase::detectedVehicleTypeChanged);
    empty(_plottableFields, &LogParserBase::plottableFieldsChanged);
    // The samples have no signal of their own; a view learns of their loss through the other
    // signals.
    _samples.clear();
    if (_minTimestamp != -1.0 || _maxTimestamp != -1.0) {
        _minTimestamp = -1.0;
        _maxTimestamp = -1.0;
        emit timeRangeChanged();
    }
    if (_sampleCount != 0) {
        _sampleCount = 0;
        emit sampleCountChanged();
    }
}

void LogParserBase::_applyParsed(const LogParseData &result, const Step &afterModeSegments, const Step &beforeComplete)
{
    // These members are all in place before the first signal, so a slot on availableFieldsChanged
    // can already read the new parameters or samples. The time range is the exception: it still
    // holds the old values until its own signal below.
    _availableFields = result.availableFields;
    _plottableFields = result.plottableFields;
    _parameters = result.parameters;
    _events = result.events;
    _messages = result.messages;
    _modeSegments = result.modeSegments;
    _samples = result.samples;
    _sampleCount = result.sampleCount;
    _detectedVehicleType = result.detectedVehicleType;

    emit availableFieldsChanged();
    emit plottableFieldsChanged();
    emit parametersChanged();
    emit eventsChanged();
    emit messagesChanged();
    emit modeSegmentsChanged();
    if (afterModeSegments) {
        afterModeSegments();
    }
    emit detectedVehicleTypeChanged();
    // A NaN never compares equal, so it counts as a change.
    if (!(result.minTimestamp == _minTimestamp) || !(result.maxTimestamp == _maxTimestamp)) {
        _minTimestamp = result.minTimestamp;
        _maxTimestamp = result.maxTimestamp;
        emit timeRangeChanged();
    }
    emit sampleCountChanged();
    if (beforeComplete) {
        beforeComplete();
    }
    _parseComplete = true;
    emit parseCompleteChanged();
}

void LogParserBase::_setParseError(const QString &text)
{
    // A repeated text emits no signal, but it is still logged below.
    if (text != _parseError) {
        _parseError = text;
        emit parseErrorChanged();
    }
    if (_warnErrors) {
        qCWarning(_log) << text;
    }
}

bool LogParserBase::_takeResult(const LogParseData &result, const Step &apply)
{
    if (!result.success) {
        _setParseError(result.errorMessage);
        return false;
    }
    apply();
    // The counts come from the members rather than from the result, so they show what apply really
    // stored.
    qCDebug(_log) << "Parsed fields" << _availableFields.size() << "parameters" << _parameters.size() << "events"
                  << _events.size();
    return true;
}

void LogParserBase::_report(const QString &filePath, const LogParseData &result, const Step &apply)
{
    if (result.success) {
        // The state is applied before parseFileFinished, so a slot on that signal can query the
        // new log at once.
        apply();
        emit parseFileFinished(filePath, true, QString());
    } else {
        _setParseError(result.errorMessage);
        emit parseFileFinished(filePath, false, result.errorMessage);
    }
}

QVariantList LogParserBase::fieldSamples(const QString &fieldName) const
{
    // An unknown field gives an empty list here, and NaN in fieldValueAt.
    return LogQueries::toVariantList(_samples.value(fieldName));
}

double LogParserBase::fieldValueAt(const QString &fieldName, double timestampSeconds) const
{
    return LogQueries::valueAt(_samples.value(fieldName), timestampSeconds);
}

QString LogParserBase::modeAt(double timestampSeconds) const
{
    return LogQueries::modeAt(_modeSegments, timestampSeconds);
}

QVariantList LogParserBase::eventsNear(double timestampSeconds, double thresholdSeconds) const
{
    return LogQueries::eventsNear(_events, timestampSeconds, thresholdSeconds);
}
