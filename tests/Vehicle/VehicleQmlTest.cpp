// The vehicle's interface to QML: every property read through QML bindings, the registered types, and the
// computed values and operations whose edges matter.
#include "FirmwarePluginHooks.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QMetaProperty>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// One property of the vehicle's QML interface: its name, declared type and change signal (nullptr: constant).
struct VehicleProperty
{
    const char *name;
    // Spelled as the meta-object gives it after normalization. jsTypeOf also looks it up as plain
    // text, so a different spelling changes the expected typeof.
    const char *type;
    // With nullptr, declaredProperties demands that the property is marked constant; with a name,
    // it demands exactly that signal and no constant mark.
    const char *notify;
};

// Every property the screens bind to, by theme.
const VehicleProperty kVehicleProperties[] = {
    // Identity, structure and firmware
    {"id", "int", nullptr},
    {"autopilotPlugin", "QObject*", nullptr},
    {"px4Firmware", "bool", "firmwareTypeChanged"},
    {"apmFirmware", "bool", "firmwareTypeChanged"},
    {"genericFirmware", "bool", nullptr},
    {"soloFirmware", "bool", "soloFirmwareChanged"},
    {"isOfflineEditingVehicle", "bool", nullptr},
    {"firmwareTypeString", "QString", "firmwareTypeChanged"},
    {"vehicleTypeString", "QString", "vehicleTypeChanged"},
    {"brandImageIndoor", "QString", "firmwareTypeChanged"},
    {"brandImageOutdoor", "QString", "firmwareTypeChanged"},
    {"vehicleImageOpaque", "QString", nullptr},
    {"vehicleImageOutline", "QString", nullptr},
    {"firmwareMajorVersion", "int", "firmwareVersionChanged"},
    {"firmwareMinorVersion", "int", "firmwareVersionChanged"},
    {"firmwarePatchVersion", "int", "firmwareVersionChanged"},
    {"firmwareVersionType", "int", "firmwareVersionChanged"},
    {"firmwareVersionTypeString", "QString", "firmwareVersionChanged"},
    {"newerFirmwareVersion", "QString", "newerFirmwareVersionChanged"},
    {"firmwareCustomMajorVersion", "int", "firmwareCustomVersionChanged"},
    {"firmwareCustomMinorVersion", "int", "firmwareCustomVersionChanged"},
    {"firmwareCustomPatchVersion", "int", "firmwareCustomVersionChanged"},
    {"gitHash", "QString", "gitHashChanged"},
    {"vehicleUID", "qulonglong", "vehicleUIDChanged"},
    {"vehicleUIDStr", "QString", "vehicleUIDChanged"},
    {"boardName", "QString", "boardNameChanged"},
    {"sn", "QString", "snChanged"},
    {"hobbsMeter", "QString", "hobbsMeterChanged"},
    // Vehicle kind
    {"airship", "bool", "vehicleTypeChanged"},
    {"fixedWing", "bool", "vehicleTypeChanged"},
    {"multiRotor", "bool", "vehicleTypeChanged"},
    {"helicopter", "bool", "vehicleTypeChanged"},
    {"vtol", "bool", "vehicleTypeChanged"},
    {"rover", "bool", "vehicleTypeChanged"},
    {"sub", "bool", "vehicleTypeChanged"},
    // Position, flight state and modes
    {"joystickEnabled", "bool", "joystickEnabledChanged"},
    {"coordinate", "QGeoCoordinate", "coordinateChanged"},
    {"latitude", "float", "coordinateChanged"},
    {"longitude", "float", "coordinateChanged"},
    {"homePosition", "QGeoCoordinate", "homePositionChanged"},
    {"armedPosition", "QGeoCoordinate", "armedPositionChanged"},
    {"armed", "bool", "armedChanged"},
    {"autoDisarm", "bool", "autoDisarmChanged"},
    {"flying", "bool", "flyingChanged"},
    {"landing", "bool", "landingChanged"},
    {"inFwdFlight", "bool", "inFwdFlightChanged"},
    {"vtolInFwdFlight", "bool", "vtolInFwdFlightChanged"},
    {"flightMode", "QString", "flightModeChanged"},
    {"flightModes", "QStringList", "flightModesChanged"},
    {"flightModeSetAvailable", "bool", nullptr},
    {"missionFlightMode", "QString", nullptr},
    {"pauseFlightMode", "QString", nullptr},
    {"rtlFlightMode", "QString", nullptr},
    {"smartRTLFlightMode", "QString", nullptr},
    {"landFlightMode", "QString", nullptr},
    {"takeControlFlightMode", "QString", nullptr},
    {"followFlightMode", "QString", nullptr},
    {"motorDetectionFlightMode", "QString", nullptr},
    {"stabilizedFlightMode", "QString", nullptr},
    {"gotoFlightMode", "QString", nullptr},
    {"supportsSmartRTL", "bool", nullptr},
    {"guidedMode", "bool", "guidedModeChanged"},
    {"guidedModeSupported", "bool", nullptr},
    {"pauseVehicleSupported", "bool", nullptr},
    {"orbitModeSupported", "bool", nullptr},
    {"roiModeSupported", "bool", nullptr},
    {"takeoffVehicleSupported", "bool", nullptr},
    {"guidedTakeoffSupported", "bool", nullptr},
    {"changeHeadingSupported", "bool", nullptr},
    {"isROIEnabled", "bool", "isROIEnabledChanged"},
    {"haveMRSpeedLimits", "bool", "haveMRSpeedLimChanged"},
    {"haveFWSpeedLimits", "bool", "haveFWSpeedLimChanged"},
    {"initialPlanRequestComplete", "bool", "initialPlanRequestCompleteChanged"},
    {"initialConnectComplete", "bool", "initialConnectComplete"},
    {"loadProgress", "double", "loadProgressChanged"},
    {"isSimulation", "bool", nullptr},
    // Capabilities from the firmware plug-in
    {"supportsThrottleModeCenterZero", "bool", nullptr},
    {"supportsNegativeThrust", "bool", nullptr},
    {"supportsJSButton", "bool", nullptr},
    {"supportsRadio", "bool", nullptr},
    {"supportsMotorInterference", "bool", nullptr},
    {"hasGripper", "bool", nullptr},
    {"coaxialMotors", "bool", nullptr},
    {"xConfigMotors", "bool", nullptr},
    {"supportsTerrainFrame", "bool", "firmwareTypeChanged"},
    {"motorCount", "int", nullptr},
    // Sensors, health and readiness
    {"sensorsPresentBits", "int", "sensorsPresentBitsChanged"},
    {"sensorsEnabledBits", "int", "sensorsEnabledBitsChanged"},
    {"sensorsHealthBits", "int", "sensorsHealthBitsChanged"},
    {"sensorsUnhealthyBits", "int", "sensorsUnhealthyBitsChanged"},
    {"requiresGpsFix", "bool", "requiresGpsFixChanged"},
    {"allSensorsHealthy", "bool", "allSensorsHealthyChanged"},
    {"readyToFlyAvailable", "bool", "readyToFlyAvailableChanged"},
    {"readyToFly", "bool", "readyToFlyChanged"},
    {"prearmError", "QString", "prearmErrorChanged"},
    {"checkListState", "Vehicle::CheckList", "checkListStateChanged"},
    {"sysStatusSensorInfo", "QObject*", nullptr},
    {"healthAndArmingCheckReport", "HealthAndArmingCheckReport*", nullptr},
    // Radio and link statistics
    {"rcRSSI", "int", "rcRSSIChanged"},
    {"telemetryRRSSI", "int", "telemetryRRSSIChanged"},
    {"telemetryLRSSI", "int", "telemetryLRSSIChanged"},
    {"telemetryLNoise", "int", "telemetryLNoiseChanged"},
    {"telemetryRNoise", "int", "telemetryRNoiseChanged"},
    {"telemetryRXErrors", "uint", "telemetryRXErrorsChanged"},
    {"telemetryFixed", "uint", "telemetryFixedChanged"},
    {"telemetryTXBuffer", "uint", "telemetryTXBufferChanged"},
    {"messagesReceived", "uint", "messagesReceivedChanged"},
    {"messagesSent", "uint", "messagesSentChanged"},
    {"messagesLost", "uint", "messagesLostChanged"},
    {"mavlinkSentCount", "qulonglong", "mavlinkStatusChanged"},
    {"mavlinkReceivedCount", "qulonglong", "mavlinkStatusChanged"},
    {"mavlinkLossCount", "qulonglong", "mavlinkStatusChanged"},
    {"mavlinkLossPercent", "float", "mavlinkStatusChanged"},
    {"mavlinkSigning", "bool", "mavlinkSigningChanged"},
    // Status texts
    {"messageTypeNone", "bool", "messageTypeChanged"},
    {"messageTypeNormal", "bool", "messageTypeChanged"},
    {"messageTypeWarning", "bool", "messageTypeChanged"},
    {"messageTypeError", "bool", "messageTypeChanged"},
    {"messageCount", "int", "messageCountChanged"},
    {"formattedMessages", "QString", "formattedMessagesChanged"},
    // Control by ground stations
    {"sysidInControl", "uchar", "gcsControlStatusChanged"}, // uint8_t
    {"gcsControlStatusFlags_SystemManager", "bool", "gcsControlStatusChanged"},
    {"gcsControlStatusFlags_TakeoverAllowed", "bool", "gcsControlStatusChanged"},
    {"firstControlStatusReceived", "bool", "gcsControlStatusChanged"},
    {"operatorControlTakeoverTimeoutMsecs", "int", nullptr},
    {"requestOperatorControlRemainingMsecs", "int", nullptr},
    {"sendControlRequestAllowed", "bool", "sendControlRequestAllowedChanged"},
    // Owned objects and fact groups
    {"ahrsTrajectoryPoints", "GpsTrajectoryPoints*", nullptr},
    {"cameraManager", "QObject*", "cameraManagerChanged"},
    {"staticCameraList", "QVariantList", nullptr},
    {"gimbalController", "QObject*", nullptr},
    {"parameterManager", "ParameterManager*", nullptr},
    {"vehicleLinkManager", "VehicleLinkManager*", nullptr},
    {"actuators", "QObject*", nullptr},
    {"mavlinkLogManager", "MAVLinkLogManager*", "mavlinkLogManagerChanged"},
    {"mainStatusIndicatorContentItem", "QVariant", nullptr},
    {"toolIndicators", "QVariantList", "toolIndicatorsChanged"},
    {"modeIndicators", "QVariantList", "modeIndicatorsChanged"},
    {"snapshotProgressPct", "double", "snapshotProgressPctChanged"},
    {"snapshotTransferInProgress", "bool", "snapshotTransferInProgressChanged"},
    {"flowImageIndex", "uint", "flowImageIndexChanged"},
    {"batteries", "QmlObjectListModel*", nullptr},
    {"vehicle", "FactGroup*", nullptr},
    {"gps", "FactGroup*", nullptr},
    {"gps2", "FactGroup*", nullptr},
    {"gpsAggregate", "FactGroup*", nullptr},
    {"terrain", "TerrainFactGroup*", nullptr},
    {"objectAvoidance", "VehicleObjectAvoidance*", nullptr},
    {"remoteIDManager", "RemoteIDManager*", nullptr},
    {"wind", "VehicleWindFactGroup*", nullptr},
    {"vibration", "VehicleVibrationFactGroup*", nullptr},
    {"temperature", "VehicleTemperatureFactGroup*", nullptr},
    {"clock", "VehicleClockFactGroup*", nullptr},
    {"setpoint", "VehicleSetpointFactGroup*", nullptr},
    {"distanceSensors", "VehicleDistanceSensorFactGroup*", nullptr},
    {"localPosition", "VehicleLocalPositionFactGroup*", nullptr},
    {"localPositionSetpoint", "VehicleLocalPositionSetpointFactGroup*", nullptr},
    {"escStatus", "VehicleEscStatusFactGroup*", nullptr},
    {"estimatorStatus", "VehicleEstimatorStatusFactGroup*", nullptr},
    {"hygrometer", "VehicleHygrometerFactGroup*", nullptr},
    {"generator", "VehicleGeneratorFactGroup*", nullptr},
    {"efi", "VehicleEFIFactGroup*", nullptr},
    {"trajectoryPoints", "TrajectoryPoints*", nullptr},
    {"cameraTriggerPoints", "QmlObjectListModel*", nullptr},
    {"orbitMapCircle", "QObject*", nullptr},
    {"orbitActive", "bool", "orbitActiveChanged"},
    {"autotune", "Autotune*", nullptr},
};

