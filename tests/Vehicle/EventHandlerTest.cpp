// The event protocol handler on its own: sequence tracking, requests for missing events (repeated, then given
// up), error responses, resets, the queue before the definitions, the health and arming check bursts and the
// report built from them.
#include "EventHandler.h"
#include "EventsTestDefinitions.h"
#include "HealthAndArmingCheckProblem.h"
#include "HealthAndArmingCheckReport.h"
#include "QmlObjectListModel.h"
#include "ScopedTimerScale.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cstring>

namespace {
// Passed to the handler in init() as its own address. errorResponse() uses the same pair as its
// target, so by default its messages are meant for this handler.
constexpr uint8_t kOurSystem = 255;
constexpr uint8_t kOurComponent = 190;

// Builds an event from system 1. The defaults describe the normal case: sent by component 1 and,
// with destination 0, meant for everyone.
mavlink_message_t eventMessage(uint16_t sequence, uint32_t id, uint32_t timeMs = 1000, const QByteArray &arguments = {},
                               uint8_t logLevels = 6, uint8_t destinationSystem = 0, uint8_t compid = 1)
{
    // Zeroing the struct matters because a short argument list fills only the start of the 40-byte
    // field; the decoder then reads zeros behind it.
    mavlink_event_t event{};
    event.id = id;
    event.event_time_boot_ms = timeMs;
    event.sequence = sequence;
    event.destination_system = destinationSystem;
    event.log_levels = logLevels;
    // Longer input is cut to 40 bytes, the size of the field in the message.
    std::memcpy(event.arguments, arguments.constData(), size_t(qMin(arguments.size(), qsizetype(40))));
    mavlink_message_t message;
    (void)mavlink_msg_event_encode(1, compid, &message, &event);
    return message;
}

// Announces the latest sequence the sender has used. A flags value of 1 marks a reset.
mavlink_message_t currentSequence(uint16_t sequence, uint8_t flags)
{
    mavlink_message_t message;
    (void)mavlink_msg_current_event_sequence_pack(1, 1, &message, sequence, flags);
    return message;
}

// The answer to a request that cannot be met: sequence is the one that was asked for, and oldest
// is the first one the sender can still supply.
mavlink_message_t errorResponse(uint16_t sequence, uint16_t oldest, uint8_t targetSystem = kOurSystem)
{
    mavlink_message_t message;
    (void)mavlink_msg_response_event_error_pack(1, 1, &message, targetSystem, kOurComponent, sequence, oldest, 0);
    return message;
}

// Appends the value's bytes as they lie in memory. The width follows from the deduced type, so
// callers pass variables of the exact field type: a uint16_t of 7 adds two bytes, a plain literal
// 7 would add four.
template<typename T>
void put(QByteArray &bytes, T value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof(value));
}

// The fields follow each other without gaps at offsets 0, 2, 10, 18 and 22, 26 bytes in all. In
// errors and warnings each bit stands for a health component, with bit 0 for the GPS and bit 1 for
// the baro; in canArm and canRun each bit stands for a mode group, so 0x9 means groups 0 and 3.
QByteArray armingSummary(uint16_t reportId, uint64_t errors, uint64_t warnings, uint32_t canArm, uint32_t canRun)
{
    QByteArray bytes;
    put(bytes, reportId);
    put(bytes, errors);
    put(bytes, warnings);
    put(bytes, canArm);
    put(bytes, canRun);
    return bytes;
}

// The bits of modes name the mode groups the problem applies to: 0x9 lists it in groups 0 and 3
// only. The last byte is an extra argument for messages that show a number.
QByteArray problem(uint32_t modes, uint8_t component, uint8_t value = 0)
{
    QByteArray bytes;
    put(bytes, modes);
    put(bytes, component);
    put(bytes, value);
    return bytes;
}

// Ends a burst. The report id has to equal the one in the arming summary that opened it. The three
// masks use the same component bits as armingSummary().
QByteArray healthSummary(uint16_t reportId, uint64_t present, uint64_t errors, uint64_t warnings)
{
    QByteArray bytes;
    put(bytes, reportId);
    put(bytes, present);
    put(bytes, errors);
    put(bytes, warnings);
    return bytes;
}
} // namespace

