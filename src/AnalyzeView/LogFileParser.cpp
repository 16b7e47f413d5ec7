#include "LogFileParser.h"

#include "DataFlashParser.h"
#include "LogQueries.h"
#include "LogViewerParamMetaData.h"
#include "ULogParser.h"
#include "ZvtLoggingCategory.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

ZVT_LOGGING_CATEGORY(LogFileParserLog, "zvt.analyzeview.logfileparser")

namespace {

LogParseResult parseLogFile(const QString &filePath, const LogParseProgress &progress, const LogParseCancelFlag &cancel)
{
    const QString fileName = QFileInfo(filePath).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (suffix == QLatin1String("bin") || suffix == QLatin1String("log")) {
        return DataFlashParser::parseFile(filePath, progress, cancel);
    }
    if (suffix == QLatin1String("ulg")) {
        return parseULogFile(filePath, progress, cancel);
    }
    LogParseResult result;
    const QString shown = suffix.isEmpty() ? QCoreApplication::translate("LogFileParser", "no extension")
                                           : QStringLiteral(".%1").arg(suffix);
    result.errorMessage =
        QCoreApplication::translate("LogFileParser", "Unsupported file type (%1) for file '%2'. Expected .bin, .log, or .ulg.")
            .arg(shown, filePath);
    return result;
}

struct GpsCandidate
{
    const char *latitude;
    const char *longitude;
    const char *altitude;
    const char *status;
    double statusMinimum;
};

constexpr std::array<GpsCandidate, 9> kGpsCandidates {{
    {"vehicle_global_position.lat", "vehicle_global_position.lon", "vehicle_global_position.alt", nullptr, 0},
    {"vehicle_global_position.latitude_deg", "vehicle_global_position.longitude_deg", "vehicle_global_position.alt", nullptr, 0},
    {"vehicle_gps_position.latitude_deg", "vehicle_gps_position.longitude_deg", "vehicle_gps_position.altitude_msl_m", nullptr, 0},
    {"vehicle_gps_position[0].latitude_deg", "vehicle_gps_position[0].longitude_deg", "vehicle_gps_position[0].altitude_msl_m", nullptr, 0},
    {"sensor_gps.latitude_deg", "sensor_gps.longitude_deg", "sensor_gps.altitude_msl_m", nullptr, 0},
    {"sensor_gps[0].latitude_deg", "sensor_gps[0].longitude_deg", "sensor_gps[0].altitude_msl_m", nullptr, 0},
    {"GPS.Lat", "GPS.Lng", "GPS.Alt", "GPS.Status", 3},
    {"GPS2.Lat", "GPS2.Lng", "GPS2.Alt", "GPS2.Status", 3},
    {"POS.Lat", "POS.Lng", "POS.Alt", nullptr, 0},
}};

const QStringList &modePalette()
{
    static const QStringList palette {"#E53935", "#FB8C00", "#FDD835", "#43A047", "#00897B", "#00ACC1",
                                      "#1E88E5", "#5E35B1", "#8E24AA", "#D81B60", "#6D4C41", "#546E7A"};
    return palette;
}

// The first point with x not less than the time.
QList<QPointF>::const_iterator firstAtOrAfter(const QList<QPointF> &points, double time)
{
    return std::lower_bound(points.cbegin(), points.cend(), time,
                            [](const QPointF &point, double t) { return point.x() < t; });
}

template<typename Emit>
void emitRun(std::array<qsizetype, 4> run, const Emit &emitIndex)
{
    std::sort(run.begin(), run.end());
    for (size_t k = 0; k < run.size(); k++) {
        if (k == 0 || run[k] != run[k - 1]) {
            emitIndex(run[k]);
        }
    }
}

} // namespace

LogFileParser::LogFileParser(QObject *parent)
    : QObject(parent)
{
    qCDebug(LogFileParserLog) << this;
}

LogFileParser::~LogFileParser()
{
    qCDebug(LogFileParserLog) << this;
}