// The properties QML may write; every other one is read-only.
const QSet<QByteArray> kWritableProperties{"soloFirmware", "newerFirmwareVersion", "joystickEnabled", "armed",
                                           "vtolInFwdFlight", "flightMode", "guidedMode", "prearmError",
                                           "checkListState"};

// What JavaScript's typeof gives for a property of the declared type; empty where it depends on the value.
QString jsTypeOf(const QByteArray &type)
{
    // The empty result makes propertiesReadFromQml skip the typeof comparison. The property is
    // still read there, and its declared type is still checked by declaredProperties.
    if (type == "QVariant") {
        return QString();
    }
    if (type == "bool") {
        return QStringLiteral("boolean");
    }
    if (type == "QString") {
        return QStringLiteral("string");
    }
    // An enum value reaches JavaScript as a number, hence the check list state in this set. A
    // property of another numeric type needs its type added here, or it would be expected to be an
    // object.
    static const QSet<QByteArray> numbers{"int", "uint", "float", "double", "qulonglong", "uchar", "Vehicle::CheckList"};
    // Everything not matched so far counts as an object: pointers, coordinates and lists. A null
    // pointer passes too, since typeof null is also "object" in JavaScript.
    return numbers.contains(type) ? QStringLiteral("number") : QStringLiteral("object");
}