// A new handler is built for each test and its callbacks write into the lists below, so sequence
// and report state cannot pass from one test to the next.
class EventHandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sequences_data();
    void sequences();
    void missingEventRequestedThenGivenUp();
    void errorResponses();
    void currentSequenceAndTimestampReset();
    void eventsForOthersAdvanceOnly();
    void queueBeforeDefinitionsKeepsNewest();
    void formatting();
    void healthBurstAndReport();
    void fixedProblemLeavesReport();
    void reportsMerged();
    void reportIgnores();
    void modeGroups();

private:
    void _loadDefinitions();
    QList<uint16_t> _requestedSequences() const;
    QList<uint16_t> _deliveredSequences() const { return _delivered; }

    QTemporaryDir _dir;
    EventHandler *_handler = nullptr;
    QList<mavlink_request_event_t> _requests;
    // Holds the first argument of each delivered event, not its real sequence. Tests put the
    // sequence's low byte there, so 65534 is recorded as 254.
    QList<uint16_t> _delivered;
    QList<std::string> _messages;
    uint16_t _lastDeliveredArgument = 0;
};

void EventHandlerTest::init()
{
    _requests.clear();
    _delivered.clear();
    _messages.clear();
    // The handler has no parent, so cleanup() has to delete it. Both callbacks capture this and
    // write to the lists, which is why those are cleared first.
    _handler = new EventHandler(
        nullptr, QStringLiteral("dev"),
        [this](std::unique_ptr<events::parser::ParsedEvent> event) {
            // The text is built here because the callback owns the event, which is gone once it
            // returns.
            _messages.append(event->message());
            _delivered.append(uint16_t(event->argumentValue(0)));
        },
        [this](const mavlink_request_event_t &request) { _requests.append(request); }, kOurSystem, kOurComponent, 1, 1);
}

void EventHandlerTest::cleanup()
{
    delete _handler;
    _handler = nullptr;
}

void EventHandlerTest::_loadDefinitions()
{
    const QString path = _dir.filePath(QStringLiteral("events.json"));
    QFile file(path);
    // A QVERIFY that fails in a helper leaves only the helper. The calling test runs on but is
    // still reported as failed.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(EventsTest::kDefinitions);
    file.close();
    // Also delivers the events that were queued before, so the callbacks can run inside this call.
    _handler->setMetadata(path);
    QVERIFY(_handler->parser().hasDefinitions());
}

// Reduces each request to its first sequence so that tests can compare plain lists. A request must
// ask for exactly one sequence from system 1, component 1; for anything else the added 0xffff
// makes the comparison fail.
QList<uint16_t> EventHandlerTest::_requestedSequences() const
{
    QList<uint16_t> sequences;
    for (const mavlink_request_event_t &request : _requests) {
        sequences.append(request.first_sequence);
        if (request.first_sequence != request.last_sequence || request.target_system != 1 ||
            request.target_component != 1) {
            sequences.append(0xffff); // marks a malformed request
        }
    }
    return sequences;
}

// A single byte, which event 300 shows in its text and the delivery callback records.
static QByteArray helloArgument(uint8_t n)
{
    return QByteArray(1, char(n));
}

void EventHandlerTest::sequences_data()
{
    QTest::addColumn<QList<int>>("incoming");
    QTest::addColumn<QList<int>>("delivered");
    QTest::addColumn<QList<int>>("requested");
    // The first event sets the starting point whatever its number, so nothing is requested for the
    // sequences before 7.
    QTest::newRow("first event taken") << QList<int>{7, 8} << QList<int>{7, 8} << QList<int>{};
    // Sequences are 16 bits wide, so 0 follows 65535 directly and is not taken as a jump back.
    QTest::newRow("wraps") << QList<int>{65534, 65535, 0, 1} << QList<int>{65534, 65535, 0, 1} << QList<int>{};
    // After 10, the late 9 counts as old and not as a gap of 65535 events.
    QTest::newRow("duplicate dropped") << QList<int>{10, 9, 10} << QList<int>{10} << QList<int>{};
    // Only the next missing sequence is asked for, so 12 is not requested until 11 has come.
    QTest::newRow("gap requested") << QList<int>{10, 13} << QList<int>{10} << QList<int>{11};
    // The early 12 is dropped and not stored. When 11 arrives, 12 is known to exist and is
    // requested, and its second copy is the one delivered.
    QTest::newRow("gap filled in order") << QList<int>{10, 12, 11, 12} << QList<int>{10, 11, 12} << QList<int>{11, 12};
}

