// The Servo page's controller and rows, the Servo and Motor components, and the servo, motor, radio-settings and
// wind-pointer plug-ins, against simulated ArduPilot vehicles: GPIO mask bits written to the vehicle, the live
// pulse widths of full and shortened SERVO_OUTPUT_RAW messages, the pages each vehicle gets, and the plug-ins'
// names, life cycle and singletons.
#include "APMAutoPilotPlugin.h"
#include "Fact.h"
#include "FirmwarePluginHooks.h"
#include "MotorTestManager.h"
#include "MrvAPMMotorComponent.h"
#include "MrvAPMServoComponent.h"
#include "MrvAPMServoComponentController.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RadioSettings.h"
#include "ServoInfo.h"
#include "ServoSettingsManager.h"
#include "SimVehicleFixture.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "WindDirectionpointer.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Gives each vehicle an APMAutoPilotPlugin, whatever kind is asked for, so the copter, plane and
// sub of these cases all get the same plug-in class. The components under test are built with it.
class ApmHooks : public FirmwarePluginHooks
{
public:
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::APMAutoPilotPlugin(vehicle, vehicle);
    }
};

// A copter with outputs 1 to 4 as motors, GPIO outputs 1 and 3, and output 2 without its limits.
QStringList servoCopter()
{
    // The mask 5 is 1 + 4, bits 0 and 2. Bit n - 1 belongs to output n, which makes outputs 1 and
    // 3 the GPIO ones.
    QStringList options{"--type", "quadrotor", "--param", "FRAME_CLASS=1:INT8", "--param", "FRAME_TYPE=1:INT8",
                        "--param", "SERVO_GPIO_MASK=5:INT32"};
    for (int n = 1; n <= 16; ++n) {
        // Outputs 1 to 4 get the functions 33 to 36, ArduPilot's Motor 1 to Motor 4 (32 + 1 is
        // 33). The outputs from 5 on get 0, no function.
        options << "--param" << QStringLiteral("SERVO%1_FUNCTION=%2:INT16").arg(n).arg(n <= 4 ? 32 + n : 0);
        // The skip comes after the function has been added, so output 2 still has SERVO2_FUNCTION
        // but no minimum, maximum, trim or direction. servoRows relies on exactly this gap.
        if (n == 2) {
            continue;
        }
        options << "--param" << QStringLiteral("SERVO%1_MIN=1100:INT16").arg(n) << "--param"
                << QStringLiteral("SERVO%1_MAX=1900:INT16").arg(n) << "--param"
                << QStringLiteral("SERVO%1_TRIM=1500:INT16").arg(n) << "--param"
                << QStringLiteral("SERVO%1_REVERSED=0:INT8").arg(n);
    }
    return options;
}

// Q_ENABLE is present with the value 0 rather than absent, so that quadPlaneSwitch can write it.
const QStringList kPlaneWithoutQuadPlane{"--type", "fixedwing", "--param", "Q_ENABLE=0:INT8"};
const QStringList kSub{"--type", "sub"};

/// The debug lines of one logging category, while it lives.
class CategoryLog
{
public:
    // The pointer is kept, not the text, so the string must outlive the object. That is why
    // plugins() holds its QByteArray in a local of its own.
    explicit CategoryLog(const char *category)
        : _category(category)
    {
        // Debug output of a category can be off by default, and a line that is filtered out never
        // reaches a message handler. For "a.b" the rule reads "a.b.debug=true".
        QLoggingCategory::setFilterRules(QStringLiteral("%1.debug=true").arg(QLatin1String(category)));
        // Set before the handler is installed, because the handler reads it.
        _self = this;
        _previous = qInstallMessageHandler(&CategoryLog::_handle);
    }
    ~CategoryLog()
    {
        // The old handler returns first, so that no new message is sent to this one while the
        // object goes away.
        qInstallMessageHandler(_previous);
        _self = nullptr;
        // An empty text drops the rules set above; rules set by an earlier call do not come back.
        QLoggingCategory::setFilterRules(QString());
    }
    // Grows in the order of logging. Cases compare it whole, and may clear it to start afresh.
    QStringList lines;

private:
    // Static because Qt takes a plain function pointer as a handler, which carries no object;
    // _self makes up for that.
    static void _handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // The names are compared by content, as equal names need not share one address. Messages
        // of the chosen category are kept whatever their type and are not passed on.
        if (_self && context.category && qstrcmp(context.category, _self->_category) == 0) {
            _self->lines << message;
        } else if (_self && _self->_previous) {
            // Other messages go on to the former handler, so that they are still reported as usual
            // while a log is being taken.
            _self->_previous(type, context, message);
        }
    }

    const char *_category;
    QtMessageHandler _previous = nullptr;
    static inline CategoryLog *_self = nullptr;
};

} // namespace