// Warnings and worse, collected while a test watches for them.
QStringList s_warnings;
// The handler that was active before initTestCase installed recordWarnings. It is called for each
// message and put back in cleanupTestCase.
QtMessageHandler s_previousHandler = nullptr;

// Records and then passes on. Without the forwarding, Qt Test would no longer see the messages,
// and QTest::ignoreMessage, used in offlineEditingDefaultComponentId, works on what Qt Test sees.
void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The two levels are named one by one because QtInfoMsg has a higher number than QtFatalMsg. A
    // test for "at least a warning" by number would take in informational messages as well.
    if (type != QtDebugMsg && type != QtInfoMsg) {
        s_warnings << message;
    }
    if (s_previousHandler) {
        s_previousHandler(type, context, message);
    }
}

// Result of createQml. The object is null if the document could not be compiled or created, and
// the errors then say why. Keep it in a variable declared after the engine, so that the object is
// destroyed before the engine it runs in.
struct Created
{
    std::unique_ptr<QObject> object;
    QString errors;
};

// Compiles the text and creates its root object in one step. Since create() also completes the
// object, the bindings have been evaluated and Component.onCompleted has run by the time this
// returns.
Created createQml(QQmlEngine &engine, const QByteArray &qml)
{
    QQmlComponent component(&engine);
    // Nothing is loaded from this URL. It only names the document in error messages and serves as
    // the base for relative paths.
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/VehicleQmlTest.qml")));
    Created created;
    created.object.reset(component.create());
    // Read before the function ends, as the error text belongs to the component, which goes away
    // here while the created object lives on.
    created.errors = component.errorString();
    return created;
}

