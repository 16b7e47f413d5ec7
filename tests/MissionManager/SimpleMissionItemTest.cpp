/*
 * Drives one editable mission command through its life: created empty, built from a received item,
 * edited, saved to JSON and read back from JSON or a text line. Most tests build a TestPlan for
 * the controller and put a SimpleMissionItem on it, then compare the user-facing altitude and mode
 * with the raw frame and parameters that go to the vehicle. init() installs terrain hooks that
 * answer with a fixed height, so expected altitudes can be worked out by hand. Terrain answers
 * arrive later through signals, so tests that depend on them wait before checking. The rows of a
 * _data() function feed the test of the same name.
 */
#include "AltitudeMode.h"
#include "AppSettings.h"
#include "BadInputRunner.h"
#include "CameraSection.h"
#include "MissionController.h"
#include "PlanItemTestSupport.h"
#include "SettingsManager.h"
#include "SpeedSection.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTextStream>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

// The editable single-command item: defaults, altitude modes and frames, command changes, dirty state,
// sequence numbers, and its plan-file object and text line.
class SimpleMissionItemTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newWaypointDefaults();
    void altitudeModes_data();
    void altitudeModes();
    void receivedFrames_data();
    void receivedFrames();
    void commandChanges();
    void dirtyPropagation();
    void sequenceNumbersAndSave();
    void jsonRoundTrip_data();
    void jsonRoundTrip();
    void keylessLoadKeepsTerrainFrame();
    void badNumbersAreLoadErrors_data();
    void badNumbersAreLoadErrors();
    void positionNonNumbersReadAsZero_data();
    void positionNonNumbersReadAsZero();
    void textLines_data();
    void textLines();
    void rawEditWithoutAutoContinue();
    void mutatedPlanObjects();

private:
    std::unique_ptr<TestTerrainHooks> _hooks;
    // Read from the settings before each test, so that the expectations follow the configured
    // default instead of a fixed number.
    double _defaultAltitude = 0;
};

namespace {
// A plan object with a frame and params but without the AltitudeMode, Altitude and
// AMSLAltAboveTerrain keys, so the loader has to take the mode from the frame. Latitude, longitude
// and altitude are params 4, 5 and 6, counted from 0.
QJsonObject waypointJson(int frame = MAV_FRAME_GLOBAL_RELATIVE_ALT)
{
    return QJsonDocument::fromJson(QStringLiteral(R"({"type":"SimpleItem","command":16,"frame":%1,
        "autoContinue":true,"doJumpId":1,"params":[0,0,0,null,47.1,8.2,50]})")
                                       .arg(frame)
                                       .toUtf8())
        .object();
}
} // namespace

void SimpleMissionItemTest::init()
{
    _hooks = std::make_unique<TestTerrainHooks>();
    // With the ground at 400 m, an item 50 m above terrain is at 450 m AMSL.
    _hooks->height = 400;
    _defaultAltitude = SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue().toDouble();
}

void SimpleMissionItemTest::cleanup()
{
    _hooks.reset();
}

void SimpleMissionItemTest::newWaypointDefaults()
{
    TestPlan plan;
    SimpleMissionItem item(plan.controller.get(), false, false);
    QCOMPARE(item.command(), int(MAV_CMD_NAV_WAYPOINT));
    // A new item has no place yet: param5 is NaN, not 0, because 0 would be a real latitude, and
    // the coordinate is invalid as a result.
    QVERIFY(std::isnan(item.missionItem().param5()));
    QVERIFY(!item.coordinate().isValid());
    QCOMPARE(item.altitude()->rawValue().toDouble(), _defaultAltitude);
    QCOMPARE(item.missionItem().param7(), _defaultAltitude);
    QCOMPARE(item.missionItem().param2(), 0.0);
    QCOMPARE(item.missionItem().frame(), MAV_FRAME_GLOBAL_RELATIVE_ALT);
    QVERIFY(item.missionItem().autoContinue());
    QVERIFY(!item.dirty());
    QVERIFY(item.speedSection()->available());
    QVERIFY(item.cameraSection()->available());
    QCOMPARE(item.commandFact()->name(), QStringLiteral("Command"));
    QVERIFY(!item.textFieldFacts()->isEmpty());

    // Relative altitudes are above the planned home.
    plan.controller->missionController()->setPlannedHomePosition(QGeoCoordinate(47, 8, 500));
    QCOMPARE(item.amslEntryAlt(), 500 + _defaultAltitude);
}