// Cases that need a vehicle ask for it themselves through _use, with the options they depend on,
// and build a fresh controller or component on it. The vehicle is shared, so gpioMask and
// quadPlaneSwitch put back the parameter they change. The plug-in cases at the end need no
// vehicle.
class ServoMotorComponentsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void servoRows();
    void gpioMask();
    void servoOutputs();
    void rowNumberFromQml();
    void servoComponent();
    void motorComponent_data();
    void motorComponent();
    void quadPlaneSwitch();
    void plugins_data();
    void plugins();
    void switchPluginLifeCycle_data();
    void switchPluginLifeCycle();
    void switchPluginSingleton();

private:
    // The options common to all cases come first, the case's own after them. Returns false when
    // the vehicle is not ready, so calls are wrapped in QVERIFY.
    bool _use(const QStringList &options)
    {
        return _fx.use(QStringList{"--autopilot", "ardupilot", "--rate", "0"} + options, 15000);
    }
    bool _setOnVehicle(const QString &name, const QVariant &value);
    bool _sendServoOutputs(const QJsonObject &request);
    QList<int> _values(const MrvAPMServoComponentController &controller) const;
    // Null if the vehicle's plug-in is not an AutoPilotPlugin, as qobject_cast checks the type at
    // run time.
    AutoPilotPlugin *_autopilot() const { return qobject_cast<AutoPilotPlugin *>(_fx.vehicle->autopilotPlugin()); }

    // Declared before the fixture and therefore destroyed after it, so the hooks outlive the
    // vehicles made through them.
    ApmHooks _hooks;
    SimVehicleFixture _fx;
};

void ServoMotorComponentsTest::initTestCase()
{
    // Has to happen before the first call of _use, since the hooks are what creates a vehicle's
    // autopilot plug-in.
    FirmwarePluginHooks::setInstance(&_hooks);
}

void ServoMotorComponentsTest::cleanupTestCase()
{
    // The vehicle is closed while the hooks are still set; only then is the pointer to them
    // cleared.
    QVERIFY(_fx.close());
    FirmwarePluginHooks::setInstance(nullptr);
}

// Returns true once the vehicle has confirmed the value, or at once if the Fact already holds it.
// False means that no matching answer came before the deadline.
bool ServoMotorComponentsTest::_setOnVehicle(const QString &name, const QVariant &value)
{
    Fact *fact = _fx.vehicle->parameterManager()->getParameter(-1, name);
    if (fact->rawValue() == value) {
        return true;
    }
    QSignalSpy updated(fact, &Fact::vehicleUpdated);
    fact->setRawValue(value);
    // The vehicle's answer to this write, not a late one to an earlier write.
    return QTest::qWaitFor([&] {
        // Both the last confirmed value and the Fact itself must match. If a late answer with 6
        // comes in while 5 is being written, the signal alone would end the wait too early.
        return !updated.isEmpty() && updated.last().value(0) == value && fact->rawValue() == value;
    }, VehicleTest::protocolDeadline(3000));
}

// Sends one request as a single line of text, the command word followed by compact JSON such as
// {"servos":[1050,1100]}. The sync is reached only if the command was accepted, and it lets the
// station catch up before the caller looks at the rows.
bool ServoMotorComponentsTest::_sendServoOutputs(const QJsonObject &request)
{
    return _fx.sim->command(QStringLiteral("servo-output ")
                         + QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)))
           && VehicleTest::syncFromSimVehicle(*_fx.sim, _fx.vehicle);
}

