// The tuning and safety setup components of ArduPilot vehicles: names, texts and pages by vehicle kind (offline
// vehicles of each MAV_TYPE), the VTOL page of a simulated QuadPlane following Q_ENABLE, no tuning page on a
// simulated link; and the two plug-ins with their QML types.
#include "APMAutoPilotPlugin.h"
#include "Fact.h"
#include "FirmwarePluginHooks.h"
#include "MrvAPMSafetyComponent.h"
#include "MrvAPMTuningComponent.h"
#include "MrvAPMTuningComponentVtol.h"
#include "MrvSetupHooks.h"
#include "ParameterManager.h"
#include "SafetySettingsManager.h"
#include "TuningSettingsManager.h"
#include "TuningTestVehicles.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQml/qqml.h>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Passes over the requested kind, so a vehicle connected while these hooks are installed gets the
// ArduPilot plugin. _find() casts the vehicle's plugin to that class without checking the result
// and depends on this.
class ComponentHooks : public FirmwarePluginHooks
{
public:
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::APMAutoPilotPlugin(vehicle, vehicle);
    }
};

// Ends with a slash because the rows and comparisons append a bare file name to it.
const QString kTuningQml = QStringLiteral("qrc:/Plugins/TuningSettingsManager/qml/");
const QString kSafetyPage = QStringLiteral("qrc:/Plugins/SafetySettingsManager/qml/MrvAPMSafetyComponent.qml");
// Stands for the safety page, its summary or both, depending on the kind: VTOL rows have it as the
// summary only, while boat, antenna tracker and airship have it for both.
const QString kNotSupported = QStringLiteral("qrc:/qml/APMNotSupported.qml");
const QString kSafetyTriggers = QStringLiteral(
    "Safety Setup is used to setup triggers for Return to Land as well as the settings for Return to Land itself.");

} // namespace

// Qt Test runs the private slots in declaration order, so the cases on the connected vehicle build
// on each other: quadPlaneFollowsQEnable() leaves Q_ENABLE at 1 for simulatedLink().
// byVehicleKind() needs no link, since it makes its own vehicles.
class TuningComponentsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void byVehicleKind_data();
    void byVehicleKind();
    void quadPlaneFollowsQEnable();
    void simulatedLink();
    void pluginsAndTypes();

private:
    template<typename T>
    T *_find() const;

    // Installed by address, so it has to outlive its use as the current instance;
    // cleanupTestCase() takes it out before the test object is destroyed.
    ComponentHooks _hooks;
    MrvSetupHooks _setupHooks;
    // The plug-ins that make the pages, as the station makes them.
    std::unique_ptr<TuningSettingsManager> _tuningPlugin;
    // Both plug-ins are made in initTestCase() and live until the test object goes, so they still
    // exist when pluginsAndTypes() makes its own pair.
    std::unique_ptr<SafetySettingsManager> _safetyPlugin;
    // Made in initTestCase() and given back together with _config to closeSimVehicle().
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Set once the vehicle has appeared. The cases use it unchecked, because Qt Test runs none of
    // them after a failed initTestCase().
    Vehicle *_vehicle = nullptr;
};

// The order counts: hooks and plug-ins have to be there before the link is opened, because the
// vehicle's autopilot plugin and its components are made while it connects.
void TuningComponentsTest::initTestCase()
{
    FirmwarePluginHooks::setInstance(&_hooks);
    _tuningPlugin = std::make_unique<TuningSettingsManager>();
    _safetyPlugin = std::make_unique<SafetySettingsManager>();
    _sim = new ZvtSimVehicle();
    // Type 1 is the fixed-wing MAV_TYPE, as in the "fixed wing" row; what makes this plane a
    // QuadPlane is the parameter set added next.
    QStringList options{"--autopilot", "ardupilot", "--rate", "0", "--type", "1"};
    options << TuningTestVehicles::paramsOption(TuningTestVehicles::quadPlane());
    _config = VehicleTest::connectSimVehicle(*_sim, options);
    QVERIFY(_config);
    // The assignment inside the check stores the vehicle and fails the setup when none turns up in
    // time.
    QVERIFY((_vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000))));
    // The page addresses depend on parameters such as Q_ENABLE, so no case may start before the
    // whole set has been loaded.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(30000));
}

// The vehicle is closed first, while its hooks are still installed; only then is the pointer to
// the member cleared.
void TuningComponentsTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    FirmwarePluginHooks::setInstance(nullptr);
}