void EventHandlerTest::sequences()
{
    QFETCH(QList<int>, incoming);
    QFETCH(QList<int>, delivered);
    QFETCH(QList<int>, requested);
    _loadDefinitions();
    for (int sequence : incoming) {
        // The argument carries the sequence's low byte, so the delivered order can be read back.
        _handler->handleEvents(eventMessage(uint16_t(sequence), EventsTest::eventId(300), 1000, helloArgument(uint8_t(sequence))));
    }
    QList<int> got;
    for (uint16_t n : _deliveredSequences()) {
        got.append(n);
    }
    QList<int> want;
    for (int n : delivered) {
        // The delivered list holds low bytes only, so the expected sequences are cut in the same
        // way: 65535 becomes 255.
        want.append(n & 0xff);
    }
    QCOMPARE(got, want);
    QList<int> asked;
    for (uint16_t n : _requestedSequences()) {
        asked.append(n);
    }
    QCOMPARE(asked, requested);
}

void EventHandlerTest::missingEventRequestedThenGivenUp()
{
    // Has to stay in scope for the whole test, because the bound computed further down uses the
    // scale in force and must match the handler's own wait.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _loadDefinitions();
    QElapsedTimer sinceFirstRequest;
    // Started before the request goes out, so the time measured can only be longer than the wait
    // itself and the later check against the bound cannot fail by a few milliseconds.
    sinceFirstRequest.start();
    _handler->handleEvents(eventMessage(10, EventsTest::eventId(300)));
    _handler->handleEvents(eventMessage(12, EventsTest::eventId(300)));
    QCOMPARE(_requestedSequences(), (QList<uint16_t>{11}));

    // Events out of order meanwhile ask for 11 again but do not shorten the time it is waited for.
    for (uint16_t sequence = 13; sequence < 113; ++sequence) {
        _handler->handleEvents(eventMessage(sequence, EventsTest::eventId(300)));
    }
    // One request comes from event 12 and one from each of the 100 events 13 to 112. The event
    // loop does not run in between, so no timed repeat can add to the count.
    QCOMPARE(_requestedSequences().count(11), 101);

    // Asked again every 100 ms until the bound of time: then 11 counts as lost and 12 is asked for.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Events got lost: 1")));
    const int bound = ZvtTimerScale::ms(EventReceiver::kMissingEventTimeoutMsecs);
    QTRY_VERIFY_WITH_TIMEOUT(_requestedSequences().contains(12), ZvtTest::scaledMs(3 * bound + 5000));
    QVERIFY2(sinceFirstRequest.elapsed() >= bound, qPrintable(QString::number(sinceFirstRequest.elapsed())));
    // More than the 101 requests counted before the wait means that the timed repeats did go out.
    QVERIFY(_requestedSequences().count(11) > 101);
    // The rest come in order: each one asks for the next known one, the last stops the requests.
    for (uint16_t sequence = 12; sequence < 113; ++sequence) {
        _handler->handleEvents(eventMessage(sequence, EventsTest::eventId(300), 1000, helloArgument(uint8_t(sequence))));
    }
    QCOMPARE(_deliveredSequences().last(), uint16_t(112));
    const int requests = int(_requests.size());
    // Lets the event loop run, so that a repeat timer still active would get the chance to send
    // another request.
    QTest::qWait(500);
    QCOMPARE(int(_requests.size()), requests); // the accepted event stopped the timer
}