// The pulse widths in row order, one for each row, so that a case can compare all outputs in one
// step.
QList<int> ServoMotorComponentsTest::_values(const MrvAPMServoComponentController &controller) const
{
    QList<int> values;
    for (int i = 0; i < controller.servoModel()->count(); ++i) {
        values << controller.servoModel()->value<ServoInfo *>(i)->currentValue();
    }
    return values;
}

void ServoMotorComponentsTest::servoRows()
{
    QVERIFY(_use(servoCopter()));
    MrvAPMServoComponentController controller;
    QmlObjectListModel *model = controller.servoModel();
    QCOMPARE(model->count(), 16);
    for (int i = 0; i < 16; ++i) {
        auto *row = model->value<ServoInfo *>(i);
        QVERIFY(row);
        // The rows are children of the controller and are deleted with it, so a row pointer must
        // not be used once the controller is gone.
        QCOMPARE(row->parent(), &controller);
        QCOMPARE(row->index(), i + 1);
        // No servo message has been handled for this new controller yet, so the rows start at 0.
        QCOMPARE(row->currentValue(), 0);
        QVERIFY(row->func());
        QCOMPARE(row->func()->name(), QStringLiteral("SERVO%1_FUNCTION").arg(i + 1));
        // Output 2 has no limits on this vehicle: its fields stay empty.
        QCOMPARE(row->min() == nullptr, i == 1);
        QCOMPARE(row->max() == nullptr, i == 1);
        QCOMPARE(row->trim() == nullptr, i == 1);
        QCOMPARE(row->reversed() == nullptr, i == 1);
        // Output 2 returns null for its limits, so the names are read only where a Fact exists.
        if (row->min()) {
            QCOMPARE(row->min()->name(), QStringLiteral("SERVO%1_MIN").arg(i + 1));
            QCOMPARE(row->reversed()->name(), QStringLiteral("SERVO%1_REVERSED").arg(i + 1));
        }
    }
}

void ServoMotorComponentsTest::gpioMask()
{
    QVERIFY(_use(servoCopter()));
    // Sets the starting value even if an earlier run of the case has left another one, and does so
    // before the controller is built.
    QVERIFY(_setOnVehicle(QStringLiteral("SERVO_GPIO_MASK"), 5));
    MrvAPMServoComponentController controller;
    QList<bool> gpio;
    for (int i = 0; i < 16; ++i) {
        gpio << controller.servoModel()->value<ServoInfo *>(i)->gpioMask();
    }
    QList<bool> expected(16, false);
    // 5 has bits 0 and 2 set, which are the rows at positions 0 and 2, outputs 1 and 3.
    expected[0] = expected[2] = true;
    QCOMPARE(gpio, expected);

    Fact *mask = _fx.vehicle->parameterManager()->getParameter(-1, QStringLiteral("SERVO_GPIO_MASK"));
    auto *row1 = controller.servoModel()->value<ServoInfo *>(0);
    auto *row2 = controller.servoModel()->value<ServoInfo *>(1);
    QSignalSpy changed(row2, &ServoInfo::gpioMaskChanged);
    // One mark serves both waits below, because the messages differ by their value: 7 for the
    // first write, 6 for the second.
    const int mark = _fx.sim->receivedCount();
    row2->setGpioMask(true);
    // Counted right after the call, without an event loop in between: the row reports the change
    // at once and exactly one time.
    QCOMPARE(changed.count(), 1);
    // Output 2 is bit 1, value 2, so 5 becomes 5 + 2 = 7. The other bits of the mask stay as they
    // are.
    QTRY_COMPARE_WITH_TIMEOUT(mask->rawValue().toInt(), 7, VehicleTest::protocolDeadline(3000));
    QVERIFY(_fx.sim->waitForMessage(QStringLiteral("PARAM_SET"), ZvtTest::scaledMs(3000), [](const ZvtSimVehicle::Message &m) {
        return m.text("param_id") == QLatin1String("SERVO_GPIO_MASK") && m.number("param_value") == 7;
    }, mark));
    row1->setGpioMask(false);
    // Output 1 is bit 0, value 1, so 7 becomes 6. The second write has to build on the result of
    // the first; starting from the old 5 it would give 4.
    QTRY_COMPARE_WITH_TIMEOUT(mask->rawValue().toInt(), 6, VehicleTest::protocolDeadline(3000));
    QVERIFY(_fx.sim->waitForMessage(QStringLiteral("PARAM_SET"), ZvtTest::scaledMs(3000), [](const ZvtSimVehicle::Message &m) {
        return m.text("param_id") == QLatin1String("SERVO_GPIO_MASK") && m.number("param_value") == 6;
    }, mark));
    QVERIFY(!row1->gpioMask());
    // Puts the mask back to the value that servoCopter asks for.
    QVERIFY(_setOnVehicle(QStringLiteral("SERVO_GPIO_MASK"), 5));
}

