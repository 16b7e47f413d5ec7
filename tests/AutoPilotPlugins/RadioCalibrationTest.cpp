/*
 * Drives a RadioComponentController through the RC calibration wizard and checks what it shows,
 * sends and writes. Tests without a vehicle push channel reports straight into the controller
 * under a hand-moved clock; later ones connect a simulated vehicle, keep it in members shared
 * between tests, and read its received messages, events and parameter table. Qt Test runs the
 * slots in declaration order, so the vehicle-free ones must stay ahead. A check on vehicle traffic
 * first notes an index into the simulator's log, then clicks, then looks at entries from that
 * index on.
 */
#include "RadioComponentController.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSettings>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace RadioCalibration {

// The page's wizard items.
const char kPageItems[] = R"(
import QtQuick
import QtQuick.Controls
Item {
    property alias statusText: status
    property alias cancelButton: cancel
    property alias nextButton: next
    property alias skipButton: skip
    Text { id: status }
    Button { id: cancel }
    Button { id: next }
    Button { id: skip }
}
)";

// The RC parameters of an eight-channel receiver, in the autopilot's own names.
QString rcParams(bool px4, const QList<QPair<QString, int>> &extra)
{
    // Start values differ from what the wizard is expected to write, so a write shows: RC3_MIN
    // starts at 1100 and the PX4 row expects 1000.
    QJsonArray params;
    const auto add = [&params](const QString &name, const QString &type, double value) {
        params.append(QJsonObject{{"name", name}, {"type", type}, {"value", value}});
    };
    for (int n = 1; n <= 8; ++n) {
        const QString real = px4 ? "REAL32" : "INT16";
        add(QString("RC%1_MIN").arg(n), real, 1100);
        add(QString("RC%1_MAX").arg(n), real, 1900);
        add(QString("RC%1_TRIM").arg(n), real, 1500);
        if (px4) {
            add(QString("RC%1_REV").arg(n), "REAL32", 1);
        } else {
            // ArduPilot marks reversal with 0 or 1, where PX4 uses 1 or -1. Channel 2 starts
            // reversed, so the wizard row that expects RC2_REVERSED=0 passes only if that value
            // was really written.
            add(QString("RC%1_REVERSED").arg(n), "INT8", n == 2 ? 1 : 0);
        }
    }
    const QString map = px4 ? "RC_MAP_" : "RCMAP_";
    // Roll is already on channel 1 and the other sticks are unmapped (0). The wizard rows move
    // roll on channel 1 too, so its map keeps its value and is listed there as not to be written.
    add(map + "ROLL", "INT32", 1);
    add(map + "PITCH", "INT32", 0);
    add(map + "YAW", "INT32", 0);
    add(map + "THROTTLE", "INT32", 0);
    if (px4) {
        add("RC_CHAN_CNT", "INT32", 0);
    }
    for (const auto &[name, value] : extra) {
        add(name, "INT32", value);
    }
    return QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
}

} // namespace RadioCalibration

// The RC calibration wizard against the simulated vehicle: the channel count from its RC_CHANNELS, the commands
// of starting, binding and trim copying, the twelve steps with the parameters they write, and the settle wait
// on an injected clock.
class RadioCalibrationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    // Without a vehicle first: nothing but the test reports channels.
    void transmitterMode_data();
    void transmitterMode();
    void settle_data();
    void settle();
    // From here on a vehicle is connected and stays so between tests. Moved ahead of settle, this
    // one would leave a vehicle streaming RC_CHANNELS, and those reports would mix with the
    // hand-made ones.
    void channelsAndStart();
    void extras_data();
    void extras();
    void wizard_data();
    void wizard();

