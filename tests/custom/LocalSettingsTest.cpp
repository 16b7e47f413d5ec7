// The edition's local database: a real SQLite file beside the settings file, read back with the sqlite3 tool.
#include "LocalSettings.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtTestApplication.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

#include <memory>

// Saves and logs through the shared LocalSettings instance, then checks the result both through
// its query methods and from a separate sqlite3 process, which sees only what has reached the
// file. The tests share one database and do not clear it between them. Each therefore works with
// serials of its own or compares with a count taken beforehand, and a new test should do the same.
// One test drops the instance and asks for it again to imitate a second start of the station.
class LocalSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void fileBesideSettingsWithTables();
    void descriptionsFilledOnceOverTwoStarts();
    void saveAndQueryBySerial_data();
    void saveAndQueryBySerial();
    void emptyTimeStampsTheJson();
    void emptyAndUnknownSerials();
    void operationsLogged();

private:
    /// The output of sqlite3 on the database file for one statement (rows as lines, columns split by '|').
    static QString _sql(const QString &statement);
};

// The statement goes to the tool as one argument without a shell, so quotes, semicolons and bars
// in it arrive unchanged. A failure comes back as text rather than as an empty string. It matches
// no expected value, so the comparison in the calling test fails and prints the tool's error.
QString LocalSettingsTest::_sql(const QString &statement)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {LocalSettings::databasePath(), statement});
    if (!sqlite.waitForFinished(ZvtTest::scaledMs(10000)) || sqlite.exitCode() != 0) {
        return QStringLiteral("<sqlite3 failed: %1>").arg(QString::fromUtf8(sqlite.readAllStandardError()));
    }
    // The tool ends its output with a newline; without the trim a single value such as "12" would
    // not compare equal.
    return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
}