void ServoMotorComponentsTest::servoOutputs()
{
    QVERIFY(_use(servoCopter()));
    MrvAPMServoComponentController controller;
    QCOMPARE(_values(controller), QList<int>(16, 0));
    QList<int> sixteen;
    QJsonArray widths;
    for (int n = 1; n <= 16; ++n) {
        // A different width for each output, from 1050 for output 1 to 1800 for output 16, so that
        // swapped or shifted outputs cannot go unnoticed.
        sixteen << 1000 + 50 * n;
        widths.append(1000 + 50 * n);
    }
    QVERIFY(_sendServoOutputs(QJsonObject{{"servos", widths}}));
    QTRY_COMPARE(_values(controller), sixteen);
    // The form without the extension fields: outputs 9 to 16 read as 0.
    QVERIFY(_sendServoOutputs(QJsonObject{{"servos", widths}, {"length", 21}, {"port", 1}}));
    // Outputs 1 to 8 keep 1050 to 1400. The other eight must drop to 0 instead of keeping the
    // widths of the full message before.
    QTRY_COMPARE(_values(controller), sixteen.mid(0, 8) + QList<int>(8, 0));
    // Another message leaves the rows as they are.
    QVERIFY(_fx.sim->send(QStringLiteral("RC_CHANNELS"), QJsonObject{{"chancount", 16}, {"chan1_raw", 1234}}));
    // Nothing is expected to change, so there is nothing to poll for. The sync makes sure the
    // message has had its turn; without it the compare could pass before the message arrives.
    QVERIFY(VehicleTest::syncFromSimVehicle(*_fx.sim, _fx.vehicle));
    QCOMPARE(_values(controller), sixteen.mid(0, 8) + QList<int>(8, 0));
    // A full message after the short one fills outputs 9 to 16 again, so the zeros do not stick.
    QVERIFY(_sendServoOutputs(QJsonObject{{"servos", widths}}));
    QTRY_COMPARE(_values(controller), sixteen);
}

void ServoMotorComponentsTest::rowNumberFromQml()
{
    QVERIFY(_use(servoCopter()));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The row number is assigned from a script, which works only if index is a writable property
    // and not just a C++ setter.
    component.setData("import QtQml\nQtObject { property var row; function renumber() { row.index = 9 } }", QUrl());
    std::unique_ptr<QObject> script(component.create());
    // create() returns null when the text has an error, and errorString then says which.
    QVERIFY2(script, qPrintable(component.errorString()));
    MrvAPMServoComponentController controller;
    auto *row = controller.servoModel()->value<ServoInfo *>(1);
    Fact *function = row->func();
    QSignalSpy renumbered(row, &ServoInfo::indexChanged);
    // Wrapped as a plain QObject pointer, the form in which a QML var property takes an object.
    script->setProperty("row", QVariant::fromValue<QObject *>(row));
    QVERIFY(QMetaObject::invokeMethod(script.get(), "renumber"));
    QCOMPARE(renumbered.count(), 1);
    QCOMPARE(row->index(), 9);
    // The number is only a label after construction: row 2 shown as 9 still holds the very same
    // Fact, SERVO2_FUNCTION, and does not move to SERVO9_FUNCTION.
    QCOMPARE(row->func(), function);
    QCOMPARE(row->func()->name(), QStringLiteral("SERVO2_FUNCTION"));
}