void SimpleMissionItemTest::altitudeModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("terrainKnown");
    QTest::addColumn<int>("frame");
    QTest::addColumn<double>("param7");
    QTest::addColumn<double>("aboveTerrain");
    QTest::addColumn<double>("amslEntryAlt");
    QTest::addColumn<int>("readiness");
    const double nan = qQNaN();
    // The rows share a home at 500 m, ground at 400 m and an entered altitude of 50 m. Relative
    // gives 500 + 50 = 550 AMSL, while param7 keeps the entered 50 because the frame says what it
    // is measured from.
    QTest::newRow("relative") << int(AltitudeMode::AltitudeModeRelative) << true << 3 << 50.0 << nan << 550.0
                              << int(VisualMissionItem::ReadyForSave);
    QTest::newRow("absolute") << int(AltitudeMode::AltitudeModeAbsolute) << true << 0 << 50.0 << nan << 50.0
                              << int(VisualMissionItem::ReadyForSave);
    // The terrain frame sends 50 and leaves the height above ground to the frame; the AMSL figure,
    // 400 + 50 = 450, is for display.
    QTest::newRow("terrain frame") << int(AltitudeMode::AltitudeModeTerrainFrame) << true << 10 << 50.0 << 450.0
                                   << 450.0 << int(VisualMissionItem::ReadyForSave);
    // Here the sum is done in the plan: the item is sent in the absolute frame 0 with param7 =
    // 450, so the frame alone no longer tells that the user meant 50 above ground.
    QTest::newRow("calc above terrain") << int(AltitudeMode::AltitudeModeCalcAboveTerrain) << true << 0 << 450.0
                                        << 450.0 << 450.0 << int(VisualMissionItem::ReadyForSave);
    // Without a ground height there is nothing to add 50 to, so the altitudes become NaN and the
    // item reports that it waits for terrain instead of being ready to save.
    QTest::newRow("calc above unknown terrain") << int(AltitudeMode::AltitudeModeCalcAboveTerrain) << false << 0
                                                << nan << nan << nan
                                                << int(VisualMissionItem::NotReadyForSaveTerrain);
}

void SimpleMissionItemTest::altitudeModes()
{
    QFETCH(int, mode);
    QFETCH(bool, terrainKnown);
    QFETCH(int, frame);
    QFETCH(double, param7);
    QFETCH(double, aboveTerrain);
    QFETCH(double, amslEntryAlt);
    QFETCH(int, readiness);
    // Set before the item gets its coordinate, because the coordinate is what starts the terrain
    // lookup.
    _hooks->success = terrainKnown;

    TestPlan plan;
    plan.controller->missionController()->setPlannedHomePosition(QGeoCoordinate(47, 8, 500));
    SimpleMissionItem item(plan.controller.get(), false, false);
    QSignalSpy terrain(&item, &VisualMissionItem::terrainAltitudeChanged);
    item.setCoordinate(QGeoCoordinate(47.1, 8.2));
    // Two terrain signals follow the new coordinate, also in the row where the lookup fails.
    // Waiting for both keeps the values below from being read with a lookup still under way.
    QTRY_COMPARE_WITH_TIMEOUT(terrain.count(), 2, 5000);
    item.altitude()->setRawValue(50);
    item.setAltitudeMode(mode);

    QCOMPARE(int(item.missionItem().frame()), frame);
    // In the unknown-terrain row both sides are NaN; QCOMPARE counts two NaN doubles as equal,
    // which a plain == would not.
    QCOMPARE(item.missionItem().param7(), param7);
    QCOMPARE(item.amslAltAboveTerrain()->rawValue().toDouble(), aboveTerrain);
    QCOMPARE(item.amslEntryAlt(), amslEntryAlt);
    QCOMPARE(int(item.readyForSaveState()), readiness);
    QVERIFY(item.dirty());
}

