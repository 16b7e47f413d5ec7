#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtSql/QSqlDatabase>

#include <memory>

// The edition's small SQLite database beside the settings file: the station's copy of each vehicle's settings
// object by flight-controller serial, a log of operations per vehicle and a table of field descriptions. One
// process-wide object; every failure is logged and leaves an empty result or an unchanged database.
class LocalSettings
{
public:
    ~LocalSettings();
    LocalSettings(const LocalSettings &) = delete;
    LocalSettings &operator=(const LocalSettings &) = delete;

    /// The single object, created on the first call.
    static std::shared_ptr<LocalSettings> instance();
    /// Drops the process-wide object; the next instance() opens the file again, as a new start of the program.
    static void releaseInstance();

    /// The database file: ".telkaro-mrv.dat" in the settings file's directory.
    static QString databasePath();
    /// The settings group and key of the connection password.
    static constexpr const char *passwordGroup = "LocalSettings";
    static constexpr const char *passwordKey = "databasePassword";

    bool isOpen() const { return _database.isOpen(); }

    /// The serial's settings object as compact JSON; empty when there is none or on failure.
    QByteArray queryJson(const QString &fcSn);
    /// The serial's "yyyy-MM-dd hh:mm:ss.zzz" time; empty when there is none or on failure.
    QByteArray queryLastUpdateTime(const QString &fcSn);
    /// Stores the serial's settings; an empty time stamps them (and the JSON's "lastUpdateTime") with now.
    void save(const QString &fcSn, const QByteArray &json, const QString &lastUpdateTime);
    /// Appends a row to the operation log.
    void logOperation(const QString &fcSn, const QString &op, const QString &result);

    static QString currentTimeText();

private:
    LocalSettings();

    bool _openDatabase();
    bool _tableExists(const QString &tableName);
    void _createInfoDescription();
    bool _ensureVehicleSettingsTable();
    bool _insertEmptyRecord(const QString &fcSn, const QString &lastUpdateTime);

    QSqlDatabase _database;
};
