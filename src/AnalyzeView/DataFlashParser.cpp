/*
 * Reads ArduPilot DataFlash logs, as a full result in readFile and as camera geotags in
 * getTagsFromLog. Both first gather the FMT records, which describe the layout of the other types,
 * then walk the log with iterateMessages. readFile walks twice: once to count the records of each
 * type, once to feed a Reader that appends numbers to series and turns parameters, messages,
 * modes, errors and events into entries. A Reader is used in the order constructor, reserve,
 * handle, finish; after a cancelled walk finish is left out, so success is not set.
 */
#include "DataFlashParser.h"

#include "APMDataFlashUtility.h"
#include "DataFlashRecordPlan.h"
#include "LogSeries.h"
#include "MappedFilePages.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

ZVT_LOGGING_CATEGORY(DataFlashParserLog, "AnalyzeView.DataFlashParser")

namespace DataFlashParser {

namespace {

using namespace APMDataFlashUtility;

// An unset flag means a read that cannot be cancelled.
bool isCancelled(const LogParseCancelFlag &cancel)
{
    return cancel && cancel->load();
}

// A QSet has no fixed order, so sorting gives the same list each time for the same names.
QStringList sorted(const QSet<QString> &names)
{
    QStringList list(names.cbegin(), names.cend());
    std::sort(list.begin(), list.end());
    return list;
}

// What the reader does with the records of one type beyond their series.
enum class RecordKind { Plain, Parameter, Message, Mode, Error, Event, Gps };

// Asked once per type when the Reader is built, so handling a record needs no lookup by name. The
// name has to match exactly; others are Plain.
RecordKind recordKind(const QString &name)
{
    static const QHash<QString, RecordKind> kinds = {
        {QStringLiteral("PARM"), RecordKind::Parameter}, {QStringLiteral("MSG"), RecordKind::Message},
        {QStringLiteral("MODE"), RecordKind::Mode},      {QStringLiteral("ERR"), RecordKind::Error},
        {QStringLiteral("EV"), RecordKind::Event},       {QStringLiteral("GPS"), RecordKind::Gps},
        {QStringLiteral("GPS2"), RecordKind::Gps}};
    return kinds.value(name, RecordKind::Plain);
}

// The state of one read, shared by the record handler. Each type's records are read through its plan: the
// series are filled straight from the payload, and only the few records the reader looks into get a field map.
class Reader
{
public:
    // Lays out every type before the first record is read. All columns get a full name such as
    // "GPS.Lat", but only numeric columns of a type with a time get a series. The result, the flag
    // and the options are kept as references and have to outlive the Reader.
    Reader(LogParseResult &result, const FormatMap &formats, const LogParseCancelFlag &cancel, const ReadOptions &options)
        : _result(result)
        , _cancel(cancel)
        , _options(options)
    {
        QHash<QString, int> seriesIndex;
        for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
            auto type = std::make_unique<TypeState>(*it);
            type->kind = recordKind(it->name);
            for (const DataFlashRecordPlan::Column &column : type->plan.columns()) {
                const QString full = it->name + QLatin1Char('.') + column.name;
                type->fullNames.append(full);
                if (!column.numeric || !type->plan.hasTime()) {
                    continue;
                }
                // Two type ids can carry the same record name. Their columns of equal name then
                // share one series, so the points of both end up under one key.
                auto found = seriesIndex.constFind(full);
                if (found == seriesIndex.constEnd()) {
                    found = seriesIndex.insert(full, int(_seriesNames.size()));
                    _seriesNames.append(full);
                }
                type->series.append({column.offset, column.type, *found});
            }
            _types[it.key()] = std::move(type);
        }
        // Sized once the names are complete: _series[i] belongs to _seriesNames[i].
        _series.resize(size_t(_seriesNames.size()));
    }

    /// Room for every point that records of the counted types can give, so that no series grows by copying.
    void reserve(const std::array<qint64, 256> &recordsPerType)
    {
        QList<qint64> points(qsizetype(_series.size()), 0);
        for (int id = 0; id < 256; id++) {
            if (_types[id]) {
                for (const Series &series : std::as_const(_types[id]->series)) {
                    // An upper bound, since a record without a usable time adds no point. Two
                    // types with 100 and 50 records that share a series reserve 150 points.
                    points[series.index] += recordsPerType[id];
                }
            }
        }
        for (qsizetype i = 0; i < points.size(); i++) {
            _series[size_t(i)].reserve(points[i], true);
        }
    }

