#pragma once

#include "LogParseResult.h"

#include <QtCore/QFuture>
#include <QtCore/QFutureWatcher>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <functional>

class QLoggingCategory;

// What both flight-log parser elements hold of a read log, with its properties, the queries they share and the
// hand-over of a synchronous or background read. The elements keep their own reading, clearing and applying
// order and call in here for the shared parts.
class LogParserBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool parseComplete READ parseComplete NOTIFY parseCompleteChanged)
    Q_PROPERTY(QString parseError READ parseError NOTIFY parseErrorChanged)
    Q_PROPERTY(QStringList availableFields READ availableFields NOTIFY availableFieldsChanged)
    Q_PROPERTY(QVariantList parameters READ parameters NOTIFY parametersChanged)
    Q_PROPERTY(QVariantList events READ events NOTIFY eventsChanged)
    Q_PROPERTY(QVariantList messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(QStringList plottableFields READ plottableFields NOTIFY plottableFieldsChanged)
    Q_PROPERTY(QVariantList modeSegments READ modeSegments NOTIFY modeSegmentsChanged)
    Q_PROPERTY(QString detectedVehicleType READ detectedVehicleType NOTIFY detectedVehicleTypeChanged)
    Q_PROPERTY(double minTimestamp READ minTimestamp NOTIFY timeRangeChanged)
    Q_PROPERTY(double maxTimestamp READ maxTimestamp NOTIFY timeRangeChanged)
    Q_PROPERTY(int sampleCount READ sampleCount NOTIFY sampleCountChanged)

public:
    bool parseComplete() const { return _parseComplete; }
    QString parseError() const { return _parseError; }
    QStringList availableFields() const { return _availableFields; }
    QVariantList parameters() const { return _parameters; }
    QVariantList events() const { return _events; }
    QVariantList messages() const { return _messages; }
    QStringList plottableFields() const { return _plottableFields; }
    QVariantList modeSegments() const { return _modeSegments; }
    QString detectedVehicleType() const { return _detectedVehicleType; }
    double minTimestamp() const { return _minTimestamp; }
    double maxTimestamp() const { return _maxTimestamp; }
    int sampleCount() const { return _sampleCount; }

    Q_INVOKABLE QVariantList fieldSamples(const QString &fieldName) const;
    Q_INVOKABLE double fieldValueAt(const QString &fieldName, double timestampSeconds) const;
    Q_INVOKABLE QString modeAt(double timestampSeconds) const;
    Q_INVOKABLE QVariantList eventsNear(double timestampSeconds, double thresholdSeconds) const;

signals:
    void parseCompleteChanged();
    void parseErrorChanged();
    void availableFieldsChanged();
    void parametersChanged();
    void eventsChanged();
    void messagesChanged();
    void plottableFieldsChanged();
    void modeSegmentsChanged();
    void detectedVehicleTypeChanged();
    void timeRangeChanged();
    void sampleCountChanged();
    void parseFileFinished(const QString &filePath, bool ok, const QString &errorMessage);

protected:
    using LogCategory = const QLoggingCategory &(*)();
    using Step = std::function<void()>;

    /// log takes the "Parsed fields" line and, with warnErrors, every error text as a warning.
    LogParserBase(LogCategory log, bool warnErrors, QObject *parent);

    /// Empties the shared state, each signal only on a change; afterModeSegments runs after the mode segments.
    void _clearParsed(const Step &afterModeSegments = {});
    /// Copies a successful read and emits every list signal; afterModeSegments runs after modeSegmentsChanged,
    /// beforeComplete after sampleCountChanged.
    void _applyParsed(const LogParseData &result, const Step &afterModeSegments = {}, const Step &beforeComplete = {});
    void _setParseError(const QString &text);
    /// Ends a synchronous read: apply on success (then the "Parsed fields" debug line), else keep its error.
    bool _takeResult(const LogParseData &result, const Step &apply);
    /// Watches a background read of filePath started as generation: when it is still the current one, runs
    /// beforeReport, then apply on success, and emits parseFileFinished.
    template<typename Result>
    void _watchParse(const QFuture<Result> &future, const QString &filePath, qint64 generation,
                     const std::function<void(const Result &)> &apply, const Step &beforeReport = {})
    {
        auto *watcher = new QFutureWatcher<Result>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, filePath, generation, apply, beforeReport]() {
            const Result result = watcher->future().result();
            watcher->deleteLater();
            if (generation != _parseGeneration) {
                return;
            }
            if (beforeReport) {
                beforeReport();
            }
            _report(filePath, result, [&]() { apply(result); });
        });
        watcher->setFuture(future);
    }

    bool _parseComplete = false;
    QString _parseError;
    QStringList _availableFields;
    QStringList _plottableFields;
    QVariantList _parameters;
    QVariantList _events;
    QVariantList _messages;
    QVariantList _modeSegments;
    QString _detectedVehicleType;
    QHash<QString, QList<QPointF>> _samples;
    double _minTimestamp = -1.0;
    double _maxTimestamp = -1.0;
    int _sampleCount = 0;
    qint64 _parseGeneration = 0;

private:
    void _report(const QString &filePath, const LogParseData &result, const Step &apply);

    LogCategory _log;
    bool _warnErrors;
};
