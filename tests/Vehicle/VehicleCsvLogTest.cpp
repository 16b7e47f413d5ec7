/*
 * Drives a live vehicle connection against a simulated peer and checks the CSV telemetry files
 * that result on disk. Each test sets its settings, connects, feeds heartbeats straight into the
 * vehicle, and then either waits for the log's own timer or runs its step by hand. Settings, the
 * protocol's replay flag and the telemetry directory are shared by all tests, so they are put back
 * around each one. Files are read back through a small CSV parser and compared with the vehicle's
 * facts.
 */
#include "AppSettings.h"
#include "Fact.h"
#include "MAVLinkProtocol.h"
#include "MavlinkSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

mavlink_message_t heartbeat(bool armed)
{
    mavlink_heartbeat_t heartbeat{};
    heartbeat.type = MAV_TYPE_QUADROTOR;
    heartbeat.autopilot = MAV_AUTOPILOT_PX4;
    // The armed state travels only in this bit mask: 129 (1 | 128) when armed, 1 when disarmed.
    // The custom mode flag marks custom_mode as meaningful.
    heartbeat.base_mode = MAV_MODE_FLAG_CUSTOM_MODE_ENABLED | (armed ? MAV_MODE_FLAG_SAFETY_ARMED : 0);
    heartbeat.custom_mode = 0x10000;
    heartbeat.system_status = MAV_STATE_STANDBY;
    heartbeat.mavlink_version = 3;
    return VehicleTest::pack(MAVLINK_MSG_ID_HEARTBEAT, heartbeat, 1, 1);
}

// One CSV line as RFC 4180 reads it.
QStringList parseCsvLine(const QString &line)
{
    // Reads one character at a time, with a flag for being inside quotes. For example, a,"1,2
    // ""x""" gives two fields: a and 1,2 "x". The input must be a single line, so a quoted field
    // cannot span a line break here.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // A doubled quote has to be tested before a single one, or the first of the pair would
            // end the quoted part. The extra step of the index skips the second quote.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it. An empty line therefore gives one empty field, and a
    // trailing comma gives an empty last field.
    fields << field;
    return fields;
}

} // namespace

// The vehicle's CSV telemetry log: when it opens, what it writes once a second, and how it ends on errors.
class VehicleCsvLogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nothingWhileDisarmed();
    void headerAndLinesFromArming();
    void disarmedWithSetting();
    void valuesWithSeparatorsAreQuoted();
    void nothingDuringReplay();
    void offWithoutTheSetting();
    void writeErrorStopsTheLogVisibly();
    void missingDirectoryEndsLoggingQuietly();

private:
    // Called by each test rather than from init(), because some tests must change settings before
    // the vehicle exists.
    void _connect();
    void _inject(const mavlink_message_t &message) { _vehicle->_mavlinkMessageReceived(_peer->link(), message); }
    /// Runs the log's once-a-second step twice now, as its timer would within the next two seconds.
    void _twoTicks();
    QStringList _csvFiles() const;
    QStringList _lines(const QString &path) const;
    QStringList _expectedColumns() const;
    // Gives null for any other application class, so the tests depend on the main function
    // creating this one.
    ZvtTestApplication *_app() const { return qobject_cast<ZvtTestApplication *>(qApp); }

    QTemporaryDir _saveDir;
    // Worked out once in initTestCase(), so it still names the original directory while a test
    // points the save path elsewhere.
    QString _telemetryDir;
    VehicleTestPeer *_peer = nullptr;
    // Not owned here: cleanup() deletes the peer, waits for the vehicle to go and never deletes
    // this pointer.
    Vehicle *_vehicle = nullptr;
};

void VehicleCsvLogTest::initTestCase()
{
    QVERIFY(_saveDir.isValid());
    // The save path must be set first, since the telemetry path read next is derived from it.
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_saveDir.path());
    _telemetryDir = SettingsManager::instance()->appSettings()->telemetrySavePath();
    QVERIFY(!_telemetryDir.isEmpty());
    QVERIFY(QDir().mkpath(_telemetryDir));
}

void VehicleCsvLogTest::init()
{
    // QDir::System is needed to list links to a device, which QDir::Files alone leaves out.
    // Removing such an entry deletes the link, not its target.
    for (const QString &name : QDir(_telemetryDir).entryList(QDir::Files | QDir::System)) {
        QVERIFY(QFile::remove(QDir(_telemetryDir).filePath(name)));
    }
    MavlinkSettings *mavlink = SettingsManager::instance()->mavlinkSettings();
    mavlink->saveCsvTelemetry()->setRawValue(true);
    mavlink->telemetrySaveNotArmed()->setRawValue(false);
    MAVLinkProtocol::instance()->setReplayActive(false);
    _app()->clearAppMessages();
}

