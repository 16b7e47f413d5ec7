/*
 * Turns a log file into named sample series and answers plot, mode and GPS queries from them. A
 * parse runs either on the calling thread or on the global thread pool, and both ways hand their
 * result to _applyParseResult. Starting a parse first clears the earlier data, and a generation
 * number lets late progress from an abandoned parse be recognized and dropped. Queries read the
 * stored samples; gpsCoordAt also depends on gpsPath having found a track, because that call
 * records which fields to use.
 */
#include "LogFileParser.h"

#include "DataFlashParser.h"
#include "LogQueries.h"
#include "LogSeriesPyramid.h"
#include "LogViewerParamMetaData.h"
#include "ULogParser.h"
#include "ZvtLoggingCategory.h"
#include "ZvtThreadStartHook.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

ZVT_LOGGING_CATEGORY(LogFileParserLog, "zvt.analyzeview.logfileparser")

namespace {

// Picks the parser by the text after the last dot, ignoring case, so "flight.2.BIN" counts as bin.
// Other names give a result that carries only an error message.
LogParseResult parseLogFile(const QString &filePath, const LogParseProgress &progress, const LogParseCancelFlag &cancel)
{
    // Only the file name is searched, so a dot in a directory name is not taken for the start of a
    // suffix.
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
    // The two-argument arg() fills both places in one pass, so a path that itself contains %1
    // stays as it is.
    result.errorMessage =
        QCoreApplication::translate("LogFileParser", "Unsupported file type (%1) for file '%2'. Expected .bin, .log, or .ulg.")
            .arg(shown, filePath);
    return result;
}

// Field names of one possible position source. A null status means that samples are not filtered
// by status, and statusMinimum is then ignored.
struct GpsCandidate
{
    const char *latitude;
    const char *longitude;
    const char *altitude;
    const char *status;
    double statusMinimum;
    double scale = 1.0; ///< to degrees
};

// PX4 logs before the "_deg" fields keep GPS positions as integers of 1e-7 degrees.
constexpr double kDegE7 = 1e-7;
// Order is priority: gpsPath takes the first row that yields at least one usable point, so moving
// a row changes which source is drawn. Adding a row also means raising the array size, or the
// table does not compile.
constexpr std::array<GpsCandidate, 11> kGpsCandidates {{
    {"vehicle_global_position.lat", "vehicle_global_position.lon", "vehicle_global_position.alt", nullptr, 0},
    {"vehicle_global_position.latitude_deg", "vehicle_global_position.longitude_deg", "vehicle_global_position.alt", nullptr, 0},
    {"vehicle_gps_position.latitude_deg", "vehicle_gps_position.longitude_deg", "vehicle_gps_position.altitude_msl_m", nullptr, 0},
    {"vehicle_gps_position[0].latitude_deg", "vehicle_gps_position[0].longitude_deg", "vehicle_gps_position[0].altitude_msl_m", nullptr, 0},
    {"sensor_gps.latitude_deg", "sensor_gps.longitude_deg", "sensor_gps.altitude_msl_m", nullptr, 0},
    {"sensor_gps[0].latitude_deg", "sensor_gps[0].longitude_deg", "sensor_gps[0].altitude_msl_m", nullptr, 0},
    {"vehicle_gps_position.lat", "vehicle_gps_position.lon", "vehicle_gps_position.alt", nullptr, 0, kDegE7},
    {"sensor_gps.lat", "sensor_gps.lon", "sensor_gps.alt", nullptr, 0, kDegE7},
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

} // namespace

LogFileParser::LogFileParser(QObject *parent)
    : LogParserBase(LogFileParserLog, false, parent)
{
    qCDebug(LogFileParserLog) << this;
}

LogFileParser::~LogFileParser()
{
    qCDebug(LogFileParserLog) << this;
}

// Abandons a running parse and empties the stored data. It does not wait for the worker: the
// raised generation makes queued progress stale, and the shared flag asks the parser to stop. The
// start time, progress, mode and dropout signals go out only when there was something to reset.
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
    // The pyramids are derived from the samples, so they are dropped along with them.
    _pyramids.clear();
    _clearParsed([this]() {
        _modeIndex.clear();
        if (!_modeNames.isEmpty()) {
            _modeNames.clear();
            emit modeNamesChanged();
        }
        if (!_dropouts.isEmpty()) {
            _dropouts.clear();
            emit dropoutsChanged();
        }
    });
    // Until gpsPath finds a track again, the empty names make gpsCoordAt return an empty map.
    _gpsLatitudeField.clear();
    _gpsLongitudeField.clear();
    _gpsAltitudeField.clear();
    _gpsScale = 1.0;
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
    // Raised here too, because clear() does so only while a parse is running; progress still
    // queued from an earlier parse then no longer matches.
    _parseGeneration++;
    clear();
    // Runs on the calling thread and blocks it, with no progress callback and no way to cancel.
    const LogParseResult result = parseLogFile(filePath, {}, {});
    return _takeResult(result, [&]() { _applyParseResult(result); });
}

void LogFileParser::startParsingAsync(const QString &filePath)
{
    clear();
    // Each run gets its own flag. The previous worker may still hold the old one, and resetting a
    // shared flag to false would let that worker carry on.
    const LogParseCancelFlag cancel = std::make_shared<std::atomic_bool>(false);
    _cancelFlag = cancel;
    const qint64 generation = ++_parseGeneration;
    _parsing = true;
    emit parsingChanged();

    // The parser can be destroyed while the worker runs, so the worker captures this guarded
    // pointer and not this.
    const QPointer<LogFileParser> guard(this);
    const QFuture<LogParseResult> future = QtConcurrent::run(QThreadPool::globalInstance(), [guard, filePath, generation, cancel]() {
        ZvtThreadStartHook::run();
        const LogParseProgress progress = [guard, generation](float value) {
            if (!guard) {
                return;
            }
            // The pointer is only followed on the thread that owns the object.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, generation, value]() {
                    // Tested on arrival, since much can happen while the call is queued. If
                    // generation 4 posts its progress and clear() then raises the number to 5, the
                    // value is dropped instead of overwriting the reset progress.
                    if (guard && guard->_parseGeneration == generation) {
                        guard->_parseProgress = value;
                        emit guard->parseProgressChanged();
                    }
                },
                Qt::QueuedConnection);
        };
        return parseLogFile(filePath, progress, cancel);
    });
    _watchParse<LogParseResult>(
        future, filePath, generation, [this](const LogParseResult &result) { _applyParseResult(result); },
        [this]() {
            // Shows full progress whatever the worker reported last. _parsing is lowered before
            // its signal, so a handler that reads it sees the new state.
            _parseProgress = 1.0f;
            emit parseProgressChanged();
            _parsing = false;
            emit parsingChanged();
        });
}

