#include "APMAutoPilotPlugin.h"
#include "Fact.h"
#include "FirmwarePluginHooks.h"
#include "GenericAutoPilotPlugin.h"
#include "MultiVehicleManager.h"
#include "PX4AutoPilotPlugin.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleComponent.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// A page whose answer the test sets without a signal, so that only a trigger or the test announces it.
class TestComponent : public VehicleComponent
{
    Q_OBJECT

public:
    TestComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, bool complete,
                  AutoPilotPlugin::KnownVehicleComponent kind = AutoPilotPlugin::UnknownVehicleComponent,
                  const QStringList &triggers = {})
        : VehicleComponent(vehicle, autopilot, kind, autopilot)
        , complete(complete)
        , triggers(triggers)
    {
    }

    QString name() const override { return QStringLiteral("Test"); }
    QString iconResource() const override { return QString(); }
    bool requiresSetup() const override { return true; }
    bool setupComplete() const override
    {
        ++asked;
        return complete;
    }
    QUrl setupSource() const override { return QUrl(); }
    QUrl summaryQmlSource() const override { return QUrl(); }
    QStringList triggerParameterNames() const override { return triggers; }

    bool complete;
    mutable int asked = 0;
    QStringList triggers;
};

// A plug-in over a page list the test builds.
class TestPlugin : public AutoPilotPlugin
{
    Q_OBJECT

public:
    explicit TestPlugin(Vehicle *vehicle)
        : AutoPilotPlugin(vehicle, nullptr)
    {
    }
    const QVariantList &vehicleComponents() override { return components; }
    QString prerequisiteSetup(VehicleComponent * /*component*/) const override { return QString(); }

    QVariantList components;
};

// The set-up plug-in the vehicles of this test adopt from their firmware plug-in, as the assembled station does.
class SetupHooks : public FirmwarePluginHooks
{
public:
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::GenericAutoPilotPlugin(vehicle, vehicle);
    }
};

} // namespace

// The setup framework: whether a vehicle is set up, from its pages, first answered before its parameters are
// reported ready, and asked again when a page's trigger parameter changes.
class AutoPilotPluginTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void genericPluginCompleteBeforeParametersReady();
    void aggregate_data();
    void aggregate();
    void findKnownVehicleComponent();
    void triggerReasksPage();
    void badConstruction();
    void pagesBeforeParametersReady();

private:
    SetupHooks _hooks;
    std::unique_ptr<VehicleTestPeer> _peer;
    Vehicle *_vehicle = nullptr;
    /// setupComplete and the number of its change signals, when the parameters were first reported ready.
    QVariant _completeWhenReady;
    int _changesWhenReady = -1;
};

void AutoPilotPluginTest::initTestCase()
{
    FirmwarePluginHooks::setInstance(&_hooks);
    auto changes = std::make_shared<int>(0);
    (void)connect(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded, this, [this, changes](Vehicle *vehicle) {
        auto *autopilot = qobject_cast<AutoPilotPlugin *>(vehicle->autopilotPlugin());
        QVERIFY(autopilot);
        (void)connect(autopilot, &AutoPilotPlugin::setupCompleteChanged, this, [changes]() { ++*changes; });
        (void)connect(vehicle->parameterManager(), &ParameterManager::parametersReadyChanged, this,
                      [this, autopilot, changes](bool ready) {
                          if (ready && _changesWhenReady < 0) {
                              _completeWhenReady = autopilot->setupComplete();
                              _changesWhenReady = *changes;
                          }
                      });
    });
    _peer = std::make_unique<VehicleTestPeer>();
    _peer->setRefuseCommands(true);
    _vehicle = VehicleTest::connectVehicle(_peer.get(), 1, MAV_AUTOPILOT_GENERIC);
    QVERIFY(_vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(10000));
}

void AutoPilotPluginTest::cleanupTestCase()
{
    _peer.reset();
    QVERIFY(VehicleTest::waitForNoVehicles(ZvtTest::scaledMs(10000)));
    FirmwarePluginHooks::setInstance(nullptr);
}