void VehicleCsvLogTest::_connect()
{
    _peer = new VehicleTestPeer();
    _peer->setRefuseCommands(true);
    _vehicle = VehicleTest::connectVehicle(_peer, 1);
    QVERIFY(_vehicle);
    QTRY_VERIFY(_vehicle->isInitialConnectComplete());
}

void VehicleCsvLogTest::cleanup()
{
    // Also runs after a failed or skipped test. If the test never connected, the pointer is null
    // and the delete does nothing.
    delete _peer;
    _peer = nullptr;
    _vehicle = nullptr;
    QVERIFY(VehicleTest::waitForNoVehicles());
    // Restored here and not only in the tests, because a failed check leaves a test before its own
    // restoring lines.
    MAVLinkProtocol::instance()->setReplayActive(false);
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_saveDir.path());
}

void VehicleCsvLogTest::_twoTicks()
{
    for (int tick = 0; tick < 2; ++tick) {
        // The step is looked up by name at run time, so renaming it in the vehicle fails this
        // check instead of the build.
        QVERIFY(QMetaObject::invokeMethod(_vehicle, "_appendCsvLine"));
    }
}

QStringList VehicleCsvLogTest::_csvFiles() const
{
    return QDir(_telemetryDir).entryList({QStringLiteral("*.csv")}, QDir::Files | QDir::System);
}

QStringList VehicleCsvLogTest::_lines(const QString &name) const
{
    QFile file(QDir(_telemetryDir).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray content = file.readAll();
    // A file caught in the middle of a write, or still empty, yields a single marker entry, so
    // callers waiting for two or more lines keep waiting. A file that cannot be opened yields an
    // empty list.
    if (!content.endsWith('\n')) {
        return {QStringLiteral("<no final line end>")};
    }
    // Dropping the final line end first avoids an empty last entry: "a\nb\n" becomes a and b.
    return QString::fromUtf8(content.chopped(1)).split(QLatin1Char('\n'));
}

QStringList VehicleCsvLogTest::_expectedColumns() const
{
    // Order matters, as the header is compared as a list: the vehicle's own facts come first, then
    // each group's facts as group.fact.
    QStringList columns = _vehicle->factNames();
    for (const QString &group : _vehicle->factGroupNames()) {
        for (const QString &fact : _vehicle->getFactGroup(group)->factNames()) {
            columns << QStringLiteral("%1.%2").arg(group, fact);
        }
    }
    return columns;
}

void VehicleCsvLogTest::nothingWhileDisarmed()
{
    _connect();
    _twoTicks();
    QVERIFY(_csvFiles().isEmpty());
}

void VehicleCsvLogTest::headerAndLinesFromArming()
{
    _connect();
    _inject(heartbeat(true));
    QTRY_COMPARE_WITH_TIMEOUT(_csvFiles().size(), 1, 10000);
    const QString name = _csvFiles().first();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d vehicle1\\.csv$"))
                 .match(name)
                 .hasMatch(),
             qPrintable(name));

    // Three lines mean the header and two data lines, which shows that the log keeps writing after
    // its first entry.
    QTRY_VERIFY_WITH_TIMEOUT(_lines(name).size() >= 3, 10000);
    const QStringList header = parseCsvLine(_lines(name).first());
    QCOMPARE(header.first(), QStringLiteral("Timestamp"));
    QCOMPARE(header.mid(1), _expectedColumns());
    QVERIFY(header.contains(QStringLiteral("gps.lat")));
    QVERIFY(header.contains(QStringLiteral("estimatorStatus.goodAttitudeEsimate")));

    // Disarming does not close the log.
    _inject(heartbeat(false));
    // Counted after the disarming heartbeat was handled, so the two further lines must have been
    // written while disarmed.
    const int before = int(_lines(name).size());
    QTRY_VERIFY_WITH_TIMEOUT(_lines(name).size() >= before + 2, 10000);

    const QStringList lines = _lines(name);
    const QRegularExpression timestamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));
    for (const QString &line : lines.mid(1)) {
        const QStringList fields = parseCsvLine(line);
        QCOMPARE(fields.size(), header.size());
        QVERIFY2(timestamp.match(fields.first()).hasMatch(), qPrintable(fields.first()));
    }
    // The values are those shown in the user interface.
    const QStringList last = parseCsvLine(lines.last());
    QCOMPARE(last.at(int(header.indexOf(QStringLiteral("hobbs")))), _vehicle->hobbs()->cookedValueString());
}

void VehicleCsvLogTest::disarmedWithSetting()
{
    SettingsManager::instance()->mavlinkSettings()->telemetrySaveNotArmed()->setRawValue(true);
    _connect();
    QTRY_COMPARE_WITH_TIMEOUT(_csvFiles().size(), 1, 10000);
    QVERIFY(!_vehicle->armed());
}