void EventHandlerTest::errorResponses()
{
    _loadDefinitions();
    _handler->handleEvents(eventMessage(10, EventsTest::eventId(300)));
    _handler->handleEvents(eventMessage(13, EventsTest::eventId(300)));
    // Drops the request for 11 that the gap caused, so the checks below see only what the error
    // responses bring about.
    _requests.clear();

    // For another station, or another sequence: nothing changes.
    _handler->handleEvents(errorResponse(11, 16, 7));
    // The request in progress is for 11. An answer about 12 does not belong to it and must not
    // skip anything.
    _handler->handleEvents(errorResponse(12, 16));
    QVERIFY(_requests.isEmpty());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Events got lost: 5")));
    // The sender's oldest event is 16, so 11 to 15 cannot be had any more. That makes five lost
    // events, and the next request is for 16.
    _handler->handleEvents(errorResponse(11, 16));
    QCOMPARE(_requestedSequences(), (QList<uint16_t>{16}));
    _handler->handleEvents(eventMessage(16, EventsTest::eventId(300), 1000, helloArgument(16)));
    QCOMPARE(_deliveredSequences().last(), uint16_t(16));
}

void EventHandlerTest::currentSequenceAndTimestampReset()
{
    _loadDefinitions();
    _handler->handleEvents(eventMessage(10, EventsTest::eventId(300), 50000));
    // The reset flag: the announced sequence becomes the last one, without a request.
    _handler->handleEvents(currentSequence(500, 1));
    QVERIFY(_requests.isEmpty());
    _handler->handleEvents(eventMessage(501, EventsTest::eventId(300), 50000, helloArgument(1)));
    QCOMPARE(_deliveredSequences().last(), uint16_t(1));

    // Announced ahead: the next one is asked for.
    _handler->handleEvents(currentSequence(503, 0));
    QCOMPARE(_requestedSequences(), (QList<uint16_t>{502}));
    _requests.clear();

    // A timestamp more than 10 s older than the last: the sender restarted, the event starts the sequence.
    _handler->handleEvents(eventMessage(3, EventsTest::eventId(300), 100, helloArgument(3)));
    QCOMPARE(_deliveredSequences().last(), uint16_t(3));
    // The restart also ends the search for 502, which belonged to the sender's earlier run.
    QVERIFY(_requests.isEmpty());
}

void EventHandlerTest::eventsForOthersAdvanceOnly()
{
    _loadDefinitions();
    _handler->handleEvents(eventMessage(1, EventsTest::eventId(300), 1000, helloArgument(1)));
    // Meant for system 42, so it is not delivered, but it uses up sequence 2. If it did not, event
    // 3 would look like a gap and cause a request.
    _handler->handleEvents(eventMessage(2, EventsTest::eventId(300), 1000, helloArgument(2), 6, 42));
    _handler->handleEvents(eventMessage(3, EventsTest::eventId(300), 1000, helloArgument(3)));
    // From another component: ignored, also for the sequence.
    _handler->handleEvents(eventMessage(4, EventsTest::eventId(300), 1000, helloArgument(4), 6, 0, 2));
    QCOMPARE(_deliveredSequences(), (QList<uint16_t>{1, 3}));
    QVERIFY(_requests.isEmpty());
}

void EventHandlerTest::queueBeforeDefinitionsKeepsNewest()
{
    // No definitions are loaded yet, so the events have to wait in the queue. Sending 60 goes past
    // the limit and pushes out the oldest.
    for (int sequence = 1; sequence <= 60; ++sequence) {
        _handler->handleEvents(eventMessage(uint16_t(sequence), EventsTest::eventId(300), 1000, helloArgument(uint8_t(sequence))));
    }
    QCOMPARE(_handler->pendingEventCount(), EventHandler::kMaxPendingEvents);
    QVERIFY(_delivered.isEmpty());

    // A file that cannot be read keeps the queue.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to load events JSON metadata file")));
    _handler->setMetadata(QString());
    QCOMPARE(_handler->pendingEventCount(), EventHandler::kMaxPendingEvents);

    _loadDefinitions();
    QCOMPARE(_handler->pendingEventCount(), 0);
    QList<uint16_t> expected;
    // The newest kMaxPendingEvents sequences up to 60 remain and are delivered oldest first.
    for (int sequence = 60 - EventHandler::kMaxPendingEvents + 1; sequence <= 60; ++sequence) {
        expected.append(uint16_t(sequence));
    }
    QCOMPARE(_deliveredSequences(), expected);
}

