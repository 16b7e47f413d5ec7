/*
 * Packs STATUSTEXT messages with the MAVLink library, feeds them to a StatusTextHandler and
 * compares the signals, counters and stored lines with what is expected. Packed messages enter
 * through mavlinkMessageReceived(), which joins chunks per component and reports each finished
 * text with textMessageReceived; the formatting and counter tests call the text functions directly
 * and skip the chunk stage. Every test builds its own handler, so no pending text or count carries
 * over. The MAVLink channel status is global to the process, so the test that alters it uses a
 * channel of its own and restores the flag.
 */
#include "ScopedTimerScale.h"
#include "StatusTextHandler.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// STATUSTEXT messages packed by the MAVLink library and fed to a handler.
class StatusTextHandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void chunks_data();
    void chunks();
    void fullLastChunkWaitsForTimeout();
    void timeoutFinishesEveryComponent();
    void shortenedFrameReadsAsUnchunked();
    void formattedLines();
    void componentTextAfterSecondComponent();
    void counters();
    void invalidSeverity();
    void vehicleTextIsEscaped();
    void pendingTextIsBounded_data();
    void pendingTextIsBounded();

private:
    // An id of 0 marks a text that stands alone; any other id marks a chunk, with seq as its place
    // in the text.
    static mavlink_message_t _statusText(uint8_t compid, uint16_t id, uint8_t seq, const QByteArray &text,
                                         uint8_t severity = MAV_SEVERITY_INFO);
};

mavlink_message_t StatusTextHandlerTest::_statusText(uint8_t compid, uint16_t id, uint8_t seq, const QByteArray &text,
                                                     uint8_t severity)
{
    mavlink_message_t message;
    // The field has no room for a terminating zero: 50 characters fill it completely, while a
    // shorter text leaves zero bytes behind it that end the text. Text past 50 bytes is cut off by
    // the qMin().
    char field[50] = {};
    memcpy(field, text.constData(), qMin<qsizetype>(text.size(), 50));
    // The system id is 1 for all messages, so only the component id tells senders apart.
    mavlink_msg_statustext_pack_chan(1, compid, MAVLINK_COMM_3, &message, severity, field, id, seq);
    return message;
}

void StatusTextHandlerTest::chunks_data()
{
    // Each input is "component:id:seq:text"; each expected output "component:text".
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");

    // Exactly the field size, so the handler can't tell from such a chunk that the text is over. A
    // shorter chunk, such as "end", finishes the text.
    const QString full = QString(50, QLatin1Char('a'));
    const QString fullB = QString(50, QLatin1Char('b'));

    QTest::newRow("unchunked") << QStringList{"1:0:0:hello"} << QStringList{"1:hello"};
    // A text with nothing in it is reported as the gap marker instead of an empty string.
    QTest::newRow("unchunked empty") << QStringList{"1:0:0:"} << QStringList{"1: ... "};
    QTest::newRow("three chunks") << QStringList{"1:7:0:" + full, "1:7:1:" + fullB, "1:7:2:end"}
                                  << QStringList{"1:" + full + fullB + "end"};
    // Seq goes from 0 to 2, so a single marker stands where chunk 1 belonged.
    QTest::newRow("middle chunk lost") << QStringList{"1:7:0:" + full, "1:7:2:end"}
                                       << QStringList{"1:" + full + " ... end"};
    // Seq 1 and 2 are neighbours, yet the marker lands between them: only one chunk has been
    // counted when seq 2 comes in. Nothing is put in front for the lost seq 0.
    QTest::newRow("first chunk seen has seq 1") << QStringList{"1:7:1:" + full, "1:7:2:end"}
                                                << QStringList{"1:" + full + " ... end"};
    // After two chunks a third with seq 0 is neither dropped as a duplicate nor moved to the
    // front. Its text is short, so it also finishes the whole.
    QTest::newRow("seq below count is appended") << QStringList{"1:7:0:" + full, "1:7:1:" + fullB, "1:7:0:x"}
                                                 << QStringList{"1:" + full + fullB + "x"};
    // One input gives two outputs here: id 8 first ends the text of id 7 with a marker, and "next"
    // is short enough to be complete at once.
    QTest::newRow("new id flushes the unfinished text") << QStringList{"1:7:0:" + full, "1:8:0:next"}
                                                        << QStringList{"1:" + full + " ... ", "1:next"};
    QTest::newRow("unchunked flushes the unfinished text") << QStringList{"1:7:0:" + full, "1:0:0:plain"}
                                                           << QStringList{"1:" + full + " ... ", "1:plain"};
    // Both components use id 7, so pending text has to be kept by component and not by id alone.
    // The output follows the order of completion: component 2 ends first.
    QTest::newRow("components interleave") << QStringList{"1:7:0:" + full, "2:7:0:" + fullB, "2:7:1:two", "1:7:1:one"}
                                           << QStringList{"2:" + fullB + "two", "1:" + full + "one"};
}