void AutoPilotPluginTest::genericPluginCompleteBeforeParametersReady()
{
    auto *autopilot = qobject_cast<GenericAutoPilotPlugin *>(_vehicle->autopilotPlugin());
    QVERIFY(autopilot);
    QCOMPARE(autopilot->parent(), _vehicle);
    QCOMPARE(_completeWhenReady, QVariant(true));
    QCOMPARE(_changesWhenReady, 1);
    QVERIFY(autopilot->vehicleComponents().isEmpty());
    QCOMPARE(autopilot->property("vehicleComponents").toList().size(), 0);

    // Asked again, nothing changes; a second generic plug-in shares the one empty list.
    QSignalSpy changed(autopilot, &AutoPilotPlugin::setupCompleteChanged);
    autopilot->parametersReadyPreChecks();
    QCOMPARE(changed.count(), 0);
    GenericAutoPilotPlugin other(_vehicle);
    QCOMPARE(&other.vehicleComponents(), &autopilot->vehicleComponents());
    QCOMPARE(other.prerequisiteSetup(nullptr), QString());
    QVERIFY(!other.setupComplete());
}

void AutoPilotPluginTest::aggregate_data()
{
    // pages: 1 set up, 0 not, x an entry that is no page; changes: index=answer, each announced by its page.
    QTest::addColumn<QString>("pages");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("emissions");
    QTest::newRow("all set up") << "1 1 1" << "" << true << 1;
    QTest::newRow("one not set up") << "1 0 1" << "" << false << 0;
    QTest::newRow("the last one gets set up") << "1 0" << "1=1" << true << 1;
    QTest::newRow("changes that keep the aggregate") << "0 0 0" << "0=1 1=1 0=0" << false << 0;
    QTest::newRow("a page announced without a change") << "1 1" << "0=1 1=1" << true << 1;
    QTest::newRow("back and forth") << "1 1" << "0=0 0=1" << true << 3;
    QTest::newRow("an entry that is no page") << "x 1" << "" << true << 1;
    QTest::newRow("only entries that are no page") << "x x" << "" << true << 1;
}

void AutoPilotPluginTest::aggregate()
{
    QFETCH(QString, pages);
    QFETCH(QString, changes);
    QFETCH(bool, complete);
    QFETCH(int, emissions);
    TestPlugin plugin(_vehicle);
    QObject notAPage;
    QList<TestComponent *> components;
    const QStringList tokens = pages.split(QLatin1Char(' '));
    for (const QString &page : tokens) {
        if (page == QLatin1String("x")) {
            plugin.components.append(QVariant::fromValue(&notAPage));
            components.append(nullptr);
        } else {
            components.append(new TestComponent(_vehicle, &plugin, page == QLatin1String("1")));
            plugin.components.append(QVariant::fromValue<VehicleComponent *>(components.last()));
        }
    }
    // Before the pre-checks nothing is computed; every walk warns once per entry that is no page, the pre-checks
    // walk twice.
    QVERIFY(!plugin.setupComplete());
    const int strays = int(pages.count(QLatin1Char('x')));
    const QStringList changeList = changes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int walk = 0; walk < (2 + int(changeList.size())) * strays; ++walk) {
        QTest::ignoreMessage(QtWarningMsg, "Incorrectly typed VehicleComponent");
    }
    QSignalSpy changed(&plugin, &AutoPilotPlugin::setupCompleteChanged);
    plugin.parametersReadyPreChecks();
    for (const QString &change : changeList) {
        const QStringList parts = change.split(QLatin1Char('='));
        TestComponent *component = components.at(parts.at(0).toInt());
        component->complete = parts.at(1) == QLatin1String("1");
        emit component->setupCompleteChanged();
    }
    QCOMPARE(plugin.setupComplete(), complete);
    QCOMPARE(int(changed.count()), emissions);
    // The walk stops at the first page not set up.
    const qsizetype firstIncomplete = tokens.indexOf(QStringLiteral("0"));
    for (qsizetype i = firstIncomplete + 1; changeList.isEmpty() && firstIncomplete >= 0 && i < components.size(); ++i) {
        QCOMPARE(components.at(i) ? components.at(i)->asked : 0, 0);
    }
}