void ServoMotorComponentsTest::servoComponent()
{
    QVERIFY(_use(servoCopter()));
    MrvAPMServoComponent component(_fx.vehicle, _autopilot());
    QCOMPARE(component.name(), QStringLiteral("Servo"));
    QCOMPARE(component.description(),
             QStringLiteral("Set the functions of each Servo channel, such as motor, servo, mission load, etc. Test and set "
                            "the travel volume; Disable PWM as a GPIO."));
    QCOMPARE(component.iconResource(), QStringLiteral("qrc:/Plugins/ServoSettingsManager/img/ServoComponentIcon.svg"));
    QCOMPARE(component.KnownVehicleComponent(), AutoPilotPlugin::UnknownVehicleComponent);
    QVERIFY(!component.requiresSetup());
    QVERIFY(component.setupComplete());
    QVERIFY(component.allowSetupWhileArmed());
    QVERIFY(!component.allowSetupWhileFlying());
    QCOMPARE(component.summaryQmlSource(), QUrl());
    QCOMPARE(component.setupSource(), QUrl(QStringLiteral("qrc:/Plugins/ServoSettingsManager/qml/MrvAPMServoComponent.qml")));
    // The ":/" path names the same resource as the "qrc:/" address above. A right address alone
    // would not show that the file was built in.
    QVERIFY(QFile::exists(QStringLiteral(":/Plugins/ServoSettingsManager/qml/MrvAPMServoComponent.qml")));
    QVERIFY(QFile::exists(QStringLiteral(":/Plugins/ServoSettingsManager/img/ServoComponentIcon.svg")));
    _fx.config->setSimulation(true);
    // The result is stored and the simulation flag reset before the compare. QCOMPARE returns from
    // the case when it fails, and the flag would then stay on for the cases that follow.
    const QUrl simulated = component.setupSource();
    _fx.config->setSimulation(false);
    QCOMPARE(simulated, QUrl());
}

// An empty page text stands for "no page". The simulated copter differs from the first row by the
// flag alone, so the flag must be what takes its page away.
void ServoMotorComponentsTest::motorComponent_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("simulation");
    QTest::addColumn<QString>("page");
    const QString edition = QStringLiteral("qrc:/Plugins/MotorTestManager/qml/MrvAPMMotorComponent.qml");
    QTest::newRow("copter") << servoCopter() << false << edition;
    QTest::newRow("simulated copter") << servoCopter() << true << QString();
    QTest::newRow("plane without QuadPlane") << kPlaneWithoutQuadPlane << false << QString();
    QTest::newRow("sub") << kSub << false << "qrc:/qml/Zavolta/AutoPilotPlugins/APM/APMSubMotorComponent.qml";
}

void ServoMotorComponentsTest::motorComponent()
{
    QFETCH(QStringList, options);
    QFETCH(bool, simulation);
    QFETCH(QString, page);
    QVERIFY(_use(options));
    MrvAPMMotorComponent component(_fx.vehicle, _autopilot());
    QCOMPARE(component.name(), QStringLiteral("Motor"));
    QCOMPARE(component.description(), QStringLiteral("Motors Setup is used to manually test motor control and direction."));
    QCOMPARE(component.iconResource(), QStringLiteral("/qmlimages/MotorComponentIcon.svg"));
    QVERIFY(!component.requiresSetup());
    QVERIFY(component.setupComplete());
    QVERIFY(component.allowSetupWhileArmed());
    QVERIFY(!component.allowSetupWhileFlying());
    QCOMPARE(component.summaryQmlSource(), QUrl());
    _fx.config->setSimulation(simulation);
    // Read between the two switches and compared afterwards, so that a failure cannot leave the
    // simulation on for the next row.
    const QUrl source = component.setupSource();
    _fx.config->setSimulation(false);
    QCOMPARE(source, page.isEmpty() ? QUrl() : QUrl(page));
    if (!page.isEmpty()) {
        // path() drops the "qrc" scheme: "qrc:/Plugins/x.qml" gives "/Plugins/x.qml", and with the
        // colon in front ":/Plugins/x.qml", which QFile can open.
        QVERIFY(QFile::exists(QLatin1Char(':') + QUrl(page).path()));
    }
    // Motors are counted from 0, so 0 is A and 5 is F.
    QCOMPARE(MrvAPMMotorComponent::motorIndexToLetter(0), QStringLiteral("A"));
    QCOMPARE(MrvAPMMotorComponent::motorIndexToLetter(5), QStringLiteral("F"));
}