void SimpleMissionItemTest::receivedFrames_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("mode");
    QTest::newRow("terrain") << 10 << int(AltitudeMode::AltitudeModeTerrainFrame);
    QTest::newRow("global") << 0 << int(AltitudeMode::AltitudeModeAbsolute);
    QTest::newRow("relative") << 3 << int(AltitudeMode::AltitudeModeRelative);
    QTest::newRow("global int") << 5 << int(AltitudeMode::AltitudeModeRelative);
}

void SimpleMissionItemTest::receivedFrames()
{
    QFETCH(int, frame);
    QFETCH(int, mode);
    TestPlan plan;
    // Altitude 75, sequence number 3 and the current flag are picked so that the checks below can
    // tell them from the defaults of a new item.
    MissionItem raw(3, MAV_CMD_NAV_WAYPOINT, static_cast<MAV_FRAME>(frame), 0, 0, 0, 0, 47.1, 8.2, 75, true, true);
    SimpleMissionItem item(plan.controller.get(), false, raw);
    QCOMPARE(item.altitudeMode(), mode);
    QCOMPARE(int(item.missionItem().frame()), frame); // unchanged until the mode is set
    QCOMPARE(item.altitude()->rawValue().toDouble(), 75.0);
    QCOMPARE(item.sequenceNumber(), 3);
    QVERIFY(item.isCurrentItem());
    // Taking over a received item is not an edit, so it must not mark the plan as changed.
    QVERIFY(!item.dirty());
}

void SimpleMissionItemTest::commandChanges()
{
    TestPlan plan;
    SimpleMissionItem item(plan.controller.get(), false, false);
    item.setCoordinate(QGeoCoordinate(47.1, 8.2));
    CameraSection *camera = item.cameraSection();
    // Setting the command the item already has must not rebuild its sections; the same section
    // pointer shows that it did not.
    item.setCommand(MAV_CMD_NAV_WAYPOINT);
    QCOMPARE(item.cameraSection(), camera);

    // A change to a different command replaces the camera section. The position carries over, but
    // the altitude starts at 0 instead of the waypoint default.
    item.setCommand(MAV_CMD_DO_SET_ROI_LOCATION);
    QCOMPARE(item.missionItem().param7(), 0.0);
    QCOMPARE(item.altitude()->rawValue().toDouble(), 0.0);
    QCOMPARE(item.coordinate(), QGeoCoordinate(47.1, 8.2));
    QVERIFY(item.cameraSection() != camera);
    QVERIFY(!item.cameraSection()->available());

    // This command has no position, so the frame becomes the mission frame and the coordinate
    // parameters are cleared to 0. The earlier 47.1, 8.2 is lost here, which is why the way back
    // to a waypoint needs a hint.
    item.setCommand(MAV_CMD_DO_CHANGE_SPEED);
    QCOMPARE(item.missionItem().frame(), MAV_FRAME_MISSION);
    QCOMPARE(item.missionItem().param5(), 0.0);
    QCOMPARE(item.missionItem().param6(), 0.0);

    // Back to a waypoint: the map centre hint places it.
    item.setMapCenterHintForCommandChange(QGeoCoordinate(47.3, 8.4));
    item.setCommand(MAV_CMD_NAV_WAYPOINT);
    QCOMPARE(item.coordinate(), QGeoCoordinate(47.3, 8.4));
    QCOMPARE(item.missionItem().frame(), MAV_FRAME_GLOBAL_RELATIVE_ALT);
    QCOMPARE(item.missionItem().param7(), _defaultAltitude);
}