// Builds a SYS_STATUS message with one mask for present, enabled and healthy, so no sensor in it
// is present but unhealthy. Passing 0 gives a vehicle that reports no sensors.
mavlink_message_t sysStatus(uint32_t present)
{
    mavlink_sys_status_t status{};
    status.onboard_control_sensors_present = present;
    status.onboard_control_sensors_enabled = present;
    status.onboard_control_sensors_health = present;
    // In MAVLink -1 stands for an unknown charge; the 0 left by the initializer would report an
    // empty battery.
    status.battery_remaining = -1;
    return VehicleTest::pack(MAVLINK_MSG_ID_SYS_STATUS, status);
}

// A camera manager for every vehicle, so that its release can be watched.
class CameraManagerHooks : public FirmwarePluginHooks
{
public:
    // The vehicle becomes the QObject parent, so deleting the vehicle deletes the manager. A plain
    // QObject is enough, because releaseCameraManager looks only at its lifetime.
    QObject *createCameraManager(Vehicle *vehicle) override { return new QObject(vehicle); }
};

} // namespace

// The tests share one vehicle, connected through a test peer in initTestCase and kept until
// cleanupTestCase, so a test that changes its state must not rely on what an earlier one left.
// Tests that need a certain firmware or type build their own Vehicle on the spot, and
// vtolFromQEnable adds a simulated vehicle beside the shared one, which cleanup takes down.
class VehicleQmlTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void propertiesReadFromQml_data();
    void propertiesReadFromQml();
    void declaredProperties();
    void uncreatableTypes_data();
    void uncreatableTypes();

    void kindAndFirmware_data();
    void kindAndFirmware();
    void vehicleUIDStrByteOrder();
    void requiresGpsFix_data();
    void requiresGpsFix();
    void vtolFromQEnable_data();
    void vtolFromQEnable();

    void sendCommandFromQml();
    void offlineEditingDefaultComponentId_data();
    void offlineEditingDefaultComponentId();
    void releaseCameraManager();
    void resetCountersIsSilent();

private:
    // Hands the message directly to the vehicle's receive handler, giving the peer's link as its
    // source. Nothing travels over the link, so callers can check the outcome on the next line
    // without waiting.
    void _inject(const mavlink_message_t &message) { _vehicle->_mavlinkMessageReceived(_peer->link(), message); }
    // Turns the "which" column of the data tables into a vehicle. Only "live" gives the connected
    // one; any other text gives the offline-editing vehicle. The lookup happens in the test body,
    // so the tables need not hold pointers.
    Vehicle *_vehicleNamed(const QString &which) const
    {
        return which == QLatin1String("live") ? _vehicle : MultiVehicleManager::instance()->offlineEditingVehicle();
    }

    // Owned by the test and deleted in cleanupTestCase.
    VehicleTestPeer *_peer = nullptr;
    // Not owned: it is cleared but not deleted here, and cleanupTestCase waits for it to disappear
    // once the peer is gone.
    Vehicle *_vehicle = nullptr;
    // Set only while vtolFromQEnable runs. A null value tells cleanup that there is nothing to
    // take down.
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _simConfig;
};

// Runs once before all tests; if a check fails here, Qt Test runs none of them. The QML types are
// registered first, because uncreatableTypes depends on them.
void VehicleQmlTest::initTestCase()
{
    MultiVehicleManager::registerQmlTypes();
    s_previousHandler = qInstallMessageHandler(recordWarnings);

    _peer = new VehicleTestPeer();
    // Set before connecting, so that it already holds for the first command the vehicle sends.
    _peer->setRefuseCommands(true);
    _vehicle = VehicleTest::connectVehicle(_peer);
    QVERIFY(_vehicle);
    // Runs the event loop until the connection sequence has finished, so the tests start from a
    // settled vehicle.
    QTRY_VERIFY(_vehicle->isInitialConnectComplete());
}

// The peer goes first, and only then does the wait for an empty vehicle list begin. The message
// handler is restored last, so messages from the teardown still pass through recordWarnings.
void VehicleQmlTest::cleanupTestCase()
{
    delete _peer;
    _peer = nullptr;
    _vehicle = nullptr;
    QVERIFY(VehicleTest::waitForNoVehicles());
    qInstallMessageHandler(s_previousHandler);
}

