/*
 * Builds mission items from constructors, JSON objects and tab-separated lines, then checks the
 * resulting fields, error texts and signal counts through the item's public methods. Qt Test runs
 * the private slots itself, and a table-driven test runs once for each row its data slot adds.
 * Loading tests feed one input to a fresh local item and compare it with the row's expected
 * outcome; the others set values directly and watch what follows from them. No item is shared
 * between tests, so none depends on another having run first.
 */
#include "MissionItem.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

// The raw mission item: its JSON "SimpleItem" form (all versions), the tab-separated line form and the values
// derived from its parameters.
class MissionItemTest : public QObject
{
    Q_OBJECT

private slots:
    void constructionDefaults();
    void jsonRoundTrip();
    // Qt Test pairs a data slot with its test by the "_data" suffix, so both must be renamed
    // together. The names and types passed to addColumn must also match the QFETCH calls in the
    // test.
    void jsonLoad_data();
    void jsonLoad();
    void jsonLoadErrorLeavesItemUnchanged();
    void textLine_data();
    void textLine();
    void textLineNonNumbers_data();
    void textLineNonNumbers();
    void derivedValues();
    void copyAndAssign();
};

namespace {
// Text that is not valid JSON gives an empty object here, not a parse error, so a typo in a
// literal would show up as a failed load.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
} // namespace

void MissionItemTest::constructionDefaults()
{
    MissionItem item;
    QCOMPARE(item.sequenceNumber(), 0);
    QCOMPARE(item.doJumpId(), -1);
    QCOMPARE(item.command(), MAV_CMD_NAV_WAYPOINT);
    QCOMPARE(item.frame(), MAV_FRAME_GLOBAL_RELATIVE_ALT);
    QVERIFY(item.autoContinue());
    QVERIFY(!item.isCurrentItem());
    // The fact labels depend on the constructor: a default item says "Latitude:" where the item
    // built from values below says "Lat/X:" and has no command label.
    QCOMPARE(item.commandFact().name(), QStringLiteral("Command:"));
    QCOMPARE(item.param5Fact().name(), QStringLiteral("Latitude:"));

    // After the seven parameters come auto-continue and then the current-item flag. They are given
    // opposite values, both unlike the defaults, so swapping or ignoring them fails the checks.
    MissionItem valued(4, MAV_CMD_NAV_LAND, MAV_FRAME_GLOBAL, 1, 2, 3, 4, 47.1, 8.2, 50, false, true);
    QCOMPARE(valued.param5Fact().name(), QStringLiteral("Lat/X:"));
    QVERIFY(valued.commandFact().name().isEmpty());
    QCOMPARE(valued.coordinate(), QGeoCoordinate(47.1, 8.2, 50));
    QVERIFY(valued.isCurrentItem());
    QVERIFY(!valued.autoContinue());
}

void MissionItemTest::jsonRoundTrip()
{
    MissionItem item(12, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 1, 2, 3, qQNaN(), 47.1, 8.2, 50, true,
                     false);
    // The jump id 3 differs from sequence number 12 on purpose: saving writes the sequence number
    // under "doJumpId", so the 3 does not reach the JSON.
    item.setDoJumpId(3);
    QJsonObject json;
    // Saving adds to the caller's object and must not clear it; this key has to survive.
    json[QStringLiteral("keep")] = 1;
    item.save(json);
    QCOMPARE(json[QStringLiteral("type")].toString(), QStringLiteral("SimpleItem"));
    QCOMPARE(json[QStringLiteral("doJumpId")].toInt(), 12);
    QCOMPARE(json[QStringLiteral("keep")].toInt(), 1);
    const QJsonArray params = json[QStringLiteral("params")].toArray();
    QCOMPARE(params.count(), 7);
    // JSON has no NaN, so an unset parameter is written as null and must come back as NaN. Index 3
    // is parameter 4, because the array counts from 0.
    QVERIFY(params[3].isNull());
    QCOMPARE(params[4].toDouble(), 47.1);

    MissionItem loaded;
    QString error;
    QVERIFY2(loaded.load(json, 5, error), qPrintable(error));
    // The sequence number comes from the argument, 5, while the jump id comes from the file, 12.
    // Jump targets can therefore still be matched after items are renumbered.
    QCOMPARE(loaded.sequenceNumber(), 5);
    QCOMPARE(loaded.doJumpId(), 12);
    QVERIFY(std::isnan(loaded.param4()));
    QCOMPARE(loaded.param3(), 3.0);
    QCOMPARE(loaded.coordinate(), QGeoCoordinate(47.1, 8.2, 50));
}