    bool handle(uint8_t id, const uint8_t *payload, const MessageFormat &format)
    {
        // The id must have a format in the map given to the constructor, or this pointer is null;
        // readFile uses the same map for the Reader and the walk.
        TypeState &type = *_types[id];
        const double t = type.plan.time(payload);
        // A negative time means the record has none, and the bounds start at -1 to mean that none
        // was seen yet. Times of 5, 3.2 and 9 s leave 3.2 and 9.
        if (t >= 0) {
            if (_minimum < 0 || _minimum > t) {
                _minimum = t;
            }
            _maximum = std::max(_maximum, t);
        }
        if (type.kind != RecordKind::Plain) {
            _special(type.kind, payload, format, t);
        }
        _result.sampleCount++;
        // Names become available with the first record of their type, so a type that is defined
        // but never logged is not offered. The flag spares later records the set insertions.
        if (!type.listed) {
            type.listed = true;
            for (const QString &full : std::as_const(type.fullNames)) {
                _available.insert(full);
            }
        }
        if (t >= 0) {
            for (const Series &series : std::as_const(type.series)) {
                // Decoded straight from the column's offset in the payload, so a plain record
                // never needs a field map.
                _series[series.index].append(t, decodeNumber(payload + series.offset, series.type));
            }
        }
        // False asks iterateMessages to end the walk, so a cancel takes effect after the current
        // record.
        return !isCancelled(_cancel);
    }

    void finish()
    {
        // No later mode ends the last one, so it runs to the latest time in the log. If it began
        // at that very time, its segment has zero length.
        if (_modeSeen && _maximum >= _modeStart) {
            _appendSegment(_maximum);
        }
        // Also fills _plottable, so it has to come before that set is sorted below.
        _storeSeries();
        _result.availableFields = sorted(_available);
        _result.plottableFields = sorted(_plottable);
        _result.minTimestamp = _minimum;
        _result.maxTimestamp = _maximum;
        _result.success = true;
    }

private:
    struct Series
    {
        int offset;
        char type;
        int index; ///< into _series
    };
    struct TypeState
    {
        explicit TypeState(const MessageFormat &format) : plan(format) {}
        DataFlashRecordPlan plan;
        RecordKind kind = RecordKind::Plain;
        QStringList fullNames; ///< per plan column
        QList<Series> series;  ///< the numeric columns of a type with a time
        bool listed = false;   ///< its names are in the available set
    };

    void _special(RecordKind kind, const uint8_t *payload, const MessageFormat &format, double t)
    {
        // GPS records matter here only until one of them gives the start time. Leaving early
        // spares the others the cost of a field map.
        if (kind == RecordKind::Gps) {
            if (_options.viewerDetails && t >= 0 && _result.startTime.isNull()) {
                _startTime(parseMessage(payload, format), t);
            }
            return;
        }
        const QVariantMap fields = parseMessage(payload, format);
        switch (kind) {
        case RecordKind::Parameter:
            _parameter(fields);
            break;
        case RecordKind::Message:
            _message(fields, t);
            break;
        case RecordKind::Mode:
            _mode(fields, t);
            break;
        case RecordKind::Error: {
            const int subsystem = fields.value(QStringLiteral("Subsys")).toInt();
            const int code = fields.value(QStringLiteral("ECode")).toInt();
            // A caller that supplies its own wording gets it; otherwise the common text is used
            // with the caller's translation context.
            addEvent(_result.events, t, QStringLiteral("error"),
                     _options.errorDescription ? _options.errorDescription(subsystem, code)
                                               : arduPilotErrorText(subsystem, code, _options.context));
            break;
        }
        case RecordKind::Event: {
            // The number can be in a column named Id or Event; with neither present it becomes 0.
            const QVariant id = fields.contains(QStringLiteral("Id")) ? fields.value(QStringLiteral("Id"))
                                                                      : fields.value(QStringLiteral("Event"));
            addEvent(_result.events, t, QStringLiteral("event"), arduPilotEventName(id.toInt(), _options.context));
            break;
        }
        default:
            break;
        }
    }

