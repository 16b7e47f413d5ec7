/*
 * Checks the ArduPilot setup pages against one simulated copter that initTestCase() connects and
 * the whole run shares. The controller tests change parameters on the simulated vehicle, wait
 * until the station has taken them in, and then compare what a controller or page component
 * reports. The script tests load a page's JavaScript through _script() and call its functions with
 * plain values, so their results don't depend on the vehicle. Because the vehicle outlives the
 * single tests, cleanup() or the test itself has to put changed parameters back. Qt Test runs a
 * slot ending in _data first, to supply the rows that the slot of the same name fetches.
 */
#include "APMAirframeComponentController.h"
#include "APMAutoPilotPlugin.h"
#include "APMFlightModesComponentController.h"
#include "APMFollowComponentController.h"
#include "APMFrameClass.h"
#include "APMPowerComponent.h"
#include "APMRadioComponent.h"
#include "Fact.h"
#include "FirmwarePluginHooks.h"
#include "LinkConfiguration.h"
#include "ParameterManager.h"
#include "SettingsFact.h"
#include "SetupControllerTypes.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtQml/QJSValue>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Gives the vehicle an APMAutoPilotPlugin whatever kind is asked for. The radio and power tests
// take that plugin back from the vehicle and hand it to their components.
class ApmHooks : public FirmwarePluginHooks
{
public:
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::APMAutoPilotPlugin(vehicle, vehicle);
    }
};

// Start values in the form NAME=value:TYPE, each passed to the simulator as a --param option.
// Tests count on them: MODE_CH 8 makes channel 8 the mode channel, the RCMAP entries take channels
// 1 to 4, and channel 5 stays unmapped. The values that cleanup() restores have to match the ones
// here.
const QStringList kParams = {
    "MODE1=0:INT8",         "MODE2=2:INT8",        "MODE3=3:INT8",          "MODE4=5:INT8",
    "MODE5=6:INT8",         "MODE6=9:INT8",        "MODE_CH=8:INT8",        "SIMPLE=0:INT8",
    "SUPER_SIMPLE=0:INT8",  "RCMAP_ROLL=1:INT8",   "RCMAP_PITCH=2:INT8",    "RCMAP_THROTTLE=3:INT8",
    "RCMAP_YAW=4:INT8",     "RC1_MIN=1100:INT16",  "RC1_MAX=1900:INT16",    "RC1_TRIM=1500:INT16",
    "RC2_MIN=1100:INT16",   "RC2_MAX=1900:INT16",  "RC2_TRIM=1500:INT16",   "RC3_MIN=1100:INT16",
    "RC3_MAX=1900:INT16",   "RC3_TRIM=1500:INT16", "RC4_MIN=1100:INT16",    "RC4_MAX=1900:INT16",
    "RC4_TRIM=1500:INT16",  "RC5_MIN=1100:INT16",  "RC5_MAX=1900:INT16",    "RC5_TRIM=1500:INT16",
    "FRAME_CLASS=1:INT8",   "FRAME_TYPE=1:INT8",
};

// Turns the values to text, so that a list of variants can be compared with a plain string list
// whatever number type the variants hold.
QStringList names(const QVariantList &values)
{
    QStringList result;
    for (const QVariant &value : values) {
        result << value.toString();
    }
    return result;
}

} // namespace

// The ArduPilot flight modes, radio, power, frame class and follow pages on the simulated ArduPilot copter, and
// the page logic of the lights, Sub frame and follow pages.
class APMSetupPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void modeParameters();
    void controllerStaysCreatable();
    void modeSlots_data();
    void modeSlots();
    void rcChannels();
    void simpleModeFromParameters_data();
    void simpleModeFromParameters();
    void simpleModeBits();
    void radioSetup_data();
    void radioSetup();
    void radioRemap();
    void powerPage();
    void copterFrameClasses();
    void followFacts();
    void followConversions_data();
    void followConversions();
    void followSupported_data();
    void followSupported();
    void lightsChannels_data();
    void lightsChannels();
    void lightsOutputs();
    void subFrameFiles_data();
    void subFrameFiles();

private:
    // Callers use the result directly, so the name has to be a parameter that the simulated
    // vehicle has.
    Fact *_param(const char *name) const { return _vehicle->parameterManager()->getParameter(-1, QLatin1String(name)); }
    /// Sets the parameters on the vehicle's side, as the vehicle reports them.
    void _setOnVehicle(const QList<QPair<QString, int>> &values);
    /// The named members of a page script, as one object.
    QJSValue _script(const char *file, const QStringList &members);

    // Registered by address in initTestCase() and taken out again in cleanupTestCase(), so the
    // registered pointer doesn't outlast this object.
    ApmHooks _hooks;
    ZvtSimVehicle *_sim = nullptr;
    // Needed again to close the connection; powerPage() also switches its simulation flag for a
    // moment.
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    QQmlEngine _engine;
    // Objects made by _script(). They belong to this class and are deleted in cleanupTestCase(),
    // while _engine still exists.
    QList<QObject *> _scriptHolders;
};