void LogFileParser::clear()
{
    if (_parsing) {
        _parseGeneration++;
        if (_cancelFlag) {
            _cancelFlag->store(true);
        }
        _parsing = false;
        emit parsingChanged();
    }
    if (_parseComplete) {
        _parseComplete = false;
        emit parseCompleteChanged();
    }
    auto empty = [this](auto &member, void (LogFileParser::*signal)()) {
        if (!member.isEmpty()) {
            member.clear();
            emit(this->*signal)();
        }
    };
    empty(_parseError, &LogFileParser::parseErrorChanged);
    empty(_availableFields, &LogFileParser::availableFieldsChanged);
    empty(_parameters, &LogFileParser::parametersChanged);
    empty(_events, &LogFileParser::eventsChanged);
    empty(_messages, &LogFileParser::messagesChanged);
    empty(_modeSegments, &LogFileParser::modeSegmentsChanged);
    _modeIndex.clear();
    empty(_modeNames, &LogFileParser::modeNamesChanged);
    empty(_dropouts, &LogFileParser::dropoutsChanged);
    empty(_detectedVehicleType, &LogFileParser::detectedVehicleTypeChanged);
    empty(_plottableFields, &LogFileParser::plottableFieldsChanged);
    _samples.clear();
    _gpsLatitudeField.clear();
    _gpsLongitudeField.clear();
    _gpsAltitudeField.clear();
    if (_minTimestamp != -1.0 || _maxTimestamp != -1.0) {
        _minTimestamp = -1.0;
        _maxTimestamp = -1.0;
        emit timeRangeChanged();
    }
    if (_sampleCount != 0) {
        _sampleCount = 0;
        emit sampleCountChanged();
    }
    if (!_startTime.isNull()) {
        _startTime = QDateTime();
        emit startTimeChanged();
    }
    if (_parseProgress != 0.0f) {
        _parseProgress = 0.0f;
        emit parseProgressChanged();
    }
}

bool LogFileParser::parseFile(const QString &filePath)
{
    _parseGeneration++;
    clear();
    const LogParseResult result = parseLogFile(filePath, {}, {});
    if (!result.success) {
        _setParseError(result.errorMessage);
        return false;
    }
    _applyParseResult(result);
    qCDebug(LogFileParserLog) << "Parsed fields" << _availableFields.size() << "parameters" << _parameters.size()
                              << "events" << _events.size();
    return true;
}

void LogFileParser::startParsingAsync(const QString &filePath)
{
    clear();
    const LogParseCancelFlag cancel = std::make_shared<std::atomic_bool>(false);
    _cancelFlag = cancel;
    const qint64 generation = ++_parseGeneration;
    _parsing = true;
    emit parsingChanged();

    auto *watcher = new QFutureWatcher<LogParseResult>(this);
    connect(watcher, &QFutureWatcher<LogParseResult>::finished, this,
            [this, watcher, filePath, generation]() { _parseFinished(watcher, filePath, generation); });
    const QPointer<LogFileParser> guard(this);
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [guard, filePath, generation, cancel]() {
        const LogParseProgress progress = [guard, generation](float value) {
            if (!guard) {
                return;
            }
            // The pointer is only followed on the thread that owns the object.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, generation, value]() {
                    if (guard && guard->_parseGeneration == generation) {
                        guard->_parseProgress = value;
                        emit guard->parseProgressChanged();
                    }
                },
                Qt::QueuedConnection);
        };
        return parseLogFile(filePath, progress, cancel);
    }));
}

void LogFileParser::_parseFinished(QFutureWatcher<LogParseResult> *watcher, const QString &filePath, qint64 generation)
{
    const LogParseResult result = watcher->future().result();
    watcher->deleteLater();
    if (generation != _parseGeneration) {
        return;
    }
    _parseProgress = 1.0f;
    emit parseProgressChanged();
    _parsing = false;
    emit parsingChanged();
    if (result.success) {
        _applyParseResult(result);
        emit parseFileFinished(filePath, true, QString());
    } else {
        _setParseError(result.errorMessage);
        emit parseFileFinished(filePath, false, result.errorMessage);
    }
}

void LogFileParser::_setParseError(const QString &error)
{
    if (_parseError != error) {
        _parseError = error;
        emit parseErrorChanged();
    }
}

