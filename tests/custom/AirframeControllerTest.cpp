/*
 * Changes parameters and sends status texts on a simulated vehicle, then checks what the Frame
 * page's controller, rows and component make of them. _use() keeps a vehicle that already runs
 * with the wanted options, so tests share its state and put back the parameters they change.
 * _setOnVehicle() returns after a written value has settled on both sides, which lets a test read
 * the controller straight away. Checks on traffic take an index into the simulator's record after
 * a sync and look at later entries alone. The controllers take no vehicle argument, so a vehicle
 * must be connected before one is built.
 */
#include "APMAutoPilotPlugin.h"
#include "Fact.h"
#include "FirmwarePluginHooks.h"
#include "MrvAPMAirframeComponent.h"
#include "MrvAPMAirframeComponentController.h"
#include "MrvAPMAirframeReportedFrame.h"
#include "MrvAPMFrameClass.h"
#include "ParameterManager.h"
#include "TiltServoInfo.h"
#include "SimVehicleFixture.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// Gives the connected vehicle the ArduPilot plug-in whatever kind is asked for; component() casts
// that plug-in to AutoPilotPlugin and hands it to the component under test.
class ApmHooks : public FirmwarePluginHooks
{
public:
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::APMAutoPilotPlugin(vehicle, vehicle);
    }
};

// The command id _commands() looks for: the controller sends it to make the vehicle report its
// frame name in a status text.
constexpr int kSendBanner = 42428;

// The start state for most tests: class 1 with type 1, reported as Quad and X. The two servo
// functions are the ones parameterRefreshes() expects to be read again, so adding another here
// changes that test's result.
const QStringList kCopter{"--type",  "quadrotor",           "--param", "FRAME_CLASS=1:INT8",      "--param",
                          "FRAME_TYPE=1:INT8",    "--param", "SERVO1_FUNCTION=33:INT16", "--param",
                          "SERVO3_FUNCTION=0:INT16"};
// No FRAME_TYPE is given, in line with the ground classes, which offer no types.
const QStringList kRover{"--type", "rover", "--param", "FRAME_CLASS=1:INT8"};
const QStringList kHelicopter{"--type", "helicopter", "--param", "FRAME_CLASS=6:INT8", "--param", "FRAME_TYPE=0:INT8"};
// Q_ENABLE is off and Q_FRAME_CLASS is not given, so there is no frame class to list.
const QStringList kPlaneWithoutQuadPlane{"--type", "fixedwing", "--param", "Q_ENABLE=0:INT8"};

// A tilt-rotor QuadPlane: motors 1 and 3 tilt, output 9 tilts the front motors, output 10 is free, every other
// output has a function.
QStringList tiltPlane()
{
    // The mask 5 is binary 101: two bits set, for motors 1 and 3, and so two rows in
    // tiltServoRows().
    QStringList options{"--type",  "fixedwing", "--param", "Q_ENABLE=1:INT8",       "--param", "Q_FRAME_CLASS=1:INT8",
                        "--param", "Q_FRAME_TYPE=1:INT8",  "--param", "Q_TILT_MASK=5:INT32"};
    for (int n = 1; n <= 16; ++n) {
        // Outputs 1 to 8 get functions 33 to 40, output 9 gets 41, output 10 gets 0 and outputs 11
        // to 16 get 1. Just one output is therefore free, which the channel lists in
        // tiltServoRows() depend on.
        const int function = n == 9 ? 41 : n == 10 ? 0 : (n <= 8 ? 32 + n : 1);
        options << "--param" << QStringLiteral("SERVO%1_FUNCTION=%2:INT16").arg(n).arg(function);
    }
    return options;
}

// Makes the row's variants comparable with a plain list of integers, whatever numeric type they
// hold.
QList<int> intList(const QVariantList &values)
{
    QList<int> list;
    for (const QVariant &value : values) {
        list << value.toInt();
    }
    return list;
}

} // namespace

// The Frame page's controller, its frame classes and tilt-servo rows, and the Frame component, on the simulated
// ArduPilot vehicles of each family.
class AirframeControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void frameClassList_data();
    void frameClassList();
    void frameClassRows_data();
    void frameClassRows();
    void frameNames_data();
    void frameNames();
    void component_data();
    void component();
    void scriptingMatrixBanner();
    void bannerTexts_data();
    void bannerTexts();
    void tiltServoRows();
    void parameterRefreshes();