private:
    /// Connects the simulated vehicle of this key unless it is the one connected.
    bool _use(const QString &key, const QString &autopilot, const QString &type, const QStringList &more = {});
    // The caller owns the controller, and _report and _hold work on the latest one made, so it has
    // to be alive while they are called.
    std::unique_ptr<RadioComponentController> _controller();
    // One report of all channels at the injected clock's time.
    void _report(const QList<int> &values);
    // Reports these values, 100 ms apart, until the wizard leaves its step.
    bool _hold(const QList<int> &values);
    // Waits for a COMMAND_LONG with this command number, ignoring messages received before index
    // from. Take the index before the action that sends the command.
    std::optional<ZvtSimVehicle::Message> _command(int command, int from);
    QHash<QString, double> _paramSets(int fromEvent) const;
    // The vehicle's own parameter table.
    QHash<QString, double> _simParams();

    // Null until a test first needs a vehicle.
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    // Declared before _page because members are destroyed in reverse order: the page's items must
    // go before the engine that made them.
    QQmlEngine _engine;
    std::unique_ptr<QQuickItem> _page;
    // Not owned; set by _controller() and valid only as long as the pointer that call returned.
    RadioComponentController *_current = nullptr;
    // The injected clock in milliseconds. settle sets it to absolute times, _hold moves it on by
    // 100 per report, and real time never enters.
    qint64 _now = 0;
    // Key of the vehicle that finished connecting; empty while there is none or after a failed
    // attempt.
    QString _connected;
};