void LocalSettingsTest::fileBesideSettingsWithTables()
{
    const std::shared_ptr<LocalSettings> local = LocalSettings::instance();
    QVERIFY(local->isOpen());
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    const QFileInfo file(LocalSettings::databasePath());
    QCOMPARE(file.fileName(), QStringLiteral(".telkaro-mrv.dat"));
    // The folder is taken from the settings object the application itself creates, so the check
    // holds wherever the test run keeps its settings.
    QCOMPARE(file.absolutePath(), QFileInfo(settings->fileName()).absolutePath());
    QVERIFY(file.exists());
    // Owner-only in place of the hidden and system attributes.
    QCOMPARE(file.permissions() & 0x0077, QFileDevice::Permissions());
    // The mask 0x0077 in the check before this covers the read, write and execute bits of group
    // and others. This line makes sure the owner's own access was not removed along with them.
    QVERIFY(file.permissions() & QFileDevice::ReadOwner);

    local->save(QStringLiteral("SN-TABLES"), QByteArrayLiteral("{}"), QStringLiteral("2026-01-02 03:04:05.006"));
    local->logOperation(QStringLiteral("SN-TABLES"), QStringLiteral("activate"), QStringLiteral("ok"));
    // The AUTOINCREMENT columns make SQLite keep a table of its own, sqlite_sequence, which the
    // name filter leaves out. The order by gives the three names a fixed order to compare with.
    QCOMPARE(_sql(QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name")),
             QStringLiteral("info_description\noperate\nvehicle_settings"));
    // SQLite keeps the text of the CREATE statement, so this comparison covers column names,
    // order, types and the UNIQUE on fcSn, which limits a serial to one row. The operate table has
    // no such limit, since a serial can have many operations.
    QCOMPARE(_sql(QStringLiteral("select sql from sqlite_master where name='vehicle_settings'")),
             QStringLiteral("CREATE TABLE vehicle_settings (id INTEGER primary key AUTOINCREMENT, fcSn varchar(32) UNIQUE, "
                            "jsonStr varchar(1024), lastUpdateTime varchar(23))"));
    QCOMPARE(_sql(QStringLiteral("select sql from sqlite_master where name='operate'")),
             QStringLiteral("CREATE TABLE operate (id INTEGER primary key AUTOINCREMENT, fcSn varchar(32), op varchar(128), "
                            "result varchar(128), dateTime varchar(23))"));
    QCOMPARE(_sql(QStringLiteral("select sql from sqlite_master where name='info_description'")),
             QStringLiteral("CREATE TABLE info_description (name, value)"));
}

void LocalSettingsTest::descriptionsFilledOnceOverTwoStarts()
{
    (void)LocalSettings::instance();
    // The instance obtained before this is not kept in a variable. A shared pointer held here
    // would keep the old object alive past the release, and the next call would not stand for a
    // fresh start.
    LocalSettings::releaseInstance();
    QVERIFY(LocalSettings::instance()->isOpen());
    // Filling the table again on the second start would give 24 rows, as info_description has no
    // unique column to refuse them.
    QCOMPARE(_sql(QStringLiteral("select count(*) from info_description")), QStringLiteral("12"));
    QCOMPARE(_sql(QStringLiteral("select name from info_description order by rowid")).split(QLatin1Char('\n')),
             (QStringList{"actived", "aircraftClass", "appId", "appKey", "category", "keyId", "producerId", "register",
                          "sn", "uasID", "uasModel", "uscCode"}));
    QCOMPARE(_sql(QStringLiteral("select value from info_description where name='sn'")), QStringLiteral("唯一产品识别码"));
}

// Apart from the plain one, these serials hold quotes that would end a string literal early if
// they were pasted into an SQL statement. The last would turn a condition on fcSn into one that is
// true for every row.
void LocalSettingsTest::saveAndQueryBySerial_data()
{
    QTest::addColumn<QString>("serial");
    QTest::newRow("plain") << "003A0042 3133510A 32363337";
    QTest::newRow("quotes") << "O'Brien \"FC\"";
    QTest::newRow("statement") << "x'; DROP TABLE vehicle_settings; --";
    QTest::newRow("always true") << "' OR '1'='1";
}

void LocalSettingsTest::saveAndQueryBySerial()
{
    QFETCH(QString, serial);
    const std::shared_ptr<LocalSettings> local = LocalSettings::instance();
    // A second row is needed to notice a save or query that reaches beyond its own serial: if the
    // save below touched every row, this JSON would be overwritten.
    local->save(QStringLiteral("SN-OTHER"), QByteArrayLiteral("{\"other\":1}"), QStringLiteral("2026-01-01 00:00:00.000"));
    const QByteArray json = QByteArrayLiteral("{\"GimbalSerialSettings\":{\"port\":2},\"lastUpdateTime\":\"2026-05-06 07:08:09.010\"}");
    local->save(serial, json, QStringLiteral("2026-05-06 07:08:09.010"));
    // With a time passed in, the JSON comes back byte for byte as it was given.
    QCOMPARE(local->queryJson(serial), json);
    QCOMPARE(local->queryLastUpdateTime(serial), QByteArrayLiteral("2026-05-06 07:08:09.010"));
    // A second save updates the one row of the serial.
    local->save(serial, QByteArrayLiteral("{\"a\":2}"), QStringLiteral("2026-05-06 07:08:10.000"));
    QCOMPARE(local->queryJson(serial), QByteArrayLiteral("{\"a\":2}"));
    QCOMPARE(local->queryJson(QStringLiteral("SN-OTHER")), QByteArrayLiteral("{\"other\":1}"));
    // Stored as the text it is.
    QString quoted = serial;
    // The tool receives plain statement text, so the quotes are doubled as SQL asks: O'Brien
    // becomes O''Brien inside the literal.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    QCOMPARE(_sql(QStringLiteral("select count(*) from vehicle_settings where fcSn = '%1'").arg(quoted)), QStringLiteral("1"));
    QCOMPARE(_sql(QStringLiteral("select jsonStr from vehicle_settings where fcSn = '%1'").arg(quoted)), QStringLiteral("{\"a\":2}"));
}

void LocalSettingsTest::emptyTimeStampsTheJson()
{
    const std::shared_ptr<LocalSettings> local = LocalSettings::instance();
    const QString serial = QStringLiteral("SN-STAMP");
    local->save(serial, QByteArrayLiteral("{\"b\":true}"), QString());
    const QByteArray time = local->queryLastUpdateTime(serial);
    // The form yyyy-MM-dd hh:mm:ss.zzz has 10 + 1 + 12 = 23 characters, which is also the width of
    // the lastUpdateTime column.
    QCOMPARE(time.size(), 23);
    const QJsonObject stored = QJsonDocument::fromJson(local->queryJson(serial)).object();
    // The time made up by save must be the same in the column and in the JSON, and the fields
    // already in the JSON must survive the insertion.
    QCOMPARE(stored.value(QStringLiteral("lastUpdateTime")).toString(), QString::fromUtf8(time));
    QCOMPARE(stored.value(QStringLiteral("b")).toBool(), true);
}

void LocalSettingsTest::emptyAndUnknownSerials()
{
    const std::shared_ptr<LocalSettings> local = LocalSettings::instance();
    QVERIFY(local->queryJson(QStringLiteral("SN-UNKNOWN")).isEmpty());
    QVERIFY(local->queryLastUpdateTime(QStringLiteral("SN-UNKNOWN")).isEmpty());
    // Other tests leave rows behind, so the count is compared with its value just before the save
    // and not with a fixed number.
    const QString before = _sql(QStringLiteral("select count(*) from vehicle_settings"));
    local->save(QString(), QByteArrayLiteral("{}"), QString());
    QVERIFY(local->queryJson(QString()).isEmpty());
    QCOMPARE(_sql(QStringLiteral("select count(*) from vehicle_settings")), before);
}

void LocalSettingsTest::operationsLogged()
{
    const std::shared_ptr<LocalSettings> local = LocalSettings::instance();
    local->logOperation(QStringLiteral("SN-OPS"), QStringLiteral("upload"), QStringLiteral("done"));
    // Qt Test fails the test if this warning does not come, so the line both expects the message
    // and keeps it out of the output.
    QTest::ignoreMessage(QtWarningMsg, "DataBase is not opened.");
    local->logOperation(QStringLiteral("SN-OPS"), QString(), QStringLiteral("done"));
    // The result must be a single line: had the call with the empty operation name added a row, a
    // second line would follow and the comparison would fail. The last column is the length of the
    // time, as the time itself is not known in advance.
    QCOMPARE(_sql(QStringLiteral("select op || '|' || result || '|' || length(dateTime) from operate where fcSn = 'SN-OPS'")),
             QStringLiteral("upload|done|23"));
}

ZVT_VEHICLE_TEST_MAIN(LocalSettingsTest)
#include "LocalSettingsTest.moc"