private:
    /// The simulated vehicle with these options, connected anew unless it already runs with them.
    bool _use(const QStringList &options)
    {
        // A vehicle that is kept also keeps its parameters. A test that changes FRAME_CLASS,
        // FRAME_TYPE or Q_TILT_MASK therefore has to restore it, or the next test with the same
        // options starts from the wrong state.
        return _fx.use(QStringList{"--autopilot", "ardupilot", "--rate", "0"} + options, 15000);
    }
    // Needs a vehicle from _use(), as it dereferences the fixture's pointer.
    Fact *_param(const QString &name) const { return _fx.vehicle->parameterManager()->getParameter(-1, name); }
    bool _setOnVehicle(const QString &name, const QVariant &value);
    /// COMMAND_LONGs with this command the vehicle received from record index from on.
    int _commands(int command, int from = 0) const;
    bool _sendText(const QString &text);

    ApmHooks _hooks;
    SimVehicleFixture _fx;
};

void AirframeControllerTest::initTestCase()
{
    // Has to come before the first _use(), since a vehicle gets its set-up plug-in through the
    // hook.
    FirmwarePluginHooks::setInstance(&_hooks);
}

void AirframeControllerTest::cleanupTestCase()
{
    // The vehicle is closed while the hook is still registered; after that nothing needs it.
    QVERIFY(_fx.close());
    FirmwarePluginHooks::setInstance(nullptr);
}

// Runs before each test and data row. The reported frame is static and shared by all controllers:
// a name left from an earlier row would be taken over, and the controller would not ask the
// vehicle again.
void AirframeControllerTest::init()
{
    MrvAPMAirframeReportedFrame::vehicle = nullptr;
    MrvAPMAirframeReportedFrame::frameName.clear();
}

// Writes a parameter through its fact and returns true once the simulator has recorded the write
// and the fact holds the value again. The order is write, matching event, sync in both directions,
// final check of the fact.
bool AirframeControllerTest::_setOnVehicle(const QString &name, const QVariant &value)
{
    Fact *fact = _param(name);
    // An equal value ends here with no write. frameClassRows() counts on this: setting type 1 when
    // it is already 1 must raise no signal.
    if (fact->rawValue() == value) {
        return true;
    }
    // Taken before the write, so an older event with the same name and value is not mistaken for
    // this one.
    const qsizetype from = _fx.sim->events().size();
    fact->setRawValue(value);
    const bool set = QTest::qWaitFor([this, name, value, from] {
        for (const QJsonObject &event : _fx.sim->events().mid(from)) {
            if (event.value("event").toString() == QLatin1String("param-set") && event.value("name").toString() == name
                && event.value("value").toVariant() == value) {
                return true;
            }
        }
        return false;
    }, ZvtTest::scaledMs(5000));
    // A retried write of an earlier value is answered by a late echo: every write and every echo is through
    // before the next step reads the fact.
    return set && VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle)
           && VehicleTest::syncFromSimVehicle(*_fx.sim, _fx.vehicle)
           && QTest::qWaitFor([fact, value] { return fact->rawValue() == value; }, ZvtTest::scaledMs(5000));
}

// Counts entries from the given index to the end of the record. Sync to the simulator before
// taking the index and again before counting; otherwise a message still on its way falls on the
// wrong side.
int AirframeControllerTest::_commands(int command, int from) const
{
    int count = 0;
    const auto &all = _fx.sim->received();
    for (qsizetype i = from; i < all.size(); ++i) {
        count += all[i].name == QLatin1String("COMMAND_LONG") && all[i].number("command") == command ? 1 : 0;
    }
    return count;
}

// Returns after the sync back from the simulator, so the station has handled the text and the
// caller can read the result without waiting.
bool AirframeControllerTest::_sendText(const QString &text)
{
    return _fx.sim->send(QStringLiteral("STATUSTEXT"), QJsonObject{{"severity", 6}, {"text", text}})
           && VehicleTest::syncFromSimVehicle(*_fx.sim, _fx.vehicle);
}

// The column first is the name expected in row 0; it is not looked at when the class list is
// empty. The column copter is false for ground vehicles, whose rows must have no types.
void AirframeControllerTest::frameClassList_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("classes");
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("copter");
    // From index 1, without the helicopter, single, coaxial, bicopter and 6DoF and dynamic scripting classes.
    QTest::newRow("copter") << kCopter << QList<int>{1, 2, 3, 4, 5, 7, 12, 14, 15} << "Quad" << true;
    QTest::newRow("rover") << kRover << QList<int>{1, 2, 3} << "Rover" << false;
    // The classes come from Q_FRAME_CLASS here, yet the list is the same as for the copter.
    QTest::newRow("QuadPlane") << tiltPlane() << QList<int>{1, 2, 3, 4, 5, 7, 12, 14, 15} << "Quad" << true;
    QTest::newRow("plane without Q_FRAME_CLASS") << kPlaneWithoutQuadPlane << QList<int>{} << "" << true;
}