// The order matters: the hooks go in before the simulator connects, so that they are in place when
// the vehicle needs its plugin. If a check fails here, Qt Test runs none of the test slots.
void APMSetupPagesTest::initTestCase()
{
    FirmwarePluginHooks::setInstance(&_hooks);
    _sim = new ZvtSimVehicle();
    QStringList options{"--autopilot", "ardupilot", "--type", "quadrotor", "--rate", "0"};
    for (const QString &param : kParams) {
        options << "--param" << param;
    }
    _config = VehicleTest::connectSimVehicle(*_sim, options);
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    // Having a vehicle isn't enough: the tests read parameters at once, so the complete set has to
    // be loaded first.
    QVERIFY(QTest::qWaitFor([this] { return _vehicle->parameterManager()->parametersReady(); }, ZvtTest::scaledMs(20000)));
}

// The hooks are taken out last, after the vehicle has been closed.
void APMSetupPagesTest::cleanupTestCase()
{
    qDeleteAll(_scriptHolders);
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    FirmwarePluginHooks::setInstance(nullptr);
}

// Runs after every test slot and after every data row. RC5_TRIM and FRAME_TYPE are not in the
// list, so the tests that change those two set them back themselves.
void APMSetupPagesTest::cleanup()
{
    _setOnVehicle({{"SIMPLE", 0}, {"SUPER_SIMPLE", 0}, {"RCMAP_ROLL", 1}, {"RCMAP_YAW", 4}, {"RC3_TRIM", 1500}});
}

// Sends all values first, syncs once, and then checks that the station holds each of them, so a
// caller can go on to compare results at once. An empty list just syncs. A failed check leaves
// this helper only: the calling test is marked as failed but runs on.
void APMSetupPagesTest::_setOnVehicle(const QList<QPair<QString, int>> &values)
{
    for (const auto &[name, value] : values) {
        QVERIFY(_sim->command(QStringLiteral("param %1 %2").arg(name).arg(value)));
    }
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    for (const auto &[name, value] : values) {
        QCOMPARE(_vehicle->parameterManager()->getParameter(-1, name)->rawValue().toInt(), value);
    }
}

// Functions of a script import can't be reached from C++ directly, so a small QML object is built
// that holds them in a property. Members "offsets" and "display" become ({"offsets":
// Script.offsets, "display": Script.display}). If the object can't be created, the errors are
// logged and the result is undefined, which isObject() reports as false.
QJSValue APMSetupPagesTest::_script(const char *file, const QStringList &members)
{
    QStringList entries;
    for (const QString &member : members) {
        entries << QStringLiteral("\"%1\": Script.%1").arg(member);
    }
    QQmlComponent component(&_engine);
    // The parentheses around the braces make QML read them as an object literal and not as a block
    // of statements. The script is imported by its absolute resource path, so the document needs
    // no base URL.
    component.setData(QByteArray("import QtQml\nimport \"qrc:/qml/Zavolta/AutoPilotPlugins/APM/") + file
                          + "\" as Script\nQtObject { property var script: ({" + entries.join(", ").toUtf8() + "}) }",
                      QUrl());
    QObject *holder = component.create();
    if (!holder) {
        qWarning() << component.errorString();
        return QJSValue();
    }
    // The caller of create() owns the object, so it is kept here for deletion at the end of the
    // run.
    _scriptHolders.append(holder);
    return holder->property("script").value<QJSValue>();
}

void APMSetupPagesTest::modeParameters()
{
    APMFlightModesComponentController controller;
    QCOMPARE(controller.property("modeParamPrefix").toString(), QStringLiteral("MODE"));
    QCOMPARE(controller.property("modeChannelParam").toString(), QStringLiteral("MODE_CH"));
    QCOMPARE(controller.property("channelCount").toInt(), 18);
    QVERIFY(controller.property("simpleModesSupported").toBool());
    // The position in this list is the value of the mode: "Custom" is at index 3, the number that
    // controllerStaysCreatable() reads for SimpleModeCustom.
    QCOMPARE(controller.property("simpleModeNames").toStringList(),
             (QStringList{"Off", "Simple", "Super-Simple", "Custom"}));
    // Entries 0 and 1 stand for channels 6 and 7, as rcChannels() shows; eleven entries in that
    // order end at channel 16.
    QCOMPARE(controller.channelOptionEnabled().size(), 11);
}