void RadioCalibrationTest::initTestCase()
{
    QQmlComponent component(&_engine);
    component.setData(RadioCalibration::kPageItems, QUrl());
    // The cast yields null if the QML does not compile or the root is no item, and the check below
    // then prints the component's errors.
    _page.reset(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(_page, qPrintable(component.errorString()));
}

void RadioCalibrationTest::cleanupTestCase()
{
    // Running just the vehicle-free tests leaves nothing to close.
    if (_sim) {
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
}

void RadioCalibrationTest::cleanup()
{
    // Runs after every data row. channelsAndStart compares the whole message list with exactly one
    // text, so a message left by an earlier test would fail it. The cast is unchecked: the running
    // instance has to be a ZvtTestApplication.
    static_cast<ZvtTestApplication *>(ZvtAppServices::instance())->clearAppMessages();
}

bool RadioCalibrationTest::_use(const QString &key, const QString &autopilot, const QString &type,
                                const QStringList &more)
{
    // Only the key is compared, not the options. Two tests that need different parameters must use
    // different keys, or the second gets the first one's vehicle.
    if (_connected == key && _sim) {
        return true;
    }
    // Cleared before anything can fail, so that after a failed attempt the next call connects anew
    // instead of trusting a half-made vehicle.
    _connected.clear();
    if (_sim && !VehicleTest::closeSimVehicle(_config, _sim)) {
        return false;
    }
    _vehicle = nullptr;
    _sim = new ZvtSimVehicle;
    // The caller's options are appended after these, so the "--rate 20" of channelsAndStart
    // follows the "--rate 0" here.
    QStringList options{"--autopilot", autopilot, "--type", type, "--rate", "0"};
    _config = VehicleTest::connectSimVehicle(*_sim, options + more);
    if (!_config) {
        return false;
    }
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    // The controller takes its channel mapping from the parameters: wizard expects roll to be
    // mapped right after start(). A vehicle handed out before its parameters are loaded would
    // break that.
    if (!_vehicle || !QTest::qWaitFor([this] { return _vehicle->parameterManager()->parametersReady(); },
                                      ZvtTest::scaledMs(10000))) {
        return false;
    }
    _connected = key;
    return true;
}

std::unique_ptr<RadioComponentController> RadioCalibrationTest::_controller()
{
    auto controller = std::make_unique<RadioComponentController>();
    // The lambda reads _now at each call, so a test moves the controller's time simply by
    // assigning the member.
    controller->setSettleClock([this] { return _now; });
    // The page's aliases and the controller's properties share these names, so one string serves
    // both sides. The items stay owned by _page and are reused by every controller.
    for (const char *item : {"statusText", "cancelButton", "nextButton", "skipButton"}) {
        controller->setProperty(item, QVariant::fromValue(_page->property(item).value<QQuickItem *>()));
    }
    _current = controller.get();
    return controller;
}

void RadioCalibrationTest::_report(const QList<int> &values)
{
    int pwm[Vehicle::maxRcChannels];
    for (int i = 0; i < Vehicle::maxRcChannels; ++i) {
        // -1 marks a channel without a value. Five values give a count of 5 and -1 from index 5 up
        // to the array's fixed size; the count passed on is the list's length even if its entries
        // are -1.
        pwm[i] = i < values.size() ? values.at(i) : -1;
    }
    _current->_rcChannelsChanged(int(values.size()), pwm);
}

bool RadioCalibrationTest::_hold(const QList<int> &values)
{
    const int step = _current->currentStep();
    // Twenty reports span 1900 ms on the injected clock, well over the 500 ms that settle shows
    // must be exceeded. The limit turns a step that never completes into a false result instead of
    // an endless loop.
    for (int i = 0; i < 20 && _current->currentStep() == step; ++i) {
        _report(values);
        _now += 100;
    }
    return _current->currentStep() != step;
}

std::optional<ZvtSimVehicle::Message> RadioCalibrationTest::_command(int command, int from)
{
    return _sim->waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(5000),
                                [command](const ZvtSimVehicle::Message &m) { return m.number("command") == command; },
                                from);
}

QHash<QString, double> RadioCalibrationTest::_paramSets(int fromEvent) const
{
    QHash<QString, double> sets;
    const QList<QJsonObject> &events = _sim->events();
    for (qsizetype i = fromEvent; i < events.size(); ++i) {
        if (events.at(i).value("event").toString() == QLatin1String("param-set")) {
            // A later write of the same name replaces the earlier one, so the hash holds the last
            // value set since fromEvent.
            sets.insert(events.at(i).value("name").toString(), events.at(i).value("value").toDouble());
        }
    }
    return sets;
}

QHash<QString, double> RadioCalibrationTest::_simParams()
{
    QHash<QString, double> values;
    const QJsonObject answer = _sim->control(QStringLiteral("params"));
    // An answer without a result reads as an empty array and gives an empty hash, on which the
    // wizard's checks for expected names fail.
    for (const QJsonValue &param : answer.value("result").toArray()) {
        values.insert(param.toObject().value("name").toString(), param.toObject().value("value").toDouble());
    }
    return values;
}

void RadioCalibrationTest::channelsAndStart()
{
    // Four channels streamed by the vehicle: refused with the message, nothing sent.
    QVERIFY(_use("px4 streaming", "px4", "quadrotor",
                 {"--params", RadioCalibration::rcParams(true, {}), "--telemetry", "RC_CHANNELS", "--rate", "20"}));
    QVERIFY(_sim->setState({{"rc", QJsonArray{1500, 1500, 1000, 1500}}}));
    auto controller = _controller();
    controller->start();
    QTRY_COMPARE_WITH_TIMEOUT(controller->channelCount(), 4, ZvtTest::scaledMs(5000));
    // The start stops any calibration under way: that command, sent or still queued, is not the click's.
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->isMavCommandPending(_vehicle->defaultComponentId(), MAV_CMD_PREFLIGHT_CALIBRATION),
                             ZvtTest::scaledMs(10000));
    // The index must be taken after this sync. Otherwise the command from start(), still on its
    // way, could land behind it and be counted as the click's.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    int from = _sim->receivedCount();
    controller->nextButtonClicked();
    // -1 means that no step is running; the click was refused.
    QCOMPARE(controller->currentStep(), -1);
    auto *app = static_cast<ZvtTestApplication *>(ZvtAppServices::instance());
    QCOMPARE(app->appMessageTexts(),
             QStringList{"Detected 4 radio channels. To operate PX4, you need at least 5 channels."});
    // Proving that nothing was sent needs a sync first, or the loop could finish before a wrongly
    // sent command arrived.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    for (int i = from; i < _sim->receivedCount(); ++i) {
        QVERIFY(_sim->received().at(i).number("command") != 241);
    }

    // A report without any value changes nothing, not even the count.
    _report({-1, -1, -1, -1, -1, -1, -1, -1});
    QCOMPARE(controller->channelCount(), 4);

    // Eight channels: the start asks the vehicle for the radio calibration; Cancel ends it.
    QVERIFY(_sim->setState({{"rc", QJsonArray{1500, 1500, 1000, 1500, 1500, 1500, 1500, 1500}}}));
    QTRY_COMPARE_WITH_TIMEOUT(controller->channelCount(), 8, ZvtTest::scaledMs(5000));
    from = _sim->receivedCount();
    controller->nextButtonClicked();
    QCOMPARE(controller->currentStep(), 0);
    auto start = _command(241, from);
    QVERIFY(start);
    // Command 241 is MAV_CMD_PREFLIGHT_CALIBRATION. The radio part sits in param4: 1 starts it, 0
    // stops it, and 2 copies the trims, as the extras rows show.
    QCOMPARE(start->number("param4"), 1.0);
    QCOMPARE(start->number("param1") + start->number("param2") + start->number("param3") + start->number("param5")
                 + start->number("param6") + start->number("param7"),
             0.0);
    QCOMPARE(_page->property("nextButton").value<QQuickItem *>()->property("text").toString(), QString("Next"));
    QVERIFY(_page->property("statusText").value<QQuickItem *>()->property("text").toString().startsWith(
        "Lower the Throttle stick all the way down as shown in diagram.\n\nIt is recommended"));
    QVERIFY(controller->imageHelp().endsWith("/radioHome.png"));
    // The text is set by the click itself, but the button may be enabled later, so this one is
    // polled.
    QTRY_VERIFY_WITH_TIMEOUT(_page->property("nextButton").value<QQuickItem *>()->isEnabled(), ZvtTest::scaledMs(5000));
    // Cancel sends the same command number as the start. With the first one still pending the
    // second would not be queued, so wait for it to finish.
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->isMavCommandPending(_vehicle->defaultComponentId(), MAV_CMD_PREFLIGHT_CALIBRATION),
                             ZvtTest::scaledMs(10000));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    // A fresh index keeps the wait below from matching the start's 241 instead of the stop's.
    from = _sim->receivedCount();
    controller->cancelButtonClicked();
    QCOMPARE(controller->currentStep(), -1);
    auto stop = _command(241, from);
    QVERIFY(stop);
    QCOMPARE(stop->number("param4"), 0.0);
    QCOMPARE(_page->property("nextButton").value<QQuickItem *>()->property("text").toString(), QString("Calibrate"));
    QVERIFY(!_page->property("cancelButton").value<QQuickItem *>()->isEnabled());
}