// Runs before every row, so warnings and application messages from one row cannot count against
// the next. qApp must be a ZvtTestApplication, since the cast gives null for any other class.
void VehicleQmlTest::init()
{
    s_warnings.clear();
    qobject_cast<ZvtTestApplication *>(qApp)->clearAppMessages();
}

// Runs after every row, also when a check ended the test early, which is why vtolFromQEnable
// leaves its teardown to this method. It copes with a simulator that never got a link
// configuration.
void VehicleQmlTest::cleanup()
{
    if (!_sim) {
        return;
    }
    if (_simConfig) {
        // The configuration may have no link, for instance if the connection never came about.
        if (LinkInterface *link = _simConfig->link()) {
            link->disconnect();
        }
        // Gets a raw pointer, so the shared pointer keeps the configuration alive during the call
        // and is reset only afterwards.
        LinkManager::instance()->removeConfiguration(_simConfig.get());
        _simConfig.reset();
    }
    // Each row uses system id 2 again. If the old vehicle were still listed, the next row's
    // waitForVehicle could find it instead of the new one.
    QTRY_VERIFY(!MultiVehicleManager::instance()->getVehicleById(2));
    (void)_sim->stop();
    delete _sim;
    _sim = nullptr;
}

void VehicleQmlTest::propertiesReadFromQml_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("live vehicle") << QStringLiteral("live");
    QTest::newRow("offline-editing vehicle") << QStringLiteral("offline");
}

// Builds one QML document from the whole table, creates it once and then reads the results back.
// For the first entry it holds "value0: activeVehicle.id" and "type0: typeof activeVehicle.id"; an
// int must give type0 the text "number".
void VehicleQmlTest::propertiesReadFromQml()
{
    QFETCH(QString, which);
    Vehicle *vehicle = _vehicleNamed(which);
    QVERIFY(vehicle);

    // One binding per property: a property that QML cannot read, or cannot watch, makes the engine warn.
    QByteArray qml = "import QtQml 2.15\nQtObject {\n";
    // The generated names carry the table index instead of the property's name, as a name such as
    // "id" is reserved in QML.
    int index = 0;
    for (const VehicleProperty &property : kVehicleProperties) {
        qml += QByteArray("    property var value") + QByteArray::number(index) + ": activeVehicle." + property.name + "\n";
        // Catches what the warnings do not: reading a name the vehicle lacks quietly gives
        // undefined, and typeof then yields "undefined", which matches no expected type.
        qml += QByteArray("    property string type") + QByteArray::number(index) + ": typeof activeVehicle." +
               property.name + "\n";
        ++index;
    }
    qml += "}\n";

    QQmlEngine engine;
    // The context property must exist before the document is created, because the bindings are
    // evaluated during creation. The engine does not take ownership of the vehicle.
    engine.rootContext()->setContextProperty(QStringLiteral("activeVehicle"), vehicle);
    // Drops whatever was logged since init, so that only warnings raised while the document is
    // created are judged.
    s_warnings.clear();
    const Created created = createQml(engine, qml);
    QVERIFY2(created.object, qPrintable(created.errors));
    QVERIFY2(s_warnings.isEmpty(), qPrintable(s_warnings.join(QLatin1Char('\n'))));

    // Starts again at 0: value and type names are tied to the table by position only, so both
    // loops must walk it in the same order and count every entry.
    index = 0;
    for (const VehicleProperty &property : kVehicleProperties) {
        const QString type = created.object->property(qPrintable(QStringLiteral("type%1").arg(index))).toString();
        const QString expected = jsTypeOf(property.type);
        // An empty expectation accepts any type. The failure text names the property, as one row
        // of this test covers the whole table.
        QVERIFY2(expected.isEmpty() || type == expected,
                 qPrintable(QStringLiteral("%1: typeof %2").arg(QLatin1String(property.name), type)));
        ++index;
    }
}

// Checks the declarations themselves through the meta-object, which belongs to the class, so one
// vehicle is enough. The loop follows the table, so a new property is checked only once it has an
// entry there.
void VehicleQmlTest::declaredProperties()
{
    const QMetaObject *meta = _vehicle->metaObject();
    for (const VehicleProperty &property : kVehicleProperties) {
        const int index = meta->indexOfProperty(property.name);
        // indexOfProperty gives -1 for an unknown name.
        QVERIFY2(index >= 0, property.name);
        const QMetaProperty metaProperty = meta->property(index);
        // Both sides must be in Qt's normalized form, so that differences in spacing in the table
        // do not matter.
        QVERIFY2(QByteArray(metaProperty.typeName()) == QMetaObject::normalizedType(property.type),
                 qPrintable(QStringLiteral("%1 is %2").arg(QLatin1String(property.name), QLatin1String(metaProperty.typeName()))));
        if (property.notify) {
            // Only the signal's name is compared, so its parameters may differ from one property
            // to another.
            QVERIFY2(metaProperty.notifySignal().name() == property.notify, property.name);
            QVERIFY2(!metaProperty.isConstant(), property.name);
        } else {
            QVERIFY2(metaProperty.isConstant(), property.name);
        }
        // Works both ways: flightMode must be writable because it is in the set, and flightModes
        // must not be because it is absent.
        QVERIFY2(metaProperty.isWritable() == kWritableProperties.contains(property.name), property.name);
    }
}