void APMSetupPagesTest::controllerStaysCreatable()
{
    QVERIFY(SetupControllerTypes::registerType(QStringLiteral("APMFlightModesComponentController")));
    // A page opened again still makes its controller, and reads the controller's enumeration.
    for (int i = 0; i < 2; ++i) {
        QQmlComponent component(&_engine);
        component.setData("import QtQml\nimport Zavolta.Controllers 1.0\nAPMFlightModesComponentController {\n"
                          "property int custom: APMFlightModesComponentController.SimpleModeCustom }",
                          QUrl());
        // Destroyed at the end of each pass, so the second pass creates its controller after the
        // first one is gone.
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        QCOMPARE(page->property("custom").toInt(), 3);
    }
}

// The upper limits belong to the lower slot: 1230 is still slot 1 and 1231 is slot 2, 1749 is slot
// 5 and 1750 is slot 6. Slots count from 1; 0 means that there is no slot, as for a channel value
// of -1.
void APMSetupPagesTest::modeSlots_data()
{
    QTest::addColumn<int>("pwm");
    QTest::addColumn<int>("slot");
    QTest::newRow("no value") << -1 << 0;
    QTest::newRow("lowest") << 900 << 1;
    QTest::newRow("1230") << 1230 << 1;
    QTest::newRow("1231") << 1231 << 2;
    QTest::newRow("1360") << 1360 << 2;
    QTest::newRow("1490") << 1490 << 3;
    QTest::newRow("1620") << 1620 << 4;
    QTest::newRow("1749") << 1749 << 5;
    QTest::newRow("1750") << 1750 << 6;
    QTest::newRow("2100") << 2100 << 6;
}

void APMSetupPagesTest::modeSlots()
{
    QFETCH(int, pwm);
    QFETCH(int, slot);
    QCOMPARE(APMFlightModesComponentController::modeSlot(pwm), slot);
}

void APMSetupPagesTest::rcChannels()
{
    // Every RC_CHANNELS report counts, so only the case's own come in: the vehicle's streams (its RC_CHANNELS with
    // every channel centred among them) are stopped, and what they sent before is in before the controller listens.
    QVERIFY(_sim->command(QStringLiteral("streams off")));
    // A failed check returns from the test early, and the guard turns the streams on again in that
    // case too, so later tests find the vehicle as before.
    const auto streamsOn = qScopeGuard([this] { QVERIFY(_sim->command(QStringLiteral("streams on"))); });
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    APMFlightModesComponentController controller;
    // Created after the sync, so the counts below start at zero and cover just the reports sent
    // here.
    QSignalSpy active(&controller, &APMFlightModesComponentController::activeFlightModeChanged);
    // Sends one report and waits until the station has taken it in, so the checks can follow
    // directly. The count is given apart from the values: with a count of 7 the message still
    // carries a value for channel 8, and the controller has to go by the count.
    const auto send = [this](int count, int modeChannelPwm, int channel6, int channel7) {
        QJsonObject fields{{"chancount", count}, {"chan8_raw", modeChannelPwm}, {"chan6_raw", channel6},
                           {"chan7_raw", channel7}};
        // Every channel that the case doesn't set is centred at 1500.
        for (int i = 1; i <= 18; ++i) {
            const QString name = QStringLiteral("chan%1_raw").arg(i);
            if (!fields.contains(name)) {
                fields.insert(name, 1500);
            }
        }
        return _sim->send(QStringLiteral("RC_CHANNELS"), fields) && VehicleTest::syncFromSimVehicle(*_sim, _vehicle);
    };
    // The mode channel (MODE_CH 8) is the eighth: with seven channels reported nothing changes.
    QVERIFY(send(7, 1750, 1800, 1801));
    QCOMPARE(active.count(), 0);
    QVERIFY(send(8, 1750, 1800, 1801));
    QCOMPARE(active.count(), 1);
    // 1750 is the lowest value of slot 6, and 1231 in the last report is the lowest of slot 2, so
    // both lie right on a border that modeSlots() checks.
    QCOMPARE(controller.activeFlightMode(), 6);
    // Channel 6 at 1800 is not high, channel 7 at 1801 is.
    QCOMPARE(controller.channelOptionEnabled().at(0).toBool(), false);
    QCOMPARE(controller.channelOptionEnabled().at(1).toBool(), true);
    QVERIFY(send(8, 1231, 1000, 1000));
    QCOMPARE(controller.activeFlightMode(), 2);
    // Two reports with different slots give two signals in total, one for each change.
    QCOMPARE(active.count(), 2);
}