void AirframeControllerTest::frameClassList()
{
    QFETCH(QStringList, options);
    QFETCH(QList<int>, classes);
    QFETCH(QString, first);
    QFETCH(bool, copter);
    QVERIFY(_use(options));
    // Built after _use(), as it works on the connected vehicle.
    MrvAPMAirframeComponentController controller;
    QmlObjectListModel *model = controller.frameClassModel();
    QList<int> values;
    for (int i = 0; i < model->count(); ++i) {
        auto *row = model->value<MrvAPMFrameClass *>(i);
        // The model is the parent of its rows, so they live and go with it.
        QCOMPARE(row->parent(), model);
        values << row->frameClass();
        // Ground vehicles offer no frame types.
        QCOMPARE(row->frameTypeSupported() || row->frameTypeEnumValues().isEmpty(), true);
        if (!copter) {
            QVERIFY(row->frameTypeEnumValues().isEmpty());
            // With no types to choose from, the current picture and the default one are the same.
            QCOMPARE(row->imageResourceDefault(), row->imageResource());
        }
    }
    QCOMPARE(values, classes);
    // An empty model has no row 0 to read.
    if (!classes.isEmpty()) {
        QCOMPARE(model->value<MrvAPMFrameClass *>(0)->name(), first);
    }
}

// The column frameType is the value written to FRAME_TYPE, image the picture expected for it, and
// imageDefault the picture expected before and regardless of the write.
void AirframeControllerTest::frameClassRows_data()
{
    QTest::addColumn<int>("frameClass");
    QTest::addColumn<int>("frameType");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("defaultType");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("imageDefault");
    const QString dir = QStringLiteral("/qmlimages/Airframe/");
    // Class 5 offers -1 first, and -1 is also its default type. With FRAME_TYPE at 10 the picture
    // becomes Y6B, while the default picture stays Y6A.
    QTest::newRow("Y6") << 5 << 10 << QList<int>{-1, 10, 11} << QStringList{"Y6A", "Y6B", "Y6F"} << -1 << dir + "Y6B"
                        << dir + "Y6A";
    QTest::newRow("Tri") << 7 << 6 << QList<int>{-1, 6} << QStringList{"Tri", "TriPitchReversed"} << -1
                         << dir + "TriPitchReversed" << dir + "YPlus";
    // This class offers no types, so its default is noFrameType and both pictures are the unknown
    // one.
    QTest::newRow("scripting matrix") << 15 << 1 << QList<int>{} << QStringList{} << MrvAPMFrameClass::noFrameType
                                      << dir + "AirframeUnknown" << dir + "AirframeUnknown";
    // The offered order is not numeric: 1 comes before 0. Values and labels are matched by
    // position, so the two lists must change together.
    QTest::newRow("quad X") << 1 << 1 << QList<int>{1, 0, 2, 3, 4, 5, 12, 18, 13, 14, 6, 16, 17, 19}
                            << QStringList{"X", "Plus", "V", "H", "V-Tail", "A-Tail", "BetaFlightX", "BetaFlightXReversed",
                                           "DJIX", "ClockwiseX", "PlusReversed", "NYT_PLUS", "NYT_X", "Y4"}
                            << 1 << dir + "QuadRotorX" << dir + "QuadRotorX";
    // Type 7 is not among the offered values. The current picture falls back to the unknown one,
    // but the default picture is unaffected.
    QTest::newRow("quad, type without picture") << 1 << 7 << QList<int>{1, 0, 2, 3, 4, 5, 12, 18, 13, 14, 6, 16, 17, 19}
                                                << QStringList{"X", "Plus", "V", "H", "V-Tail", "A-Tail", "BetaFlightX",
                                                               "BetaFlightXReversed", "DJIX", "ClockwiseX",
                                                               "PlusReversed", "NYT_PLUS", "NYT_X", "Y4"}
                                                << 1 << dir + "AirframeUnknown" << dir + "QuadRotorX";
    // The offered types in the order of the picture table.
    QTest::newRow("octa-quad") << 4 << 0 << QList<int>{1, 0, 2, 3, 12, 18, 14}
                               << QStringList{"X", "Plus", "V", "H", "BetaFlightX", "BetaFlightXReversed", "ClockwiseX"}
                               << 1 << dir + "OctoRotorPlusCoaxial" << dir + "OctoRotorXCoaxial";
}