void SimpleMissionItemTest::dirtyPropagation()
{
    TestPlan plan;
    SimpleMissionItem item(plan.controller.get(), false, false);
    QSignalSpy dirty(&item, &VisualMissionItem::dirtyChanged);
    item.missionItem().setAutoContinue(false);
    QVERIFY(!item.dirty()); // auto-continue alone does not count
    // Put back so that the parameter edit below is the one difference left that can make the item
    // dirty.
    item.missionItem().setAutoContinue(true);

    item.param1Fact()->setRawValue(5);
    QVERIFY(item.dirty());
    item.setDirty(false);
    QVERIFY(!item.dirty());

    // A new sequence number counts as a change too, because it is part of what is saved.
    item.setSequenceNumber(4);
    QVERIFY(item.dirty());
    item.setDirty(false);

    // A section change makes the item dirty; cleaning the item cleans the section.
    item.speedSection()->setSpecifyFlightSpeed(true);
    QVERIFY(item.speedSection()->dirty());
    QVERIFY(item.dirty());
    item.setDirty(false);
    QVERIFY(!item.speedSection()->dirty());
    // The signal carries the new state, so the last one sent must say false after the final
    // clean-up.
    QCOMPARE(dirty.last().first().toBool(), false);
}

void SimpleMissionItemTest::sequenceNumbersAndSave()
{
    TestPlan plan;
    SimpleMissionItem item(plan.controller.get(), false, false);
    item.setCoordinate(QGeoCoordinate(47.1, 8.2));
    item.setSequenceNumber(4);
    QSignalSpy last(&item, &VisualMissionItem::lastSequenceNumberChanged);
    // The item itself takes number 4. The speed section adds one command, number 5, and the gimbal
    // setting one more, number 6.
    item.speedSection()->setSpecifyFlightSpeed(true);
    item.speedSection()->flightSpeed()->setRawValue(8);
    QCOMPARE(item.lastSequenceNumber(), 5);
    // Listeners get the new last number in the signal itself, so its argument has to match the
    // getter.
    QCOMPARE(last.last().first().toInt(), 5);
    item.cameraSection()->setSpecifyGimbal(true);
    QCOMPARE(item.lastSequenceNumber(), 6);
    QCOMPARE(item.specifiedFlightSpeed(), 8.0);
    // Taken back so that the save below writes the waypoint and the speed command and nothing
    // else.
    item.cameraSection()->setSpecifyGimbal(false);

    QJsonArray saved;
    item.save(saved);
    QCOMPARE(saved.count(), 2);
    const QJsonObject first = saved[0].toObject();
    QCOMPARE(first[QStringLiteral("doJumpId")].toInt(), 4);
    QCOMPARE(first[QStringLiteral("AltitudeMode")].toInt(), int(AltitudeMode::AltitudeModeRelative));
    QCOMPARE(first[QStringLiteral("Altitude")].toDouble(), _defaultAltitude);
    // A relative altitude has no known height above terrain; NaN has no form in JSON, so it is
    // saved as null.
    QVERIFY(first[QStringLiteral("AMSLAltAboveTerrain")].isNull());
    const QJsonObject second = saved[1].toObject();
    QCOMPARE(second[QStringLiteral("doJumpId")].toInt(), 5);
    QCOMPARE(second[QStringLiteral("command")].toInt(), int(MAV_CMD_DO_CHANGE_SPEED));
    // The altitude keys belong to the editable item. The speed command from the section is written
    // as a plain command without them.
    QVERIFY(!second.contains(QStringLiteral("AltitudeMode")));
    // The array counts from 0, so entry 1 is param2, which holds the 8 entered as the flight
    // speed.
    QCOMPARE(second[QStringLiteral("params")].toArray()[1].toDouble(), 8.0);
}

