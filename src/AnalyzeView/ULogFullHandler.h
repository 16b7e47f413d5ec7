#pragma once

#include "LogParseResult.h"
#include "LogSeries.h"

#include "DataHandlerInterface.h"
#include "MessageFormat.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Fills a LogParseResult from the records of a ULog file: series of every timestamped numeric field, parameters
// with their defaults, log texts, dropouts, the GPS start time, the vehicle type and the flight-mode segments.
class ULogFullHandler : public ulog_cpp::DataHandlerInterface
{
public:
    /// expectedData: data messages per message id in a file of fileSize bytes, a hint for the room the series
    /// reserve (never more points than the file has bytes).
    explicit ULogFullHandler(LogParseResult &result, const QList<qint64> &expectedData = {}, qint64 fileSize = 0);

    void onHeaderComplete() override;
    void onError(const std::string &message, bool isRecoverable) override;
    void onFormat(const ulog_cpp::MessageFormat &format) override;
    void onFormatTaken(ulog_cpp::MessageFormat &&format) override;
    void onParameter(const ulog_cpp::InfoMessage &parameter) override;
    void onParameterDefault(const ulog_cpp::ParameterDefaultMessage &parameter) override;
    void onSubscription(const ulog_cpp::Subscription &subscription) override;
    void onLogging(const ulog_cpp::LoggingMessage &logging) override;
    void onData(const ulog_cpp::DataMessage &data) override;
    void onDropout(const ulog_cpp::DropoutMessage &dropout) override;

    /// Hands the series read so far to the result's samples; runs once after the last chunk was fed.
    void storeSeries();
    /// The parameters read so far as records of name, value and isFloat, for a read that is not finalized.
    void storeParameters();
    /// Runs once after the whole file was fed and storeSeries; the parameters get their defaults.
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
        int series = -1;     ///< index into _series; -1 when the field gives no points
        bool listed = false; ///< its name is listed
    };
    struct SeriesField
    {
        const ulog_cpp::Field *field;
        LogSeries *series;
        int32_t offset = -1; ///< of a scalar at a known place in the message, else -1
        ulog_cpp::BasicType type = ulog_cpp::BasicType::Nested;
    };
    /// A scalar read at a known place into a series, in a run of scalars of one type.
    struct PlacedScalar
    {
        LogSeries *series;
        int32_t offset;
    };
    struct ScalarRun
    {
        ulog_cpp::BasicType type;
        int32_t begin; ///< into SubscriptionEntry::placed
        int32_t end;
    };
    /// A name of a field read at least once, with the series of that name (-1 when none).
    struct ListedName
    {
        QString name;
        int series;
    };
    struct SubscriptionEntry
    {
        std::shared_ptr<ulog_cpp::MessageFormat> format;
        uint8_t multiId = 0;
        QString messageName;
        // Built on first data: the fields to read, with their series names.
        bool fieldsBuilt = false;
        QList<FieldEntry> fields;
        QList<SeriesField> seriesFields; ///< the fields of fields that give points
        /// The message size that holds every field of seriesFields, each a scalar at a known place; -1 when
        /// one is not.
        int64_t seriesEnd = 0;
        /// When seriesEnd >= 0: the scalars of seriesFields in runs of one type, grouped by type when no two of
        /// them fill the same series (each series then gets its points in the same order).
        std::vector<PlacedScalar> placed;
        std::vector<ScalarRun> runs;
        bool allListed = false;          ///< every name of fields is listed
        QList<ListedName> *listed = nullptr; ///< the names read of the messages with this one's prefix
        const ulog_cpp::Field *timestamp = nullptr;
        bool timestampUnresolved = false; ///< the format has one that could not be placed
        const ulog_cpp::Field *utc = nullptr; ///< "time_utc_usec" of a GPS message
        bool isGps = false;
    };

    void _buildFields(SubscriptionEntry &entry, uint16_t msgId);
    static void _buildRuns(SubscriptionEntry &entry);
    int _seriesIndex(const QString &fullName);
    void _listFields();
    void _modeSegments();
    void _applyDefaults();

    LogParseResult &_result;
    QList<qint64> _expectedData; ///< by message id; empty when not given
    qint64 _fileSize;
    qint64 _reserveLeft; ///< points the series may still reserve
    ulog_cpp::MessageFormats _formats;
    std::map<uint16_t, SubscriptionEntry> _subscriptions;
    std::vector<SubscriptionEntry *> _subscriptionById; ///< by message id, beside the map
    // The series by name (index + 1), filled through pointers: no name hashing per value. A deque keeps each
    // series in place while more are added.
    QHash<QString, int> _seriesByName;
    QStringList _seriesNames;
    std::deque<LogSeries> _series;
    std::vector<bool> _seriesHasPoints; ///< by series index, set when the series are stored
    /// The names read, by the prefix of their message ("name." or "name[multi]."), in the order read; a name more
    /// than once when fields share it.
    std::map<QString, QList<ListedName>> _listedByPrefix;
    struct Parameter
    {
        QString name;
        QVariant value;
        bool isFloat;
    };
    std::vector<Parameter> _parameters; ///< in file order; records are made when the read ends
    QHash<QString, double> _defaults;
    double _lastTimestamp = -1.0;
    bool _fatalError = false;
    bool _headerComplete = false;
};