// Checks a row tied to the live FRAME_TYPE fact, then a row without a fact, then two ground
// vehicle rows. The class number is passed straight to the row, so FRAME_CLASS on the vehicle
// stays 1 throughout.
void AirframeControllerTest::frameClassRows()
{
    QFETCH(int, frameClass);
    QFETCH(int, frameType);
    QFETCH(QList<int>, values);
    QFETCH(QStringList, labels);
    QFETCH(int, defaultType);
    QFETCH(QString, image);
    QFETCH(QString, imageDefault);
    QVERIFY(_use(kCopter));
    Fact *frameTypeFact = _param(QStringLiteral("FRAME_TYPE"));
    MrvAPMFrameClass row(QStringLiteral("class"), true, frameClass, frameTypeFact);
    QCOMPARE(intList(row.frameTypeEnumValues()), values);
    QCOMPARE(row.frameTypeEnumStrings(), labels);
    QCOMPARE(row.defaultFrameType(), defaultType);
    QCOMPARE(row.frameTypeSupported(), defaultType != MrvAPMFrameClass::noFrameType);
    // The value is checked as the plain number -2, which keeps it apart from the -1 that classes 5
    // and 7 offer as a type.
    QCOMPARE(row.notSupportFrameType(), -2);
    QCOMPARE(row.imageResourceDefault(), imageDefault);
    // The spies start before the write and after construction, so they count changes of the fact
    // alone.
    QSignalSpy imageChanged(&row, &MrvAPMFrameClass::imageResourceChanged);
    QSignalSpy typeChanged(&row, &MrvAPMFrameClass::frameTypeChanged);
    QVERIFY(_setOnVehicle(QStringLiteral("FRAME_TYPE"), frameType));
    QCOMPARE(row.frameType(), frameType);
    QCOMPARE(row.imageResource(), image);
    // FRAME_TYPE starts at 1. A row that asks for 1 writes nothing and must see no signal; any
    // other type must raise at least one.
    QCOMPARE(imageChanged.count() > 0, frameType != 1);
    // The picture depends on the type, so the two signals have to come in equal numbers.
    QCOMPARE(typeChanged.count(), imageChanged.count());
    // The vehicle is kept for the next row, which again expects to start from type 1.
    QVERIFY(_setOnVehicle(QStringLiteral("FRAME_TYPE"), 1));

    // Without a frame type fact: the table default only.
    MrvAPMFrameClass bare(QStringLiteral("class"), true, frameClass, nullptr);
    QVERIFY(bare.frameTypeEnumValues().isEmpty());
    QCOMPARE(bare.defaultFrameType(), defaultType);
    QCOMPARE(bare.frameType(), MrvAPMFrameClass::noFrameType);
    // Any row of the class.
    QCOMPARE(bare.imageResource(), imageDefault);

    // Ground vehicles: the class's picture, none for the balance bot.
    MrvAPMFrameClass boat(QStringLiteral("Boat"), false, 2, frameTypeFact);
    // With false as second argument the class number alone picks the picture: 2 gives Boat and 3
    // gives the unknown one, though FRAME_TYPE is 1 and the fact is passed.
    QCOMPARE(boat.imageResource(), QStringLiteral("/qmlimages/Airframe/Boat"));
    MrvAPMFrameClass balanceBot(QStringLiteral("BalanceBot"), false, 3, frameTypeFact);
    QCOMPARE(balanceBot.imageResource(), QStringLiteral("/qmlimages/Airframe/AirframeUnknown"));
    QCOMPARE(balanceBot.imageResourceDefault(), balanceBot.imageResource());
    QVERIFY(!balanceBot.frameTypeSupported());
}

void AirframeControllerTest::frameNames_data()
{
    QTest::addColumn<int>("frameClass");
    QTest::addColumn<int>("frameType");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("typeName");
    QTest::newRow("quad X") << 1 << 1 << "Quad" << "X";
    QTest::newRow("tri, its own type label") << 7 << 6 << "Tri" << "TriPitchReversed";
    // No row for the helicopter class: the parameters' own names.
    QTest::newRow("heli") << 6 << 0 << "Heli" << "Plus";
    // A type the class does not offer.
    QTest::newRow("quad with a Y6 type") << 1 << 10 << "Quad" << "Y6B";
}