void StatusTextHandlerTest::chunks()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);

    StatusTextHandler handler;
    QSignalSpy spy(&handler, &StatusTextHandler::textMessageReceived);
    for (const QString &item : input) {
        // The split also cuts colons inside the text, so the parts from index 3 on are joined
        // again below. An empty text, as in "1:0:0:", still gives a fourth, empty part.
        const QStringList parts = item.split(QLatin1Char(':'));
        handler.mavlinkMessageReceived(_statusText(parts[0].toUInt(), parts[1].toUInt(), parts[2].toUInt(),
                                                   parts.mid(3).join(QLatin1Char(':')).toLatin1()));
    }
    QStringList received;
    for (const QList<QVariant> &args : spy) {
        // The signal carries component, severity, text and description, in that order. A
        // STATUSTEXT message has no description, so the last one must be empty.
        received << QStringLiteral("%1:%2").arg(args[0].value<MAV_COMPONENT>()).arg(args[2].toString());
        QCOMPARE(args[3].toString(), QString());
    }
    QCOMPARE(received, expected);
}

void StatusTextHandlerTest::fullLastChunkWaitsForTimeout()
{
    // Declared before the handler, so the shorter scale is in force when the handler starts its
    // time-out and is undone only after the handler is gone.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    StatusTextHandler handler;
    QSignalSpy spy(&handler, &StatusTextHandler::textMessageReceived);
    const QByteArray full(50, 'z');
    // Started before the chunk that starts the handler's time-out, so that it never counts less than the time-out.
    QElapsedTimer timer;
    timer.start();
    handler.mavlinkMessageReceived(_statusText(1, 3, 0, full, MAV_SEVERITY_WARNING));
    // The chunk fills the field, so more may follow and nothing may be reported yet.
    QCOMPARE(spy.count(), 0);
    const int chunkTimeout = ZvtTimerScale::ms(StatusTextHandler::chunkTimeoutMsecs);
    QVERIFY(spy.wait(chunkTimeout + ZvtTest::scaledMs(2000)));
    // Qt's coarse timers may fire up to 5 percent early, so a tenth is allowed: a time-out of 1000
    // ms passes from 900 ms on.
    QVERIFY(timer.elapsed() >= chunkTimeout * 9 / 10);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][1].value<MAV_SEVERITY>(), MAV_SEVERITY_WARNING);
    QCOMPARE(spy[0][2].toString(), QString::fromLatin1(full) + QStringLiteral(" ... "));
}

void StatusTextHandlerTest::timeoutFinishesEveryComponent()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    StatusTextHandler handler;
    QSignalSpy spy(&handler, &StatusTextHandler::textMessageReceived);
    const QByteArray full(50, 'q');
    // Component 5 comes first on purpose: the order checked below must not be the order of
    // arrival.
    handler.mavlinkMessageReceived(_statusText(5, 3, 0, full));
    handler.mavlinkMessageReceived(_statusText(2, 4, 0, full));
    // wait() returns after the first signal, so a count of 2 right behind it means that both texts
    // were finished together.
    QVERIFY(spy.wait(ZvtTimerScale::ms(StatusTextHandler::chunkTimeoutMsecs) + ZvtTest::scaledMs(2000)));
    QCOMPARE(spy.count(), 2);
    // Ascending component ids.
    QCOMPARE(spy[0][0].value<MAV_COMPONENT>(), static_cast<MAV_COMPONENT>(2));
    QCOMPARE(spy[1][0].value<MAV_COMPONENT>(), static_cast<MAV_COMPONENT>(5));
}