void MissionItemTest::jsonLoad_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QList<double>>("params");

    const QList<double> none;
    // In the rows below, an empty error text on a failing row means only that some message is
    // required; a non-empty one must match exactly.
    QTest::newRow("current form, null param4")
        << QByteArray(R"({"type":"SimpleItem","frame":3,"command":16,"autoContinue":true,"params":[0,0,0,null,47.1,8.2,50]})")
        << true << QString() << QList<double>{0, 0, 0, qQNaN(), 47.1, 8.2, 50};
    // The older form has separate keys for parameters 1 to 4, and its coordinate array fills
    // parameters 5 to 7 in the order latitude, longitude, altitude.
    QTest::newRow("version 1 with coordinate")
        << QByteArray(R"({"type":"missionItem","frame":3,"command":16,"autoContinue":true,"param1":1,"param2":2,"param3":3,"param4":4,"coordinate":[47.1,8.2,50]})")
        << true << QString() << QList<double>{1, 2, 3, 4, 47.1, 8.2, 50};
    // Only parameters 1 to 4 are checked: files that other stations load still load.
    QTest::newRow("string in fifth param")
        << QByteArray(R"({"type":"SimpleItem","frame":3,"command":16,"autoContinue":true,"params":[0,0,0,0,"x",8.2,50]})")
        << true << QString() << QList<double>{0, 0, 0, 0, 0, 8.2, 50};
    QTest::newRow("bool and object in the position")
        << QByteArray(R"({"type":"SimpleItem","frame":3,"command":16,"autoContinue":true,"params":[1,2,3,4,47.1,true,{"a":1}]})")
        << true << QString() << QList<double>{1, 2, 3, 4, 47.1, 0, 0};
    QTest::newRow("six params")
        << QByteArray(R"({"type":"SimpleItem","frame":3,"command":16,"autoContinue":true,"params":[0,0,0,0,1,2]})")
        << false << QStringLiteral("params key must contains 7 values") << none;
    // The message counts parameters from 1, so array index 1 is "Param 2". Type 3 is the numeric
    // value of QJsonValue::String.
    QTest::newRow("string in second param")
        << QByteArray(R"({"type":"SimpleItem","frame":3,"command":16,"autoContinue":true,"params":[0,"x",0,0,1,2,3]})")
        << false << QStringLiteral("Param 2 incorrect type 3, must be double or null") << none;
    QTest::newRow("wrong type")
        << QByteArray(R"({"type":"ComplexItem","frame":3,"command":16,"autoContinue":true,"params":[0,0,0,0,1,2,3]})")
        << false << QStringLiteral("Type found: ComplexItem must be: SimpleItem") << none;
    QTest::newRow("missing frame")
        << QByteArray(R"({"type":"SimpleItem","command":16,"autoContinue":true,"params":[0,0,0,0,1,2,3]})") << false
        << QString() << none;
    QTest::newRow("version 1 without param4")
        << QByteArray(R"({"type":"missionItem","frame":3,"command":16,"autoContinue":true,"param1":1,"param2":2,"param3":3})")
        << false << QString() << none;
    // Four parameters are accepted only together with a coordinate, and one number is too short
    // for that, so the load fails.
    QTest::newRow("bad coordinate")
        << QByteArray(R"({"type":"SimpleItem","frame":3,"command":16,"autoContinue":true,"params":[0,0,0,0],"coordinate":[47.1]})")
        << false << QString() << none;
}