// The component is built while Q_ENABLE is 0 and must follow the parameter both ways during its
// life, instead of keeping the answer from its construction.
void ServoMotorComponentsTest::quadPlaneSwitch()
{
    QVERIFY(_use(kPlaneWithoutQuadPlane));
    MrvAPMMotorComponent component(_fx.vehicle, _autopilot());
    QCOMPARE(component.setupSource(), QUrl());
    QSignalSpy changed(&component, &VehicleComponent::setupSourceChanged);
    QVERIFY(_setOnVehicle(QStringLiteral("Q_ENABLE"), 1));
    // At least one signal, not exactly one: more of them do no harm, but without any a page bound
    // to the address would not be refreshed.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(component.setupSource(), QUrl(QStringLiteral("qrc:/Plugins/MotorTestManager/qml/MrvAPMMotorComponent.qml")));
    // Back to 0, which both checks the way back and leaves the plane as its options describe it.
    QVERIFY(_setOnVehicle(QStringLiteral("Q_ENABLE"), 0));
    QCOMPARE(component.setupSource(), QUrl());
}

// The texts are compared exactly, in the language each plug-in uses. The servo and motor plug-ins
// report that they are enabled, the other two that they were created.
void ServoMotorComponentsTest::plugins_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("enabledLine");
    QTest::newRow("servo") << "servo" << "ServoSettingsManager" << "伺服配置管理插件" << "这是一个伺服配置管理插件"
                           << "Plugin ServoSettingsManager is enabled";
    QTest::newRow("motor") << "motor" << "MotorTestManager" << "电机测试管理插件" << "这是一个电机测试管理插件"
                           << "Plugin MotorTestManager is enabled";
    QTest::newRow("radio") << "radio" << "RadioSettings" << "Radio Settings"
                           << "提供遥控器设置功能，替换原有的APM Radio组件" << "RadioSettings plugin created";
    QTest::newRow("wind") << "wind" << "WindDirectionpointer" << "Wind Direction pointer" << "提供风向指针功能"
                          << "WindDirectionpointer plugin created";
}

void ServoMotorComponentsTest::plugins()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, displayName);
    QFETCH(QString, description);
    QFETCH(QString, enabledLine);
    // Category names are case-sensitive. Most follow from the lower-case plug-in name, as
    // "gcs.plugins.motortestmanager" does, but the wind one keeps a capital D and has to be
    // written out.
    const QByteArray category = kind == QLatin1String("wind") ? QByteArray("gcs.plugins.windDirectionpointer")
                                                               : "gcs.plugins." + name.toLower().toLatin1();
    // Has to exist before the plug-in is made, since the expected line is logged during
    // construction.
    CategoryLog log(category.constData());
    std::unique_ptr<PluginsBase> plugin;
    if (kind == QLatin1String("servo")) {
        plugin = std::make_unique<ServoSettingsManager>();
    } else if (kind == QLatin1String("motor")) {
        plugin = std::make_unique<MotorTestManager>();
    } else if (kind == QLatin1String("radio")) {
        plugin = std::make_unique<RadioSettings>();
    } else {
        plugin = std::make_unique<WindDirectionpointer>();
    }
    QCOMPARE(plugin->pluginName(), name);
    QCOMPARE(plugin->displayName(), displayName);
    QCOMPARE(plugin->description(), description);
    QVERIFY(plugin->enabled());
    // Exactly one line is expected. The check stands before the second object is made below, as
    // that one could add lines of its own.
    QCOMPARE(log.lines, QStringList{enabledLine});
    if (kind == QLatin1String("servo")) {
        QCOMPARE(ServoSettingsManager::instance(), plugin.get());
        // A second one leaves the first as the instance.
        ServoSettingsManager second;
        QCOMPARE(ServoSettingsManager::instance(), plugin.get());
    } else if (kind == QLatin1String("motor")) {
        QCOMPARE(MotorTestManager::instance(), plugin.get());
        MotorTestManager second;
        QCOMPARE(MotorTestManager::instance(), plugin.get());
    }
}