// Goes through the component list of the connected vehicle and returns the first entry of type T,
// or null when there is none. The entries are QVariants holding QObject pointers, and qobject_cast
// gives null for other classes, so T needs Q_OBJECT. The component still belongs to the vehicle's
// side; callers must not delete it.
template<typename T>
T *TuningComponentsTest::_find() const
{
    auto *autopilot = qobject_cast<APMAutoPilotPlugin *>(_vehicle->autopilotPlugin());
    for (const QVariant &entry : autopilot->vehicleComponents()) {
        if (auto *component = qobject_cast<T *>(entry.value<QObject *>())) {
            return component;
        }
    }
    return nullptr;
}

// Each row is one run of byVehicleKind(). The column names and types have to match the QFETCH
// lines there, and the values of a row have to follow the column order.
void TuningComponentsTest::byVehicleKind_data()
{
    // The plain MAV_TYPE number, cast back to the enum in the test.
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QString>("tuningName");
    QTest::addColumn<QString>("tuningPage");
    QTest::addColumn<QString>("safetyPage");
    QTest::addColumn<QString>("safetySummary");

    const QString copter = kTuningQml + "MrvAPMTuningComponentCopter.qml";
    const QString fixedWing = kTuningQml + "MrvAPMTuningComponentFixedWing.qml";
    const QString summary = QStringLiteral("qrc:/qml/APMSafetyComponentSummary.qml");
    // Qt Test stores a streamed string literal as a QString, so literals and QString constants can
    // be mixed in the QString columns.
    QTest::newRow("quadrotor") << 2 << "Tuning" << copter << kSafetyPage << summary;
    QTest::newRow("coaxial") << 3 << "Tuning" << copter << kSafetyPage << summary;
    QTest::newRow("helicopter") << 4 << "Tuning" << copter << kSafetyPage << summary;
    QTest::newRow("hexarotor") << 13 << "Tuning" << copter << kSafetyPage << summary;
    QTest::newRow("octorotor") << 14 << "Tuning" << copter << kSafetyPage << summary;
    QTest::newRow("tricopter") << 15 << "Tuning" << copter << kSafetyPage << summary;
    QTest::newRow("dodecarotor") << 29 << "Tuning" << copter << kSafetyPage << summary;
    QTest::newRow("decarotor") << 35 << "Tuning" << copter << kSafetyPage << summary;
    QTest::newRow("fixed wing") << 1 << "FW Tuning" << fixedWing << kSafetyPage << summary;
    // The three VTOL kinds share name and page with the fixed wing but have no safety summary,
    // although their safety page is there.
    QTest::newRow("VTOL duo rotor") << 19 << "FW Tuning" << fixedWing << kSafetyPage << kNotSupported;
    QTest::newRow("VTOL quad rotor") << 20 << "FW Tuning" << fixedWing << kSafetyPage << kNotSupported;
    QTest::newRow("VTOL fixed rotor") << 25 << "FW Tuning" << fixedWing << kSafetyPage << kNotSupported;
    QTest::newRow("ground rover") << 10 << "Tuning" << "" << kSafetyPage << summary;
    QTest::newRow("boat") << 11 << "Tuning" << "" << kNotSupported << kNotSupported;
    // The submarine is the one kind here whose pages come from the station's own resources instead
    // of the two plug-ins.
    QTest::newRow("submarine") << 12 << "Tuning" << "qrc:/qml/APMTuningComponentSub.qml"
                               << "qrc:/qml/APMSafetyComponentSub.qml" << "qrc:/qml/APMSafetyComponentSummarySub.qml";
    QTest::newRow("antenna tracker") << 5 << "Tuning" << "" << kNotSupported << kNotSupported;
    QTest::newRow("airship") << 7 << "Tuning" << "" << kNotSupported << kNotSupported;
}

