#pragma once

#include "LogParserBase.h"

#include <QtCore/QDateTime>
#include <QtCore/QVariantMap>

#include <memory>

class LogSeriesPyramid;

// Loads one DataFlash or ULog flight log, synchronously or on the global thread pool, and answers the log
// viewer's questions about it: chart points, ranges, values, flight modes, events and the GPS track.
class LogFileParser : public LogParserBase
{
    Q_OBJECT
    Q_PROPERTY(bool parsing READ parsing NOTIFY parsingChanged)
    Q_PROPERTY(float parseProgress READ parseProgress NOTIFY parseProgressChanged)
    Q_PROPERTY(QStringList modeNames READ modeNames NOTIFY modeNamesChanged)
    Q_PROPERTY(QVariantList dropouts READ dropouts NOTIFY dropoutsChanged)
    Q_PROPERTY(QDateTime startTime READ startTime NOTIFY startTimeChanged)

public:
    explicit LogFileParser(QObject *parent = nullptr);
    ~LogFileParser() override;

    bool parsing() const { return _parsing; }
    float parseProgress() const { return _parseProgress; }
    QStringList modeNames() const { return _modeNames; }
    QVariantList dropouts() const { return _dropouts; }
    QDateTime startTime() const { return _startTime; }

    Q_INVOKABLE bool parseFile(const QString &filePath);
    Q_INVOKABLE void startParsingAsync(const QString &filePath);
    Q_INVOKABLE void clear();

    /// At most four points per pixel column of the window: each column's first, last, smallest and largest.
    Q_INVOKABLE QVariantList fieldSamplesFiltered(const QString &fieldName, double minX, double maxX,
                                                  int pixelWidth) const;
    Q_INVOKABLE QVariantMap fieldMinMax(const QString &fieldName) const;
    Q_INVOKABLE QString modeColor(const QString &modeName) const;
    /// The track of the first GPS field pair with valid points; remembers the fields for gpsCoordAt.
    Q_INVOKABLE QVariantList gpsPath();
    Q_INVOKABLE QString gpsAltitudeFieldName() const { return _gpsAltitudeField; }
    Q_INVOKABLE QVariantMap gpsCoordAt(double timestampSeconds) const;

signals:
    void modeNamesChanged();
    void dropoutsChanged();
    void startTimeChanged();
    void parsingChanged();
    void parseProgressChanged();

private:
    void _applyParseResult(const LogParseResult &result);
    const QList<QPointF> *_points(const QString &fieldName) const;

    QVariantList _dropouts;
    QDateTime _startTime;
    bool _parsing = false;
    float _parseProgress = 0.0f;
    LogParseCancelFlag _cancelFlag;
    QStringList _modeNames;
    QHash<QString, int> _modeIndex;
    QString _gpsLatitudeField;
    QString _gpsLongitudeField;
    QString _gpsAltitudeField;
    double _gpsScale = 1.0;
    /// Built on a field's first thinning; emptied with the samples.
    mutable QHash<QString, std::shared_ptr<const LogSeriesPyramid>> _pyramids;
};