void VehicleCsvLogTest::valuesWithSeparatorsAreQuoted()
{
    _connect();
    // The firmware's own reading would replace the value once the parameters are in, whenever that is.
    (void)QObject::disconnect(_vehicle, &Vehicle::hobbsMeterChanged, nullptr, nullptr);
    // Set before arming so that the first data line already carries it.
    _vehicle->hobbs()->setRawValue(QStringLiteral("12,34 \"x\""));
    _inject(heartbeat(true));
    QTRY_COMPARE_WITH_TIMEOUT(_csvFiles().size(), 1, 10000);
    const QString name = _csvFiles().first();
    QTRY_VERIFY_WITH_TIMEOUT(_lines(name).size() >= 2, 10000);
    const QStringList lines = _lines(name);
    // Checks the raw text, independently of the parser above: quotes around the field, inner
    // quotes doubled. The outer commas require the field to have neighbours on both sides.
    QVERIFY2(lines.at(1).contains(QStringLiteral(",\"12,34 \"\"x\"\"\",")), qPrintable(lines.at(1)));
    const QStringList header = parseCsvLine(lines.first());
    const QStringList fields = parseCsvLine(lines.at(1));
    // An unquoted comma would have added a field.
    QCOMPARE(fields.size(), header.size());
    QCOMPARE(fields.at(int(header.indexOf(QStringLiteral("hobbs")))), QStringLiteral("12,34 \"x\""));
}

void VehicleCsvLogTest::nothingDuringReplay()
{
    _connect();
    MAVLinkProtocol::instance()->setReplayActive(true);
    _inject(heartbeat(true));
    _twoTicks();
    QVERIFY(_csvFiles().isEmpty());

    MAVLinkProtocol::instance()->setReplayActive(false);
    // No second heartbeat is sent: the vehicle is still armed, so ending the replay is enough for
    // the log to open.
    QTRY_COMPARE_WITH_TIMEOUT(_csvFiles().size(), 1, 10000);
}

void VehicleCsvLogTest::offWithoutTheSetting()
{
    SettingsManager::instance()->mavlinkSettings()->saveCsvTelemetry()->setRawValue(false);
    _connect();
    // Armed, so that the setting is the only thing left to keep the log closed.
    _inject(heartbeat(true));
    _twoTicks();
    QVERIFY(_csvFiles().isEmpty());
}

void VehicleCsvLogTest::writeErrorStopsTheLogVisibly()
{
    // This device can be opened, but each write to it fails as if the disk were full.
    if (!QFile::exists(QStringLiteral("/dev/full"))) {
        QSKIP("no /dev/full to write to");
    }
    _connect();
    // Every name the log may take in the next while leads to a device that refuses every write.
    const QDateTime now = QDateTime::currentDateTime();
    // The file name holds the second at which the log opens, which is not known beforehand. The 32
    // links run from 2 seconds before now to 29 after, well beyond the 10-second wait below.
    for (int second = -2; second < 30; ++second) {
        const QString name = QStringLiteral("%1 vehicle1.csv")
                                 .arg(now.addSecs(second).toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), QDir(_telemetryDir).filePath(name)));
    }
    _inject(heartbeat(true));
    QTRY_COMPARE_WITH_TIMEOUT(_app()->appMessages().size(), 1, 10000);
    const QString message = _app()->appMessages().first().second;
    QVERIFY2(message.contains(QStringLiteral("CSV telemetry logging stopped")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("vehicle1.csv")), qPrintable(message));

    // Stopped for good: no further attempt, no further message.
    _twoTicks();
    QCOMPARE(_app()->appMessages().size(), 1);
}

void VehicleCsvLogTest::missingDirectoryEndsLoggingQuietly()
{
    const QString missing = _saveDir.filePath(QStringLiteral("gone"));
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(missing);
    // Removed after the setting is changed, so that nothing created by that change remains. The
    // empty telemetry path confirms the state the log will meet.
    QVERIFY(QDir(missing).removeRecursively());
    QVERIFY(SettingsManager::instance()->appSettings()->telemetrySavePath().isEmpty());
    _connect();
    _inject(heartbeat(true));
    _twoTicks();
    // Other messages are allowed; only one that mentions CSV fails the test.
    for (const auto &message : _app()->appMessages()) {
        QVERIFY2(!message.second.contains(QStringLiteral("CSV")), qPrintable(message.second));
    }

    // The log does not come back when the directory does.
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_saveDir.path());
    // The vehicle is still armed and the directory is usable again, so only the earlier stop can
    // keep the log closed.
    _twoTicks();
    QVERIFY(_csvFiles().isEmpty());
}

ZVT_VEHICLE_TEST_MAIN(VehicleCsvLogTest)
#include "VehicleCsvLogTest.moc"