void AirframeControllerTest::frameNames()
{
    QFETCH(int, frameClass);
    QFETCH(int, frameType);
    QFETCH(QString, className);
    QFETCH(QString, typeName);
    QVERIFY(_use(kCopter));
    MrvAPMAirframeComponentController controller;
    // Confirms the start state, so the names below are known to come from the writes.
    QCOMPARE(controller.frameClassName(), QStringLiteral("Quad"));
    QCOMPARE(controller.frameTypeName(), QStringLiteral("X"));
    // Type and class are written one after the other, so the controller passes through a mixed
    // pair, such as class 1 with type 6 in the tri row. Names are compared after both have
    // settled.
    QVERIFY(_setOnVehicle(QStringLiteral("FRAME_TYPE"), frameType));
    QVERIFY(_setOnVehicle(QStringLiteral("FRAME_CLASS"), frameClass));
    QCOMPARE(controller.frameClassName(), className);
    QCOMPARE(controller.frameTypeName(), typeName);
    // A second controller comes to the same names.
    MrvAPMAirframeComponentController second;
    QCOMPARE(second.frameClassName(), className);
    QCOMPARE(second.frameTypeName(), typeName);
    QVERIFY(_setOnVehicle(QStringLiteral("FRAME_CLASS"), 1));
    QVERIFY(_setOnVehicle(QStringLiteral("FRAME_TYPE"), 1));
    // The first controller has lived through both changes and must follow them back as well.
    QCOMPARE(controller.frameTypeName(), QStringLiteral("X"));
}

// The column pages says whether the page and its summary have an address, and described whether
// the description has text. The helicopter needs no set-up: it counts as complete, with no trigger
// parameters and no pages.
void AirframeControllerTest::component_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("simulation");
    QTest::addColumn<bool>("requiresSetup");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("pages");
    QTest::addColumn<QStringList>("triggers");
    QTest::addColumn<bool>("described");
    QTest::newRow("copter") << kCopter << false << true << true << true << QStringList{"FRAME_CLASS"} << true;
    QTest::newRow("simulated copter") << kCopter << true << true << true << true << QStringList{"FRAME_CLASS"} << true;
    QTest::newRow("helicopter") << kHelicopter << false << false << true << false << QStringList{} << true;
    QTest::newRow("rover") << kRover << false << true << true << true << QStringList{"FRAME_CLASS"} << true;
    // Simulation makes a difference for the rover alone: its pages go, while the simulated copter
    // keeps them.
    QTest::newRow("simulated rover") << kRover << true << true << true << false << QStringList{"FRAME_CLASS"} << true;
    // Q_ENABLE 0 and no Q_FRAME_CLASS: the page is there, with nothing to choose yet.
    QTest::newRow("plane without QuadPlane") << kPlaneWithoutQuadPlane << false << true << true << true
                                             << QStringList{"FRAME_CLASS"} << false;
}

void AirframeControllerTest::component()
{
    QFETCH(QStringList, options);
    QFETCH(bool, simulation);
    QFETCH(bool, requiresSetup);
    QFETCH(bool, complete);
    QFETCH(bool, pages);
    QFETCH(QStringList, triggers);
    QFETCH(bool, described);
    QVERIFY(_use(options));
    // The flag sits on the link configuration, which stays in use when the next row has the same
    // options. It is set for the constructor, taken back, and set once more below for the page
    // addresses.
    _fx.config->setSimulation(simulation);
    // A separate component on the stack, not the one in the plug-in's own list.
    MrvAPMAirframeComponent component(_fx.vehicle, qobject_cast<AutoPilotPlugin *>(_fx.vehicle->autopilotPlugin()));
    _fx.config->setSimulation(false);
    QCOMPARE(component.name(), QStringLiteral("Frame"));
    QCOMPARE(component.iconResource(), QStringLiteral("/qmlimages/AirframeComponentIcon.png"));
    QCOMPARE(component.requiresSetup(), requiresSetup);
    QCOMPARE(component.setupComplete(), complete);
    QCOMPARE(component.triggerParameterNames(), triggers);
    QCOMPARE(component.description().isEmpty(), !described);
    QVERIFY(!component.allowSetupWhileArmed());
    QVERIFY(!component.allowSetupWhileFlying());
    // The addresses are asked for with the same flag the component was built under; for the rover
    // this decides whether they are empty.
    _fx.config->setSimulation(simulation);
    QCOMPARE(component.setupSource(),
             pages ? QUrl(QStringLiteral("qrc:/Plugins/AirframeSettingsManager/qml/MrvAPMAirframeComponent.qml")) : QUrl());
    QCOMPARE(component.summaryQmlSource(),
             pages ? QUrl(QStringLiteral("qrc:/Plugins/AirframeSettingsManager/qml/MrvAPMAirframeComponentSummary.qml"))
                   : QUrl());
    _fx.config->setSimulation(false);
    // Applies to the two copter rows. The other options are left out, as not every vehicle has a
    // FRAME_CLASS to write.
    if (requiresSetup && options == kCopter) {
        // An unset frame class is not set up.
        QVERIFY(_setOnVehicle(QStringLiteral("FRAME_CLASS"), 0));
        QVERIFY(!component.setupComplete());
        QVERIFY(_setOnVehicle(QStringLiteral("FRAME_CLASS"), 1));
    }
}

