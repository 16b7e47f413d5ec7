// Events through the vehicle against the simulated vehicle: the events metadata from the component
// information, the pre-arm check request, a dropped event fetched again, the health report, and a vehicle that
// never answers requests.
#include "ComponentInformationManager.h"
#include "EventHandler.h"
#include "EventsTestDefinitions.h"
#include "HealthAndArmingCheckReport.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RequestMetaDataTypeStateMachine.h"
#include "ScopedTimerScale.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// There is no init: each test starts its own simulated vehicle through _connect, with the options
// it needs. _requests reads from _sim and may be called only after that.
class VehicleEventsSimTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void healthReportOverTheWire();
    void unansweredRequestsEnd();

private:
    Vehicle *_connect(const QStringList &options);
    int _requests(int sequence) const;
    // Builds the JSON argument of the simulator's send-event command. With drop set, the event
    // takes its sequence number but is not sent, so the station sees a gap.
    static QString _event(uint32_t subId, const QByteArray &arguments, int logLevels = 6, bool drop = false);

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Lives as long as the test object, so both tests use the same directory and _connect writes
    // its files anew each time.
    QTemporaryDir _tree;
};

void VehicleEventsSimTest::cleanup()
{
    // Null if a test ended before its simulator was created.
    if (_sim) {
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
}

// Writes the metadata files, starts the simulator on them and waits until the vehicle and its
// parameters are there. Null stands for any failure on the way, so callers must check the result.
Vehicle *VehicleEventsSimTest::_connect(const QStringList &options)
{
    // PX4's manual mode is navigation mode group 0.
    QByteArray events = EventsTest::kDefinitions;
    // 65536 is 1 << 16, PX4's custom mode number with main mode 1, manual. If the quoted text is
    // not in the definitions, replace changes nothing and reports nothing, so the two must be kept
    // in step.
    events.replace("\"0\": [1]", "\"0\": [65536]");
    QFile eventsFile(_tree.filePath(QStringLiteral("events.json")));
    if (!eventsFile.open(QIODevice::WriteOnly) || eventsFile.write(events) != events.size()) {
        return nullptr;
    }
    // QFile buffers what is written; closing brings all of it to disk before the checksum is taken
    // from the file.
    eventsFile.close();
    quint32 eventsCrc = 0;
    (void)RequestMetaDataTypeStateMachine::fileCrc32(eventsFile.fileName(), eventsCrc);
    // The general file names the events file and carries its checksum, so the events file has to
    // be finished first. JSON numbers are doubles, which hold any 32-bit checksum exactly.
    const QByteArray general = QJsonDocument(QJsonObject{
        {"version", 1},
        {"metadataTypes", QJsonArray{QJsonObject{{"type", 4}, {"uri", "mftp:///events.json"}, {"fileCrc", double(eventsCrc)}}}}})
                                   .toJson();
    QFile generalFile(_tree.filePath(QStringLiteral("general.json")));
    if (!generalFile.open(QIODevice::WriteOnly) || generalFile.write(general) != general.size()) {
        return nullptr;
    }
    generalFile.close();
    quint32 generalCrc = 0;
    (void)RequestMetaDataTypeStateMachine::fileCrc32(generalFile.fileName(), generalCrc);

    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(
        *_sim, QStringList{"--rate", "0", "--ftp-root", _tree.path(), "--comp-metadata", "mftp:///general.json",
                           "--comp-metadata-crc", QString::number(generalCrc)} + options);
    if (!_config) {
        return nullptr;
    }
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    if (!vehicle) {
        return nullptr;
    }
    ParameterManager *params = vehicle->parameterManager();
    return QTest::qWaitFor([params] { return params->parametersReady(); }, 60000) ? vehicle : nullptr;
}

int VehicleEventsSimTest::_requests(int sequence) const
{
    // Repeated requests for the same first sequence number all count, which is how the tests see
    // retries.
    int count = 0;
    for (const ZvtSimVehicle::Message &request : _sim->received(QStringLiteral("REQUEST_EVENT"))) {
        count += int(request.number(QStringLiteral("first_sequence"))) == sequence ? 1 : 0;
    }
    return count;
}

QString VehicleEventsSimTest::_event(uint32_t subId, const QByteArray &arguments, int logLevels, bool drop)
{
    QJsonArray bytes;
    for (char c : arguments) {
        // Through uint8_t first: where char is signed, a byte such as 0xff would otherwise become
        // -1 instead of 255.
        bytes.append(int(uint8_t(c)));
    }
    // The compact form has no line breaks, so the JSON stays on the command's single line.
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"id", double(EventsTest::eventId(subId))},
                                                       {"args", bytes},
                                                       {"log_levels", logLevels},
                                                       {"drop", drop}})
                                 .toJson(QJsonDocument::Compact));
}