void SimpleMissionItemTest::jsonRoundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("relative") << int(AltitudeMode::AltitudeModeRelative);
    QTest::newRow("absolute") << int(AltitudeMode::AltitudeModeAbsolute);
    // This is the row where the saved mode matters most: with 60 m over ground at 400 m the file
    // holds frame 0 and param7 = 460, which without the mode key would load as an absolute
    // altitude of 460.
    QTest::newRow("calc above terrain") << int(AltitudeMode::AltitudeModeCalcAboveTerrain);
    QTest::newRow("terrain frame") << int(AltitudeMode::AltitudeModeTerrainFrame);
}

void SimpleMissionItemTest::jsonRoundTrip()
{
    QFETCH(int, mode);
    TestPlan plan;
    SimpleMissionItem item(plan.controller.get(), false, false);
    QSignalSpy terrain(&item, &VisualMissionItem::terrainAltitudeChanged);
    item.setCoordinate(QGeoCoordinate(47.1, 8.2));
    QTRY_COMPARE_WITH_TIMEOUT(terrain.count(), 2, 5000);
    item.altitude()->setRawValue(60);
    item.setAltitudeMode(mode);
    item.param1Fact()->setRawValue(3);
    QJsonArray saved;
    item.save(saved);
    // The speed and camera sections are untouched, so they add no objects.
    QCOMPARE(saved.count(), 1);
    // Through text, as a plan file carries it.
    const QJsonObject json = QJsonDocument::fromJson(QJsonDocument(saved[0].toObject()).toJson()).object();

    SimpleMissionItem loaded(plan.controller.get(), false, true);
    QString error;
    // The sequence number 7 comes from the caller and wins over the doJumpId stored in the object.
    QVERIFY2(loaded.load(json, 7, error), qPrintable(error));
    QCOMPARE(loaded.altitudeMode(), mode);
    QCOMPARE(loaded.altitude()->rawValue().toDouble(), 60.0);
    QCOMPARE(loaded.missionItem().frame(), item.missionItem().frame());
    QCOMPARE(loaded.missionItem().param7(), item.missionItem().param7());
    QCOMPARE(loaded.missionItem().param1(), 3.0);
    QCOMPARE(loaded.sequenceNumber(), 7);
    QCOMPARE(loaded.coordinate(), QGeoCoordinate(47.1, 8.2));
    QVERIFY(!loaded.dirty());
}

void SimpleMissionItemTest::keylessLoadKeepsTerrainFrame()
{
    TestPlan plan;
    // Without keys the frame decides. Frame 0 reads as absolute, since nothing in the file tells
    // it from an altitude calculated above terrain.
    const struct {
        int frame;
        int mode;
    } cases[] = {{10, AltitudeMode::AltitudeModeTerrainFrame},
                 {3, AltitudeMode::AltitudeModeRelative},
                 {0, AltitudeMode::AltitudeModeAbsolute}};
    for (const auto &c : cases) {
        SimpleMissionItem loaded(plan.controller.get(), false, true);
        QString error;
        QVERIFY2(loaded.load(waypointJson(c.frame), 1, error), qPrintable(error));
        QCOMPARE(loaded.altitudeMode(), c.mode);
        QCOMPARE(int(loaded.missionItem().frame()), c.frame);
        QCOMPARE(loaded.altitude()->rawValue().toDouble(), 50.0);
    }
    // The same from a text line.
    QString line = QStringLiteral("1\t0\t10\t16\t0\t0\t0\t0\t47.1\t8.2\t50\t1\n");
    QTextStream stream(&line);
    SimpleMissionItem fromText(plan.controller.get(), false, true);
    QVERIFY(fromText.loadFromText(stream));
    QCOMPARE(fromText.altitudeMode(), int(AltitudeMode::AltitudeModeTerrainFrame));
    QCOMPARE(fromText.missionItem().frame(), MAV_FRAME_GLOBAL_TERRAIN_ALT);
}

