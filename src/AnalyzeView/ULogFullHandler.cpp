#include "ULogFullHandler.h"

#include "Exception.h"
#include "TypedDataView.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QTimeZone>

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(ULogFullHandlerLog, "AnalyzeView.ULogFullHandler")

namespace {

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isPlottableType(const ulog_cpp::Field &field)
{
    const ulog_cpp::BasicType type = field.type().type;
    return field.arrayLength() < 0 && type != ulog_cpp::BasicType::Char && type != ulog_cpp::BasicType::Nested;
}

QStringList sorted(const QSet<QString> &names)
{
    QStringList list(names.cbegin(), names.cend());
    std::sort(list.begin(), list.end());
    return list;
}

// The value truncated toward zero, kept inside the range of int.
int truncateToInt(double value)
{
    if (std::isnan(value)) {
        return -1;
    }
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

bool nearlyEqual(double value, double defaultValue)
{
    if (value == defaultValue) {
        return true;
    }
    return std::fabs(defaultValue) > 1e-12
           && std::fabs(value - defaultValue) * 1e12 <= std::min(std::fabs(value), std::fabs(defaultValue));
}

} // namespace

ULogFullHandler::ULogFullHandler(LogParseResult &result)
    : _result(result)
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
    const auto found = names.constFind(state);
    return found != names.constEnd() ? *found : QStringLiteral("Mode %1").arg(state);
}