void ServoMotorComponentsTest::switchPluginLifeCycle_data()
{
    QTest::addColumn<bool>("wind");
    QTest::newRow("radio settings") << false;
    QTest::newRow("wind pointer") << true;
}

// Counts log lines to show that repeated calls do nothing: of two initialize() calls in a row, and
// likewise of two cleanup() calls, only the first one logs, though the second initialize() still
// returns true.
void ServoMotorComponentsTest::switchPluginLifeCycle()
{
    QFETCH(bool, wind);
    const QString name = wind ? QStringLiteral("WindDirectionpointer") : QStringLiteral("RadioSettings");
    CategoryLog log(wind ? "gcs.plugins.windDirectionpointer" : "gcs.plugins.radiosettings");
    std::unique_ptr<MrvFeatureSwitchPlugin> plugin;
    if (wind) {
        plugin = std::make_unique<WindDirectionpointer>();
    } else {
        plugin = std::make_unique<RadioSettings>();
    }
    // Drops what the constructor has logged, so that the counts below start from an empty list.
    log.lines.clear();
    // Clean-up before initialisation logs nothing.
    plugin->cleanup();
    QVERIFY(log.lines.isEmpty());
    QVERIFY(plugin->initialize());
    QVERIFY(plugin->initialize());
    QVERIFY(plugin->isInitialized());
    QCOMPARE(log.lines, QStringList{name + " plugin initialized successfully"});
    plugin->cleanup();
    plugin->cleanup();
    QVERIFY(!plugin->isInitialized());
    QCOMPARE(log.lines, (QStringList{name + " plugin initialized successfully", name + " plugin cleaned up"}));
    // Going while initialised cleans up.
    QVERIFY(plugin->initialize());
    // The log is declared before the plug-in and still lives here, so it catches what the
    // destructor logs.
    plugin.reset();
    // Two lines from the first round, one from initialising again and one from the destructor make
    // four.
    QCOMPARE(log.lines.size(), 4);
    QCOMPARE(log.lines.last(), name + " plugin cleaned up");
}

void ServoMotorComponentsTest::switchPluginSingleton()
{
    CategoryLog log("gcs.plugins.radiosettings");
    // The plug-ins are declared before the engine and so outlive it; the engine works with these
    // objects as singletons and must not be left holding deleted ones.
    RadioSettings radio;
    WindDirectionpointer wind;
    QQmlEngine engine;
    // Without an engine the call has to fail with false instead of crashing.
    QVERIFY(!radio.registerQmlTypes(nullptr, QString(), 1, 0, QString()));
    QVERIFY(radio.registerQmlTypes(&engine, QStringLiteral("Mrv.SwitchTest"), 1, 0, QString()));
    // Both plug-ins go into the same module, and neither registration may push out the other.
    QVERIFY(wind.registerQmlTypes(&engine, QStringLiteral("Mrv.SwitchTest"), 1, 0, QString()));
    // A search in the list rather than a compare, because the constructor's line is in the log as
    // well.
    QVERIFY(log.lines.contains(QStringLiteral("Registered RadioSettings singleton in module: Mrv.SwitchTest with name: RadioSettings")));
    QQmlComponent component(&engine);
    // Reading pluginName from a script shows that the singletons can be reached by their names,
    // which the return values above do not prove.
    component.setData("import QtQml\nimport Mrv.SwitchTest 1.0\n"
                      "QtObject { property string radio: RadioSettings.pluginName; "
                      "property string wind: WindDirectionpointer.pluginName }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("radio").toString(), QStringLiteral("RadioSettings"));
    QCOMPARE(object->property("wind").toString(), QStringLiteral("WindDirectionpointer"));
}

// As the class with Q_OBJECT lives in this .cpp file, its moc output has to be included below it.
ZVT_VEHICLE_TEST_MAIN(ServoMotorComponentsTest)

#include "ServoMotorComponentsTest.moc"