// Each document imports the module its type is registered in and tries to create the type. Moving
// a type to another module needs a change here.
void VehicleQmlTest::uncreatableTypes_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::newRow("Vehicle") << QByteArray("import Zavolta.Vehicle 1.0\nVehicle {}\n");
    QTest::newRow("VehicleLinkManager") << QByteArray("import Zavolta.Vehicle 1.0\nVehicleLinkManager {}\n");
    QTest::newRow("MultiVehicleManager") << QByteArray("import Zavolta.MultiVehicleManager 1.0\nMultiVehicleManager {}\n");
    QTest::newRow("Autotune") << QByteArray("import Zavolta.Vehicle 1.0\nAutotune {}\n");
    QTest::newRow("RemoteIDManager") << QByteArray("import Zavolta.Vehicle 1.0\nRemoteIDManager {}\n");
    QTest::newRow("TrajectoryPoints") << QByteArray("import Zavolta.FlightMap 1.0\nTrajectoryPoints {}\n");
    QTest::newRow("VehicleObjectAvoidance") << QByteArray("import Zavolta.Vehicle 1.0\nVehicleObjectAvoidance {}\n");
}

void VehicleQmlTest::uncreatableTypes()
{
    QFETCH(QByteArray, qml);
    QQmlEngine engine;
    const Created created = createQml(engine, qml);
    QVERIFY(!created.object);
    // A missing module or an unknown type would also leave no object. The text shows that the type
    // was found and that its registration refused the creation.
    QVERIFY2(created.errors.contains(QLatin1String("Reference only")), qPrintable(created.errors));
}

// The property is given by name, so one test body serves several getters. The MAVLink enums travel
// as int and are cast back in the test.
void VehicleQmlTest::kindAndFirmware_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<bool>("expected");

    QTest::newRow("PX4: no terrain frame") << int(MAV_AUTOPILOT_PX4) << int(MAV_TYPE_QUADROTOR) << QByteArray("supportsTerrainFrame") << false;
    QTest::newRow("ArduPilot: terrain frame") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << int(MAV_TYPE_QUADROTOR) << QByteArray("supportsTerrainFrame") << true;
    QTest::newRow("generic: terrain frame") << int(MAV_AUTOPILOT_GENERIC) << int(MAV_TYPE_QUADROTOR) << QByteArray("supportsTerrainFrame") << true;
    QTest::newRow("coaxial is a helicopter") << int(MAV_AUTOPILOT_PX4) << int(MAV_TYPE_COAXIAL) << QByteArray("helicopter") << true;
    QTest::newRow("helicopter") << int(MAV_AUTOPILOT_PX4) << int(MAV_TYPE_HELICOPTER) << QByteArray("helicopter") << true;
    QTest::newRow("quadrotor is no helicopter") << int(MAV_AUTOPILOT_PX4) << int(MAV_TYPE_QUADROTOR) << QByteArray("helicopter") << false;
    QTest::newRow("VTOL type") << int(MAV_AUTOPILOT_PX4) << int(MAV_TYPE_VTOL_TAILSITTER_QUADROTOR) << QByteArray("vtol") << true;
    // Built without a link, this plane has received no parameters. vtolFromQEnable covers the same
    // kind of vehicle once its parameters are there.
    QTest::newRow("plane without parameters is no VTOL") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << int(MAV_TYPE_FIXED_WING) << QByteArray("vtol") << false;
    QTest::newRow("plane is in forward flight") << int(MAV_AUTOPILOT_PX4) << int(MAV_TYPE_FIXED_WING) << QByteArray("inFwdFlight") << true;
    // Together with the row above it shows that forward flight is assumed for a plane from its
    // type alone, but not for a VTOL.
    QTest::newRow("hovering VTOL is not") << int(MAV_AUTOPILOT_PX4) << int(MAV_TYPE_VTOL_TAILSITTER_QUADROTOR) << QByteArray("inFwdFlight") << false;
}

void VehicleQmlTest::kindAndFirmware()
{
    QFETCH(int, autopilot);
    QFETCH(int, type);
    QFETCH(QByteArray, property);
    QFETCH(bool, expected);
    Vehicle vehicle(static_cast<MAV_AUTOPILOT>(autopilot), static_cast<MAV_TYPE>(type));
    // An unknown property name gives an invalid QVariant, which reads as false, so the names in
    // rows that expect false need particular care.
    QCOMPARE(vehicle.property(property.constData()).toBool(), expected);
}

