#pragma once

#include "LogParseResult.h"

#include "DataHandlerInterface.h"
#include "MessageFormat.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <map>
#include <memory>
#include <string>

// Fills a LogParseResult from the records of a ULog file: series of every timestamped numeric field, parameters
// with their defaults, log texts, dropouts, the GPS start time, the vehicle type and the flight-mode segments.
class ULogFullHandler : public ulog_cpp::DataHandlerInterface
{
public:
    explicit ULogFullHandler(LogParseResult &result);

    void onHeaderComplete() override;
    void onError(const std::string &message, bool isRecoverable) override;
    void onFormat(const ulog_cpp::MessageFormat &format) override;
    void onParameter(const ulog_cpp::InfoMessage &parameter) override;
    void onParameterDefault(const ulog_cpp::ParameterDefaultMessage &parameter) override;
    void onSubscription(const ulog_cpp::Subscription &subscription) override;
    void onLogging(const ulog_cpp::LoggingMessage &logging) override;
    void onData(const ulog_cpp::DataMessage &data) override;
    void onDropout(const ulog_cpp::DropoutMessage &dropout) override;

    /// Runs once after the whole file was fed.
    void finalize();

    bool hasFatalError() const { return _fatalError; }
    bool isHeaderComplete() const { return _headerComplete; }

    /// PX4 navigation state name.
    static QString navStateName(int state);

private:
    struct FieldEntry
    {
        const ulog_cpp::Field *field;
        QString fullName;
        bool plottable;
    };
    struct SubscriptionEntry
    {
        std::shared_ptr<ulog_cpp::MessageFormat> format;
        uint8_t multiId = 0;
        QString messageName;
        // Built on first data: the fields to read, with their series names.
        bool fieldsBuilt = false;
        QList<FieldEntry> fields;
        const ulog_cpp::Field *timestamp = nullptr;
        bool isGps = false;
    };

    void _buildFields(SubscriptionEntry &entry);
    void _modeSegments();
    void _applyDefaults();

    LogParseResult &_result;
    ulog_cpp::MessageFormats _formats;
    std::map<uint16_t, SubscriptionEntry> _subscriptions;
    QSet<QString> _allFields;
    QSet<QString> _plottableFields;
    QHash<QString, double> _defaults;
    double _lastTimestamp = -1.0;
    bool _fatalError = false;
    bool _headerComplete = false;
};