void LogFileParser::_applyParseResult(const LogParseResult &result)
{
    // A copy, because the metadata step below changes the parameters while result is const.
    LogParseData data = result;
    if (!data.parameters.isEmpty()) {
        // Type 1 gets PX4 metadata and type 2 gets APM metadata, chosen by vehicle type and
        // version; with other values the parameters stay as parsed.
        if (result.firmwareType == 1) {
            LogViewerParamMetaData::applyPX4MetaData(data.parameters);
        } else if (result.firmwareType == 2) {
            LogViewerParamMetaData::applyAPMMetaData(data.parameters, result.detectedVehicleType,
                                                     result.firmwareVersionMajor, result.firmwareVersionMinor);
        }
    }
    _dropouts = result.dropouts;
    _modeNames.clear();
    _modeIndex.clear();
    // Numbers the modes by first appearance, so the segments Hold, Mission, Hold give Hold 0 and
    // Mission 1. The index equals the position in _modeNames, and modeColor relies on it to give a
    // mode the same color throughout the log.
    for (const QVariant &segment : std::as_const(result.modeSegments)) {
        const QString mode = segment.toMap().value(QStringLiteral("mode")).toString();
        if (!mode.isEmpty() && !_modeIndex.contains(mode)) {
            _modeIndex.insert(mode, int(_modeIndex.size()));
            _modeNames.append(mode);
        }
    }
    _pyramids.clear();
    // The last callback holds result by reference, so it has to run before this method returns.
    _applyParsed(
        data,
        [this]() {
            emit modeNamesChanged();
            emit dropoutsChanged();
        },
        [this, &result]() {
            if (result.startTime != _startTime) {
                _startTime = result.startTime;
                emit startTimeChanged();
            }
        });
}

// Returns null for a missing field and for an empty one alike, so callers may use the first sample
// without checking. The pointer leads into _samples and must not be kept across a change to that
// container.
const QList<QPointF> *LogFileParser::_points(const QString &fieldName) const
{
    const auto it = _samples.constFind(fieldName);
    return it == _samples.cend() || it->isEmpty() ? nullptr : &*it;
}