// Makes the three components directly on an offline vehicle rather than taking them from the
// plugin's list, so a kind is checked even where the list might leave a component out.
void TuningComponentsTest::byVehicleKind()
{
    QFETCH(int, mavType);
    QFETCH(QString, tuningName);
    QFETCH(QString, tuningPage);
    QFETCH(QString, safetyPage);
    QFETCH(QString, safetySummary);
    // Vehicle, plugin and components are locals in this order because they are destroyed in
    // reverse: the components go before the plugin and the vehicle they were given.
    Vehicle vehicle(MAV_AUTOPILOT_ARDUPILOTMEGA, static_cast<MAV_TYPE>(mavType));
    APMAutoPilotPlugin plugin(&vehicle, nullptr);
    AutoPilotPlugin *autopilot = &plugin;

    MrvAPMTuningComponent tuning(&vehicle, autopilot);
    QCOMPARE(tuning.name(), tuningName);
    QCOMPARE(tuning.setupSource().toString(), tuningPage);
    // The text follows the name, not the presence of a page: the "boat" row is named "Tuning" and
    // so gets the PID text.
    QCOMPARE(tuning.description(), tuningName == QLatin1String("FW Tuning")
                                       ? QStringLiteral("Set the basic flight parameters and performance tuning parameters of the fixed-wing.")
                                       : QStringLiteral("By adjusting the PID parameters, the flight stability of the aircraft can be enhanced."));
    QCOMPARE(tuning.iconResource(), QStringLiteral("/qmlimages/TuningComponentIcon.png"));
    QVERIFY(tuning.summaryQmlSource().isEmpty());
    QVERIFY(tuning.setupComplete() && !tuning.requiresSetup());
    QVERIFY(tuning.allowSetupWhileArmed() && tuning.allowSetupWhileFlying());
    QCOMPARE(tuning.KnownVehicleComponent(), AutoPilotPlugin::UnknownVehicleComponent);

    // A VTOL page only with Q_ENABLE on: the offline plane's parameter file (a VTOL plane's) has it on, the other
    // kinds have no Q_ENABLE.
    MrvAPMTuningComponentVtol vtol(&vehicle, autopilot);
    QCOMPARE(vtol.name(), QStringLiteral("VTOL Tuning"));
    // Both sides are booleans. For "fixed wing" the name is "FW Tuning", the right side is false
    // and a page must exist; for "quadrotor" it is true and the address must be empty.
    QCOMPARE(vtol.setupSource().isEmpty(), tuningName != QLatin1String("FW Tuning"));

    MrvAPMSafetyComponent safety(&vehicle, autopilot);
    QCOMPARE(safety.name(), QStringLiteral("Safety"));
    QCOMPARE(safety.setupSource().toString(), safetyPage);
    QCOMPARE(safety.summaryQmlSource().toString(), safetySummary);
    // 12 is the submarine, the only kind with a safety text of its own.
    QCOMPARE(safety.description(), mavType == 12
                                       ? QStringLiteral("Safety Setup is used to setup failsafe actions, leak detection, and arming checks.")
                                       : kSafetyTriggers);
    QCOMPARE(safety.iconResource(), QStringLiteral("/qmlimages/SafetyComponentIcon.png"));
    QCOMPARE(safety.KnownVehicleComponent(), AutoPilotPlugin::KnownSafetyVehicleComponent);
    QVERIFY(safety.setupComplete() && !safety.requiresSetup());
    QVERIFY(safety.allowSetupWhileArmed() && safety.allowSetupWhileFlying());
}

// Works on the components the plugin made for the connected vehicle, and shows that a QuadPlane
// has the fixed-wing and the VTOL page side by side.
void TuningComponentsTest::quadPlaneFollowsQEnable()
{
    auto *tuning = _find<MrvAPMTuningComponent>();
    auto *vtol = _find<MrvAPMTuningComponentVtol>();
    QVERIFY(tuning && vtol);
    QCOMPARE(tuning->name(), QStringLiteral("FW Tuning"));
    QCOMPARE(tuning->setupSource().toString(), kTuningQml + "MrvAPMTuningComponentFixedWing.qml");
    QCOMPARE(vtol->setupSource().toString(), kTuningQml + "MrvAPMTuningComponentVtol.qml");
    QVERIFY(_find<MrvAPMSafetyComponent>());

    // Switched off, the VTOL page goes at once; switched on, it comes back.
    Fact *qEnable = _vehicle->parameterManager()->getParameter(-1, QStringLiteral("Q_ENABLE"));
    // Has to exist before the first write. Its count adds up over the case, hence 1 after
    // switching off and 2 after switching on.
    QSignalSpy sourceChanged(vtol, &VehicleComponent::setupSourceChanged);
    qEnable->setRawValue(0);
    // No event loop runs between the write and this check, so the signal has to come from within
    // setRawValue() and not from the vehicle's answer.
    QCOMPARE(sourceChanged.size(), 1);
    QVERIFY(vtol->setupSource().isEmpty());
    // May be made after the write, because the answer is handled only once wait() runs the event
    // loop. Waiting for it keeps the second write from overtaking the first.
    QSignalSpy updated(qEnable, &Fact::vehicleUpdated);
    QVERIFY(updated.wait(VehicleTest::protocolDeadline(3000)));
    // Also restores the state for the next case: with Q_ENABLE off the VTOL page would be empty
    // there for another reason than the simulated link.
    qEnable->setRawValue(1);
    QCOMPARE(sourceChanged.size(), 2);
    QCOMPARE(vtol->setupSource().toString(), kTuningQml + "MrvAPMTuningComponentVtol.qml");
    QVERIFY(updated.wait(VehicleTest::protocolDeadline(3000)));
}