void StatusTextHandlerTest::shortenedFrameReadsAsUnchunked()
{
    // A MAVLink 1 frame carries no id or chunk fields: they read as 0, so the text stands alone.
    mavlink_message_t message;
    mavlink_status_t *status = mavlink_get_channel_status(MAVLINK_COMM_4);
    // Packing reads this flag from the channel status, so it must be set before the call. It is
    // cleared straight afterwards because it would shorten every later message packed on this
    // channel.
    status->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    char field[50] = "v1 text";
    mavlink_msg_statustext_pack_chan(1, 1, MAVLINK_COMM_4, &message, MAV_SEVERITY_INFO, field, 9, 2);
    status->flags &= ~MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    // Proves that the frame really was cut to the minimum length. Otherwise id 9 and seq 2 would
    // still be in it and the text would count as a chunk.
    QCOMPARE(int(message.len), MAVLINK_MSG_ID_STATUSTEXT_MIN_LEN);

    StatusTextHandler handler;
    QSignalSpy spy(&handler, &StatusTextHandler::textMessageReceived);
    handler.mavlinkMessageReceived(message);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][2].toString(), QStringLiteral("v1 text"));
}

void StatusTextHandlerTest::formattedLines()
{
    StatusTextHandler handler;
    QSignalSpy formatted(&handler, &StatusTextHandler::newFormattedMessage);
    QSignalSpy errors(&handler, &StatusTextHandler::newErrorMessage);

    // Line breaks in both the text and the description become <br/> in the formatted line, while
    // newErrorMessage passes on the text alone with its line break unchanged.
    handler.handleHTMLEscapedTextMessage(MAV_COMP_ID_AUTOPILOT1, MAV_SEVERITY_CRITICAL, QStringLiteral("a\nb"),
                                         QStringLiteral("why\nnow"));
    QCOMPARE(formatted.count(), 1);
    const QString line = formatted[0][0].toString();
    // Anchored at both ends so that nothing extra can slip in. The time may be any digits, and the
    // blank before the bracket is followed by no component, as only one has been heard.
    const QRegularExpression pattern(QStringLiteral(
        R"(^<font style="<#E>">\[\d\d:\d\d:\d\d\.\d\d\d \] Critical: a<br/>b<br/><small><small>why<br/>now</small></small></font><br/>$)"));
    QVERIFY2(pattern.match(line).hasMatch(), qPrintable(line));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors[0][0].toString(), QStringLiteral("a\nb"));

    // A notice is below error level, so the error count stays at 1. The empty description adds no
    // <small> part.
    handler.handleHTMLEscapedTextMessage(MAV_COMP_ID_AUTOPILOT1, MAV_SEVERITY_NOTICE, QStringLiteral("second"), QString());
    QCOMPARE(errors.count(), 1);
    QVERIFY(formatted[1][0].toString().startsWith(QStringLiteral("<font style=\"<#I>\">")));
    QVERIFY(formatted[1][0].toString().contains(QStringLiteral(" ] Notice: second</font><br/>")));
    // Stored lines are joined with the newest first.
    QCOMPARE(handler.formattedMessages(), formatted[1][0].toString() + formatted[0][0].toString());
}

void StatusTextHandlerTest::componentTextAfterSecondComponent()
{
    StatusTextHandler handler;
    QSignalSpy formatted(&handler, &StatusTextHandler::newFormattedMessage);
    // While a single component has been heard, its lines name no component. The first text from
    // component 100 switches the naming on, and from then on component 1 is named too.
    handler.handleHTMLEscapedTextMessage(static_cast<MAV_COMPONENT>(1), MAV_SEVERITY_INFO, QStringLiteral("one"), {});
    handler.handleHTMLEscapedTextMessage(static_cast<MAV_COMPONENT>(1), MAV_SEVERITY_INFO, QStringLiteral("two"), {});
    handler.handleHTMLEscapedTextMessage(static_cast<MAV_COMPONENT>(100), MAV_SEVERITY_INFO, QStringLiteral("three"), {});
    handler.handleHTMLEscapedTextMessage(static_cast<MAV_COMPONENT>(1), MAV_SEVERITY_INFO, QStringLiteral("four"), {});
    QVERIFY(formatted[0][0].toString().contains(QStringLiteral(" ] Info: one")));
    QVERIFY(formatted[1][0].toString().contains(QStringLiteral(" ] Info: two")));
    QVERIFY(formatted[2][0].toString().contains(QStringLiteral(" COMP:100] Info: three")));
    QVERIFY(formatted[3][0].toString().contains(QStringLiteral(" COMP:1] Info: four")));
}

void StatusTextHandlerTest::counters()
{
    StatusTextHandler handler;
    QSignalSpy count(&handler, &StatusTextHandler::messageCountChanged);
    QSignalSpy type(&handler, &StatusTextHandler::messageTypeChanged);
    const auto add = [&handler](MAV_SEVERITY severity) {
        handler.handleHTMLEscapedTextMessage(MAV_COMP_ID_AUTOPILOT1, severity, QStringLiteral("x"), {});
    };
    add(MAV_SEVERITY_INFO);
    QCOMPARE(handler.messageType(), StatusTextHandler::MessageNormal);
    add(MAV_SEVERITY_DEBUG);
    add(MAV_SEVERITY_INFO);
    add(MAV_SEVERITY_WARNING);
    add(MAV_SEVERITY_ERROR);
    add(MAV_SEVERITY_EMERGENCY);
    // Three normal messages (info, debug, info), one warning and two of error level (error,
    // emergency). The type only changes when a worse level arrives, hence three type signals for
    // six messages.
    QCOMPARE(handler.messageCount(), 6u);
    QCOMPARE(handler.messageType(), StatusTextHandler::MessageError);
    QCOMPARE(count.count(), 6);
    QCOMPARE(type.count(), 3); // normal, warning, error

    // Takes away the two error-level messages, 6 - 2 = 4, and the type falls back to the worst
    // level left.
    handler.resetErrorLevelMessages();
    QCOMPARE(handler.messageCount(), 4u);
    QCOMPARE(handler.messageType(), StatusTextHandler::MessageWarning);
    QCOMPARE(count.last()[0].toUInt(), 4u);

    type.clear();
    count.clear();
    handler.resetErrorLevelMessages(); // nothing changes: no signals
    QCOMPARE(count.count(), 0);
    QCOMPARE(type.count(), 0);

    handler.resetAllMessages();
    QCOMPARE(handler.messageCount(), 0u);
    QCOMPARE(handler.messageType(), StatusTextHandler::MessageNone);
    // Resetting the counters keeps the stored lines: six messages of one line, each with one
    // <br/>. Only clearMessages() empties them.
    QCOMPARE(handler.formattedMessages().count(QStringLiteral("<br/>")), 6);

    handler.clearMessages();
    QCOMPARE(handler.formattedMessages(), QString());
}

void StatusTextHandlerTest::invalidSeverity()
{
    StatusTextHandler handler;
    QSignalSpy formatted(&handler, &StatusTextHandler::newFormattedMessage);
    QSignalSpy errors(&handler, &StatusTextHandler::newErrorMessage);
    // Must come before the call. The test also fails if this warning is never logged.
    QTest::ignoreMessage(QtWarningMsg, "Invalid MAV_SEVERITY");
    handler.handleHTMLEscapedTextMessage(MAV_COMP_ID_AUTOPILOT1, static_cast<MAV_SEVERITY>(9), QStringLiteral("odd"), {});
    // Severities run from 0 to 7. A text with severity 9 is still shown, in the normal style and
    // with an empty severity name, and it counts as a normal message.
    QVERIFY(formatted[0][0].toString().startsWith(QStringLiteral("<font style=\"<#N>\">")));
    QVERIFY(formatted[0][0].toString().endsWith(QStringLiteral(" ] : odd</font><br/>")));
    QCOMPARE(errors.count(), 0);
    QCOMPARE(handler.messageType(), StatusTextHandler::MessageNormal);
}

void StatusTextHandlerTest::vehicleTextIsEscaped()
{
    StatusTextHandler handler;
    QSignalSpy formatted(&handler, &StatusTextHandler::newFormattedMessage);
    // handleTextMessage() is the entry that escapes its input; the other tests use the one that
    // expects text already escaped.
    handler.handleTextMessage(MAV_COMP_ID_AUTOPILOT1, MAV_SEVERITY_INFO, QStringLiteral("<img src=x> & <#E>"),
                              QStringLiteral("<a href='y'>"));
    const QString line = formatted[0][0].toString();
    QVERIFY2(line.contains(QStringLiteral("&lt;img src=x&gt; &amp; &lt;#E&gt;")), qPrintable(line));
    // Either spelling of the single quote will do, but the angle brackets must be escaped.
    QVERIFY2(line.contains(QStringLiteral("&lt;a href=&#x27;y&#x27;&gt;")) || line.contains(QStringLiteral("&lt;a href='y'&gt;")),
             qPrintable(line));
    QVERIFY(!line.contains(QStringLiteral("<img")));
    // The vehicle's text contains a style marker of its own, "<#E>", which must not survive as
    // one.
    QCOMPARE(line.count(QStringLiteral("<#")), 1); // only the handler's own marker
}

void StatusTextHandlerTest::pendingTextIsBounded_data()
{
    QTest::addColumn<int>("fullChunks");
    QTest::addColumn<bool>("risingSequence");
    QTest::addColumn<QString>("expectedStart");
    QTest::addColumn<int>("expectedFullChunks");

    // chunk_seq is 8 bits: 256 chunks are the longest text a sender can number.
    QTest::newRow("longest numbered text") << 255 << true << QString() << 255;
    // 1000 full chunks and "end", all with seq 0. The result holds 255 full chunks and "end",
    // again 256, with a marker in front for what was dropped.
    QTest::newRow("endless chunks under one id") << 1000 << false << QStringLiteral(" ... ") << 255;
}

void StatusTextHandlerTest::pendingTextIsBounded()
{
    QFETCH(int, fullChunks);
    QFETCH(bool, risingSequence);
    QFETCH(QString, expectedStart);
    QFETCH(int, expectedFullChunks);

    const bool dropping = !expectedStart.isEmpty();
    if (dropping) {
        // Swallows one matching warning only. Together with failOnWarning() below, a second
        // warning fails the test, so the handler may warn just once for the whole text.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Status text of component 1 over 256 chunks")));
    }
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

    StatusTextHandler handler;
    QSignalSpy spy(&handler, &StatusTextHandler::textMessageReceived);
    const QByteArray full(50, 'c');
    for (int i = 0; i < fullChunks; ++i) {
        handler.mavlinkMessageReceived(_statusText(1, 9, risingSequence ? uint8_t(i) : 0, full));
    }
    // The event loop doesn't run while the chunks are fed, so the time-out can't fire and split
    // the text.
    QCOMPARE(spy.count(), 0);
    handler.mavlinkMessageReceived(_statusText(1, 9, risingSequence ? uint8_t(fullChunks) : 0, "end"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][2].toString(), expectedStart + QString::fromLatin1(full).repeated(expectedFullChunks) + QStringLiteral("end"));
}

// No GUI is needed, but the application object is: the time-out and the spies' wait() depend on
// its event loop.
QTEST_GUILESS_MAIN(StatusTextHandlerTest)
#include "StatusTextHandlerTest.moc"