void EventHandlerTest::formatting()
{
    // Each character is escaped once: the ampersand that starts an entity is not escaped again.
    QCOMPARE(EventHandler::escapeHtml("a<b>&\"c\""), std::string("a&lt;b&gt;&amp;&quot;c&quot;"));
    _loadDefinitions();
    _handler->handleEvents(eventMessage(1, EventsTest::eventId(300), 1000, helloArgument(5)));
    QCOMPARE(_messages.last(), std::string("Hello 5 <a href=\"param://SYS_AUTOSTART\">SYS_AUTOSTART</a>"));

    // Without a definition: dropped with a warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Got Event w/o known metadata")));
    _handler->handleEvents(eventMessage(2, EventsTest::eventId(999)));
    // Still only the message from the first event, so the unknown one did not reach the callback.
    QCOMPARE(_messages.size(), 1);
}

void EventHandlerTest::healthBurstAndReport()
{
    _loadDefinitions();
    QVERIFY(_handler->healthAndArmingChecksSupported());
    QSignalSpy updated(_handler, &EventHandler::healthAndArmingChecksUpdated);
    uint16_t sequence = 0;
    // Sequence numbers must follow on without gaps, or the handler would drop the event and ask
    // for the missing one.
    auto send = [&](uint32_t id, const QByteArray &arguments, uint8_t logLevels = 6) {
        _handler->handleEvents(eventMessage(sequence++, EventsTest::eventId(id), 1000, arguments, logLevels));
    };
    // Manual and mission can arm; the GPS has an arming error; the GPS problem applies to modes 0 and 3.
    send(100, armingSummary(7, 0x1, 0x0, 0x1 | 0x8, 0xb));
    // Log level 3 comes out as severity "error" and the 4 in the next call as "warning"; both are
    // checked below.
    send(101, problem(0x9, 0), 3);
    send(102, problem(0x2, 1, 42), 4);
    // Nothing is published while a burst is open, so listeners do not see half a report. The
    // health summary with the same id 7 closes it and sends the signal once.
    QCOMPARE(updated.count(), 0);
    send(200, healthSummary(7, 0x3, 0x0, 0x2));
    QCOMPARE(updated.count(), 1);
    QVERIFY(_handler->healthAndArmingChecksValid());
    QCOMPARE(_handler->healthAndArmingCheckResults().checks.size(), 2);

    HealthAndArmingCheckReport report;
    QSignalSpy reportUpdated(&report, &HealthAndArmingCheckReport::updated);
    // Group 1 is used for takeoff and group 3 for missions. The arming mask holds 0 and 3, so
    // takeoff is refused and a mission can start.
    report.setModeGroups(1, 3);
    // The arguments are the component id, the check results and the current mode group. The report
    // keeps its own state, so it has to be updated after each change in the results.
    report.update(1, _handler->healthAndArmingChecks(), 0);
    QCOMPARE(reportUpdated.count(), 1);
    QVERIFY(report.supported());
    QVERIFY(report.canArm());
    QVERIFY(!report.canTakeoff());
    QVERIFY(report.canStartMission());
    QVERIFY(report.hasWarningsOrErrors());
    QCOMPARE(report.gpsState(), QStringLiteral("red"));
    // Both problems are in the results, but the baro one has mask 0x2 and so belongs to group 1
    // only.
    QCOMPARE(report.problemsForCurrentMode()->count(), 1);
    auto *gps = qobject_cast<HealthAndArmingCheckProblem *>(report.problemsForCurrentMode()->get(0));
    // The texts are ready-made HTML, with the ampersand already escaped.
    QCOMPARE(gps->message(), QStringLiteral("GPS not ready &amp; waiting"));
    QCOMPARE(gps->description(), QStringLiteral("Wait for a fix<br/>or move"));
    QCOMPARE(gps->severity(), QStringLiteral("error"));

    // Position mode: only the baro warning, which formats its own argument.
    report.update(1, _handler->healthAndArmingChecks(), 1);
    QVERIFY(!report.canArm());
    QCOMPARE(report.problemsForCurrentMode()->count(), 1);
    auto *baro = qobject_cast<HealthAndArmingCheckProblem *>(report.problemsForCurrentMode()->get(0));
    QCOMPARE(baro->message(), QStringLiteral("Baro stale 42"));
    QCOMPARE(baro->severity(), QStringLiteral("warning"));

    // Out-of-place events: a problem or health summary while waiting for an arming summary is ignored, and
    // a health summary with another report id completes nothing.
    send(101, problem(0x1, 0), 3);
    send(200, healthSummary(7, 0x3, 0x0, 0x0));
    send(100, armingSummary(8, 0x0, 0x0, 0xb, 0xb));
    send(200, healthSummary(9, 0x3, 0x0, 0x0));
    QCOMPARE(updated.count(), 1);
}