void LogFileParser::_applyParseResult(const LogParseResult &result)
{
    _availableFields = result.availableFields;
    _plottableFields = result.plottableFields;
    _parameters = result.parameters;
    if (!_parameters.isEmpty()) {
        if (result.firmwareType == 1) {
            LogViewerParamMetaData::applyPX4MetaData(_parameters);
        } else if (result.firmwareType == 2) {
            LogViewerParamMetaData::applyAPMMetaData(_parameters, result.detectedVehicleType,
                                                     result.firmwareVersionMajor, result.firmwareVersionMinor);
        }
    }
    _events = result.events;
    _messages = result.messages;
    _modeSegments = result.modeSegments;
    _dropouts = result.dropouts;
    _modeNames.clear();
    _modeIndex.clear();
    for (const QVariant &segment : std::as_const(_modeSegments)) {
        const QString mode = segment.toMap().value(QStringLiteral("mode")).toString();
        if (!mode.isEmpty() && !_modeIndex.contains(mode)) {
            _modeIndex.insert(mode, int(_modeIndex.size()));
            _modeNames.append(mode);
        }
    }
    _samples = result.samples;
    _sampleCount = result.sampleCount;
    _detectedVehicleType = result.detectedVehicleType;

    emit availableFieldsChanged();
    emit plottableFieldsChanged();
    emit parametersChanged();
    emit eventsChanged();
    emit messagesChanged();
    emit modeSegmentsChanged();
    emit modeNamesChanged();
    emit dropoutsChanged();
    emit detectedVehicleTypeChanged();
    // A NaN never compares equal, so it counts as a change.
    if (!(result.minTimestamp == _minTimestamp) || !(result.maxTimestamp == _maxTimestamp)) {
        _minTimestamp = result.minTimestamp;
        _maxTimestamp = result.maxTimestamp;
        emit timeRangeChanged();
    }
    emit sampleCountChanged();
    if (result.startTime != _startTime) {
        _startTime = result.startTime;
        emit startTimeChanged();
    }
    _parseComplete = true;
    emit parseCompleteChanged();
}

const QList<QPointF> *LogFileParser::_points(const QString &fieldName) const
{
    const auto it = _samples.constFind(fieldName);
    return it == _samples.cend() || it->isEmpty() ? nullptr : &*it;
}

QVariantList LogFileParser::fieldSamples(const QString &fieldName) const
{
    return LogQueries::toVariantList(_samples.value(fieldName));
}

QVariantList LogFileParser::fieldSamplesFiltered(const QString &fieldName, double minX, double maxX, int pixelWidth) const
{
    QVariantList list;
    const QList<QPointF> *points = _points(fieldName);
    if (!points || pixelWidth <= 0 || !(minX < maxX)) {
        return list;
    }
    const auto first = firstAtOrAfter(*points, minX);
    const auto end = std::upper_bound(first, points->cend(), maxX,
                                      [](double t, const QPointF &point) { return t < point.x(); });
    const qsizetype n = end - first;
    const qint64 limit = 4 * qint64(pixelWidth);
    if (n <= limit) {
        list.reserve(n);
        for (auto it = first; it != end; ++it) {
            list.append(QVariant::fromValue(*it));
        }
        return list;
    }
    list.reserve(qsizetype(std::min<qint64>(limit, n)));
    const double span = maxX - minX;
    auto columnOf = [&](const QPointF &point) {
        const double column = std::trunc((point.x() - minX) / span * pixelWidth);
        if (!std::isfinite(column) || column < 0) {
            return 0;
        }
        return column > pixelWidth - 1 ? pixelWidth - 1 : int(column);
    };
    auto emitIndex = [&](qsizetype i) { list.append(QVariant::fromValue(first[i])); };
    int column = columnOf(first[0]);
    std::array<qsizetype, 4> run {0, 0, 0, 0}; // first, smallest, largest, last
    for (qsizetype i = 1; i < n; i++) {
        const int c = columnOf(first[i]);
        if (c != column) {
            emitRun(run, emitIndex);
            column = c;
            run = {i, i, i, i};
            continue;
        }
        if (first[i].y() < first[run[1]].y()) {
            run[1] = i;
        }
        if (first[i].y() > first[run[2]].y()) {
            run[2] = i;
        }
        run[3] = i;
    }
    emitRun(run, emitIndex);
    return list;
}

QVariantMap LogFileParser::fieldMinMax(const QString &fieldName) const
{
    const QList<QPointF> *points = _points(fieldName);
    if (!points) {
        return {};
    }
    double minimum = std::numeric_limits<double>::max();
    double maximum = -std::numeric_limits<double>::max();
    for (const QPointF &point : *points) {
        if (point.y() < minimum) {
            minimum = point.y();
        }
        if (point.y() > maximum) {
            maximum = point.y();
        }
    }
    return {{QStringLiteral("min"), minimum}, {QStringLiteral("max"), maximum}};
}