// Follows one frame name through three controllers: the first asks the vehicle for it, the second
// finds it already stored, and the third must ask again because the stored name belongs to another
// object.
void AirframeControllerTest::scriptingMatrixBanner()
{
    QVERIFY(_use(kCopter));
    // The simulator has to know the name before a controller asks, as the answer carries it.
    QVERIFY(_fx.sim->command(QStringLiteral("frame-name Hexadeca-Octa PLUS")));
    QVERIFY(_setOnVehicle(QStringLiteral("FRAME_CLASS"), 15));
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    // Taken after the sync, so whatever was sent before the controller existed lies below this
    // index.
    const int from = _fx.sim->receivedCount();
    {
        // The first controller is gone at the end of this block, so the second can have the name
        // only from the shared reported frame.
        MrvAPMAirframeComponentController controller;
        QCOMPARE(controller.frameClassName(), QStringLiteral("Scripting Matrix"));
        // The name is empty until the vehicle's text arrives, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(controller.frameTypeName(), QStringLiteral("Hexadeca-Octa PLUS"), ZvtTest::scaledMs(5000));
        QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
        QCOMPARE(_commands(kSendBanner, from), 1);
        // No waiting time is needed: the sync above means the request is already in the record,
        // and the search starts at from.
        const auto request = _fx.sim->waitForMessage(QStringLiteral("COMMAND_LONG"), 0, [](const ZvtSimVehicle::Message &m) {
            return m.number("command") == kSendBanner;
        }, from);
        QVERIFY(request);
        for (const char *param : {"param1", "param2", "param3", "param4", "param5", "param6", "param7"}) {
            QCOMPARE(request->number(QLatin1String(param)), 0.0);
        }
        QCOMPARE(MrvAPMAirframeReportedFrame::frameName, QStringLiteral("Hexadeca-Octa PLUS"));
    }
    // The name is known for this vehicle: a second controller asks nothing.
    MrvAPMAirframeComponentController second;
    QCOMPARE(second.frameTypeName(), QStringLiteral("Hexadeca-Octa PLUS"));
    // Asking explicitly sends nothing either while the name is known, so the count stays at 1.
    second.requestFrameInfo();
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    QCOMPARE(_commands(kSendBanner, from), 1);
    // Another vehicle's name is not taken over.
    QObject other;
    // The claim comes before the name is set, so the stored name counts as belonging to the other
    // object and not to the vehicle.
    MrvAPMAirframeReportedFrame::claim(&other);
    MrvAPMAirframeReportedFrame::frameName = QStringLiteral("Other");
    MrvAPMAirframeComponentController third;
    // Empty at first, as the foreign name is refused; the controller's own request then fills it
    // and raises the count to 2.
    QCOMPARE(third.frameTypeName(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(third.frameTypeName(), QStringLiteral("Hexadeca-Octa PLUS"), ZvtTest::scaledMs(5000));
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    QCOMPARE(_commands(kSendBanner, from), 2);
    // Given without a name, so that the vehicle's banner names no frame afterwards, which
    // bannerTexts() expects.
    QVERIFY(_fx.sim->command(QStringLiteral("frame-name")));
    QVERIFY(_setOnVehicle(QStringLiteral("FRAME_CLASS"), 1));
}

// The column listening tells whether the controller still takes a later frame text. A text without
// the exact "Frame: " marker leaves it listening; once the marker is found it stops.
void AirframeControllerTest::bannerTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listening");
    // The marker "Frame: " has 7 characters and the text field holds 50, so 43 characters of this
    // name fit. The 43rd is a blank, and it is expected back untrimmed.
    const QString longName = QStringLiteral("Hexadeca-Octa PLUS with a name to the very end");
    QTest::newRow("lower case") << "frame: Hexadeca-Octa PLUS" << "" << true;
    QTest::newRow("no blank") << "Frame:Hexa" << "" << true;
    QTest::newRow("other text") << "ArduCopter V4.5.0" << "" << true;
    // All 50 characters used: no terminator.
    QTest::newRow("full text field") << QStringLiteral("Frame: ") + longName.left(43) << longName.left(43) << false;
    // The marker alone is enough to end the listening: the name stays empty and a later one is not
    // taken.
    QTest::newRow("empty name") << "Frame: " << "" << false;
    // The name starts after the last marker, so the result is B and not "A Frame: B".
    QTest::newRow("twice") << "Frame: A Frame: B" << "B" << false;
}

void AirframeControllerTest::bannerTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(bool, listening);
    QVERIFY(_use(kCopter));
    // Set before the controller is built, since it asks for the frame name of a scripting matrix
    // vehicle.
    QVERIFY(_setOnVehicle(QStringLiteral("FRAME_CLASS"), 15));
    MrvAPMAirframeComponentController controller;
    // The vehicle's own banner, answered before the markers come back, names no frame.
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    // The two syncs go together: the first makes sure the request has reached the vehicle, the
    // second that its answer has come back. Without them the vehicle's own banner could mix with
    // the text under test.
    QVERIFY(VehicleTest::syncFromSimVehicle(*_fx.sim, _fx.vehicle));
    QCOMPARE(controller.frameTypeName(), QString());
    QVERIFY(_sendText(text));
    QCOMPARE(controller.frameTypeName(), name);
    QVERIFY(_sendText(QStringLiteral("Frame: Later")));
    // After "frame: Hexadeca-Octa PLUS" the controller is still waiting and takes Later; after
    // "Frame: A Frame: B" it keeps B.
    QCOMPARE(controller.frameTypeName(), listening ? QStringLiteral("Later") : name);
    QVERIFY(_setOnVehicle(QStringLiteral("FRAME_CLASS"), 1));
}