// Both parameters hold one bit per mode slot, so 63 (binary 111111) means all six slots. All six
// in one parameter and none in the other gives Simple or Super-Simple, none in either gives Off,
// and the mixed rows give Custom. The simpleBits column follows SIMPLE alone, which is why the
// super-simple row expects zeros.
void APMSetupPagesTest::simpleModeFromParameters_data()
{
    QTest::addColumn<int>("simple");
    QTest::addColumn<int>("superSimple");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("simpleBits");
    QTest::newRow("off") << 0 << 0 << int(APMFlightModesComponentController::SimpleModeStandard) << "000000";
    QTest::newRow("simple") << 63 << 0 << int(APMFlightModesComponentController::SimpleModeSimple) << "111111";
    QTest::newRow("super-simple") << 0 << 63 << int(APMFlightModesComponentController::SimpleModeSuperSimple) << "000000";
    QTest::newRow("simple and one super") << 63 << 1 << int(APMFlightModesComponentController::SimpleModeCustom) << "111111";
    QTest::newRow("three simple") << 7 << 0 << int(APMFlightModesComponentController::SimpleModeCustom) << "111000";
}

void APMSetupPagesTest::simpleModeFromParameters()
{
    QFETCH(int, simple);
    QFETCH(int, superSimple);
    QFETCH(int, mode);
    QFETCH(QString, simpleBits);
    _setOnVehicle({{"SIMPLE", simple}, {"SUPER_SIMPLE", superSimple}});
    // Created after the parameters are set, so the mode has to come from the values the controller
    // finds at its start.
    APMFlightModesComponentController controller;
    QCOMPARE(controller.simpleMode(), mode);
    QString bits;
    // Slot 0 comes first in the text, so the lowest bit is on the left: SIMPLE 7 reads "111000".
    for (const QVariant &bit : controller.simpleModeEnabled()) {
        bits += bit.toBool() ? QLatin1Char('1') : QLatin1Char('0');
    }
    QCOMPARE(bits, simpleBits);
}

void APMSetupPagesTest::simpleModeBits()
{
    _setOnVehicle({{"SIMPLE", 1}});
    APMFlightModesComponentController controller;
    // Marks the end of the event log before the change, so the wait below can't be met by a
    // param-set from an earlier test.
    const int from = int(_sim->events().size());
    controller.setSimpleMode(2, true);
    const auto set = _sim->waitForEvent(QStringLiteral("param-set"), ZvtTest::scaledMs(5000), from);
    QVERIFY(set);
    QCOMPARE(set->value("name").toString(), QStringLiteral("SIMPLE"));
    // Index 2 is the third bit, worth 4, and the bit already set stays: 1 + 4 = 5.
    QCOMPARE(set->value("value").toDouble(), 5.0);
    QCOMPARE(_param("SIMPLE")->rawValue().toInt(), 5);
    // Index 6 is no mode slot.
    controller.setSimpleMode(6, true);
    controller.setSuperSimpleMode(6, true);
    // If index 6 were accepted, its bit would add 64 and SIMPLE would be 69.
    QCOMPARE(_param("SIMPLE")->rawValue().toInt(), 5);
    QCOMPARE(_param("SUPER_SIMPLE")->rawValue().toInt(), 0);
    // Choosing Custom clears both parameters for the per-slot bits.
    controller.setSimpleModeValue(APMFlightModesComponentController::SimpleModeSimple);
    // All six bits are set, 1 + 2 + 4 + 8 + 16 + 32 = 63, in place of the 5 from before.
    QCOMPARE(_param("SIMPLE")->rawValue().toInt(), 63);
    controller.setSimpleModeValue(APMFlightModesComponentController::SimpleModeCustom);
    QCOMPARE(_param("SIMPLE")->rawValue().toInt(), 0);
    QCOMPARE(_param("SUPER_SIMPLE")->rawValue().toInt(), 0);
}

// The changes are NAME=value pairs separated by spaces. The radio counts as set up when roll,
// pitch, throttle and yaw all have a channel and a mapped channel has left its default values.
// Channel 3 is mapped to throttle, so its trim of 1510 is enough, but not while RCMAP_YAW is 0.
// Channel 5 is mapped to nothing, so its trim has no effect.
void APMSetupPagesTest::radioSetup_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<bool>("setUp");
    QTest::newRow("every mapped channel at its defaults") << "" << false;
    QTest::newRow("a mapped channel calibrated") << "RC3_TRIM=1510" << true;
    QTest::newRow("yaw not mapped") << "RCMAP_YAW=0 RC3_TRIM=1510" << false;
    QTest::newRow("an unmapped channel calibrated") << "RC5_TRIM=1510" << false;
}

