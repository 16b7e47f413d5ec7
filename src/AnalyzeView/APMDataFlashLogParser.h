#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

template<typename T> class QFutureWatcher;

// What one read of a DataFlash log gives the element; times in seconds on the log's clock.
struct ParseResult
{
    bool success = false;
    QString errorMessage;
    QStringList availableFields;
    QStringList plottableFields;
    QVariantList parameters;
    QVariantList events;
    QVariantList messages;
    QVariantList modeSegments;
    QHash<QString, QList<QPointF>> samples;
    double minTimestamp = -1.0;
    double maxTimestamp = -1.0;
    int sampleCount = 0;
    QString detectedVehicleType;
};

/// Reads one ArduPilot DataFlash log; any number may run at once.
ParseResult _parseDataFlashFile(const QString &filePath);
/// "Compass (3): Unhealthy (4)" from an ERR record's subsystem and code.
QString arduPilotErrorDescription(int subsystem, int code);

// A QML element that reads one ArduPilot DataFlash log, synchronously or in the background, and answers the
// samples of a field, a field's value and the flight mode at a time, and the events near a time.
class APMDataFlashLogParser : public QObject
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
    explicit APMDataFlashLogParser(QObject *parent = nullptr);
    ~APMDataFlashLogParser() override;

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

    Q_INVOKABLE bool parseFile(const QString &filePath);
    Q_INVOKABLE void parseFileAsync(const QString &filePath);
    Q_INVOKABLE void clear();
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

private:
    void _applyResult(const ParseResult &result);
    void _setParseError(const QString &text);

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
};