void SimpleMissionItemTest::badNumbersAreLoadErrors_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    // The key that the error text has to mention. It differs from the edited key in the first row,
    // where the missing AltitudeMode is at fault and not the Altitude that is present.
    QTest::addColumn<QString>("named");
    QTest::newRow("altitude without the others") << QStringLiteral("Altitude") << QJsonValue(50)
                                                 << QStringLiteral("AltitudeMode");
    QTest::newRow("mode as text") << QStringLiteral("AltitudeMode") << QJsonValue(QStringLiteral("1"))
                                  << QStringLiteral("AltitudeMode");
    QTest::newRow("mode null") << QStringLiteral("AltitudeMode") << QJsonValue(QJsonValue::Null)
                               << QStringLiteral("AltitudeMode");
    QTest::newRow("mode out of range") << QStringLiteral("AltitudeMode") << QJsonValue(9)
                                       << QStringLiteral("AltitudeMode");
    // 0 is a number, but not a mode a single item can be loaded with, so it is refused like the 9
    // above.
    QTest::newRow("mode mixed") << QStringLiteral("AltitudeMode") << QJsonValue(0) << QStringLiteral("AltitudeMode");
    QTest::newRow("altitude as text") << QStringLiteral("Altitude") << QJsonValue(QStringLiteral("50"))
                                      << QStringLiteral("Altitude");
}

void SimpleMissionItemTest::positionNonNumbersReadAsZero_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("latitude as text") << 4 << QJsonValue(QStringLiteral("47.1"));
    QTest::newRow("altitude as bool") << 6 << QJsonValue(true);
}

// Other stations write such files: the item loads, the value as 0.
void SimpleMissionItemTest::positionNonNumbersReadAsZero()
{
    QFETCH(int, index);
    QFETCH(QJsonValue, value);
    TestPlan plan;
    QJsonObject json = waypointJson();
    QJsonArray params = json[QStringLiteral("params")].toArray();
    // The array taken from the object is a copy, so the changed one has to be written back on the
    // next line.
    params[index] = value;
    json[QStringLiteral("params")] = params;
    SimpleMissionItem loaded(plan.controller.get(), false, true);
    QString error;
    QVERIFY2(loaded.load(json, 1, error), qPrintable(error));
    // param() counts from 1 and the array from 0: entry 4, the latitude, is param5.
    QCOMPARE(loaded.missionItem().param(index + 1), 0.0);
}

void SimpleMissionItemTest::badNumbersAreLoadErrors()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, named);
    TestPlan plan;
    QJsonObject json = waypointJson();
    // False for the first row alone, which must stay without the other altitude keys. The last row
    // also edits Altitude but expects Altitude in the error, so it gets the full valid set first.
    if (key != QStringLiteral("Altitude") || named != QStringLiteral("AltitudeMode")) {
        json[QStringLiteral("AltitudeMode")] = 1;
        json[QStringLiteral("Altitude")] = 50;
        json[QStringLiteral("AMSLAltAboveTerrain")] = QJsonValue::Null;
    }
    // Comes after the valid set, so that one bad value replaces a good one and nothing else can
    // cause the refusal.
    json[key] = value;
    SimpleMissionItem loaded(plan.controller.get(), false, true);
    QString error;
    QVERIFY(!loaded.load(json, 1, error));
    QVERIFY2(error.contains(named), qPrintable(error));
}

void SimpleMissionItemTest::textLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QGeoCoordinate>("coordinate");
    const QGeoCoordinate position(47.1, 8.2);
    QTest::newRow("good") << QStringLiteral("2\t0\t3\t16\t0\t0\t0\t0\t47.1\t8.2\t50\t1") << true << position;
    // A field that does not parse reads as 0.
    QTest::newRow("latitude not a number") << QStringLiteral("2\t0\t3\t16\t0\t0\t0\t0\tabc\t8.2\t50\t1") << true
                                           << QGeoCoordinate(0, 8.2);
    // Eleven fields where twelve are needed. The position in this row is a filler, as a refused
    // line has no coordinate to check.
    QTest::newRow("too few fields") << QStringLiteral("2\t0\t3\t16\t0\t0\t0\t0\t47.1\t8.2\t50") << false << position;
}

