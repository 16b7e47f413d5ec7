/*
 * Checks which firmware plug-in object the process-wide manager hands out for an autopilot and
 * vehicle type, and which firmware and vehicle classes it lists. A request goes to the first
 * registered factory that claims the autopilot; where none does, or that factory declines, the
 * manager's own generic plug-in is the answer. The tests share the manager and the factory
 * register, so a LateFactory built on the stack joins the register for its scope and leaves it
 * again.
 */
#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"
#include "FirmwarePluginFactoryRegister.h"
#include "FirmwarePluginManager.h"
#include "PX4FirmwarePlugin.h"

#include <QtTest/QtTest>

namespace {

// A factory registered after the built-in ones: it claims PX4 a second time and an autopilot of its own.
class LateFactory : public FirmwarePluginFactory
{
public:
    // Notes the autopilot before deciding, so a test can tell a factory that was asked and
    // declined from one that was not asked.
    FirmwarePlugin *pluginForAutopilot(MAV_AUTOPILOT autopilotType, MAV_TYPE /*vehicleType*/) override
    {
        asked.append(autopilotType);
        if (autopilotType != MAV_AUTOPILOT_SLUGS) {
            return nullptr;
        }
        // Built on first demand and kept, so repeated requests get one object. The factory is
        // passed as its parent and takes it along when destroyed.
        if (!plugin) {
            plugin = new FirmwarePlugin(this);
        }
        return plugin;
    }
    QList<ZvtMAVLink::FirmwareClass_t> supportedFirmwareClasses() const override
    {
        // PX4 overlaps a built-in claim, SLUGS does not: one object covers both the losing and the
        // winning case.
        return {MAV_AUTOPILOT_PX4, MAV_AUTOPILOT_SLUGS};
    }
    QList<ZvtMAVLink::VehicleClass_t> supportedVehicleClasses() const override
    {
        // A single class, so an answer from here cannot be mistaken for the full lists of the
        // built-in factories.
        return {ZvtMAVLink::VehicleClassRoverBoat};
    }

    QList<int> asked;
    FirmwarePlugin *plugin = nullptr;
};

using Classes = QList<ZvtMAVLink::VehicleClass_t>;

} // namespace

// Which plug-in a vehicle gets for its autopilot and airframe, and which classes the station lists.
class FirmwarePluginManagerTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in this order; a test that left an extra factory behind would upset
    // the later counts.
    void registerOrder();
    void pluginForAutopilot_data();
    void pluginForAutopilot();
    void samePluginObjects();
    void firmwareClassesBuiltOnce();
    void vehicleClasses_data();
    void vehicleClasses();
    void laterFactoryForSameAutopilotNeverAsked();

private:
    FirmwarePluginManager *_manager() const { return FirmwarePluginManager::instance(); }
};

void FirmwarePluginManagerTest::registerOrder()
{
    // The built-in factories registered before main: ArduPilot first.
    const QList<FirmwarePluginFactory *> &factories = FirmwarePluginFactoryRegister::instance()->pluginFactories();
    QCOMPARE(factories.size(), 2);
    QCOMPARE(factories.at(0)->supportedFirmwareClasses(), QList<ZvtMAVLink::FirmwareClass_t>{MAV_AUTOPILOT_ARDUPILOTMEGA});
    QCOMPARE(factories.at(1)->supportedFirmwareClasses(), QList<ZvtMAVLink::FirmwareClass_t>{MAV_AUTOPILOT_PX4});
    QCOMPARE(_manager()->_findPluginFactory(MAV_AUTOPILOT_PX4), factories.at(1));
    // No factory claims the generic autopilot. firmwarePluginForAutopilot() turns this null into
    // the manager's own plug-in.
    QCOMPARE(_manager()->_findPluginFactory(MAV_AUTOPILOT_GENERIC), nullptr);
}