void MissionItemTest::jsonLoad()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QList<double>, params);

    MissionItem item;
    // Set beforehand so the later check proves that a JSON load clears the flag.
    item.setIsCurrentItem(true);
    QString errorString;
    QCOMPARE(item.load(QJsonDocument::fromJson(json).object(), 7, errorString), ok);
    if (!ok) {
        QVERIFY(!errorString.isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(errorString, error);
        }
        return;
    }
    QCOMPARE(item.sequenceNumber(), 7);
    // None of the rows carries a "doJumpId" key, so the id must be -1 after loading.
    QCOMPARE(item.doJumpId(), -1);
    QVERIFY(!item.isCurrentItem());
    for (int i = 0; i < 7; i++) {
        // NaN is not equal to itself, so it needs its own test. The item's parameters count from
        // 1, hence i + 1.
        if (std::isnan(params[i])) {
            QVERIFY(std::isnan(item.param(i + 1)));
        } else {
            QCOMPARE(item.param(i + 1), params[i]);
        }
    }
}

// A load must check its input before it writes to the item. The JSON has six parameters instead of
// seven, but its command, sequence number and first parameter all differ from the item's, so a
// partial write would be seen.
void MissionItemTest::jsonLoadErrorLeavesItemUnchanged()
{
    MissionItem item(3, MAV_CMD_NAV_LAND, MAV_FRAME_GLOBAL, 1, 2, 3, 4, 5, 6, 7, true, false);
    QString error;
    QVERIFY(!item.load(parse(R"({"type":"SimpleItem","frame":2,"command":16,"autoContinue":false,"params":[9,9,9,9,9,9]})"),
                       1, error));
    QCOMPARE(item.command(), MAV_CMD_NAV_LAND);
    QCOMPARE(item.sequenceNumber(), 3);
    QCOMPARE(item.param1(), 1.0);
}

void MissionItemTest::textLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    // The fields are sequence number, current flag, frame, command, parameters 1 to 7 and
    // auto-continue. This row gives sequence 3, current, frame 3, command 16.
    QTest::newRow("twelve fields") << QStringLiteral("3\t1\t3\t16\t0\t0\t0\t0\t47.1\t8.2\t50\t1") << true;
    QTest::newRow("eleven fields") << QStringLiteral("3\t1\t3\t16\t0\t0\t0\t0\t47.1\t8.2\t50") << false;
    // The trailing tab adds an empty thirteenth field, and the count must be exactly twelve.
    QTest::newRow("thirteen fields") << QStringLiteral("3\t1\t3\t16\t0\t0\t0\t0\t47.1\t8.2\t50\t1\t") << false;
}

void MissionItemTest::textLineNonNumbers_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("frame");
    QTest::addColumn<double>("param5");
    QTest::addColumn<bool>("autoContinue");
    QTest::newRow("latitude not a number") << QStringLiteral("2\t0\t3\t16\t0\t0\t0\t0\tabc\t8.2\t50\t1") << 16 << 3 << 0.0
                                           << true;
    QTest::newRow("command not a number") << QStringLiteral("2\t0\t3\tx\t0\t0\t0\t0\t47.1\t8.2\t50\t1") << 0 << 3 << 47.1
                                          << true;
    // "3.5" is not cut down to 3: it fails as an integer and gives frame 0.
    QTest::newRow("fractional frame") << QStringLiteral("2\t0\t3.5\t16\t0\t0\t0\t0\t47.1\t8.2\t50\t1") << 16 << 0 << 47.1
                                      << true;
    QTest::newRow("empty auto-continue") << QStringLiteral("2\t0\t3\t16\t0\t0\t0\t0\t47.1\t8.2\t50\t") << 16 << 3 << 47.1
                                         << false;
}

// Fields that do not parse read as 0 and the line still loads.
void MissionItemTest::textLineNonNumbers()
{
    QFETCH(QString, line);
    QFETCH(int, command);
    QFETCH(int, frame);
    QFETCH(double, param5);
    QFETCH(bool, autoContinue);
    MissionItem item;
    QTextStream stream(&line);
    QVERIFY(item.loadFromText(stream));
    QCOMPARE(item.sequenceNumber(), 2);
    QCOMPARE(int(item.command()), command);
    QCOMPARE(int(item.frame()), frame);
    QCOMPARE(item.param5(), param5);
    // Longitude follows the bad latitude field in the first row, so this shows that one unreadable
    // field does not stop or shift the rest.
    QCOMPARE(item.param6(), 8.2);
    QCOMPARE(item.autoContinue(), autoContinue);
}

