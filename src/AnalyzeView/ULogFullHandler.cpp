/*
 * Turns the callbacks of a ULog reader into a LogParseResult. Formats are collected first and
 * resolved in onHeaderComplete; subscriptions bind message ids to formats, and onData appends the
 * plottable fields to their series. The first message of an id builds its field tables, which
 * later messages reuse. After the last message storeSeries moves the series into the result. Only
 * then can finalize run, because it derives modes, vehicle type and field lists from those samples
 * and from the flags that storeSeries leaves.
 */
#include "ULogFullHandler.h"

#include "Exception.h"
#include "TypedDataView.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

ZVT_LOGGING_CATEGORY(ULogFullHandlerLog, "AnalyzeView.ULogFullHandler")

namespace {

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Only a single number can be drawn: a negative arrayLength marks a field that is not an array,
// and text and nested formats have no scalar value. The other fields are still listed by name,
// without a series.
bool isPlottableType(const ulog_cpp::Field &field)
{
    const ulog_cpp::BasicType type = field.type().type;
    return field.arrayLength() < 0 && type != ulog_cpp::BasicType::Char && type != ulog_cpp::BasicType::Nested;
}

// prefix followed by the UTF-8 name, made in one piece when the name is ASCII.
QString joinedName(const QString &prefix, const std::string &name)
{
    const bool ascii = std::all_of(name.cbegin(), name.cend(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        return prefix + fromUtf8(name);
    }
    // Each ASCII byte becomes one UTF-16 unit, so the length is known beforehand: a prefix of 11
    // and a name of 5 make 16. The string starts uninitialized, and the two copies together fill
    // every position.
    QString joined(prefix.size() + qsizetype(name.size()), Qt::Uninitialized);
    QChar *out = std::copy(prefix.cbegin(), prefix.cend(), joined.data());
    for (const char c : name) {
        *out++ = QChar(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return joined;
}

// The value truncated toward zero, kept inside the range of int.
int truncateToInt(double value)
{
    // NaN becomes -1, which _modeSegments treats as no mode. The clamp comes before the cast
    // because casting a double outside int's range is undefined. So 3.9 gives 3, -0.5 gives 0 and
    // 1e12 gives 2147483647.
    if (std::isnan(value)) {
        return -1;
    }
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// A record with the keys of prototype and the values given in the order of those keys: the prototype's map is
// copied node for node, without a search or a rebalancing, and the values are moved in.
template<size_t N>
QVariantMap recordLike(const std::map<QString, QVariant> &prototype, std::array<QVariant, N> &&values)
{
    // Values meet their keys by position alone, and std::map iterates in sorted order, so a caller
    // has to list its values alphabetically by key. More values than keys would step past the end
    // of the map; the assert checks this in debug builds only.
    Q_ASSERT(prototype.size() == N);
    std::map<QString, QVariant> map(prototype);
    auto entry = map.begin();
    for (QVariant &value : values) {
        (entry++)->second = std::move(value);
    }
    return QVariantMap(std::move(map));
}

// The keys of a parameter's record, without and with its default.
const std::map<QString, QVariant> &parameterKeys()
{
    static const std::map<QString, QVariant> keys = {
        {QStringLiteral("isFloat"), {}}, {QStringLiteral("name"), {}}, {QStringLiteral("value"), {}}};
    return keys;
}

const std::map<QString, QVariant> &parameterWithDefaultKeys()
{
    // Iterated as defaultValue, hasDefault, isDefault, isFloat, name, value, the order in which
    // _applyDefaults passes them. A key added here shifts the positions there.
    static const std::map<QString, QVariant> keys = {
        {QStringLiteral("defaultValue"), {}}, {QStringLiteral("hasDefault"), {}}, {QStringLiteral("isDefault"), {}},
        {QStringLiteral("isFloat"), {}},      {QStringLiteral("name"), {}},       {QStringLiteral("value"), {}}};
    return keys;
}

// Each scalar of a run of one type, read at its place and appended to its series.
template<ulog_cpp::BasicType kType, typename Scalar>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void appendScalars(const Scalar *scalar, const Scalar *end, const uint8_t *data, double time)
{
    // The length is not checked here, so the caller must know that the message reaches past every
    // field of the run. The type is a template argument and is thus chosen once for a run, not for
    // each value.
    for (; scalar != end; ++scalar) {
        scalar->series->append(time, ulog_cpp::FieldValue::readScalar<double>(kType, data + scalar->offset));
    }
}

bool nearlyEqual(double value, double defaultValue)
{
    // Equality comes first and also covers a default of 0, for which no relative tolerance exists.
    // Otherwise the difference may be 1e-12 of the smaller magnitude: against 1000, a value off by
    // 1e-10 passes (100 <= 1000) and one off by 1e-8 does not (10000 > 1000).
    if (value == defaultValue) {
        return true;
    }
    return std::fabs(defaultValue) > 1e-12
           && std::fabs(value - defaultValue) * 1e12 <= std::min(std::fabs(value), std::fabs(defaultValue));
}

} // namespace

ULogFullHandler::ULogFullHandler(LogParseResult &result, const QList<qint64> &expectedData, qint64 fileSize)
    : _result(result)
    , _expectedData(expectedData)
    , _fileSize(fileSize)
    , _reserveLeft(fileSize)
{
}

QString ULogFullHandler::navStateName(int state)
{
    static const QHash<int, QString> names = {
        {0, "Manual"}, {1, "Altitude"}, {2, "Position"}, {3, "Mission"}, {4, "Hold"}, {5, "Return"},
        {6, "Position Slow"}, {8, "Altitude Cruise"}, {10, "Acro"}, {12, "Descend"}, {13, "Termination"},
        {14, "Offboard"}, {15, "Stabilized"}, {17, "Takeoff"}, {18, "Land"}, {19, "Follow Target"},
        {20, "Precision Land"}, {21, "Orbit"}, {22, "VTOL Takeoff"},
    };
    // A number missing from the table stays visible: 7 becomes Mode 7.
    const auto found = names.constFind(state);
    return found != names.constEnd() ? *found : QStringLiteral("Mode %1").arg(state);
}

void ULogFullHandler::onHeaderComplete()
{
    _headerComplete = true;
    // Room for a series of every field of every format at once.
    qsizetype fields = 0;
    for (const auto &entry : _formats) {
        fields += qsizetype(entry.second->fields().size());
    }
    _seriesByName.reserve(fields);
    // Each format on its own: one that cannot be resolved stays so, and every other one is still read.
    for (const auto &entry : _formats) {
        try {
            // Resolving needs the complete set, since a field's type may be another format.
            // _buildFields later uses only fields whose definition is resolved.
            entry.second->resolveDefinition(_formats);
        } catch (const ulog_cpp::ExceptionBase &error) {
            qCWarning(ULogFullHandlerLog) << "Message format" << fromUtf8(entry.first)
                                          << "left unresolved:" << error.what();
        }
    }
}

void ULogFullHandler::onError(const std::string &message, bool isRecoverable)
{
    qCWarning(ULogFullHandlerLog) << "ULog parse error:" << fromUtf8(message);
    // A recoverable error is only logged. Of the fatal ones the first keeps its place in
    // errorMessage, and later ones do not overwrite it.
    if (!isRecoverable) {
        _fatalError = true;
        if (_result.errorMessage.isEmpty()) {
            _result.errorMessage = fromUtf8(message);
        }
    }
}

void ULogFullHandler::onFormat(const ulog_cpp::MessageFormat &format)
{
    // A format that repeats a name replaces the earlier one in the map, while a subscription made
    // before that keeps the old one through its shared pointer.
    _formats[format.name()] = std::make_shared<ulog_cpp::MessageFormat>(format);
}

void ULogFullHandler::onFormatTaken(ulog_cpp::MessageFormat &&format)
{
    // The name is copied before the format is moved from. The right side of an assignment is
    // evaluated first, so a name read inside the brackets would come from a format already
    // emptied.
    std::string name = format.name();
    _formats[std::move(name)] = std::make_shared<ulog_cpp::MessageFormat>(std::move(format));
}

void ULogFullHandler::onSubscription(const ulog_cpp::Subscription &subscription)
{
    const auto found = _formats.find(subscription.messageName);
    if (found == _formats.end()) {
        return;
    }
    SubscriptionEntry entry;
    entry.format = found->second;
    entry.multiId = subscription.multiId;
    entry.messageName = fromUtf8(subscription.messageName);
    SubscriptionEntry &stored = _subscriptions[subscription.msgId];
    stored = std::move(entry);
    // The table gives onData its entry by index instead of by a search. It grows to the highest id
    // seen: id 5 in an empty table makes 6 slots, with 0 to 4 null. Its pointers lead into
    // _subscriptions, so the stored entries must not change their address.
    if (_subscriptionById.size() <= subscription.msgId) {
        _subscriptionById.resize(size_t(subscription.msgId) + 1, nullptr);
    }
    _subscriptionById[subscription.msgId] = &stored;
}

// Runs at the first message of an id and not at its subscription, so a topic without data lists no
// names and reserves no memory.
void ULogFullHandler::_buildFields(SubscriptionEntry &entry, uint16_t msgId)
{
    entry.fieldsBuilt = true;
    entry.fields.reserve(qsizetype(entry.format->fields().size()));
    entry.seriesFields.reserve(qsizetype(entry.format->fields().size()));
    // No more messages than the file has room for at the format's size.
    qint64 messageBytes = 5;
    // An 8-byte timestamp and two floats make 5 + 8 + 4 + 4 = 21, so a file of 2100 bytes allows
    // 100 messages. The array length is raised to 1 because it is negative for a plain field. The
    // start value also keeps the division below from dividing by zero.
    for (const auto &field : entry.format->fields()) {
        if (field->definitionResolved()) {
            messageBytes += qint64(field->type().size) * std::max<int32_t>(field->arrayLength(), 1);
        }
    }
    // An id beyond the end of _expectedData reads as 0, which only means that nothing is reserved
    // for it.
    const qint64 expected = std::min(_expectedData.value(msgId), _fileSize / messageBytes);
    // Instance 0 carries no number, the others do: sensor_gps. and sensor_gps[1]. are two
    // prefixes. Subscriptions that arrive at the same prefix share one list of names.
    const QString prefix = entry.multiId == 0
                               ? entry.messageName + QLatin1Char('.')
                               : QStringLiteral("%1[%2].").arg(entry.messageName).arg(entry.multiId);
    entry.listed = &_listedByPrefix[prefix];
    const auto timestamp = entry.format->field("timestamp");
    // A format without a timestamp is still read, but its values have no time and reach no series.
    // If the timestamp exists but is unresolved, onData rejects every message of the id.
    entry.timestamp = timestamp && timestamp->definitionResolved() ? timestamp.get() : nullptr;
    entry.timestampUnresolved = timestamp && !entry.timestamp;
    entry.isGps = entry.messageName == QLatin1String("sensor_gps")
                  || entry.messageName == QLatin1String("vehicle_gps_position");
    const auto utc = entry.format->field("time_utc_usec");
    entry.utc = entry.isGps && utc ? utc.get() : nullptr;
    for (const auto &field : entry.format->fields()) {
        if (field->name().rfind("_padding", 0) == 0 || field->name() == "timestamp" || !field->definitionResolved()) {
            continue;
        }
        FieldEntry fieldEntry {field.get(), joinedName(prefix, field->name())};
        if (isPlottableType(*field)) {
            // The SeriesField points straight at an element of _series, so that container has to
            // keep its elements in place while later names are added.
            fieldEntry.series = _seriesIndex(fieldEntry.fullName);
            SeriesField seriesField {field.get(), &_series[size_t(fieldEntry.series)]};
            // seriesEnd is the end of the furthest scalar: a float at 8 gives 12, and a one-byte
            // field at 12 raises it to 13. A field without a fixed offset sets it to -1, where it
            // stays, and the whole format is then read through the view.
            if (field->arrayLength() < 0 && field->offsetInMessage() >= 0 && entry.seriesEnd >= 0) {
                seriesField.offset = field->offsetInMessage();
                seriesField.type = field->type().type;
                entry.seriesEnd = std::max<int64_t>(entry.seriesEnd, int64_t(seriesField.offset) + field->type().size);
            } else {
                entry.seriesEnd = -1;
            }
            entry.seriesFields.append(seriesField);
            // All series draw on one budget that starts at the file size, so many wide formats
            // together cannot reserve without bound. With 1000 left, two series that expect 600
            // get 600 and 400; later ones get 0 and grow as they fill.
            const qint64 room = std::min(expected, _reserveLeft);
            _reserveLeft -= room;
            seriesField.series->reserve(room);
        }
        entry.fields.append(fieldEntry);
    }
    if (entry.seriesEnd >= 0) {
        _buildRuns(entry);
    }
}

void ULogFullHandler::_buildRuns(SubscriptionEntry &entry)
{
    QList<SeriesField> order = entry.seriesFields;
    std::vector<const LogSeries *> series;
    series.reserve(size_t(order.size()));
    for (const SeriesField &field : std::as_const(order)) {
        series.push_back(field.series);
    }
    std::sort(series.begin(), series.end());
    // Sorting by type is possible only when every scalar has its own series, since the order of
    // points within a series then cannot change. If two fields share one, the format's order is
    // kept. Sorted, types A, B, A become A, A, B with the runs 0 to 2 and 2 to 3; unsorted they
    // would make three runs.
    if (std::adjacent_find(series.begin(), series.end()) == series.end()) {
        std::stable_sort(order.begin(), order.end(),
                         [](const SeriesField &a, const SeriesField &b) { return a.type < b.type; });
    }
    entry.placed.reserve(size_t(order.size()));
    for (const SeriesField &field : std::as_const(order)) {
        const auto at = int32_t(entry.placed.size());
        if (entry.runs.empty() || entry.runs.back().type != field.type) {
            entry.runs.push_back({field.type, at, at});
        }
        entry.placed.push_back({field.series, field.offset});
        entry.runs.back().end = at + 1;
    }
}

int ULogFullHandler::_seriesIndex(const QString &fullName)
{
    // The hash holds the index plus 1, because a name it has not seen reads as 0. The first name
    // therefore stores 1 and returns 0. _seriesNames and _series grow together, and storeSeries
    // pairs them by position.
    int &slot = _seriesByName[fullName];
    if (slot == 0) {
        _seriesNames.append(fullName);
        _series.emplace_back();
        slot = int(_series.size());
    }
    return slot - 1;
}

void ULogFullHandler::onData(const ulog_cpp::DataMessage &data)
{
    if (!_headerComplete) {
        return;
    }
    SubscriptionEntry *found = data.msgId < _subscriptionById.size() ? _subscriptionById[data.msgId] : nullptr;
    if (!found || !found->format) {
        return;
    }
    SubscriptionEntry &entry = *found;
    if (!entry.fieldsBuilt) {
        _buildFields(entry, data.msgId);
    }
    const ulog_cpp::TypedDataView view(data, *entry.format);
    try {
        if (entry.timestampUnresolved) {
            throw ulog_cpp::ParsingException("Field definition not resolved");
        }
        // -1 stands for no time: such a message is counted but adds no point and leaves the time
        // range alone. Timestamps are in microseconds, so 1500000 becomes 1.5 seconds.
        double time = -1.0;
        if (entry.timestamp) {
            time = static_cast<double>(view.value(*entry.timestamp).scalarAs<uint64_t>()) / 1e6;
            // onDropout starts its gap here, whichever message id the time came from.
            _lastTimestamp = time;
        }
        if (entry.utc && time >= 0 && _result.startTime.isNull()) {
            const uint64_t utc = view.value("time_utc_usec").as<uint64_t>();
            const uint64_t timestamp = view.value("timestamp").as<uint64_t>();
            // UTC less the time since boot is the moment of boot: 5000000 and 2000000 give 3000 ms
            // after the epoch. A utc of 0 is taken as not known, and the comparison keeps the
            // unsigned difference from wrapping. In both cases a later GPS message can still set
            // the start.
            if (utc != 0 && utc >= timestamp) {
                _result.startTime = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>((utc - timestamp) / 1000),
                                                                   QTimeZone::utc());
            }
        }
        if (!entry.allListed) {
            // Names are listed field by field up to a field that cannot be read, until one message was read whole.
            for (FieldEntry &field : entry.fields) {
                if (!field.listed) {
                    // Set before the value is read, so a field that throws is listed once and not
                    // again at the next message.
                    field.listed = true;
                    entry.listed->append({field.fullName, field.series});
                }
                if (field.series >= 0 && time >= 0) {
                    _series[size_t(field.series)].append(time, view.value(*field.field).scalarAs<double>());
                }
            }
            entry.allListed = true;
        } else if (time >= 0) {
            if (entry.seriesEnd >= 0 && int64_t(data.size) >= entry.seriesEnd) {
                // Every field is in the message: each value is read at its place without a check of its own, a
                // run of one type at a time.
                const PlacedScalar *placed = entry.placed.data();
                for (const ScalarRun &run : entry.runs) {
                    const PlacedScalar *begin = placed + run.begin;
                    const PlacedScalar *end = placed + run.end;
                    using ulog_cpp::BasicType;
                    switch (run.type) {
                    case BasicType::Int8: appendScalars<BasicType::Int8>(begin, end, data.data, time); break;
                    case BasicType::UInt8: appendScalars<BasicType::UInt8>(begin, end, data.data, time); break;
                    case BasicType::Int16: appendScalars<BasicType::Int16>(begin, end, data.data, time); break;
                    case BasicType::UInt16: appendScalars<BasicType::UInt16>(begin, end, data.data, time); break;
                    case BasicType::Int32: appendScalars<BasicType::Int32>(begin, end, data.data, time); break;
                    case BasicType::UInt32: appendScalars<BasicType::UInt32>(begin, end, data.data, time); break;
                    case BasicType::Int64: appendScalars<BasicType::Int64>(begin, end, data.data, time); break;
                    case BasicType::UInt64: appendScalars<BasicType::UInt64>(begin, end, data.data, time); break;
                    case BasicType::Float: appendScalars<BasicType::Float>(begin, end, data.data, time); break;
                    case BasicType::Double: appendScalars<BasicType::Double>(begin, end, data.data, time); break;
                    case BasicType::Char: appendScalars<BasicType::Char>(begin, end, data.data, time); break;
                    case BasicType::Bool: appendScalars<BasicType::Bool>(begin, end, data.data, time); break;
                    case BasicType::Nested: appendScalars<BasicType::Nested>(begin, end, data.data, time); break;
                    }
                }
            } else {
                // Taken by a message shorter than seriesEnd and by a format that has a field
                // without a fixed offset. A value that throws here ends the message in the catch
                // below.
                for (const SeriesField &field : std::as_const(entry.seriesFields)) {
                    field.series->append(time, view.value(*field.field).scalarAs<double>());
                }
            }
        }
        // Reached only when nothing above threw, so a message that fails to decode is neither
        // counted nor part of the time range.
        _result.sampleCount++;
        if (time >= 0) {
            // A negative minimum means that no time has been seen yet.
            if (_result.minTimestamp < 0 || _result.minTimestamp > time) {
                _result.minTimestamp = time;
            }
            _result.maxTimestamp = std::max(_result.maxTimestamp, time);
        }
    } catch (const std::exception &error) {
        qCWarning(ULogFullHandlerLog) << "Failed to decode data message:" << error.what();
    }
}

void ULogFullHandler::onLogging(const ulog_cpp::LoggingMessage &logging)
{
    const QString text = fromUtf8(logging.message);
    if (text.isEmpty()) {
        return;
    }
    const double time = static_cast<double>(logging.timestamp) / 1e6;
    _result.messages.append(QVariantMap {{QStringLiteral("time"), time}, {QStringLiteral("text"), text}});
    // Levels are digit characters: 4 becomes a warning and 0 to 3 an error. A message at level 6
    // is kept in messages but makes no event.
    if (logging.logLevel >= '0' && logging.logLevel <= '4') {
        _result.events.append(QVariantMap {
            {QStringLiteral("time"), time},
            {QStringLiteral("type"), logging.logLevel == '4' ? QStringLiteral("warning") : QStringLiteral("error")},
            {QStringLiteral("description"), text}});
    }
}

void ULogFullHandler::onParameter(const ulog_cpp::InfoMessage &parameter)
{
    const QString name = fromUtf8(parameter.field->name());
    if (name.isEmpty()) {
        return;
    }
    QVariant value;
    bool isFloat = false;
    try {
        value = ulog_cpp::FieldValue(*parameter.field, parameter.value.data(),
                                     parameter.value.data() + parameter.value.size())
                    .scalarAs<double>();
        isFloat = parameter.field->type().type == ulog_cpp::BasicType::Float;
    } catch (const std::exception &) {
        // The parameter is kept without a value, so its name still appears in the result. An
        // invalid value is never reported as equal to its default.
        value = QVariant();
    }
    _parameters.push_back({name, value, isFloat});
}

// Writes the short records, without default information, and empties _parameters, so a later
// finalize adds no second record for them.
void ULogFullHandler::storeParameters()
{
    for (Parameter &parameter : _parameters) {
        _result.parameters.append(recordLike<3>(
            parameterKeys(), {parameter.isFloat, std::move(parameter.name), std::move(parameter.value)}));
    }
    _parameters.clear();
}

void ULogFullHandler::onParameterDefault(const ulog_cpp::ParameterDefaultMessage &parameter)
{
    const QString name = fromUtf8(parameter.field->name());
    // Defaults count only when the lowest bit of defaultTypes is set: 3 passes and 2 does not. A
    // later default for the same name replaces the earlier one, and one that cannot be decoded is
    // left out.
    if (name.isEmpty() || (parameter.defaultTypes & 0x1) == 0) {
        return;
    }
    try {
        _defaults.insert(name, ulog_cpp::FieldValue(*parameter.field, parameter.value.data(),
                                                    parameter.value.data() + parameter.value.size())
                                   .scalarAs<double>());
    } catch (const std::exception &) {
    }
}

void ULogFullHandler::onDropout(const ulog_cpp::DropoutMessage &dropout)
{
    // A dropout brings only its length, so it is placed after the last data time: 12.0 s and 250
    // ms give 12.0 to 12.25. Before the first timestamp there is nothing to place it by.
    if (_lastTimestamp < 0) {
        return;
    }
    _result.dropouts.append(QVariantMap {{QStringLiteral("start"), _lastTimestamp},
                                         {QStringLiteral("end"), _lastTimestamp + dropout.durationMs / 1e3}});
}

void ULogFullHandler::_listFields()
{
    // Sorted, each name once; a name is plottable when its series has points (filtering keeps the order).
    const auto add = [this](QList<ListedName> &names, qsizetype skip) {
        std::sort(names.begin(), names.end(), [skip](const ListedName &a, const ListedName &b) {
            // Names with a common prefix sort the same without it, so the comparison starts behind
            // it. For a mixed list skip is 0.
            return QStringView(a.name).mid(skip) < QStringView(b.name).mid(skip);
        });
        for (qsizetype i = 0; i < names.size();) {
            const QString &name = names.at(i).name;
            int series = -1;
            // Equal names are neighbours after the sort and are merged. The largest index wins, so
            // -1 from a field without a series does not hide a series that another entry has.
            for (; i < names.size() && names.at(i).name == name; i++) {
                series = std::max(series, names.at(i).series);
            }
            _result.availableFields.append(name);
            if (series >= 0 && size_t(series) < _seriesHasPoints.size() && _seriesHasPoints[size_t(series)]) {
                _result.plottableFields.append(name);
            }
        }
    };
    // Every name is its prefix and a field name. When no prefix begins the next one in order (then none begins
    // any other), the names sort by prefix first and then by what follows it: each prefix's names are sorted on
    // their own, past the prefix they share.
    bool prefixFree = true;
    qsizetype count = 0;
    for (auto it = _listedByPrefix.cbegin(); it != _listedByPrefix.cend(); ++it) {
        count += it->second.size();
        const auto next = std::next(it);
        // With the prefixes a. and a.b. the name a.z belongs to the first but sorts after a.b.c of
        // the second, so going prefix by prefix would break the order. All names are then joined
        // and sorted as a whole.
        if (next != _listedByPrefix.cend() && next->first.startsWith(it->first)) {
            prefixFree = false;
        }
    }
    _result.availableFields.reserve(count);
    if (prefixFree) {
        for (auto &[prefix, names] : _listedByPrefix) {
            add(names, prefix.size());
        }
        return;
    }
    QList<ListedName> all;
    all.reserve(count);
    for (const auto &entry : _listedByPrefix) {
        all.append(entry.second);
    }
    add(all, 0);
}

void ULogFullHandler::_modeSegments()
{
    const auto found = _result.samples.constFind(QStringLiteral("vehicle_status.nav_state"));
    if (found == _result.samples.constEnd()) {
        return;
    }
    int previous = -1;
    double start = -1.0;
    QString name;
    auto append = [&](double end) {
        _result.modeSegments.append(QVariantMap {
            {QStringLiteral("mode"), name}, {QStringLiteral("start"), start}, {QStringLiteral("end"), end}});
    };
    for (const QPointF &point : *found) {
        const int state = truncateToInt(point.y());
        if (state == previous) {
            continue;
        }
        // A negative state closes the segment before it but opens none, which leaves a gap until
        // the next valid state.
        if (previous >= 0 && start >= 0) {
            append(point.x());
        }
        start = point.x();
        name = navStateName(state);
        previous = state;
    }
    // The last mode has no following change, so it lasts until the latest time of any message in
    // the log.
    if (previous >= 0 && start >= 0 && start <= _result.maxTimestamp) {
        append(_result.maxTimestamp);
    }
}

void ULogFullHandler::_applyDefaults()
{
    _result.parameters.reserve(_result.parameters.size() + qsizetype(_parameters.size()));
    for (Parameter &parameter : _parameters) {
        const auto found = _defaults.constFind(parameter.name);
        const bool hasDefault = found != _defaults.constEnd();
        const QVariant &value = parameter.value;
        // Has to be worked out before the record is built, because that step moves the value out
        // of the parameter. Without a default, or with an unreadable value, the answer is false.
        const bool isDefault = hasDefault && value.isValid() && value.canConvert<double>()
                               && nearlyEqual(value.toDouble(), *found);
        _result.parameters.append(recordLike<6>(parameterWithDefaultKeys(),
                                                {hasDefault ? QVariant(*found) : QVariant(), hasDefault, isDefault,
                                                 parameter.isFloat, std::move(parameter.name),
                                                 std::move(parameter.value)}));
    }
    _parameters.clear();
}

void ULogFullHandler::storeSeries()
{
    _result.samples.reserve(_result.samples.size() + qsizetype(_series.size()));
    // _listFields looks up these flags by series index after _series itself is gone. A series
    // without points gets no samples entry and is not listed as plottable.
    _seriesHasPoints.assign(_series.size(), false);
    for (size_t i = 0; i < _series.size(); i++) {
        if (!_series[i].isEmpty()) {
            _seriesHasPoints[i] = true;
            _result.samples.insert(_seriesNames[qsizetype(i)], _series[i].take());
        }
    }
    // The subscription entries still point at these series, so no data message may follow this
    // call.
    _series.clear();
    _seriesByName.clear();
    _seriesNames.clear();
}

void ULogFullHandler::finalize()
{
    const auto vehicleType = _result.samples.constFind(QStringLiteral("vehicle_status.vehicle_type"));
    if (vehicleType != _result.samples.constEnd() && !vehicleType->isEmpty()) {
        static const QHash<int, QString> types = {
            {1, "Multirotor/Helicopter"}, {2, "Fixed Wing"}, {3, "Rover"}, {4, "Airship"}};
        // The first sample alone decides. A code missing from the table leaves detectedVehicleType
        // as it was.
        const int type = truncateToInt(vehicleType->first().y());
        if (types.contains(type)) {
            _result.detectedVehicleType = types.value(type);
        }
    }
    _modeSegments();
    _listFields();
    _applyDefaults();
    _result.firmwareType = 1;
    _result.success = true;
}