void SimpleMissionItemTest::textLines()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QFETCH(QGeoCoordinate, coordinate);
    TestPlan plan;
    QTextStream stream(&line);
    SimpleMissionItem item(plan.controller.get(), false, true);
    QCOMPARE(item.loadFromText(stream), accepted);
    if (accepted) {
        QCOMPARE(item.sequenceNumber(), 2);
        QCOMPARE(item.coordinate(), coordinate);
        QCOMPARE(item.altitudeMode(), int(AltitudeMode::AltitudeModeRelative));
    }
}

void SimpleMissionItemTest::rawEditWithoutAutoContinue()
{
    TestPlan plan;
    SimpleMissionItem item(plan.controller.get(), false, false);
    QVERIFY(item.friendlyEditAllowed());
    QSignalSpy friendly(&item, &SimpleMissionItem::friendlyEditAllowedChanged);
    // Switching auto-continue off takes the friendly editor away: one signal, carrying false, and
    // raw editing turns on without being asked for.
    item.missionItem().setAutoContinue(false);
    QCOMPARE(friendly.count(), 1);
    QCOMPARE(friendly.first().first().toBool(), false);
    QVERIFY(item.rawEdit());
    // The lists change at the next rebuild.
    item.setCommand(MAV_CMD_NAV_LOITER_UNLIM);
    // Set again after both command changes, so that the final state does not depend on what
    // setCommand() does to the flag.
    item.missionItem().setAutoContinue(false);
    item.setCommand(MAV_CMD_NAV_WAYPOINT);
    item.missionItem().setAutoContinue(false);
    item.setRawEdit(true);
    // Emitted by hand to trigger a rebuild of the editor's field lists.
    emit item.previousVTOLModeChanged();
    // The raw editor shows seven text fields and two combo boxes, and param1 has its generic name
    // instead of a label taken from the command.
    QCOMPARE(item.textFieldFacts()->count(), 7);
    QCOMPARE(item.comboboxFacts()->count(), 2);
    QVERIFY(item.nanFacts()->isEmpty());
    QCOMPARE(item.param1Fact()->name(), QStringLiteral("Param1"));
}

void SimpleMissionItemTest::mutatedPlanObjects()
{
    // Every mutated copy is read with a valid altitude mode, or refused with a message.
    TestPlan plan;
    // A complete object with the altitude keys, so that mutations can hit the frame, the mode, the
    // altitudes and the params alike.
    const QByteArray seed = R"({"type":"SimpleItem","command":16,"frame":10,"autoContinue":true,"doJumpId":1,)"
                            R"("params":[0,0,0,null,47.1,8.2,50],"AltitudeMode":4,"Altitude":50,)"
                            R"("AMSLAltAboveTerrain":null})";
    ZvtTest::BadInputRunner runner(QStringLiteral("simplemissionitem-json"));
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 800, 0x51eu);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        const QJsonDocument document = QJsonDocument::fromJson(inputs[i]);
        bool accepted = false;
        QString problem;
        // Input that is no longer a JSON object is not passed to load(); it counts as refused,
        // with no problem to report.
        if (document.isObject()) {
            // A new item for each input, so that nothing from an earlier load can hide or cause a
            // failure.
            SimpleMissionItem item(plan.controller.get(), false, true);
            QString error;
            accepted = item.load(document.object(), 3, error);
            const int mode = item.altitudeMode();
            // Relative and terrain frame are the ends of the range of modes an item may have. The
            // check applies to accepted input alone, as a refused item is thrown away.
            if (accepted && (mode < AltitudeMode::AltitudeModeRelative || mode > AltitudeMode::AltitudeModeTerrainFrame)) {
                problem = QStringLiteral("loaded with altitude mode %1").arg(mode);
            } else if (!accepted && error.isEmpty()) {
                problem = QStringLiteral("refused without a message");
            }
        }
        const QString failure = runner.end(accepted, problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

ZVT_VEHICLE_TEST_MAIN(SimpleMissionItemTest)
#include "SimpleMissionItemTest.moc"