// Changes only the flag of the link's configuration, with the vehicle still connected, and expects
// the addresses to follow at the next call. The flag is put back for the closing of the link.
void TuningComponentsTest::simulatedLink()
{
    auto *tuning = _find<MrvAPMTuningComponent>();
    auto *vtol = _find<MrvAPMTuningComponentVtol>();
    _config->setSimulation(true);
    QVERIFY(tuning->setupSource().isEmpty());
    QVERIFY(vtol->setupSource().isEmpty());
    _config->setSimulation(false);
    QVERIFY(!tuning->setupSource().isEmpty());
}

void TuningComponentsTest::pluginsAndTypes()
{
    TuningSettingsManager tuning;
    SafetySettingsManager safety;
    // The fixture's own plug-in is still alive here, so instance() has to give the one made last.
    QCOMPARE(TuningSettingsManager::instance(), &tuning);
    QCOMPARE(tuning.pluginName(), QStringLiteral("TuningSettingsManager"));
    QCOMPARE(tuning.displayName(), QStringLiteral("调参配置管理插件"));
    QCOMPARE(tuning.description(), QStringLiteral("这是一个调参配置管理插件"));
    QCOMPARE(safety.pluginName(), QStringLiteral("SafetySettingsManager"));
    QCOMPARE(safety.displayName(), QStringLiteral("安全配置管理插件"));
    QCOMPARE(safety.description(), QStringLiteral("这是一个安全配置管理插件"));

    QQmlEngine engine;
    // Without an engine the registration must be refused. The successful calls have to come before
    // the lookups and the QML documents below, which use the registered types.
    QVERIFY(!tuning.registerQmlTypes(nullptr, QString(), 1, 0, QString()));
    QVERIFY(tuning.registerQmlTypes(&engine, QString(), 1, 0, QString()));
    QVERIFY(safety.registerQmlTypes(&engine, QString(), 1, 0, QString()));
    const char *module = "Morvane.Plugins.QmlModes";
    // qmlTypeId() gives -1 for a name the module does not have, so zero and above means
    // registered.
    QVERIFY(qmlTypeId(module, 1, 0, "MrvAPMTuningComponentController") >= 0);
    QVERIFY(qmlTypeId(module, 1, 0, "ModifyFact") >= 0);
    QVERIFY(qmlTypeId(module, 1, 0, "ModifyFactGroup") >= 0);
    // Takes the names from the plug-ins' own lists, so a name added there without a registration
    // fails here and is printed.
    for (const QString &name : TuningSettingsManager::qmlTypeNames + SafetySettingsManager::qmlTypeNames) {
        QVERIFY2(qmlTypeId(module, 1, 0, name.toUtf8().constData()) >= 0, qPrintable(name));
    }

    QQmlComponent singletons(&engine);
    // The bindings read a property of each singleton, which proves that QML gets a live object and
    // not just a type name. The typeof test yields "undefined" for an unknown name where a plain
    // read would raise an error, so remoteKey is false as long as the module has no
    // TuningSettings.
    singletons.setData("import QtQml\nimport Morvane.Plugins.QmlModes 1.0\n"
                       "QtObject { property string tuning: TuningsSettings.pluginName;"
                       " property string safety: SafetySettingsManager.pluginName;"
                       " property bool remoteKey: typeof TuningSettings !== \"undefined\" }",
                       QUrl());
    // create() returns null on an error and otherwise hands the object to the caller; declared
    // after the engine, it is destroyed before it.
    std::unique_ptr<QObject> object(singletons.create());
    QVERIFY2(object, qPrintable(singletons.errorString()));
    QCOMPARE(object->property("tuning").toString(), QStringLiteral("TuningSettingsManager"));
    QCOMPARE(object->property("safety").toString(), QStringLiteral("SafetySettingsManager"));
    QVERIFY(!object->property("remoteKey").toBool());

    // The proposal types are handed out, never made in QML.
    QQmlComponent entry(&engine);
    // ModifyFact was found by qmlTypeId() above, so the error has to come from the ban on creating
    // it.
    entry.setData("import QtQml\nimport Morvane.Plugins.QmlModes 1.0\nModifyFact {}", QUrl());
    QVERIFY(entry.isError());
    // Looks into the message as well, since a failed import or a misspelt type would also be an
    // error.
    QVERIFY2(entry.errorString().contains(QLatin1String("Reference")), qPrintable(entry.errorString()));
}

ZVT_VEHICLE_TEST_MAIN(TuningComponentsTest)

#include "TuningComponentsTest.moc"