    // Series with points become the samples and the plottable names.
    void _storeSeries()
    {
        for (size_t i = 0; i < _series.size(); i++) {
            // A series stays empty when none of its records had a time. Its field is then listed
            // as available but not as plottable.
            if (!_series[i].isEmpty()) {
                _plottable.insert(_seriesNames[qsizetype(i)]);
                // take hands the points over to the result, so a Reader can be finished only once.
                _result.samples.insert(_seriesNames[qsizetype(i)], _series[i].take());
            }
        }
        _series.clear();
    }

private:
    void _startTime(const QVariantMap &fields, double t)
    {
        if (!_result.startTime.isNull() || !fields.contains(QStringLiteral("GWk")) || !fields.contains(QStringLiteral("GMS"))) {
            return;
        }
        const int week = fields.value(QStringLiteral("GWk")).toInt();
        const int ms = fields.value(QStringLiteral("GMS")).toInt();
        // Such a week is not accepted as a real date. startTime stays null, so the next GPS record
        // is tried.
        if (week <= 2000) {
            return;
        }
        // GPS week and milliseconds are turned into Unix time by adding the offset of the GPS
        // epoch. Taking off 18 leap seconds and the record's own log time gives the moment the
        // log's clock read zero. Week 2300, 100000000 ms and t = 82 give 1391040000 + 315964800 +
        // 100000 - 18 - 82 = 1707104700 s.
        const double gps = week * 604800.0 + 315964800.0 + ms / 1000.0;
        const double msSinceEpoch = std::trunc((gps - 18.0 - t) * 1000.0);
        _result.startTime = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msSinceEpoch), QTimeZone::utc());
    }

    void _parameter(const QVariantMap &fields)
    {
        const QString name = fields.value(QStringLiteral("Name")).toString();
        if (name.isEmpty()) {
            return;
        }
        // The value can be in a column named Value or Val. Entries are appended without looking
        // for the name, so a parameter logged twice appears twice, in log order.
        const QVariant value = fields.contains(QStringLiteral("Value")) ? fields.value(QStringLiteral("Value"))
                                                                        : fields.value(QStringLiteral("Val"));
        if (!_options.viewerDetails) {
            _result.parameters.append(QVariantMap {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
            return;
        }
        const bool isFloat = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
        _result.parameters.append(QVariantMap {{QStringLiteral("name"), name},
                                               {QStringLiteral("value"), value},
                                               {QStringLiteral("isFloat"), isFloat},
                                               {QStringLiteral("hasDefault"), false},
                                               {QStringLiteral("defaultValue"), QVariant()},
                                               {QStringLiteral("isDefault"), false}});
    }

    void _message(const QVariantMap &fields, double t)
    {
        const QString text = fields.value(QStringLiteral("Message")).toString();
        // Only the first message that names a vehicle sets the type, and the version is looked for
        // in that same message: "V4.5.1" gives major 4 and minor 5. Mode numbers read afterwards
        // are named by this type.
        if (_result.detectedVehicleType.isEmpty()) {
            const QString vehicle = detectVehicleType(text);
            if (!vehicle.isEmpty()) {
                _result.detectedVehicleType = vehicle;
                static const QRegularExpression version(QStringLiteral("V(\\d+)\\.(\\d+)"));
                const QRegularExpressionMatch match = _options.viewerDetails ? version.match(text) : QRegularExpressionMatch();
                if (match.hasMatch()) {
                    _result.firmwareVersionMajor = match.captured(1).toInt();
                    _result.firmwareVersionMinor = match.captured(2).toInt();
                }
            }
        }
        _appendMessage(text, t);
    }

    void _appendMessage(const QString &text, double t)
    {
        if (!text.isEmpty()) {
            _result.messages.append(QVariantMap {{QStringLiteral("time"), t}, {QStringLiteral("text"), text}});
        }
    }

    QString tr(const char *text) const
    {
        return QCoreApplication::translate(_options.context, text);
    }

    void _mode(const QVariantMap &fields, double t)
    {
        const QString raw = fields.value(QStringLiteral("Mode")).toString();
        bool isNumber = false;
        // The field may hold a number or a text. A number is looked up among the modes of the
        // vehicle type found so far, and another text is used as it stands.
        const int number = raw.toInt(&isNumber);
        QString name;
        if (isNumber) {
            name = arduPilotModeName(_result.detectedVehicleType, number);
        } else if (raw.isEmpty()) {
            name = tr("Unknown");
        } else {
            name = raw;
        }
        addEvent(_result.events, t, QStringLiteral("mode"), tr("Mode: %1").arg(name));
        // Without a time the mode still gives an event, but it cannot bound a segment.
        if (t < 0) {
            return;
        }
        // Closes the previous mode before its name and start are overwritten below. Modes at 10,
        // 10 and 25 s in a log ending at 40 s give a segment from 10 to 25 for the second and from
        // 25 to 40 for the third; the first has no length and gets none.
        if (_modeSeen && t > _modeStart) {
            _appendSegment(t);
        }
        _modeName = name;
        _modeStart = t;
        _modeSeen = true;
    }

    void _appendSegment(double end)
    {
        _result.modeSegments.append(QVariantMap {{QStringLiteral("mode"), _modeName},
                                                 {QStringLiteral("start"), _modeStart},
                                                 {QStringLiteral("end"), end}});
    }

    LogParseResult &_result;
    const LogParseCancelFlag &_cancel;
    const ReadOptions &_options;
    // Indexed by the type id of a record; null where the log defines no format for that id.
    std::array<std::unique_ptr<TypeState>, 256> _types;
    QStringList _seriesNames;
    std::vector<LogSeries> _series;
    QSet<QString> _available;
    QSet<QString> _plottable;
    // Both bounds reach the result as -1 when no record had a time.
    double _minimum = -1.0;
    double _maximum = -1.0;
    bool _modeSeen = false;
    QString _modeName;
    double _modeStart = -1.0;
};

} // namespace