// The text lists the lowest byte first: 0x0102030405060708 begins with 08 and ends with 01. All
// eight bytes differ and each is below 0x10, so a swapped byte or a lost leading zero would show.
void VehicleQmlTest::vehicleUIDStrByteOrder()
{
    Vehicle vehicle(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    QSignalSpy changed(&vehicle, &Vehicle::vehicleUIDChanged);
    vehicle.setVehicleUID(0x0102030405060708ULL);
    QCOMPARE(vehicle.vehicleUIDStr(), QStringLiteral("08:07:06:05:04:03:02:01"));
    QCOMPARE(changed.count(), 1);
}

// The mixed rows make sure that the GPS bit itself is tested: other bits beside it do not hide it,
// and all the others together do not replace it.
void VehicleQmlTest::requiresGpsFix_data()
{
    QTest::addColumn<uint>("present");
    QTest::addColumn<bool>("expected");
    QTest::newRow("GPS bit only") << uint(MAV_SYS_STATUS_SENSOR_GPS) << true;
    QTest::newRow("GPS among others") << uint(MAV_SYS_STATUS_SENSOR_GPS | MAV_SYS_STATUS_SENSOR_3D_GYRO) << true;
    QTest::newRow("every bit but GPS") << uint(0xFFFFFFFFu & ~uint(MAV_SYS_STATUS_SENSOR_GPS)) << false;
    QTest::newRow("none") << 0u << false;
}

// The shared vehicle keeps its state between rows, so each row first forces the opposite one. For
// "every bit but GPS" the first message sets only GPS, giving true, and the second must turn it to
// false.
void VehicleQmlTest::requiresGpsFix()
{
    QFETCH(uint, present);
    QFETCH(bool, expected);
    // From the other state first, so that every row is a change.
    _inject(sysStatus(expected ? 0u : uint(MAV_SYS_STATUS_SENSOR_GPS)));
    QCOMPARE(_vehicle->requiresGpsFix(), !expected);
    // Created after the first message, so that only the change under test is counted.
    QSignalSpy changed(_vehicle, &Vehicle::requiresGpsFixChanged);
    _inject(sysStatus(present));
    QCOMPARE(_vehicle->requiresGpsFix(), expected);
    QCOMPARE(changed.count(), 1);
}

// The options are appended to the simulator's arguments. The row with value 0 shows that having
// the parameter is not enough; its value decides.
void VehicleQmlTest::vtolFromQEnable_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("expected");
    QTest::newRow("no Q_ENABLE") << QStringList() << false;
    QTest::newRow("Q_ENABLE 0") << QStringList{"--param", "Q_ENABLE=0"} << false;
    QTest::newRow("Q_ENABLE 1") << QStringList{"--param", "Q_ENABLE=1"} << true;
}

// Checks a plane that counts as a VTOL because of a parameter, which needs a real parameter
// download and therefore a simulator instead of a Vehicle built on the spot.
void VehicleQmlTest::vtolFromQEnable()
{
    QFETCH(QStringList, options);
    QFETCH(bool, expected);
    // A second vehicle (system id 2) beside the test's own one.
    _sim = new ZvtSimVehicle();
    _simConfig = VehicleTest::connectSimVehicle(
        *_sim, QStringList{"--rate", "0", "--sysid", "2", "--autopilot", "ardupilot", "--type", "fixedwing"} + options);
    QVERIFY(_simConfig);
    Vehicle *plane = VehicleTest::waitForVehicle(2, 10000);
    QVERIFY(plane);
    // The answer depends on Q_ENABLE, so asking before the parameters have arrived would give
    // false even for the row with value 1. The download gets a minute instead of the macro's
    // default five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(plane->parameterManager()->parametersReady(), 60000);
    // The type stays fixed wing in every row, so a true result below can only come from the
    // parameter.
    QVERIFY(plane->fixedWing());
    QCOMPARE(plane->vtol(), expected);
}

// Calls the method from JavaScript without the seven command parameters and checks what reaches
// the peer. 400 is the number of MAV_CMD_COMPONENT_ARM_DISARM, the command waited for below.
void VehicleQmlTest::sendCommandFromQml()
{
    // Forgets commands from the connection or earlier tests, so that none of them can be taken for
    // the one sent here.
    _peer->clearReceived();
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("activeVehicle"), _vehicle);
    const Created created = createQml(engine, "import QtQml 2.15\nQtObject {\n"
                                              "    Component.onCompleted: activeVehicle.sendCommand(1, 400, true)\n"
                                              "}\n");
    QVERIFY2(created.object, qPrintable(created.errors));

    // The script has already run inside createQml; this waits until the command arrives at the
    // peer, and is empty if it does not.
    const std::optional<mavlink_command_long_t> command = _peer->waitForCommand(MAV_CMD_COMPONENT_ARM_DISARM);
    QVERIFY(command);
    QCOMPARE(int(command->target_system), _vehicle->id());
    QCOMPARE(int(command->target_component), 1);
    const float params[] = {command->param1, command->param2, command->param3, command->param4,
                            command->param5, command->param6, command->param7};
    for (float param : params) {
        // Parameters left out in QML must arrive as 0. A NaN would fail here, since it compares
        // equal to nothing but another NaN.
        QCOMPARE(param, 0.0f);
    }
}