void APMSetupPagesTest::radioSetup()
{
    QFETCH(QString, changes);
    QFETCH(bool, setUp);
    APMRadioComponent radio(_vehicle, qobject_cast<AutoPilotPlugin *>(_vehicle->autopilotPlugin()));
    // The component and the spy exist before the parameters change, so the signal has to come from
    // the change itself.
    QSignalSpy changed(&radio, &VehicleComponent::setupCompleteChanged);
    QList<QPair<QString, int>> values;
    for (const QString &change : changes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        values.append({change.section(QLatin1Char('='), 0, 0), change.section(QLatin1Char('='), 1).toInt()});
    }
    _setOnVehicle(values);
    QCOMPARE(radio.setupComplete(), setUp);
    // No signal is asked for when nothing changes or when the change is to channel 5, which isn't
    // mapped.
    if (!values.isEmpty() && values.constLast().first != QLatin1String("RC5_TRIM")) {
        QVERIFY(changed.count() >= 1);
    }
    // cleanup() doesn't restore this one; left at 1510, it would make channel 5 look calibrated
    // when radioRemap() maps it.
    _setOnVehicle({{"RC5_TRIM", 1500}});
}

// Moves roll from channel 1 to channel 5 while the component exists. The watched names have to
// follow: those of channel 1 go and those of channel 5 come in, or a later calibration of channel
// 5 would go unnoticed.
void APMSetupPagesTest::radioRemap()
{
    APMRadioComponent radio(_vehicle, qobject_cast<AutoPilotPlugin *>(_vehicle->autopilotPlugin()));
    QVERIFY(radio.watchedParameterNames().contains(QStringLiteral("RC1_TRIM")));
    _setOnVehicle({{"RCMAP_ROLL", 5}});
    const QStringList watched = radio.watchedParameterNames();
    QVERIFY(!watched.contains(QStringLiteral("RC1_MIN")));
    QVERIFY(!watched.contains(QStringLiteral("RC1_TRIM")));
    for (const char *name : {"RC5_MIN", "RC5_MAX", "RC5_TRIM"}) {
        QVERIFY2(watched.contains(QLatin1String(name)), name);
    }
    // The new channel counts: calibrating it sets the radio up.
    QSignalSpy changed(&radio, &VehicleComponent::setupCompleteChanged);
    _setOnVehicle({{"RC5_TRIM", 1520}});
    // The spy was created after the remap, so the one signal belongs to the new trim.
    QCOMPARE(changed.count(), 1);
    QVERIFY(radio.setupComplete());
    _setOnVehicle({{"RC5_TRIM", 1500}});
}

void APMSetupPagesTest::powerPage()
{
    APMPowerComponent power(_vehicle, qobject_cast<AutoPilotPlugin *>(_vehicle->autopilotPlugin()));
    QCOMPARE(power.setupSource(), QUrl(QStringLiteral("qrc:/Plugins/BatterySettingsManager/qml/MrvAPMPowerComponent.qml")));
    QVERIFY(power.allowSetupWhileArmed());
    QVERIFY(!power.requiresSetup());
    // The same component is asked again after the flag changes, so the page source has to be
    // worked out at each call. The flag is cleared at the end because the later tests share this
    // link configuration.
    _config->setSimulation(true);
    QVERIFY(power.setupSource().isEmpty());
    _config->setSimulation(false);
}