LogParseResult parseFile(const QString &filePath, const LogParseProgress &progress, const LogParseCancelFlag &cancel)
{
    return readFile(filePath, progress, cancel, ReadOptions());
}

LogParseResult readFile(const QString &filePath, const LogParseProgress &progress, const LogParseCancelFlag &cancel,
                        const ReadOptions &options)
{
    auto tr = [&options](const char *text) { return QCoreApplication::translate(options.context, text); };
    LogParseResult result;
    result.firmwareType = 2;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        result.errorMessage = tr(options.openFailed);
        return result;
    }
    const qint64 size = file.size();
    // An empty file has nothing to map, so it gets its own message before mapping is tried.
    if (size <= 0) {
        result.errorMessage = tr(options.empty);
        return result;
    }
    const uint8_t *data = file.map(0, size);
    if (!data) {
        result.errorMessage = tr(options.mapFailed);
        return result;
    }
    FormatMap formats;
    // The header is checked only for a caller that wants viewer details; for others the search for
    // FMT records alone decides.
    if (options.viewerDetails && !isDataFlashLog(data, size)) {
        result.errorMessage = tr(QT_TRANSLATE_NOOP("LogFileParser", "File does not appear to be a DataFlash log (invalid header)"));
    } else if (!parseFmtMessages(data, size, formats)) {
        result.errorMessage = tr(QT_TRANSLATE_NOOP("LogFileParser", "No valid FMT messages were found"));
    } else {
        MappedFilePages pages(data, size);
        pages.releaseAll();
        Reader reader(result, formats, cancel, options);
        std::array<qint64, 256> recordsPerType {};
        // This pass only counts. It reports no progress and does not look at the cancel flag, so a
        // cancel during it takes effect in the second pass.
        iterateMessages(data, size, formats, [&](uint8_t type, const uint8_t *, int, const MessageFormat &) {
            recordsPerType[type]++;
            return true;
        });
        pages.releaseAll();
        reader.reserve(recordsPerType);
        iterateMessages(
            data, size, formats,
            [&](uint8_t type, const uint8_t *payload, int, const MessageFormat &format) {
                // The series hold decoded numbers, not pointers into the payload, so what lies
                // before the current record is no longer needed.
                pages.releaseBefore(payload);
                return reader.handle(type, payload, format);
            },
            progress);
        // A cancelled read returns without series, success or error text, though events, messages
        // and parameters gathered so far stay in the result.
        if (!isCancelled(cancel)) {
            reader.finish();
        }
    }
    // Done after the block above has ended, so the Reader and the page helper are gone before the
    // mapping is. The cast is needed because unmap takes a non-const pointer.
    file.unmap(const_cast<uint8_t *>(data));
    return result;
}