void RadioCalibrationTest::extras_data()
{
    QTest::addColumn<QString>("op");
    // -1 stands for a method that takes no argument; op is the method's name, looked up at run
    // time.
    QTest::addColumn<int>("argument");
    QTest::addColumn<int>("command");
    QTest::addColumn<QList<double>>("params");
    using P = QList<double>;
    // Command 500 tells the receivers apart by param1, 0 for Spektrum and 1 for CRSF. For
    // Spektrum, param2 carries the bind mode: 2 for DSMX8, 0 for DSM2.
    QTest::newRow("spektrum DSMX8") << "spektrumBindMode" << int(RadioComponentController::DSMX8) << 500
                                    << P{0, 2, 0, 0, 0, 0, 0};
    QTest::newRow("spektrum DSM2") << "spektrumBindMode" << int(RadioComponentController::DSM2) << 500
                                   << P{0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("crsf") << "crsfBindMode" << -1 << 500 << P{1, 0, 0, 0, 0, 0, 0};
    QTest::newRow("copy trims") << "copyTrims" << -1 << 241 << P{0, 0, 0, 2, 0, 0, 0};
}

void RadioCalibrationTest::extras()
{
    QFETCH(QString, op);
    QFETCH(int, argument);
    QFETCH(int, command);
    QFETCH(QList<double>, params);
    // A vehicle of its own for every row: the vehicle queues no second command of a kind while one waits.
    QVERIFY(_use(QTest::currentDataTag(), "px4", "quadrotor", {"--params", RadioCalibration::rcParams(true, {})}));
    auto controller = _controller();
    // start() is deliberately not called on this controller: it sends a 241 of its own, which the
    // copy trims row could mistake for its command.
    const int from = _sim->receivedCount();
    if (argument >= 0) {
        // invokeMethod returns false if there is no invokable method of this name and signature,
        // so the check also covers the interface QML relies on.
        QVERIFY(QMetaObject::invokeMethod(controller.get(), qPrintable(op), Q_ARG(int, argument)));
    } else {
        QVERIFY(QMetaObject::invokeMethod(controller.get(), qPrintable(op)));
    }
    const auto sent = _command(command, from);
    QVERIFY(sent);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(sent->number(QString("param%1").arg(i + 1)), params.at(i));
    }
}

void RadioCalibrationTest::transmitterMode_data()
{
    // An invalid variant means that the setting is removed before the controller is made.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("read");
    QTest::addColumn<QString>("image");
    QTest::newRow("none") << QVariant() << 2 << "qrc:/qml/Zavolta/AutoPilotPlugins/Common/calibration/mode2/radioCenter.png";
    QTest::newRow("mode 1") << QVariant(1) << 1 << "qrc:/qml/Zavolta/AutoPilotPlugins/Common/calibration/mode1/radioCenter.png";
    QTest::newRow("mode 3") << QVariant(3) << 3 << "qrc:/Plugins/RadioSettings/img/radioCenter.png";
    // A number out of range and a text that is no number both fall back to 2, the same as no
    // setting.
    QTest::newRow("bad 7") << QVariant(7) << 2 << "qrc:/qml/Zavolta/AutoPilotPlugins/Common/calibration/mode2/radioCenter.png";
    QTest::newRow("bad text") << QVariant("x") << 2 << "qrc:/qml/Zavolta/AutoPilotPlugins/Common/calibration/mode2/radioCenter.png";
}