void EventHandlerTest::fixedProblemLeavesReport()
{
    _loadDefinitions();
    uint16_t sequence = 0;
    auto send = [&](uint32_t id, const QByteArray &arguments, uint8_t logLevels = 6) {
        _handler->handleEvents(eventMessage(sequence++, EventsTest::eventId(id), 1000, arguments, logLevels));
    };
    HealthAndArmingCheckReport report;
    // With -1 no group is assigned, so update() leaves the takeoff and mission results at their
    // starting values.
    report.setModeGroups(-1, -1);

    send(100, armingSummary(1, 0x1, 0x0, 0x0, 0xb));
    send(101, problem(0x1, 0), 3);
    send(200, healthSummary(1, 0x3, 0x1, 0x0));
    report.update(1, _handler->healthAndArmingChecks(), 0);
    QCOMPARE(report.problemsForCurrentMode()->count(), 1);
    QVERIFY(!report.canArm());
    QCOMPARE(report.gpsState(), QStringLiteral("red"));

    // The same report again without the problem: the list empties and the vehicle can arm.
    send(100, armingSummary(1, 0x0, 0x0, 0xb, 0xb));
    send(200, healthSummary(1, 0x3, 0x0, 0x0));
    report.update(1, _handler->healthAndArmingChecks(), 0);
    QCOMPARE(report.problemsForCurrentMode()->count(), 0);
    QVERIFY(report.canArm());
    QVERIFY(!report.hasWarningsOrErrors());
    QCOMPARE(report.gpsState(), QStringLiteral("green"));
    QVERIFY(report.canTakeoff()); // its group is not set: kept
}