void FirmwarePluginManagerTest::pluginForAutopilot_data()
{
    // Enums travel as int and are cast back in the test.
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<QString>("pluginClass");
    QTest::newRow("generic") << int(MAV_AUTOPILOT_GENERIC) << int(MAV_TYPE_QUADROTOR) << "FirmwarePlugin";
    QTest::newRow("invalid autopilot") << int(MAV_AUTOPILOT_INVALID) << int(MAV_TYPE_FIXED_WING) << "FirmwarePlugin";
    QTest::newRow("PX4 multirotor") << int(MAV_AUTOPILOT_PX4) << int(MAV_TYPE_QUADROTOR) << "PX4FirmwarePlugin";
    QTest::newRow("PX4 gcs type") << int(MAV_AUTOPILOT_PX4) << int(MAV_TYPE_GCS) << "PX4FirmwarePlugin";
    QTest::newRow("ArduPilot copter") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << int(MAV_TYPE_HEXAROTOR) << "ArduCopterFirmwarePlugin";
    QTest::newRow("ArduPilot VTOL") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << int(MAV_TYPE_VTOL_TILTROTOR) << "ArduPlaneFirmwarePlugin";
    // A type the ArduPilot factory declines falls back to the generic plug-in.
    QTest::newRow("ArduPilot gcs type") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << int(MAV_TYPE_GCS) << "FirmwarePlugin";
    QTest::newRow("ArduPilot generic type") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << int(MAV_TYPE_GENERIC) << "FirmwarePlugin";
}

void FirmwarePluginManagerTest::pluginForAutopilot()
{
    QFETCH(int, autopilot);
    QFETCH(int, vehicleType);
    QFETCH(QString, pluginClass);
    FirmwarePlugin *plugin = _manager()->firmwarePluginForAutopilot(static_cast<MAV_AUTOPILOT>(autopilot),
                                                                    static_cast<MAV_TYPE>(vehicleType));
    QVERIFY(plugin);
    // metaObject() is virtual, so this names the class of the object itself, not of the pointer: a
    // PX4 plug-in held as FirmwarePlugin gives "PX4FirmwarePlugin".
    QCOMPARE(QString::fromLatin1(plugin->metaObject()->className()), pluginClass);
}

void FirmwarePluginManagerTest::samePluginObjects()
{
    // Different routes have to end at this one object: autopilots without a factory, and an
    // ArduPilot type its factory declines.
    FirmwarePlugin *generic = _manager()->firmwarePluginForAutopilot(MAV_AUTOPILOT_GENERIC, MAV_TYPE_QUADROTOR);
    QCOMPARE(_manager()->firmwarePluginForAutopilot(MAV_AUTOPILOT_INVALID, MAV_TYPE_GENERIC), generic);
    QCOMPARE(_manager()->firmwarePluginForAutopilot(MAV_AUTOPILOT_ARDUPILOTMEGA, MAV_TYPE_GCS), generic);
    // As the QObject parent the manager owns the generic plug-in; callers must not delete it.
    QCOMPARE(generic->parent(), _manager());

    // One PX4 plug-in for every airframe.
    FirmwarePlugin *px4 = _manager()->firmwarePluginForAutopilot(MAV_AUTOPILOT_PX4, MAV_TYPE_GROUND_ROVER);
    QCOMPARE(_manager()->firmwarePluginForAutopilot(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR), px4);
    QCOMPARE(_manager()->firmwarePluginForAutopilot(MAV_AUTOPILOT_PX4, MAV_TYPE_VTOL_TAILSITTER), px4);
    QVERIFY(px4 != generic);

    // The PX4 factory declines every other autopilot.
    FirmwarePluginFactory *px4Factory = _manager()->_findPluginFactory(MAV_AUTOPILOT_PX4);
    // Asked directly, because the manager would send this autopilot to the ArduPilot factory and
    // the null would not be seen.
    QCOMPARE(px4Factory->pluginForAutopilot(MAV_AUTOPILOT_ARDUPILOTMEGA, MAV_TYPE_QUADROTOR), nullptr);
    QCOMPARE(px4Factory->pluginForAutopilot(MAV_AUTOPILOT_PX4, MAV_TYPE_FIXED_WING), px4);
}

void FirmwarePluginManagerTest::firmwareClassesBuiltOnce()
{
    const QList<ZvtMAVLink::FirmwareClass_t> expected = {MAV_AUTOPILOT_ARDUPILOTMEGA, MAV_AUTOPILOT_PX4,
                                                         MAV_AUTOPILOT_GENERIC};
    // This call has to come before late exists: a list first built with it registered would also
    // hold MAV_AUTOPILOT_SLUGS.
    QCOMPARE(_manager()->supportedFirmwareClasses(), expected);
    // Built on the first call: a factory registered later does not change it.
    LateFactory late;
    QCOMPARE(_manager()->supportedFirmwareClasses(), expected);
}