void RadioCalibrationTest::transmitterMode()
{
    QFETCH(QVariant, stored);
    QFETCH(int, read);
    QFETCH(QString, image);
    {
        // The block destroys the settings object, which flushes the value before the controller
        // reads it.
        const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
        if (stored.isValid()) {
            settings->setValue("RadioCalibration/TransmitterMode", stored);
        } else {
            settings->remove("RadioCalibration");
        }
    }
    {
        auto controller = _controller();
        QCOMPARE(controller->transmitterMode(), read);
        controller->start();
        QCOMPARE(controller->imageHelp(), image);
        // Bad modes are ignored; a good one is kept and written when the page goes, the image waits for a step.
        controller->setTransmitterMode(0);
        // 0 and 4 are the values just outside the accepted modes 1 to 3.
        controller->setTransmitterMode(4);
        QCOMPARE(controller->transmitterMode(), read);
        // Picks a mode other than the one read (1 becomes 2, 2 and 3 become 1), so the final check
        // cannot pass on the old value.
        controller->setTransmitterMode(read == 1 ? 2 : 1);
        QCOMPARE(controller->imageHelp(), image);
    }
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    QCOMPARE(settings->value("RadioCalibration/TransmitterMode").toInt(), read == 1 ? 2 : 1);
}

void RadioCalibrationTest::settle_data()
{
    // Values of the throttle channel in step 1 as value@ms; whether the step is done after them.
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<bool>("advanced");
    // The wait must be exceeded: 501 ms completes the step, exactly 500 does not.
    QTest::newRow("held 501 ms") << QStringList{"2000@0", "2000@0", "2000@0", "2000@501"} << true;
    QTest::newRow("held exactly 500 ms") << QStringList{"2000@0", "2000@0", "2000@0", "2000@500"} << false;
    // A change of 21 starts the wait again: at 700 only 400 ms have passed since the jump at 300.
    // In the next row 1201 is more than 500 ms after both 300 and 700, so the step completes.
    QTest::newRow("jitter 21 restarts") << QStringList{"2000@0", "2000@0", "2000@0", "2021@300", "2021@700"} << false;
    QTest::newRow("jitter 21, then held") << QStringList{"2000@0", "2000@0", "2000@0", "2021@300", "2021@700", "2021@1201"}
                                         << true;
    // A change of 20 is tolerated, so time still counts from 0 and 501 is enough, although the
    // value went to 2020 and back.
    QTest::newRow("jitter 20 keeps the window") << QStringList{"2000@0", "2000@0", "2000@0", "2020@300", "2000@501"}
                                                << true;
    // 1250 is just 250 away from the 1000 reported before, too little to be taken for a stick
    // however long it is held.
    QTest::newRow("small move is no stick") << QStringList{"1250@0", "1250@0", "1250@0", "1250@900"} << false;
}

void RadioCalibrationTest::settle()
{
    QFETCH(QStringList, reports);
    QFETCH(bool, advanced);
    auto controller = _controller();
    // The first click needs a known channel count, so a report comes first. One click enters step
    // 0; another report and click lead to step 1, which waits for the throttle.
    _report({1500, 1500, 1000, 1500, 1500});
    QCOMPARE(controller->channelCount(), 5);
    controller->nextButtonClicked();
    _report({1500, 1500, 1000, 1500, 1500});
    controller->nextButtonClicked();
    QCOMPARE(controller->currentStep(), 1);
    for (const QString &report : reports) {
        const QStringList parts = report.split('@');
        // The clock must be set before the report, because the controller reads it while handling
        // the values: "2021@700" means 2021 arriving at 700 ms.
        _now = parts.at(1).toLongLong();
        _report({1500, 1500, parts.at(0).toInt(), 1500, 1500});
    }
    QCOMPARE(controller->currentStep(), advanced ? 2 : 1);
    // The channel is assigned only once the stick has settled, not when it is first seen to move.
    QCOMPARE(controller->throttleChannelMapped(), advanced);
}