// Reports of several ids make up the results together: a mode group can arm only when every report allows it,
// health flags add up and the problems of all are listed.
void EventHandlerTest::reportsMerged()
{
    _loadDefinitions();
    uint16_t sequence = 0;
    auto send = [&](uint32_t id, const QByteArray &arguments, uint8_t logLevels = 6) {
        _handler->handleEvents(eventMessage(sequence++, EventsTest::eventId(id), 1000, arguments, logLevels));
    };
    HealthAndArmingCheckReport report;
    report.setModeGroups(-1, -1);

    // Report 1 lets manual and mission arm and has a GPS problem; report 2 forbids manual, warns on the baro.
    send(100, armingSummary(1, 0x1, 0x0, 0x1 | 0x8, 0xb));
    send(101, problem(0x1, 0), 3);
    send(200, healthSummary(1, 0x3, 0x0, 0x0));
    report.update(1, _handler->healthAndArmingChecks(), 0);
    QVERIFY(report.canArm());
    // Merging takes the bits that both masks share: 0x9 and 0x8 leave 0x8, so group 0 can no
    // longer arm while group 3 still can.
    send(100, armingSummary(2, 0x0, 0x2, 0x8, 0xb));
    send(102, problem(0x1, 1, 7), 4);
    send(200, healthSummary(2, 0x3, 0x0, 0x0));
    report.update(1, _handler->healthAndArmingChecks(), 0);
    QVERIFY(!report.canArm());
    // Both problems have mask 0x1, so group 0 lists one from each report.
    QCOMPARE(report.problemsForCurrentMode()->count(), 2);
    QVERIFY(_handler->healthAndArmingChecks().canArm(3));
    const HealthAndArmingChecks::Results &results = _handler->healthAndArmingCheckResults();
    // The GPS error came with report 1 and the baro warning with report 2, so neither report wiped
    // the other's flags.
    QVERIFY(results.healthComponents.value(QStringLiteral("gps")).armingCheckError);
    QVERIFY(results.healthComponents.value(QStringLiteral("baro")).armingCheckWarning);

    // Report 2 again without its objection: manual can arm once more, report 1's problem stays.
    send(100, armingSummary(2, 0x0, 0x0, 0x1 | 0x8, 0xb));
    send(200, healthSummary(2, 0x3, 0x0, 0x0));
    report.update(1, _handler->healthAndArmingChecks(), 0);
    QVERIFY(report.canArm());
    QCOMPARE(report.problemsForCurrentMode()->count(), 1);
    QCOMPARE(report.gpsState(), QStringLiteral("red"));
}

void EventHandlerTest::reportIgnores()
{
    _loadDefinitions();
    HealthAndArmingCheckReport report;
    QSignalSpy reportUpdated(&report, &HealthAndArmingCheckReport::updated);
    // The report follows component 1 only, so an update for component 2 is dropped without a
    // warning.
    report.update(2, _handler->healthAndArmingChecks(), 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Flight mode group not set")));
    report.update(1, _handler->healthAndArmingChecks(), -1);
    QCOMPARE(reportUpdated.count(), 0);
    QVERIFY(!report.supported());
    // Before the first accepted update the report does not block arming, so a vehicle without
    // these checks is not held back.
    QVERIFY(report.canArm());
}

void EventHandlerTest::modeGroups()
{
    _loadDefinitions();
    // Turns a mode number into the index of its group: mode 1 is in group 0, mode 3 in group 3,
    // and mode 4 is in none, which gives -1.
    QCOMPARE(_handler->getModeGroup(1), 0);
    QCOMPARE(_handler->getModeGroup(3), 3);
    QCOMPARE(_handler->getModeGroup(4), -1);

    // The arming mask covers the groups 0, 1 and 3 and leaves out 2, which has no definition
    // either.
    _handler->handleEvents(eventMessage(0, EventsTest::eventId(100), 1000, armingSummary(1, 0, 0, 0x1 | 0x2 | 0x8, 0)));
    _handler->handleEvents(eventMessage(1, EventsTest::eventId(200), 1000, healthSummary(1, 0, 0, 0)));
    const HealthAndArmingChecks::Results &results = _handler->healthAndArmingCheckResults();
    // The list runs up to the highest group, 3, so that the index equals the group number. Group 2
    // keeps its place as an unnamed entry.
    QCOMPARE(results.modeGroups.size(), 4);
    QCOMPARE(results.modeGroups[1].name, QStringLiteral("position"));
    QVERIFY(results.modeGroups[2].name.isEmpty());
    QVERIFY(!_handler->healthAndArmingChecks().canArm(2));
    QVERIFY(_handler->healthAndArmingChecks().canArm(3));
    // Group 4 lies past the end of the list and is answered with false.
    QVERIFY(!_handler->healthAndArmingChecks().canArm(4));
    QCOMPARE(results.healthComponents.value(QStringLiteral("baro")).label, QStringLiteral("Barometer"));
}

// Creates a main() with a QCoreApplication, which provides the event loop for the request timer
// without needing a display.
QTEST_GUILESS_MAIN(EventHandlerTest)
#include "EventHandlerTest.moc"