void FirmwarePluginManagerTest::vehicleClasses_data()
{
    QTest::addColumn<int>("firmwareClass");
    QTest::addColumn<Classes>("classes");
    const Classes all = ZvtMAVLink::allVehicleClasses();
    // Pins the order the rows depend on: generic sits at index 5, so mid(0, 5) drops it and
    // nothing else.
    QCOMPARE(all, (Classes{ZvtMAVLink::VehicleClassFixedWing, ZvtMAVLink::VehicleClassRoverBoat, ZvtMAVLink::VehicleClassSub,
                           ZvtMAVLink::VehicleClassMultiRotor, ZvtMAVLink::VehicleClassVTOL,
                           ZvtMAVLink::VehicleClassGeneric}));
    QTest::newRow("generic: all but generic") << int(MAV_AUTOPILOT_GENERIC) << all.mid(0, 5);
    QTest::newRow("PX4: all") << int(MAV_AUTOPILOT_PX4) << all;
    QTest::newRow("ArduPilot: all") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << all;
    // The 5 also appears in the warning that vehicleClasses() expects, so the two change together.
    QTest::newRow("unknown: none") << 5 << Classes{};
}

void FirmwarePluginManagerTest::vehicleClasses()
{
    QFETCH(int, firmwareClass);
    QFETCH(Classes, classes);
    // The empty list marks the unknown class. The warning has to be announced before the call, and
    // Qt Test fails the row if it does not come.
    if (classes.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Request for unknown firmware plugin factory 5")));
    }
    QCOMPARE(_manager()->supportedVehicleClasses(static_cast<ZvtMAVLink::FirmwareClass_t>(firmwareClass)), classes);
}

void FirmwarePluginManagerTest::laterFactoryForSameAutopilotNeverAsked()
{
    FirmwarePlugin *px4 = _manager()->firmwarePluginForAutopilot(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    {
        // The inner scope ends the factory's life before the last checks; own and late.plugin must
        // not be used after it.
        LateFactory late;
        QCOMPARE(FirmwarePluginFactoryRegister::instance()->pluginFactories().size(), 3);
        QCOMPARE(FirmwarePluginFactoryRegister::instance()->pluginFactories().last(), &late);

        QCOMPARE(_manager()->firmwarePluginForAutopilot(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR), px4);
        // LateFactory lists two classes, so a size of 1 tells that the built-in factory was found.
        QCOMPARE(_manager()->_findPluginFactory(MAV_AUTOPILOT_PX4)->supportedFirmwareClasses().size(), 1);
        // Its own autopilot reaches it, with its vehicle classes.
        FirmwarePlugin *own = _manager()->firmwarePluginForAutopilot(MAV_AUTOPILOT_SLUGS, MAV_TYPE_QUADROTOR);
        QCOMPARE(own, late.plugin);
        // One entry proves two things: the PX4 requests above did not reach late, and the SLUGS
        // request asked it once.
        QCOMPARE(late.asked, QList<int>{MAV_AUTOPILOT_SLUGS});
        QCOMPARE(_manager()->supportedVehicleClasses(MAV_AUTOPILOT_SLUGS), Classes{ZvtMAVLink::VehicleClassRoverBoat});
    }
    // A factory that goes leaves the register.
    QCOMPARE(FirmwarePluginFactoryRegister::instance()->pluginFactories().size(), 2);
    // With its claimant gone, SLUGS gets the same object as GENERIC, not a stale pointer to the
    // plug-in that late took with it.
    QCOMPARE(_manager()->firmwarePluginForAutopilot(MAV_AUTOPILOT_SLUGS, MAV_TYPE_QUADROTOR),
             _manager()->firmwarePluginForAutopilot(MAV_AUTOPILOT_GENERIC, MAV_TYPE_QUADROTOR));
}

QTEST_GUILESS_MAIN(FirmwarePluginManagerTest)
#include "FirmwarePluginManagerTest.moc"