void ULogFullHandler::onHeaderComplete()
{
    _headerComplete = true;
    // Each format on its own: one that cannot be resolved stays so, and every other one is still read.
    for (const auto &entry : _formats) {
        try {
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
    if (!isRecoverable) {
        _fatalError = true;
        if (_result.errorMessage.isEmpty()) {
            _result.errorMessage = fromUtf8(message);
        }
    }
}

void ULogFullHandler::onFormat(const ulog_cpp::MessageFormat &format)
{
    _formats[format.name()] = std::make_shared<ulog_cpp::MessageFormat>(format);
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
    _subscriptions[subscription.msgId] = std::move(entry);
}

void ULogFullHandler::_buildFields(SubscriptionEntry &entry)
{
    entry.fieldsBuilt = true;
    const QString prefix = entry.multiId == 0
                               ? entry.messageName + QLatin1Char('.')
                               : QStringLiteral("%1[%2].").arg(entry.messageName).arg(entry.multiId);
    const auto timestamp = entry.format->field("timestamp");
    entry.timestamp = timestamp && timestamp->definitionResolved() ? timestamp.get() : nullptr;
    entry.isGps = entry.messageName == QLatin1String("sensor_gps")
                  || entry.messageName == QLatin1String("vehicle_gps_position");
    for (const auto &field : entry.format->fields()) {
        if (field->name().rfind("_padding", 0) == 0 || field->name() == "timestamp" || !field->definitionResolved()) {
            continue;
        }
        entry.fields.append(FieldEntry {field.get(), prefix + fromUtf8(field->name()), isPlottableType(*field)});
    }
}

void ULogFullHandler::onData(const ulog_cpp::DataMessage &data)
{
    if (!_headerComplete) {
        return;
    }
    const auto found = _subscriptions.find(data.msgId);
    if (found == _subscriptions.end() || !found->second.format) {
        return;
    }
    SubscriptionEntry &entry = found->second;
    if (!entry.fieldsBuilt) {
        _buildFields(entry);
    }
    const ulog_cpp::TypedDataView view(data, *entry.format);
    try {
        if (entry.format->field("timestamp") && !entry.timestamp) {
            throw ulog_cpp::ParsingException("Field definition not resolved");
        }
        double time = -1.0;
        if (entry.timestamp) {
            time = static_cast<double>(view.value(*entry.timestamp).as<uint64_t>()) / 1e6;
            _lastTimestamp = time;
        }
        if (_result.startTime.isNull() && time >= 0 && entry.isGps) {
            const auto utcField = entry.format->field("time_utc_usec");
            if (utcField) {
                const uint64_t utc = view.value("time_utc_usec").as<uint64_t>();
                const uint64_t timestamp = view.value("timestamp").as<uint64_t>();
                if (utc != 0 && utc >= timestamp) {
                    _result.startTime = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>((utc - timestamp) / 1000),
                                                                       QTimeZone::utc());
                }
            }
        }
        for (const FieldEntry &field : std::as_const(entry.fields)) {
            _allFields.insert(field.fullName);
            if (field.plottable && time >= 0) {
                const double value = view.value(*field.field).as<double>();
                _result.samples[field.fullName].append(QPointF(time, value));
                _plottableFields.insert(field.fullName);
            }
        }
        _result.sampleCount++;
        if (time >= 0) {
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
                    .as<double>();
        isFloat = parameter.field->type().type == ulog_cpp::BasicType::Float;
    } catch (const std::exception &) {
        value = QVariant();
    }
    _result.parameters.append(QVariantMap {
        {QStringLiteral("name"), name}, {QStringLiteral("value"), value}, {QStringLiteral("isFloat"), isFloat}});
}

void ULogFullHandler::onParameterDefault(const ulog_cpp::ParameterDefaultMessage &parameter)
{
    const QString name = fromUtf8(parameter.field->name());
    if (name.isEmpty() || (parameter.defaultTypes & 0x1) == 0) {
        return;
    }
    try {
        _defaults.insert(name, ulog_cpp::FieldValue(*parameter.field, parameter.value.data(),
                                                    parameter.value.data() + parameter.value.size())
                                   .as<double>());
    } catch (const std::exception &) {
    }
}

void ULogFullHandler::onDropout(const ulog_cpp::DropoutMessage &dropout)
{
    if (_lastTimestamp < 0) {
        return;
    }
    _result.dropouts.append(QVariantMap {{QStringLiteral("start"), _lastTimestamp},
                                         {QStringLiteral("end"), _lastTimestamp + dropout.durationMs / 1e3}});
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
        if (previous >= 0 && start >= 0) {
            append(point.x());
        }
        start = point.x();
        name = navStateName(state);
        previous = state;
    }
    if (previous >= 0 && start >= 0 && start <= _result.maxTimestamp) {
        append(_result.maxTimestamp);
    }
}

void ULogFullHandler::_applyDefaults()
{
    for (QVariant &record : _result.parameters) {
        QVariantMap parameter = record.toMap();
        const auto found = _defaults.constFind(parameter.value(QStringLiteral("name")).toString());
        const QVariant value = parameter.value(QStringLiteral("value"));
        if (found != _defaults.constEnd()) {
            parameter[QStringLiteral("hasDefault")] = true;
            parameter[QStringLiteral("defaultValue")] = *found;
            parameter[QStringLiteral("isDefault")] = value.isValid() && value.canConvert<double>()
                                                     && nearlyEqual(value.toDouble(), *found);
        } else {
            parameter[QStringLiteral("hasDefault")] = false;
            parameter[QStringLiteral("defaultValue")] = QVariant();
            parameter[QStringLiteral("isDefault")] = false;
        }
        record = parameter;
    }
}

void ULogFullHandler::finalize()
{
    const auto vehicleType = _result.samples.constFind(QStringLiteral("vehicle_status.vehicle_type"));
    if (vehicleType != _result.samples.constEnd() && !vehicleType->isEmpty()) {
        static const QHash<int, QString> types = {
            {1, "Multirotor/Helicopter"}, {2, "Fixed Wing"}, {3, "Rover"}, {4, "Airship"}};
        const int type = truncateToInt(vehicleType->first().y());
        if (types.contains(type)) {
            _result.detectedVehicleType = types.value(type);
        }
    }
    _modeSegments();
    _result.availableFields = sorted(_allFields);
    _result.plottableFields = sorted(_plottableFields);
    _applyDefaults();
    _result.firmwareType = 1;
    _result.success = true;
}