// Goes through the life of two rows: filled from the mask, assigned to an output, written again,
// kept when the mask shrinks, and released. The steps build on each other, as each starts from the
// outputs the one before left behind.
void AirframeControllerTest::tiltServoRows()
{
    QVERIFY(_use(tiltPlane()));
    MrvAPMAirframeComponentController controller;
    QmlObjectListModel *model = controller.tiltServoInfoModel();
    // The model is filled on request, not by the constructor.
    QCOMPARE(model->count(), 0);
    controller.updateTiltServoInfoModel();
    // Two bits: the output with a tilt function, and a row without.
    QCOMPARE(model->count(), 2);
    auto *front = model->value<TiltServoInfo *>(0);
    auto *free = model->value<TiltServoInfo *>(1);
    QCOMPARE(front->parent(), &controller);
    // A row is offered Undefined, its own output and the free ones. Here SERVO9 is its own and
    // SERVO10 is free, so index 1 is SERVO9.
    QCOMPARE(front->channelNames(), (QStringList{"Undefined", "SERVO9", "SERVO10"}));
    QCOMPARE(front->currentChannelIndex(), 1);
    QCOMPARE(front->currentFuncIndex(), 1);
    QCOMPARE(front->funcNames().at(front->currentFuncIndex()), QStringLiteral("TiltMotorsFront"));
    // SERVO9 is held by the other row and is therefore not offered here.
    QCOMPARE(free->channelNames(), (QStringList{"Undefined", "SERVO10"}));
    QCOMPARE(free->currentChannelIndex(), 0);
    QCOMPARE(free->currentFuncIndex(), 0);
    QCOMPARE(free->funcNames().at(0), QStringLiteral("Undefined"));
    // Repeated updates add nothing.
    controller.updateTiltServoInfoModel();
    QCOMPARE(model->count(), 2);

    // Undefined as channel writes nothing.
    free->setServoFunc();
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    // Lists the parameter writes recorded from the given event index on as texts such as
    // "SERVO9_FUNCTION=41", in the order they arrived.
    const auto paramSets = [this](qsizetype from) {
        QStringList sets;
        for (qsizetype i = from; i < _fx.sim->events().size(); ++i) {
            const QJsonObject &event = _fx.sim->events().at(i);
            if (event.value("event").toString() == QLatin1String("param-set")) {
                sets << QStringLiteral("%1=%2").arg(event.value("name").toString()).arg(event.value("value").toInt());
            }
        }
        return sets;
    };
    qsizetype mark = _fx.sim->events().size();
    QCOMPARE(paramSets(mark), QStringList());

    // The free row takes output 10 for the rear motors; the other row's list follows a moment later.
    free->setCurrentChannelIndex(1);
    free->setCurrentFuncIndex(2);
    free->setServoFunc();
    QTRY_COMPARE_WITH_TIMEOUT(paramSets(mark), QStringList{"SERVO10_FUNCTION=45"}, ZvtTest::scaledMs(5000));
    // SERVO10 is now taken, so it leaves the other row's list. That row keeps index 1, since
    // SERVO9 still stands at the same place.
    QTRY_COMPARE_WITH_TIMEOUT(front->channelNames(), (QStringList{"Undefined", "SERVO9"}), ZvtTest::scaledMs(5000));
    QCOMPARE(front->currentChannelIndex(), 1);
    QCOMPARE(free->channelNames(), (QStringList{"Undefined", "SERVO10"}));
    QCOMPARE(free->currentChannelIndex(), 1);

    // The same choice again: the output is released, then set again.
    mark = _fx.sim->events().size();
    // Nothing was changed in this row, yet two writes are expected in this order: 0 first, then 41
    // again.
    front->setServoFunc();
    QTRY_COMPARE_WITH_TIMEOUT(paramSets(mark), (QStringList{"SERVO9_FUNCTION=0", "SERVO9_FUNCTION=41"}),
                              ZvtTest::scaledMs(5000));

    // Four bits: two rows more; one bit: the rows without a function go, those with one stay.
    QVERIFY(_setOnVehicle(QStringLiteral("Q_TILT_MASK"), 15));
    controller.updateTiltServoInfoModel();
    QCOMPARE(model->count(), 4);
    // One bit asks for one row, but two rows hold an output by now, SERVO9 and SERVO10, so two
    // remain.
    QVERIFY(_setOnVehicle(QStringLiteral("Q_TILT_MASK"), 1));
    controller.updateTiltServoInfoModel();
    QCOMPARE(model->count(), 2);
    // The same objects as before: an update keeps the existing rows, so pointers to the remaining
    // ones stay valid.
    QCOMPARE(model->value<TiltServoInfo *>(0), front);
    QCOMPARE(model->value<TiltServoInfo *>(1), free);

    // Undefined as channel releases the output the row held, and keeps it as its own.
    mark = _fx.sim->events().size();
    // Index 0 is Undefined. This row held SERVO10, so exactly one write is expected, setting it to
    // 0.
    free->setCurrentChannelIndex(0);
    free->setServoFunc();
    QTRY_COMPARE_WITH_TIMEOUT(paramSets(mark), QStringList{"SERVO10_FUNCTION=0"}, ZvtTest::scaledMs(5000));
    // Together with SERVO9 at 41 and SERVO10 at 0 this brings back the state that tiltPlane()
    // describes.
    QVERIFY(_setOnVehicle(QStringLiteral("Q_TILT_MASK"), 5));
}