void RadioCalibrationTest::wizard_data()
{
    // The vehicle; which sticks the user moves the wrong way; the parameters written (name=value); the ones
    // that must not be written; whether the throttle failure and the reboot notice come.
    QTest::addColumn<QString>("autopilot");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("reversed");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("unwritten");
    QTest::addColumn<bool>("failure");
    QTest::addColumn<bool>("reboot");
    // Ranges come from the values wizard sends: throttle 1000 to 2000, pitch and yaw 1050 to 1950,
    // the switch 990 to 2010. Channel 6 never moves and gets 1000, 2000 and 1500. The throttle's
    // trim is its low end, 1000, not its centre.
    QTest::newRow("px4 quad")
        << "px4" << "quadrotor" << QStringList{"pitch"}
        << QStringList{"RC_MAP_PITCH=2", "RC_MAP_YAW=4", "RC_MAP_THROTTLE=3", "RC_CHAN_CNT=8", "RC3_MIN=1000",
                       "RC3_MAX=2000", "RC3_TRIM=1000", "RC3_REV=1", "RC2_REV=-1", "RC2_MIN=1050", "RC2_MAX=1950",
                       "RC2_TRIM=1500", "RC4_MIN=1050", "RC4_MAX=1950", "RC5_MIN=990", "RC5_MAX=2010", "RC5_TRIM=1500",
                       "RC6_MIN=1000", "RC6_MAX=2000", "RC6_TRIM=1500"}
        << QStringList{"RC_MAP_ROLL"} << false << false;
    // Pitch has the opposite sense on ArduPilot: a stick moved the normal way is written as
    // reversed, while roll and throttle moved normally give 0.
    QTest::newRow("ardupilot quad, pitch written inverted")
        << "ardupilot" << "quadrotor" << QStringList{}
        << QStringList{"RCMAP_PITCH=2", "RCMAP_THROTTLE=3", "RC2_REVERSED=1", "RC1_REVERSED=0", "RC3_REVERSED=0",
                       "RC3_TRIM=1000", "RC6_MIN=1000"}
        << QStringList{"RCMAP_ROLL"} << false << true;
    QTest::newRow("ardupilot quad, reversed pitch written normal")
        << "ardupilot" << "quadrotor" << QStringList{"pitch"} << QStringList{"RC2_REVERSED=0", "RCMAP_PITCH=2"}
        << QStringList{} << false << true;
    // A reversed throttle here ends the calibration with the failure signal, and "*" demands that
    // not a single parameter is written.
    QTest::newRow("ardupilot quad, reversed throttle")
        << "ardupilot" << "quadrotor" << QStringList{"throttle"} << QStringList{} << QStringList{"*"} << true << false;
    // The same reversed throttle is accepted on a plane: ranges and mapping are written, the
    // REVERSED parameters are left alone, and RC3_MIN is still the smaller value.
    QTest::newRow("ardupilot plane, no reversal")
        << "ardupilot" << "fixedwing" << QStringList{"throttle"} << QStringList{"RCMAP_THROTTLE=3", "RC3_MIN=1000"}
        << QStringList{"RC1_REVERSED", "RC2_REVERSED", "RC3_REVERSED"} << false << true;
}