void AutoPilotPluginTest::findKnownVehicleComponent()
{
    TestPlugin plugin(_vehicle);
    auto *unknown = new TestComponent(_vehicle, &plugin, true);
    auto *firstPower = new TestComponent(_vehicle, &plugin, true, AutoPilotPlugin::KnownPowerVehicleComponent);
    auto *secondPower = new TestComponent(_vehicle, &plugin, true, AutoPilotPlugin::KnownPowerVehicleComponent);
    for (VehicleComponent *component : {static_cast<VehicleComponent *>(unknown), static_cast<VehicleComponent *>(firstPower),
                                        static_cast<VehicleComponent *>(secondPower)}) {
        plugin.components.append(QVariant::fromValue(component));
    }
    QCOMPARE(plugin.findKnownVehicleComponent(AutoPilotPlugin::UnknownVehicleComponent), nullptr);
    QVERIFY(!plugin.knownVehicleComponentAvailable(AutoPilotPlugin::UnknownVehicleComponent));
    QCOMPARE(plugin.findKnownVehicleComponent(AutoPilotPlugin::KnownPowerVehicleComponent), firstPower);
    QVERIFY(plugin.knownVehicleComponentAvailable(AutoPilotPlugin::KnownPowerVehicleComponent));
    QCOMPARE(plugin.findKnownVehicleComponent(AutoPilotPlugin::KnownRadioVehicleComponent), nullptr);
    QCOMPARE(secondPower->property("KnownVehicleComponent").toInt(), int(AutoPilotPlugin::KnownPowerVehicleComponent));
}

void AutoPilotPluginTest::triggerReasksPage()
{
    // A trigger the vehicle lacks is skipped; a change of the one it has makes the page announce itself, and the
    // plug-in asks the page again: the value the parameter carries plays no part.
    TestPlugin plugin(_vehicle);
    auto *page = new TestComponent(_vehicle, &plugin, false, AutoPilotPlugin::UnknownVehicleComponent,
                                   {QStringLiteral("NO_SUCH_PARAM"), QStringLiteral("TEST_PARAM")});
    page->connectTriggerParameters();
    plugin.components.append(QVariant::fromValue<VehicleComponent *>(page));
    plugin.parametersReadyPreChecks();
    QVERIFY(!plugin.setupComplete());
    QSignalSpy pageChanged(page, &VehicleComponent::setupCompleteChanged);
    QSignalSpy changed(&plugin, &AutoPilotPlugin::setupCompleteChanged);
    Fact *trigger = _vehicle->parameterManager()->getParameter(-1, QStringLiteral("TEST_PARAM"));
    const int asked = page->asked;

    page->complete = true;
    trigger->setRawValue(trigger->rawValue().toDouble() + 1);
    QCOMPARE(pageChanged.count(), 1);
    QCOMPARE(page->asked, asked + 1);
    QVERIFY(plugin.setupComplete());
    QCOMPARE(changed.count(), 1);

    // Same answer after another change: asked again, no change announced by the plug-in.
    trigger->setRawValue(trigger->rawValue().toDouble() + 1);
    QCOMPARE(pageChanged.count(), 2);
    QCOMPARE(page->asked, asked + 2);
    QCOMPARE(changed.count(), 1);
}

void AutoPilotPluginTest::badConstruction()
{
    QTest::ignoreMessage(QtWarningMsg, "Internal error");
    TestComponent orphan(nullptr, nullptr, true);
    orphan.connectTriggerParameters();
    QTest::ignoreMessage(QtWarningMsg, "Internal error");
    orphan.addSummaryButton(nullptr, nullptr);
    QCOMPARE(orphan.KnownVehicleComponent(), AutoPilotPlugin::UnknownVehicleComponent);
}

void AutoPilotPluginTest::pagesBeforeParametersReady()
{
    // Asked before the parameters are in, the autopilots' plug-ins warn and keep an empty list for later.
    VehicleTestPeer silent(QStringLiteral("SilentLink"));
    silent.setAnswerParameters(false);
    Vehicle *vehicle = VehicleTest::connectVehicle(&silent, 2, MAV_AUTOPILOT_PX4);
    QVERIFY(vehicle);
    QVERIFY(!vehicle->parameterManager()->parametersReady());
    PX4AutoPilotPlugin px4(vehicle);
    QTest::ignoreMessage(QtWarningMsg, "Call to vehicleCompenents prior to parametersReady");
    QVERIFY(px4.vehicleComponents().isEmpty());
    APMAutoPilotPlugin apm(vehicle);
    QTest::ignoreMessage(QtWarningMsg, "Call to vehicleComponents prior to parametersReady");
    QVERIFY(apm.vehicleComponents().isEmpty());
}

ZVT_VEHICLE_TEST_MAIN(AutoPilotPluginTest)
#include "AutoPilotPluginTest.moc"