void VehicleQmlTest::offlineEditingDefaultComponentId_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("changes");
    QTest::newRow("connected vehicle") << QStringLiteral("live") << false;
    QTest::newRow("offline-editing vehicle") << QStringLiteral("offline") << true;
}

// Only the offline-editing vehicle accepts a new default component id; a connected one warns and
// keeps its own.
void VehicleQmlTest::offlineEditingDefaultComponentId()
{
    QFETCH(QString, which);
    QFETCH(bool, changes);
    Vehicle *vehicle = _vehicleNamed(which);
    const int before = vehicle->defaultComponentId();
    if (!changes) {
        // Must come before the call. It also makes the warning compulsory, as Qt Test fails a test
        // whose announced message does not appear.
        QTest::ignoreMessage(QtWarningMsg,
                             "Call to Vehicle::setOfflineEditingDefaultComponentId on vehicle which is not offline");
    }
    // The offset only has to give a different value, so that an ignored call can be told from one
    // that took effect.
    vehicle->setOfflineEditingDefaultComponentId(before + 5);
    QCOMPARE(vehicle->defaultComponentId(), changes ? before + 5 : before);
    if (changes) {
        // The offline-editing vehicle belongs to the manager and outlives this test, so its id is
        // put back for the tests that follow.
        vehicle->setOfflineEditingDefaultComponentId(before);
    }
}

// Follows two vehicles with a manager each: one releases it explicitly, the other is simply
// deleted.
void VehicleQmlTest::releaseCameraManager()
{
    CameraManagerHooks hooks;
    // The hooks object lives on the stack and is needed only while the two vehicles are
    // constructed, so it is withdrawn right after that.
    FirmwarePluginHooks::setInstance(&hooks);
    auto released = std::make_unique<Vehicle>(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    auto kept = std::make_unique<Vehicle>(MAV_AUTOPILOT_PX4, MAV_TYPE_QUADROTOR);
    FirmwarePluginHooks::setInstance(nullptr);

    // A QPointer turns null when its object is deleted, which lets the test see the deletion
    // without touching freed memory.
    const QPointer<QObject> manager = released->cameraManager();
    QVERIFY(manager);
    QSignalSpy changed(released.get(), &Vehicle::cameraManagerChanged);
    released->releaseCameraManager();
    // The second call must do nothing, as the single change signal below confirms.
    released->releaseCameraManager();
    QCOMPARE(changed.count(), 1);
    QVERIFY(!released->cameraManager());
    // Checked without running the event loop, so the manager has to be deleted within the call and
    // not by deleteLater.
    QVERIFY(!manager);

    // Without a release the vehicle's deletion takes its camera manager along.
    const QPointer<QObject> keptManager = kept->cameraManager();
    QVERIFY(keptManager);
    kept.reset();
    QVERIFY(!keptManager);
}

// Resetting sets the counters to 0 but emits none of their change signals, so a binding on them is
// not told of it.
void VehicleQmlTest::resetCountersIsSilent()
{
    for (int i = 0; i < 3; ++i) {
        _inject(VehicleTest::heartbeat());
    }
    // Makes sure there is something to reset; with a counter already at 0 the checks below would
    // prove nothing.
    QVERIFY(_vehicle->messagesReceived() > 0);
    // The spies start after the heartbeats above, so they count only what the reset itself emits.
    QSignalSpy received(_vehicle, &Vehicle::messagesReceivedChanged);
    QSignalSpy sent(_vehicle, &Vehicle::messagesSentChanged);
    QSignalSpy lost(_vehicle, &Vehicle::messagesLostChanged);

    _vehicle->resetCounters();
    QCOMPARE(_vehicle->messagesReceived(), 0u);
    QCOMPARE(_vehicle->messagesSent(), 0u);
    QCOMPARE(_vehicle->messagesLost(), 0u);
    QCOMPARE(received.count(), 0);
    QCOMPARE(sent.count(), 0);
    QCOMPARE(lost.count(), 0);

    // The sequence tracking starts afresh: a jump right after the reset is no loss.
    _inject(VehicleTest::heartbeat(1, 1, MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_PX4, 100));
    // The first heartbeat after the reset, numbered 100, becomes the new starting point, and 101
    // follows it directly. Had the earlier number been kept, the gap up to 100 would have counted
    // as lost messages.
    _inject(VehicleTest::heartbeat(1, 1, MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_PX4, 101));
    QCOMPARE(_vehicle->messagesLost(), 0u);
}

// Supplies the main function. The application object it creates must be a ZvtTestApplication, as
// init relies on it.
ZVT_VEHICLE_TEST_MAIN(VehicleQmlTest)

#include "VehicleQmlTest.moc"
