/*
 * Keeps local settings in one SQLite file next to the application's settings file: a table of
 * field descriptions, a table with one JSON document per fcSn, and a log of operations. Callers
 * share one instance, made on first use and released with the application. The constructor opens
 * the file; the public queries and writes then check that the database is open and create their
 * table if it is missing. The mutex guards only the shared pointer, not the queries, and Qt ties a
 * connection to the thread that created it.
 */
#include "LocalSettings.h"

#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>
#include <QtCore/QSettings>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

ZVT_LOGGING_CATEGORY(LocalSettingsLog, "gcs.plugins.remotesettingsmanager.localsettings")

namespace {

// A name of its own keeps this connection apart from Qt's default one and lets the destructor
// remove exactly this one.
const QString kConnectionName = QStringLiteral("mrvLocalSettings");
const QString kUserName = QStringLiteral("mrv");
// The shipped password; the configuration may replace it. QSQLITE does not encrypt: the file is owner-only.
const QString kDefaultPassword = QStringLiteral("Mrv8Local2Db");
// Fixed width with the largest unit first, so the texts sort in time order; the 23 characters
// match the varchar(23) columns.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

struct Description
{
    const char *name;
    const char *value;
};

const Description kDescriptions[] = {
    {"actived", "激活状态"},
    {"aircraftClass", "航空器类型"},
    {"appId", "报送运行识别信息的appId"},
    {"appKey", "报送运行识别信息的appKey"},
    {"category", "运行类别"},
    {"keyId", "密钥ID"},
    {"producerId", "厂商ID"},
    {"register", "实名登记状态"},
    {"sn", "唯一产品识别码"},
    {"uasID", "实名登记标识"},
    {"uasModel", "产品型号"},
    {"uscCode", "生产厂商的统一信用代码"},
};

QMutex s_instanceMutex;
std::shared_ptr<LocalSettings> s_instance;

} // namespace

// The lock is held while the constructor opens the database, so two first callers cannot create
// two connections of the same name. The returned pointer keeps the object alive even after
// releaseInstance.
std::shared_ptr<LocalSettings> LocalSettings::instance()
{
    QMutexLocker locker(&s_instanceMutex);
    if (!s_instance) {
        s_instance = std::shared_ptr<LocalSettings>(new LocalSettings());
        // The database connections go with the application, before the static objects.
        static const bool s_releasedWithApplication = []() {
            // The static initializer runs once, so an instance made again after a release does not
            // register the routine twice.
            qAddPostRoutine(&LocalSettings::releaseInstance);
            return true;
        }();
        Q_UNUSED(s_releasedWithApplication);
    }
    return s_instance;
}

// Swaps the pointer out under the lock and lets it go after unlocking, so closing the database
// does not block instance(). If a caller still holds a pointer, the database closes when the last
// one goes.
void LocalSettings::releaseInstance()
{
    std::shared_ptr<LocalSettings> released;
    {
        QMutexLocker locker(&s_instanceMutex);
        released.swap(s_instance);
    }
}

QString LocalSettings::databasePath()
{
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    return QFileInfo(settings->fileName()).absolutePath() + QDir::separator() + QStringLiteral(".telkaro-mrv.dat");
}

QString LocalSettings::currentTimeText()
{
    return QDateTime::currentDateTime().toString(kTimeFormat);
}

LocalSettings::LocalSettings()
{
    // A failed open is not reported to the caller; the object still exists, and its methods then
    // return empty results or do nothing.
    if (_openDatabase()) {
        _createInfoDescription();
    }
    const QString path = databasePath();
    if (QFileInfo::exists(path)) {
        // Stands in for the hidden and system attributes: only the owner may read the file.
        if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            qCDebug(LocalSettingsLog) << "could not restrict the permissions of" << path;
        }
    }
}

LocalSettings::~LocalSettings()
{
    if (_database.isOpen()) {
        _database.close();
    }
    // The member must be emptied before removeDatabase, because Qt expects no QSqlDatabase of that
    // name to be left and warns otherwise.
    _database = QSqlDatabase();
    QSqlDatabase::removeDatabase(kConnectionName);
}