QVariantList LogFileParser::fieldSamplesFiltered(const QString &fieldName, double minX, double maxX, int pixelWidth) const
{
    const QList<QPointF> *points = _points(fieldName);
    if (!points) {
        return {};
    }
    // Creates an empty entry on first use, so this const method still writes to the cache and must
    // not run on two threads at once.
    std::shared_ptr<const LogSeriesPyramid> &pyramid = _pyramids[fieldName];
    // A cached pyramid is reused only while it refers to the same array at the same length;
    // otherwise it is built again from the current samples.
    if (!pyramid || pyramid->points().constData() != points->constData() || pyramid->points().size() != points->size()) {
        pyramid = std::make_shared<const LogSeriesPyramid>(*points);
    }
    return pyramid->thinned(minX, maxX, pixelWidth);
}

// Walks all samples on each call. NaN fails both comparisons and is passed over.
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
        // Not an else branch: the first sample has to set both limits, so a single value of 5
        // gives 5 and 5.
        if (point.y() > maximum) {
            maximum = point.y();
        }
    }
    return {{QStringLiteral("min"), minimum}, {QStringLiteral("max"), maximum}};
}

QString LogFileParser::modeColor(const QString &modeName) const
{
    const QStringList &palette = modePalette();
    const auto it = _modeIndex.constFind(modeName);
    // Colors repeat after the twelve in the palette, so index 13 gets the same color as index 1.
    // An unknown mode gets the first color.
    return it == _modeIndex.cend() ? palette.constFirst() : palette.at(*it % palette.size());
}

// Builds the track from the first candidate with a usable point and remembers its fields and
// scale, which is why this query is not const.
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
        // Latitude and longitude are paired by index, not by time, and the surplus of the longer
        // list is ignored.
        const qsizetype pairs = std::min(latitudes->size(), longitudes->size());
        QVariantList path;
        for (qsizetype j = 0; j < pairs; j++) {
            // Samples beyond the end of a shorter status list are kept.
            if (status && j < status->size() && status->at(j).y() < candidate.statusMinimum) {
                continue;
            }
            const double latitude = latitudes->at(j).y() * candidate.scale;
            const double longitude = longitudes->at(j).y() * candidate.scale;
            // Written as negated range checks so that NaN, which fails every comparison, is
            // rejected as well.
            if (!(latitude >= -90 && latitude <= 90) || !(longitude >= -180 && longitude <= 180)) {
                continue;
            }
            // Drops a point only when both values are zero; a position on the equator such as 0,
            // 10 stays.
            if (std::fabs(latitude) <= 1e-12 && std::fabs(longitude) <= 1e-12) {
                continue;
            }
            path.append(QVariantMap {{QStringLiteral("latitude"), latitude}, {QStringLiteral("longitude"), longitude}});
        }
        qCDebug(LogFileParserLog) << "gpsPath: valid points after filter:" << path.size();
        // A candidate whose points were all filtered out is not recorded, so the search moves on
        // to the next one.
        if (!path.isEmpty()) {
            _gpsLatitudeField = latitudeName;
            _gpsLongitudeField = QString::fromLatin1(candidate.longitude);
            _gpsScale = candidate.scale;
            const QString altitude = QString::fromLatin1(candidate.altitude);
            // Altitude is optional: without samples the name is left empty and the track is still
            // used.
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

// Returns the position sample nearest in time, without interpolating. Times outside the log give
// its first or last sample.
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
    // The search can end past the last sample, so the index is limited to n - 1.
    qsizetype k = std::min<qsizetype>(LogQueries::firstAtOrAfter(*latitudes, timestampSeconds) - latitudes->cbegin(), n - 1);
    // Steps back when the earlier sample is closer. With samples at 10 and 12, a time of 10.5
    // starts at 12, compares 1.5 with 0.5 and takes 10; at 11 the distances are equal and the
    // later sample stays.
    if (k > 0 && (latitudes->at(k).x() - timestampSeconds) > (timestampSeconds - latitudes->at(k - 1).x())) {
        k--;
    }
    // The index comes from the latitudes, so it is limited again for a shorter longitude list. The
    // stored scale turns raw integers into degrees, as in gpsPath.
    return {{QStringLiteral("latitude"), latitudes->at(k).y() * _gpsScale},
            {QStringLiteral("longitude"), longitudes->at(std::min(k, longitudes->size() - 1)).y() * _gpsScale}};
}