void MissionItemTest::textLine()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    MissionItem item;
    QTextStream stream(&line);
    // The spy must exist before the load, since it counts only signals sent after its creation. A
    // rejected line must send none and leave the default number 0.
    QSignalSpy sequence(&item, &MissionItem::sequenceNumberChanged);
    QCOMPARE(item.loadFromText(stream), ok);
    if (!ok) {
        QCOMPARE(item.sequenceNumber(), 0);
        QCOMPARE(sequence.count(), 0);
        return;
    }
    QCOMPARE(item.sequenceNumber(), 3);
    QCOMPARE(sequence.count(), 1);
    QVERIFY(item.isCurrentItem());
    QCOMPARE(item.frame(), MAV_FRAME_GLOBAL_RELATIVE_ALT);
    QCOMPARE(item.command(), MAV_CMD_NAV_WAYPOINT);
    QCOMPARE(item.coordinate(), QGeoCoordinate(47.1, 8.2, 50));
    QVERIFY(item.autoContinue());
}

void MissionItemTest::derivedValues()
{
    MissionItem item;
    // The coordinate is worked out from the parameters, so a NaN latitude alone makes it invalid
    // and a number restores it.
    item.setParam5(qQNaN());
    QVERIFY(!item.coordinate().isValid());
    item.setParam5(47.0);
    QVERIFY(item.coordinate().isValid());

    QSignalSpy speed(&item, &MissionItem::specifiedFlightSpeedChanged);
    item.setCommand(MAV_CMD_DO_CHANGE_SPEED);
    // Changing the command alone does not announce a speed, even though this command is the one
    // that carries it in parameter 2.
    QCOMPARE(speed.count(), 0);
    item.setParam2(3);
    QCOMPARE(speed.count(), 1);
    QCOMPARE(item.specifiedFlightSpeed(), 3.0);
    // A speed of 0 counts as not specified: the getter turns to NaN but no signal is sent, so the
    // count stays at 1.
    item.setParam2(0);
    QCOMPARE(speed.count(), 1);
    QVERIFY(std::isnan(item.specifiedFlightSpeed()));
    item.setParam2(5);
    QCOMPARE(item.specifiedFlightSpeed(), 5.0);

    QSignalSpy pitch(&item, &MissionItem::specifiedGimbalPitchChanged);
    QSignalSpy yaw(&item, &MissionItem::specifiedGimbalYawChanged);
    item.setCommand(MAV_CMD_DO_MOUNT_CONTROL);
    // Pitch is read from parameter 1 and yaw from parameter 3, but only while parameter 7 holds a
    // targeting mode. Over the whole sequence each angle is announced once.
    item.setParam7(MAV_MOUNT_MODE_MAVLINK_TARGETING);
    item.setParam1(-30);
    item.setParam3(90);
    QCOMPARE(pitch.count(), 1);
    QCOMPARE(yaw.count(), 1);
    QCOMPARE(item.specifiedGimbalPitch(), -30.0);
    QCOMPARE(item.specifiedGimbalYaw(), 90.0);
    item.setParam7(MAV_MOUNT_MODE_RETRACT);
    // Parameter 1 still holds -30; the retract mode alone makes the pitch unspecified.
    QVERIFY(std::isnan(item.specifiedGimbalPitch()));

    // NaN always writes, so a NaN parameter stays NaN and is announced again.
    QSignalSpy rawParam(&item.param4Fact(), &Fact::rawValueChanged);
    item.setParam4(qQNaN());
    item.setParam4(qQNaN());
    QCOMPARE(rawParam.count(), 2);
}

void MissionItemTest::copyAndAssign()
{
    // The values checked below differ from a default item's, so a field the copy missed would
    // show. The jump id is set separately because this constructor does not take it.
    MissionItem item(9, MAV_CMD_DO_JUMP, MAV_FRAME_MISSION, 3, 2, 0, 0, 0, 0, 0, false, true);
    item.setDoJumpId(4);
    MissionItem copy(item);
    QCOMPARE(copy.sequenceNumber(), 9);
    QCOMPARE(copy.doJumpId(), 4);
    QCOMPARE(copy.command(), MAV_CMD_DO_JUMP);
    QCOMPARE(copy.frame(), MAV_FRAME_MISSION);
    QCOMPARE(copy.param1(), 3.0);
    QVERIFY(copy.isCurrentItem());
    QVERIFY(!copy.autoContinue());
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(MissionItemTest)
#include "MissionItemTest.moc"