bool LocalSettings::_openDatabase()
{
    const QString path = databasePath();
    (void)QDir().mkpath(QFileInfo(path).absolutePath());
    // WriteOnly truncates, so this check is what keeps an existing database from being emptied.
    if (!QFileInfo::exists(path)) {
        // SQLite takes an empty file as a new database: the file is owner-only from its first byte on.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.close();
            (void)QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    QString password;
    {
        const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
        settings->beginGroup(QString::fromLatin1(passwordGroup));
        password = settings->value(QString::fromLatin1(passwordKey), kDefaultPassword).toString();
        settings->endGroup();
    }
    _database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
    _database.setDatabaseName(path);
    _database.setUserName(kUserName);
    _database.setPassword(password);
    if (!_database.open()) {
        qCWarning(LocalSettingsLog).noquote() << "打开数据库失败！" << _database.lastError().text();
        return false;
    }
    return true;
}

// A failed query also counts as a missing table. The comparison is case-sensitive, so pass the
// name as spelt in the create statement.
bool LocalSettings::_tableExists(const QString &tableName)
{
    QSqlQuery query(_database);
    query.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name = :tableName"));
    query.bindValue(QStringLiteral(":tableName"), tableName);
    return query.exec() && query.next();
}

void LocalSettings::_createInfoDescription()
{
    // Descriptions are written only when the table is created, so a later change to kDescriptions
    // does not reach existing files.
    if (!_database.isOpen() || _tableExists(QStringLiteral("info_description"))) {
        return;
    }
    QSqlQuery create(_database);
    if (!create.exec(QStringLiteral("create table info_description (name, value)"))) {
        qCWarning(LocalSettingsLog) << create.lastError().text();
        return;
    }
    for (const Description &description : kDescriptions) {
        QSqlQuery insert(_database);
        insert.prepare(QStringLiteral("INSERT INTO info_description (name, value) VALUES (?, ?)"));
        insert.addBindValue(QString::fromUtf8(description.name));
        insert.addBindValue(QString::fromUtf8(description.value));
        if (!insert.exec()) {
            qCWarning(LocalSettingsLog) << insert.lastError().text();
        }
    }
}

// UNIQUE on fcSn gives at most one row per value. The column order matters too: queryJson reads
// jsonStr by its position, 2, after id and fcSn.
bool LocalSettings::_ensureVehicleSettingsTable()
{
    if (_tableExists(QStringLiteral("vehicle_settings"))) {
        return true;
    }
    QSqlQuery create(_database);
    if (!create.exec(QStringLiteral("create table vehicle_settings (id INTEGER primary key AUTOINCREMENT, fcSn varchar(32) "
                                    "UNIQUE, jsonStr varchar(1024), lastUpdateTime varchar(23))"))) {
        qCWarning(LocalSettingsLog).noquote() << "创建数据表 vehicle_settings 失败！" << create.lastError().text();
        return false;
    }
    return true;
}

// Leaves jsonStr null, so queryJson gives an empty array for the row until save fills it.
bool LocalSettings::_insertEmptyRecord(const QString &fcSn, const QString &lastUpdateTime)
{
    QSqlQuery insert(_database);
    insert.prepare(QStringLiteral("insert into vehicle_settings (fcSn, lastUpdateTime) values (?, ?)"));
    insert.addBindValue(fcSn);
    insert.addBindValue(lastUpdateTime.isEmpty() ? currentTimeText() : lastUpdateTime);
    if (!insert.exec()) {
        qCWarning(LocalSettingsLog).noquote() << "插入一条空记录失败!" << fcSn << insert.lastError().text();
        return false;
    }
    return true;
}

// An empty result can mean an empty fcSn, a closed database, a failed query, no row or a row
// without JSON; the caller cannot tell these apart.
QByteArray LocalSettings::queryJson(const QString &fcSn)
{
    if (fcSn.isEmpty() || !_database.isOpen() || !_ensureVehicleSettingsTable()) {
        return {};
    }
    QSqlQuery query(_database);
    query.prepare(QStringLiteral("select * from vehicle_settings where fcsn = :fcsn order by lastUpdateTime asc"));
    query.bindValue(QStringLiteral(":fcsn"), fcSn);
    if (!query.exec()) {
        qCWarning(LocalSettingsLog).noquote() << "查询一条记录失败!" << fcSn << query.lastError().text();
        return {};
    }
    return query.next() ? query.value(2).toString().toUtf8() : QByteArray();
}

QByteArray LocalSettings::queryLastUpdateTime(const QString &fcSn)
{
    if (fcSn.isEmpty() || !_database.isOpen() || !_ensureVehicleSettingsTable()) {
        return {};
    }
    QSqlQuery query(_database);
    query.prepare(QStringLiteral("select lastUpdateTime from vehicle_settings where fcsn = :fcsn"));
    query.bindValue(QStringLiteral(":fcsn"), fcSn);
    if (!query.exec()) {
        qCWarning(LocalSettingsLog).noquote() << "查询一条记录的更新时间失败!" << fcSn << query.lastError().text();
        return {};
    }
    return query.next() ? query.value(0).toString().toUtf8() : QByteArray();
}

// Makes sure a row exists and then updates it, so new and known fcSn values end in the same
// statement. A given time is stored beside the JSON as passed; without one, the current time goes
// into both the column and the JSON object.
void LocalSettings::save(const QString &fcSn, const QByteArray &json, const QString &lastUpdateTime)
{
    if (fcSn.isEmpty() || !_database.isOpen() || !_ensureVehicleSettingsTable()) {
        return;
    }
    QSqlQuery select(_database);
    select.prepare(QStringLiteral("select fcsn from vehicle_settings where fcsn = :fcsn"));
    select.bindValue(QStringLiteral(":fcsn"), fcSn);
    if (!select.exec()) {
        return;
    }
    // The time written here is provisional; the update below replaces it.
    if (!select.next() && !_insertEmptyRecord(fcSn, QString())) {
        return;
    }
    QString time = lastUpdateTime;
    QByteArray stored = json;
    if (time.isEmpty()) {
        time = currentTimeText();
        QJsonDocument document = QJsonDocument::fromJson(json);
        // Only an object can take the extra key: {"a":1} gains a second entry, lastUpdateTime,
        // while an array or unparsable text is stored unchanged and just the column gets the time.
        if (document.isObject()) {
            QJsonObject object = document.object();
            object.insert(QStringLiteral("lastUpdateTime"), time);
            stored = QJsonDocument(object).toJson(QJsonDocument::Compact);
        }
    }
    QSqlQuery update(_database);
    update.prepare(QStringLiteral("update vehicle_settings set jsonStr = :jsonStr, lastUpdateTime = :lastUpdateTime where "
                                  "fcsn = :fcsn"));
    update.bindValue(QStringLiteral(":jsonStr"), QString::fromUtf8(stored));
    update.bindValue(QStringLiteral(":lastUpdateTime"), time);
    update.bindValue(QStringLiteral(":fcsn"), fcSn);
    if (!update.exec()) {
        qCWarning(LocalSettingsLog).noquote() << "更新记录失败！" << fcSn << update.lastError().text();
    }
}

// Appends one row per call and leaves earlier ones alone; an empty fcSn or op adds no row.
void LocalSettings::logOperation(const QString &fcSn, const QString &op, const QString &result)
{
    if (op.isEmpty() || fcSn.isEmpty()) {
        qCWarning(LocalSettingsLog) << "DataBase is not opened.";
        return;
    }
    if (!_database.isOpen()) {
        return;
    }
    if (!_tableExists(QStringLiteral("operate"))) {
        QSqlQuery create(_database);
        if (!create.exec(QStringLiteral("create table operate (id INTEGER primary key AUTOINCREMENT, fcSn varchar(32), op "
                                        "varchar(128), result varchar(128), dateTime varchar(23))"))) {
            qCWarning(LocalSettingsLog) << create.lastError().text();
            return;
        }
    }
    QSqlQuery insert(_database);
    // Values bind by position to this column list, whose order differs from the table's: dateTime
    // comes second here and last there.
    insert.prepare(QStringLiteral("insert into operate (fcsn, dateTime, op, result) values (?, ?, ?, ?)"));
    insert.addBindValue(fcSn);
    insert.addBindValue(currentTimeText());
    insert.addBindValue(op);
    insert.addBindValue(result);
    if (!insert.exec()) {
        qCWarning(LocalSettingsLog) << insert.lastError().text();
    }
}