double LogFileParser::fieldValueAt(const QString &fieldName, double timestampSeconds) const
{
    return LogQueries::valueAt(_samples.value(fieldName), timestampSeconds);
}

QString LogFileParser::modeAt(double timestampSeconds) const
{
    return LogQueries::modeAt(_modeSegments, timestampSeconds);
}

QString LogFileParser::modeColor(const QString &modeName) const
{
    const QStringList &palette = modePalette();
    const auto it = _modeIndex.constFind(modeName);
    return it == _modeIndex.cend() ? palette.constFirst() : palette.at(*it % palette.size());
}

QVariantList LogFileParser::eventsNear(double timestampSeconds, double thresholdSeconds) const
{
    return LogQueries::eventsNear(_events, timestampSeconds, thresholdSeconds);
}

QVariantList LogFileParser::gpsPath()
{
    for (const GpsCandidate &candidate : kGpsCandidates) {
        const QString latitudeName = QString::fromLatin1(candidate.latitude);
        const QList<QPointF> *latitudes = _points(latitudeName);
        const QList<QPointF> *longitudes = _points(QString::fromLatin1(candidate.longitude));
        if (!latitudes || !longitudes) {
            continue;
        }
        const QList<QPointF> *status = candidate.status ? _points(QString::fromLatin1(candidate.status)) : nullptr;
        qCDebug(LogFileParserLog) << "gpsPath: found candidate" << latitudeName << "samples:" << latitudes->size()
                                  << "first lat:" << latitudes->constFirst().y()
                                  << "first lon:" << longitudes->constFirst().y();
        const qsizetype pairs = std::min(latitudes->size(), longitudes->size());
        QVariantList path;
        for (qsizetype j = 0; j < pairs; j++) {
            if (status && j < status->size() && status->at(j).y() < candidate.statusMinimum) {
                continue;
            }
            const double latitude = latitudes->at(j).y();
            const double longitude = longitudes->at(j).y();
            if (!(latitude >= -90 && latitude <= 90) || !(longitude >= -180 && longitude <= 180)) {
                continue;
            }
            if (std::fabs(latitude) <= 1e-12 && std::fabs(longitude) <= 1e-12) {
                continue;
            }
            path.append(QVariantMap {{QStringLiteral("latitude"), latitude}, {QStringLiteral("longitude"), longitude}});
        }
        qCDebug(LogFileParserLog) << "gpsPath: valid points after filter:" << path.size();
        if (!path.isEmpty()) {
            _gpsLatitudeField = latitudeName;
            _gpsLongitudeField = QString::fromLatin1(candidate.longitude);
            const QString altitude = QString::fromLatin1(candidate.altitude);
            _gpsAltitudeField = _points(altitude) ? altitude : QString();
            return path;
        }
        qCDebug(LogFileParserLog) << "gpsPath: all" << pairs << "points filtered out for candidate" << latitudeName;
    }
    qCDebug(LogFileParserLog) << "gpsPath: no GPS data found; available fields containing 'lat' or 'lon':";
    for (auto it = _samples.cbegin(); it != _samples.cend(); ++it) {
        if (it.key().contains(QLatin1String("lat"), Qt::CaseInsensitive)
            || it.key().contains(QLatin1String("lon"), Qt::CaseInsensitive)) {
            qCDebug(LogFileParserLog) << it.key() << "samples:" << it->size() << (it->isEmpty() ? 0.0 : it->constFirst().y());
        }
    }
    return {};
}

QVariantMap LogFileParser::gpsCoordAt(double timestampSeconds) const
{
    if (_gpsLatitudeField.isEmpty() || _gpsLongitudeField.isEmpty()) {
        return {};
    }
    const QList<QPointF> *latitudes = _points(_gpsLatitudeField);
    const QList<QPointF> *longitudes = _points(_gpsLongitudeField);
    if (!latitudes || !longitudes) {
        return {};
    }
    const qsizetype n = latitudes->size();
    qsizetype k = std::min<qsizetype>(firstAtOrAfter(*latitudes, timestampSeconds) - latitudes->cbegin(), n - 1);
    if (k > 0 && (latitudes->at(k).x() - timestampSeconds) > (timestampSeconds - latitudes->at(k - 1).x())) {
        k--;
    }
    return {{QStringLiteral("latitude"), latitudes->at(k).y()},
            {QStringLiteral("longitude"), longitudes->at(std::min(k, longitudes->size() - 1)).y()}};
}