void APMSetupPagesTest::copterFrameClasses()
{
    APMAirframeComponentController controller;
    QmlObjectListModel *model = controller.frameClassModel();
    QStringList classNames;
    QList<int> classValues;
    for (int i = 0; i < model->count(); ++i) {
        classNames << model->value<APMFrameClass *>(i)->name();
        classValues << model->value<APMFrameClass *>(i)->frameClass();
    }
    // The helicopter class 6 is not offered; index 0 ("Undefined") is skipped.
    QCOMPARE(classValues, (QList<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
    QCOMPARE(classNames.first(), QStringLiteral("Quad"));
    // Looks a class up by its value, because index and value don't run in step: class 6 is
    // missing, so class 7 is at index 5. The values asked for below are all in the list checked
    // above.
    const auto frameClass = [model](int value) -> APMFrameClass * {
        for (int i = 0; i < model->count(); ++i) {
            if (model->value<APMFrameClass *>(i)->frameClass() == value) {
                return model->value<APMFrameClass *>(i);
            }
        }
        return nullptr;
    };
    APMFrameClass *octaQuad = frameClass(4);
    // The values and the names are parallel lists and not sorted by value: X is 1 and comes before
    // Plus, which is 0.
    QCOMPARE(names(octaQuad->frameTypeEnumValues()), (QStringList{"1", "0", "2", "3"}));
    QCOMPARE(octaQuad->frameTypeEnumStrings(), (QStringList{"X", "Plus", "V", "H"}));
    QCOMPARE(octaQuad->defaultFrameType(), 1);
    QCOMPARE(octaQuad->imageResourceDefault(), QStringLiteral("/qmlimages/Airframe/OctoRotorXCoaxial"));
    APMFrameClass *tri = frameClass(7);
    // A class without frame types reports -1 as its default, so it can't be mistaken for type 0,
    // which is Plus.
    QCOMPARE(tri->defaultFrameType(), -1);
    QVERIFY(!tri->frameTypeSupported());
    APMFrameClass *octa = frameClass(3);
    // FRAME_TYPE is 1 here, which is X.
    QCOMPARE(octa->imageResource(), QStringLiteral("/qmlimages/Airframe/OctoRotorX"));
    QSignalSpy imageChanged(octa, &APMFrameClass::imageResourceChanged);
    _setOnVehicle({{"FRAME_TYPE", 2}});
    QVERIFY(imageChanged.count() >= 1);
    // The octa has no image for type 2, yet it still reports the type as it is; just the image
    // falls back to the unknown one.
    QCOMPARE(octa->frameType(), 2);
    QCOMPARE(octa->imageResource(), QStringLiteral("/qmlimages/Airframe/AirframeUnknown"));
    // No Y6 row has type 2, and the "any" row matches only an absent type.
    QCOMPARE(frameClass(5)->imageResource(), QStringLiteral("/qmlimages/Airframe/AirframeUnknown"));
    // Not among the values that cleanup() restores.
    _setOnVehicle({{"FRAME_TYPE", 1}});
}

void APMSetupPagesTest::followFacts()
{
    APMFollowComponentController controller;
    const QList<std::pair<const char *, double>> expected{{"angle", 45}, {"distance", 5}, {"height", 5}};
    for (const auto &[name, defaultValue] : expected) {
        // The properties are handed out as plain Fact pointers; the cast proves that they are
        // SettingsFact objects, which carry the settings group checked below.
        auto *fact = qobject_cast<SettingsFact *>(controller.property(name).value<Fact *>());
        QVERIFY2(fact, name);
        QCOMPARE(fact->name(), QLatin1String(name));
        QCOMPARE(fact->settingsGroup(), QStringLiteral("APMFollow"));
        QCOMPARE(fact->rawDefaultValue().toDouble(), defaultValue);
    }
    QCOMPARE(controller.property("angle").value<Fact *>()->metaData()->rawMax().toDouble(), 360.0);
    QVERIFY(!controller.roverFirmware());
}

// Angle 0 lies along x and 90 along y: x = distance * cos(angle) and y = distance * sin(angle), so
// 10 m at 180 degrees gives x -10 and y 0.
void APMSetupPagesTest::followConversions_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::newRow("heading 90") << 90.0 << 10.0 << 0.0 << 10.0;
    QTest::newRow("heading 0") << 0.0 << 10.0 << 10.0 << 0.0;
    QTest::newRow("heading 180") << 180.0 << 10.0 << -10.0 << 0.0;
    QTest::newRow("no distance") << 45.0 << 0.0 << 0.0 << 0.0;
}

void APMSetupPagesTest::followConversions()
{
    QFETCH(double, angle);
    QFETCH(double, distance);
    QFETCH(double, x);
    QFETCH(double, y);
    QJSValue follow = _script("APMFollowComponent.js", {"offsets", "display", "supported"});
    QVERIFY(follow.isObject());
    const QJSValue offsets = follow.property("offsets").call({angle, distance, 5});
    // QCOMPARE compares doubles relative to their size, so an expected 0 accepts nothing but 0.
    // The script has to return exactly that for 90 degrees, where a bare cosine leaves a tiny
    // remainder.
    QCOMPARE(offsets.property("x").toNumber(), x);
    QCOMPARE(offsets.property("y").toNumber(), y);
    // The z offset is the height with its sign turned: 5 m up is -5.
    QCOMPARE(offsets.property("z").toNumber(), -5.0);
    // With no distance the offsets are all the same whatever the angle, so there is no angle to
    // read back.
    if (distance > 0) {
        // And back: the offsets read as the same angle and distance.
        const QJSValue shown = follow.property("display").call({x, y, -5});
        QVERIFY(!shown.property("maintain").toBool());
        // A heading of 0 may also come back as 360, which the second condition accepts; the small
        // tolerance absorbs rounding.
        QVERIFY(qAbs(shown.property("angle").toNumber() - (angle == 0.0 ? 0.0 : angle)) < 1e-9
                || qAbs(shown.property("angle").toNumber() - 360.0) < 1e-9);
        QVERIFY(qAbs(shown.property("distance").toNumber() - distance) < 1e-9);
        QCOMPARE(shown.property("height").toNumber(), 5.0);
    }
}

// Each row that expects false differs from the first in one value, so a failure points to that
// value. Yaw behaviours 1 and 3 fit and 2 doesn't. The rover row combines an altitude type and a
// yaw behaviour that a copter would be refused for, and is still supported.
void APMSetupPagesTest::followSupported_data()
{
    QTest::addColumn<int>("sysid");
    QTest::addColumn<int>("offsetType");
    QTest::addColumn<int>("altType");
    QTest::addColumn<int>("yawBehave");
    QTest::addColumn<bool>("rover");
    QTest::addColumn<bool>("supported");
    QTest::newRow("all fit") << 255 << 1 << 1 << 1 << false << true;
    QTest::newRow("another station") << 254 << 1 << 1 << 1 << false << false;
    QTest::newRow("absolute offsets") << 255 << 0 << 1 << 1 << false << false;
    QTest::newRow("absolute altitude") << 255 << 1 << 0 << 1 << false << false;
    QTest::newRow("yaw of flight direction") << 255 << 1 << 1 << 3 << false << true;
    QTest::newRow("yaw as the station") << 255 << 1 << 1 << 2 << false << false;
    QTest::newRow("rover with absolute altitude") << 255 << 1 << 0 << 2 << true << true;
}

void APMSetupPagesTest::followSupported()
{
    QFETCH(int, sysid);
    QFETCH(int, offsetType);
    QFETCH(int, altType);
    QFETCH(int, yawBehave);
    QFETCH(bool, rover);
    QFETCH(bool, supported);
    QJSValue follow = _script("APMFollowComponent.js", {"offsets", "display", "supported"});
    // The second argument is the station's own id, 255, which the vehicle's follow id has to
    // equal.
    QCOMPARE(follow.property("supported").call({sysid, 255, offsetType, altType, yawBehave, rover}).toBool(), supported);
    // X 0, Y 5 reads back as 90 degrees, 5 m.
    const QJSValue shown = follow.property("display").call({0, 5, -5});
    QCOMPARE(shown.property("angle").toNumber(), 90.0);
    QCOMPARE(shown.property("distance").toNumber(), 5.0);
}

// Value 0 is the "Disabled" entry and channels start at 5. In these rows the last channel is 8
// plus the count: 2 gives 10 and 8 gives 16. A count of 7 is the exception and ends at 11, not 15.
// With -3 the sum is 5, and just "Disabled" is left.
void APMSetupPagesTest::lightsChannels_data()
{
    QTest::addColumn<int>("pwmCount");
    QTest::addColumn<QString>("channels");
    QTest::newRow("BRD_PWM_COUNT 7") << 7 << "0 5 6 7 8 9 10 11";
    QTest::newRow("BRD_PWM_COUNT 2") << 2 << "0 5 6 7 8 9 10";
    QTest::newRow("BRD_PWM_COUNT 8") << 8 << "0 5 6 7 8 9 10 11 12 13 14 15 16";
    QTest::newRow("below channel 6") << -3 << "0";
}

void APMSetupPagesTest::lightsChannels()
{
    QFETCH(int, pwmCount);
    QFETCH(QString, channels);
    const QJSValue offered = _script("APMLightsComponent.js", {"outputChannels", "currentOutput", "assignments", "stepsFromStepValue", "stepValueFromSteps"}).property("outputChannels").call({pwmCount});
    QStringList values;
    for (int i = 0; i < offered.property("length").toInt(); ++i) {
        values << QString::number(offered.property(quint32(i)).property("value").toInt());
    }
    QCOMPARE(values.join(QLatin1Char(' ')), channels);
    QCOMPARE(offered.property(0).property("text").toString(), QStringLiteral("Disabled"));
    // The row with a count of -3 has no second entry to look at.
    if (values.size() > 1) {
        QCOMPARE(offered.property(1).property("text").toString(), QStringLiteral("Channel 5"));
    }
}

void APMSetupPagesTest::lightsOutputs()
{
    QJSValue lights = _script("APMLightsComponent.js", {"outputChannels", "currentOutput", "assignments", "stepsFromStepValue", "stepValueFromSteps"});
    // Maps a channel number to the function it holds, with 0 for none. Channels 6 and 9 get
    // function 59 and channel 7 gets 60, so one function is held twice and the other once.
    QJSValue functions = _engine.newObject();
    for (int n = 5; n <= 16; ++n) {
        functions.setProperty(quint32(n), 0);
    }
    functions.setProperty(6, 59);
    functions.setProperty(9, 59);
    functions.setProperty(7, 60);
    // The last channel holding the function wins.
    QCOMPARE(lights.property("currentOutput").call({functions, 59}).toInt(), 9);
    QCOMPARE(lights.property("currentOutput").call({functions, 60}).toInt(), 7);
    const QJSValue writes = lights.property("assignments").call({functions, 59, 11});
    QStringList text;
    for (int i = 0; i < writes.property("length").toInt(); ++i) {
        text << QStringLiteral("%1=%2").arg(writes.property(quint32(i)).property("servo").toInt())
                    .arg(writes.property(quint32(i)).property("value").toInt());
    }
    // Every channel that held the function is cleared before the new one gets it, so it ends up on
    // channel 11 alone.
    QCOMPARE(text, (QStringList{"6=0", "9=0", "11=59"}));
    // Channel 0 is the "Disabled" choice: the one write clears channel 7 and nothing is assigned.
    QCOMPARE(lights.property("assignments").call({functions, 60, 0}).property("length").toInt(), 1);
    // Older firmware: the step count from JS_LIGHTS_STEP, raised to 80 at least.
    const QJSValue steps = lights.property("stepsFromStepValue").call({200});
    // Steps and step value multiply to 800: 800 / 200 = 4. A value of 10 is raised to 80 first and
    // gives 10 steps, and 5 steps give a value of 160.
    QCOMPARE(steps.property("steps").toInt(), 4);
    QCOMPARE(steps.property("value").toNumber(), 200.0);
    QCOMPARE(lights.property("stepsFromStepValue").call({10}).property("steps").toInt(), 10);
    QCOMPARE(lights.property("stepValueFromSteps").call({5}).toNumber(), 160.0);
}

// The 3.5.0 row expects a file name without the last version part, unlike the other three.
void APMSetupPagesTest::subFrameFiles_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("file");
    QTest::newRow("4.0.0") << "4.0.0" << "Sub/bluerov2-4_0_0.params";
    QTest::newRow("3.5.4") << "3.5.4" << "Sub/bluerov2-3_5_4.params";
    QTest::newRow("3.5.2") << "3.5.2" << "Sub/bluerov2-3_5_2.params";
    QTest::newRow("3.5.0") << "3.5.0" << "Sub/bluerov2-3_5.params";
}