namespace {

// A CAM record; no position when "Lat" or "Lng" is missing.
bool camRecordToGeoTag(const QVariantMap &fields, GeoTagData &tag)
{
    if (!fields.contains(QStringLiteral("Lat")) || !fields.contains(QStringLiteral("Lng"))) {
        return false;
    }
    const auto value = [&fields](const char *name) { return fields.value(QLatin1String(name)); };
    if (fields.contains(QStringLiteral("TimeUS"))) {
        // Microseconds become whole seconds, rounded down: 12345678 gives 12.
        tag.timestamp = qint64(value("TimeUS").toULongLong() / 1000000u);
    }
    tag.imageSequence = value("Img").toUInt();
    // Alt is preferred and GPSAlt is the fallback; with neither, the altitude becomes 0.
    const QVariant altitude = fields.contains(QStringLiteral("Alt")) ? value("Alt") : value("GPSAlt");
    tag.coordinate = QGeoCoordinate(value("Lat").toDouble(), value("Lng").toDouble(), altitude.toDouble());
    // A quaternion is built from half angles in radians, so this factor halves and converts in one
    // step. A yaw of 90 degrees alone becomes 0.785, whose cosine and sine are both 0.707, and
    // gives the quaternion (0.707, 0, 0, 0.707) with the scalar first.
    constexpr float kHalfDegree = 0.5f * 3.1415927f / 180.0f;
    const float roll = float(value("R").toDouble()) * kHalfDegree;
    const float pitch = float(value("P").toDouble()) * kHalfDegree;
    const float yaw = float(value("Y").toDouble()) * kHalfDegree;
    const float cr = std::cos(roll), sr = std::sin(roll);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    tag.attitude = QQuaternion(cr * cp * cy + sr * sp * sy, sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy,
                               cr * cp * sy - sr * sp * cy);
    tag.captureResult = 1;
    // A latitude beyond 90 or a longitude beyond 180 degrees makes the coordinate invalid. The tag
    // is already filled by then, so the caller has to go by the return value.
    return tag.coordinate.isValid();
}

} // namespace

bool getTagsFromLog(const char *data, qint64 size, QList<GeoTagData> &tags, QString &errorMessage)
{
    // Cleared before the first check, so a failed call leaves no tags from an earlier one.
    tags.clear();
    const auto *bytes = reinterpret_cast<const uint8_t *>(data);
    if (!data || !isDataFlashLog(bytes, size)) {
        errorMessage = QStringLiteral("Invalid DataFlash log format");
        return false;
    }
    FormatMap formats;
    if (!parseFmtMessages(bytes, size, formats)) {
        errorMessage = QStringLiteral("No message formats found in log");
        return false;
    }
    // 0 stands for no CAM format found.
    uint8_t cameraType = 0;
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        if (it->name == QLatin1String("CAM")) {
            cameraType = it.key();
            qCDebug(DataFlashParserLog) << "Found CAM format:" << it->format << "columns:" << it->columns;
            break;
        }
    }
    if (cameraType == 0) {
        errorMessage = QStringLiteral("No CAM (camera) messages found in log");
        return false;
    }
    // The callback returns true throughout, so a CAM record without a valid position is skipped
    // and does not end the search.
    iterateMessages(bytes, size, formats, [&](uint8_t type, const uint8_t *payload, int, const MessageFormat &format) {
        if (type == cameraType) {
            GeoTagData tag;
            if (camRecordToGeoTag(parseMessage(payload, format), tag)) {
                tags.append(tag);
            }
        }
        return true;
    });
    // A log whose CAM records all lack a valid position counts as a failure too, so a return of
    // true means at least one tag.
    if (tags.isEmpty()) {
        errorMessage = QStringLiteral("No valid camera capture events found in log");
        return false;
    }
    qCDebug(DataFlashParserLog) << "Parsed" << tags.size() << "camera capture events";
    return true;
}

} // namespace DataFlashParser