void RadioCalibrationTest::wizard()
{
    QFETCH(QString, autopilot);
    QFETCH(QString, type);
    QFETCH(QStringList, reversed);
    QFETCH(QStringList, written);
    QFETCH(QStringList, unwritten);
    QFETCH(bool, failure);
    QFETCH(bool, reboot);
    // A vehicle of its own for every row: the rows write its parameters.
    QVERIFY(_use(QTest::currentDataTag(), autopilot, type, {"--params", RadioCalibration::rcParams(autopilot == "px4", {})}));
    auto controller = _controller();
    QSignalSpy failureSpy(controller.get(), &RadioComponentController::throttleReversedCalFailure);
    QSignalSpy rebootSpy(controller.get(), &RadioComponentController::functionMappingChangedAPMReboot);
    controller->start();
    QVERIFY(controller->rollChannelMapped());

    // Channels 1 roll, 2 pitch, 3 throttle, 4 yaw, 5 a switch; 6..8 never move.
    const bool throttleReversed = reversed.contains("throttle");
    const bool pitchReversed = reversed.contains("pitch");
    // The names follow the stick, not the number: with a reversed throttle, stick down reports
    // 2000 and stick up 1000.
    const int low = throttleReversed ? 2000 : 1000;
    const int high = throttleReversed ? 1000 : 2000;
    QList<int> v{1500, 1500, low, 1500, 1500, 1500, 1500, 1500};
    _report(v);
    controller->nextButtonClicked();
    QCOMPARE(controller->currentStep(), 0);
    _report(v);
    controller->nextButtonClicked();

    // Takes a zero-based index, so 2 is channel 3. The value stays in v, and later reports repeat
    // it until it is changed.
    const auto move = [&](int channel, int value) {
        v[channel] = value;
        return _hold(v);
    };
    // Each successful move advances one step, from 1 here to 10 once pitch is centred, so a
    // failing line tells which step got stuck.
    QVERIFY(move(2, high));    // throttle up
    QCOMPARE(controller->throttleChannelReversed(), throttleReversed ? 1 : 0);
    QVERIFY(move(2, low));     // throttle down
    QVERIFY(move(3, 1950));    // yaw right
    QVERIFY(move(3, 1050));    // yaw left
    // Back to centre without a report of its own; otherwise yaw would still read 1050 while the
    // wizard is looking for the roll stick. Roll is centred the same way before pitch.
    v[3] = 1500;
    QVERIFY(move(0, 1900));    // roll right
    QCOMPARE(controller->currentStep(), 6);
    QVERIFY(move(0, 1100));    // roll left
    v[0] = 1500;
    QVERIFY(move(1, pitchReversed ? 1050 : 1950));    // pitch up
    QCOMPARE(controller->pitchChannelReversed(), pitchReversed ? 1 : 0);
    QVERIFY(move(1, pitchReversed ? 1950 : 1050));    // pitch down
    QVERIFY(move(1, 1500));    // pitch back to centre
    QCOMPARE(controller->currentStep(), 10);
    // This step has no wait and ends with Next, so single reports are enough: 990 and 2010 become
    // the switch's limits, and it ends at 1500, its expected trim.
    for (int value : {990, 2010, 1500}) {
        v[4] = value;
        _report(v);
    }
    controller->nextButtonClicked();
    QCOMPARE(controller->currentStep(), 11);
    QCOMPARE(_page->property("statusText").value<QQuickItem *>()->property("text").toString(),
             QString("All settings have been captured. Click Next to write the new parameters to your board."));

    // Taken before the click, so that _paramSets sees just the writes of this calibration.
    const int fromEvent = int(_sim->events().size());
    controller->nextButtonClicked();
    QCOMPARE(controller->currentStep(), -1);
    QCOMPARE(failureSpy.count(), failure ? 1 : 0);
    QCOMPARE(rebootSpy.count(), reboot ? 1 : 0);
    QHash<QString, double> expected;
    for (const QString &entry : written) {
        const QStringList parts = entry.split('=');
        expected.insert(parts.at(0), parts.at(1).toDouble());
    }
    // Writes go out asynchronously. Both the pending writes and the sync must be done before the
    // simulator's events and table are read, or late ones would be missed.
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->parameterManager()->pendingWrites(), ZvtTest::scaledMs(10000));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle, ZvtTest::scaledMs(5000)));
    const auto sets = _paramSets(fromEvent);
    const auto values = _simParams();
    // Expected values are compared with the vehicle's table, not with the writes, so a row may
    // name a parameter that already had the right value, such as RC1_REVERSED=0.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // value() returns 0 for a missing name, which would pass as an expected 0; contains()
        // rules that out.
        QVERIFY2(values.contains(it.key()) && values.value(it.key()) == it.value(),
                 qPrintable(QString("%1 = %2, not %3").arg(it.key()).arg(values.value(it.key())).arg(it.value())));
    }
    // Absence is checked against the writes, since the table holds these names anyway.
    for (const QString &name : unwritten) {
        if (name == QLatin1String("*")) {
            QVERIFY2(sets.isEmpty(), qPrintable(QStringList(sets.keys()).join(' ')));
        } else {
            QVERIFY2(!sets.contains(name), qPrintable(name));
        }
    }
    // The table is read again from what was written.
    QVERIFY(controller->throttleChannelMapped() != failure);
}

// The class with Q_OBJECT lives in a .cpp, so its generated moc code has to be included below,
// after the class definition.
ZVT_VEHICLE_TEST_MAIN(RadioCalibrationTest)
#include "RadioCalibrationTest.moc"