void APMSetupPagesTest::subFrameFiles()
{
    QFETCH(QString, version);
    QFETCH(QString, file);
    QJSValue subFrames = _script("APMSubFrameComponent.js", {"frames", "paramFileName"});
    // A vehicle of that firmware version, as the page sees it.
    QQmlComponent component(&_engine);
    // The first part that differs decides, and the sign tells the order: version 3.5.2 compared
    // with 3.5.4 gives 2 - 4 = -2, which means older. The version has to be set before the script
    // asks, as the array starts out empty.
    component.setData(QByteArray("import QtQml\nQtObject { property var version: []\n"
                                 "function versionCompare(a, b, c) { var v = version; "
                                 "if (v[0] !== a) return v[0] - a; if (v[1] !== b) return v[1] - b; return v[2] - c } }"),
                      QUrl());
    std::unique_ptr<QObject> vehicle(component.create());
    QVERIFY(vehicle);
    QVariantList parts;
    for (const QString &part : version.split(QLatin1Char('.'))) {
        parts << part.toInt();
    }
    vehicle->setProperty("version", parts);
    const QJSValue frame = subFrames.property("frames").property(1);
    // Makes sure that index 1 is still the frame whose files the rows name, before the file name
    // is compared.
    QCOMPARE(frame.property("name").toString(), QStringLiteral("BlueROV2/Vectored"));
    QCOMPARE(subFrames.property("paramFileName").call({frame, _engine.newQObject(vehicle.get())}).toString(), file);
}

ZVT_VEHICLE_TEST_MAIN(APMSetupPagesTest)

#include "APMSetupPagesTest.moc"