void AirframeControllerTest::parameterRefreshes()
{
    QVERIFY(_use(kCopter));
    MrvAPMAirframeComponentController controller;
    // Gives the names of the parameters the station asked for one by one, from the given record
    // index on.
    const auto reads = [this](int from) {
        QStringList names;
        for (const ZvtSimVehicle::Message &m : _fx.sim->received().mid(from)) {
            if (m.name == QLatin1String("PARAM_REQUEST_READ")) {
                names << m.text("param_id");
            }
        }
        return names;
    };
    // Not a scripting-matrix frame: nothing.
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    int from = _fx.sim->receivedCount();
    controller.refreshServoFuncParameters();
    // A request sent by the call above would be in the record after this sync, so an empty list
    // really means that none was sent.
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    QCOMPARE(reads(from), QStringList());

    QVERIFY(_setOnVehicle(QStringLiteral("FRAME_CLASS"), 15));
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    from = _fx.sim->receivedCount();
    // Built after the class has changed to 15, as the refresh is meant for scripting matrix
    // frames.
    MrvAPMAirframeComponentController matrix;
    matrix.refreshServoFuncParameters();
    // These are the two servo functions kCopter defines. SERVO3_FUNCTION is read too, although its
    // value is 0.
    QTRY_COMPARE_WITH_TIMEOUT(reads(from), (QStringList{"SERVO1_FUNCTION", "SERVO3_FUNCTION"}), ZvtTest::scaledMs(5000));

    from = _fx.sim->receivedCount();
    matrix.refreshAllParameters();
    // The empty filter accepts the first list request after from, whatever its fields hold.
    const auto list = _fx.sim->waitForMessage(QStringLiteral("PARAM_REQUEST_LIST"), ZvtTest::scaledMs(5000), {}, from);
    QVERIFY(list);
    // In MAVLink, component 0 addresses all components of the vehicle.
    QCOMPARE(list->number("target_component"), 0.0);
    // The full refresh loads the parameters again, so the restore below waits until they are
    // ready.
    QVERIFY(QTest::qWaitFor([this] { return _fx.vehicle->parameterManager()->parametersReady(); }, ZvtTest::scaledMs(10000)));
    QVERIFY(_setOnVehicle(QStringLiteral("FRAME_CLASS"), 1));
}

ZVT_VEHICLE_TEST_MAIN(AirframeControllerTest)

#include "AirframeControllerTest.moc"