// Appends the value's bytes as they lie in memory, with no padding between values. The type sets
// the width, so callers must cast: a plain 3 would add four bytes where uint16_t(3) adds two.
template<typename T>
static void put(QByteArray &bytes, T value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof(value));
}

void VehicleEventsSimTest::healthReportOverTheWire()
{
    Vehicle *vehicle = _connect({});
    QVERIFY(vehicle);
    // The metadata was loaded, then the pre-arm checks were asked for.
    auto prearmRequested = [this] {
        for (const ZvtSimVehicle::Message &command : _sim->received(QStringLiteral("COMMAND_LONG"))) {
            // 401 is MAV_CMD_RUN_PREARM_CHECKS.
            if (int(command.number(QStringLiteral("command"))) == 401) {
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(prearmRequested(), 10000);

    QByteArray summary;
    put(summary, uint16_t(3));
    put(summary, uint64_t(0x1));
    put(summary, uint64_t(0));
    put(summary, uint32_t(0x8));
    put(summary, uint32_t(0xb));
    QByteArray gpsProblem;
    put(gpsProblem, uint32_t(0x1));
    put(gpsProblem, uint8_t(0));
    QByteArray health;
    put(health, uint16_t(3));
    put(health, uint64_t(0x3));
    put(health, uint64_t(0x1));
    put(health, uint64_t(0));

    // The problem is lost on the way: the station asks for it and gets it from the vehicle's history.
    QVERIFY(_sim->command(QStringLiteral("send-event ") + _event(100, summary)));
    QVERIFY(_sim->command(QStringLiteral("send-event ") + _event(101, gpsProblem, 3, true)));
    // Arrives with sequence 2 when 1 is expected, which is what reveals the loss and starts the
    // request.
    QVERIFY(_sim->command(QStringLiteral("send-event ") + _event(200, health)));

    HealthAndArmingCheckReport *report = vehicle->healthAndArmingCheckReport();
    // The following checks do not wait, so the report must be complete, lost problem included,
    // when it turns supported.
    QTRY_VERIFY_WITH_TIMEOUT(report->supported(), 10000);
    QVERIFY(_requests(1) >= 1);
    QVERIFY(!report->canArm());
    QCOMPARE(report->gpsState(), QStringLiteral("red"));
    QCOMPARE(report->problemsForCurrentMode()->count(), 1);
}

void VehicleEventsSimTest::unansweredRequestsEnd()
{
    // Declared first, so that the shorter timers are in force from connecting to the end of the
    // test.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    Vehicle *vehicle = _connect({"--events-ignore-requests"});
    QVERIFY(vehicle);
    QByteArray hello(1, char(1));
    QVERIFY(_sim->command(QStringLiteral("send-event ") + _event(300, hello)));
    // Sequence 1, never delivered; the event after it makes the gap visible.
    QVERIFY(_sim->command(QStringLiteral("send-event ") + _event(300, hello, 6, true)));
    QVERIFY(_sim->command(QStringLiteral("send-event ") + _event(300, hello)));
    QTRY_VERIFY_WITH_TIMEOUT(_requests(1) >= 1, 10000);
    // Asked for until the bound of time, then given up: the station goes on to the next one.
    const int bound = ZvtTimerScale::ms(EventReceiver::kMissingEventTimeoutMsecs);
    QTRY_VERIFY_WITH_TIMEOUT(_requests(2) >= 1, ZvtTest::scaledMs(3 * bound + 10000));
    const int requests = _requests(1);
    // More than two requests for the same event show that it was retried, not asked for once and
    // dropped.
    QVERIFY(requests > 2);
    // By the third request for 2, a retry of 1 still running would have raised its count. The
    // comparison after this shows that giving up is final.
    QTRY_VERIFY_WITH_TIMEOUT(_requests(2) >= 3, 10000);
    QCOMPARE(_requests(1), requests);
}

ZVT_VEHICLE_TEST_MAIN(VehicleEventsSimTest)
#include "VehicleEventsSimTest.moc"
