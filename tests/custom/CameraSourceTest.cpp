// The camera source switch against the simulated vehicle over UDP on 127.0.0.1: MAV_CMD_SET_CAMERA_SOURCE with
// the chosen sources, one request at a time until the vehicle reports any result for it, and the extension's
// source per vehicle following the vehicle manager.
#include "CameraSource.h"
#include "CameraSourceExtension.h"
#include "MultiVehicleManager.h"
#include "ScopedTimerScale.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>
#include <optional>

// Checks that a camera source request locks the switch until a result for that very command
// arrives, whatever the result is. The cases that need a vehicle call `_connect()`, which fills
// the members that `cleanup()` closes again, and read what was sent from the vehicle's record
// through `_sourceCommands()`. Two further cases watch the extension create, activate and drop the
// source of a vehicle. The rest build a `CameraSource` without a vehicle and expect its warnings.
class CameraSourceTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void sourceLists_data();
    void sourceLists();
    void withoutVehicle();
    void anyResultMakesSettableAgain_data();
    void anyResultMakesSettableAgain();
    void otherCommandResultKeepsWaiting();
    void extensionFollowsVehicles();
    void activeVehicleWithoutSourceGetsOne();

private:
    Vehicle *_connect(const QStringList &options);
    /// The MAV_CMD_SET_CAMERA_SOURCE commands the vehicle received, as (param1, param2, param3).
    QList<QList<double>> _sourceCommands() const;

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Not owned here. It is set to null before the link is closed, because the vehicle object goes
    // away with its connection.
    Vehicle *_vehicle = nullptr;
};

void CameraSourceTest::cleanup()
{
    _vehicle = nullptr;
    // Also reached with nothing open, after the cases without a vehicle and after
    // `extensionFollowsVehicles()`, which closes its own. The call has to succeed then too.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    static_cast<ZvtTestApplication *>(QCoreApplication::instance())->clearAppMessages();
}

Vehicle *CameraSourceTest::_connect(const QStringList &options)
{
    _sim = new ZvtSimVehicle();
    // "--rate 0" comes before the case's options. A failed connection leaves the configuration
    // null, and the wait for vehicle 1 is then skipped.
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--rate", "0"} + options);
    _vehicle = _config ? VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)) : nullptr;
    return _vehicle;
}

QList<QList<double>> CameraSourceTest::_sourceCommands() const
{
    (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
    QList<QList<double>> commands;
    // The station sends other COMMAND_LONG messages too, so only the camera command's number is
    // picked out. The order of arrival is kept, which lets a case ask for the last request.
    for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("COMMAND_LONG"))) {
        if (int(m.number(QStringLiteral("command"))) == MAV_CMD_SET_CAMERA_SOURCE) {
            commands.append({m.number(QStringLiteral("param1")), m.number(QStringLiteral("param2")),
                             m.number(QStringLiteral("param3"))});
        }
    }
    return commands;
}

void CameraSourceTest::sourceLists_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    // List position and source value are equal in each of the four rows, but they are checked
    // separately because the command carries the value, not the position.
    QTest::newRow("default") << 0 << 0 << QStringLiteral("Default / Off");
    QTest::newRow("colour") << 1 << 1 << QStringLiteral("Color");
    QTest::newRow("infrared") << 2 << 2 << QStringLiteral("Infrared Spectroscopy");
    QTest::newRow("vegetation index") << 3 << 3 << QStringLiteral("Remote sensing imagery");
}

void CameraSourceTest::sourceLists()
{
    QFETCH(int, index);
    QFETCH(int, value);
    QFETCH(QString, name);
    // Must come before the object is created. Qt Test also fails the case if the announced warning
    // never appears.
    QTest::ignoreMessage(QtWarningMsg, "CameraSource created with null vehicle");
    const CameraSource source(nullptr);
    QCOMPARE(source.sourceList().size(), 4);
    QCOMPARE(source.sourceNameList().size(), 4);
    QCOMPARE(source.sourceList().at(index).toInt(), value);
    QCOMPARE(source.sourceNameList().at(index), name);
    // MAVLink's CAMERA_SOURCE values.
    QCOMPARE(int(CameraSource::CAMERA_SOURCE_NDVI), int(CAMERA_SOURCE_NDVI));
    QCOMPARE(int(CameraSource::CAMERA_SOURCE_IR), int(CAMERA_SOURCE_IR));
}

void CameraSourceTest::withoutVehicle()
{
    QTest::ignoreMessage(QtWarningMsg, "CameraSource created with null vehicle");
    CameraSource source(nullptr);
    QTest::ignoreMessage(QtWarningMsg, "could not set camera source, vehicle is nullptr");
    source.setCameraSource(0, 1, 2);
    // Nothing was sent, so no result will ever come. Had the switch been locked, it would stay
    // locked for good.
    QVERIFY(source.sourceSettable());
}

void CameraSourceTest::anyResultMakesSettableAgain_data()
{
    QTest::addColumn<QString>("policy");
    // The number is the one of MAV_CMD_SET_CAMERA_SOURCE, and the word after it tells the
    // simulated vehicle how to answer it.
    QTest::newRow("accepted") << QStringLiteral("534=accepted");
    QTest::newRow("denied") << QStringLiteral("534=denied");
    // The vehicle's command queue reports the missing answer as a result too.
    QTest::newRow("no answer") << QStringLiteral("534=never");
}

void CameraSourceTest::anyResultMakesSettableAgain()
{
    QFETCH(QString, policy);
    std::optional<ScopedTimerScale> shorter;
    if (policy.endsWith(QStringLiteral("never"))) {
        shorter.emplace(ScopedTimerScale::shortFactor()); // the wait for the command's answer runs out
    }
    QVERIFY(_connect({"--autopilot", "ardupilot", "--command", policy}));
    CameraSource source(_vehicle);
    QSignalSpy settable(&source, &CameraSource::sourceSettableChanged);
    source.setCameraSource(0, CameraSource::CAMERA_SOURCE_IR, CameraSource::CAMERA_SOURCE_RGB);
    // The lock is taken within the call, before any event is processed, so a second click cannot
    // slip through.
    QVERIFY(!source.sourceSettable());
    // A second request while the first waits is dropped.
    source.setCameraSource(0, CameraSource::CAMERA_SOURCE_NDVI, CameraSource::CAMERA_SOURCE_NDVI);
    // The limit follows the vehicle's own wait for an answer, because in the "never" row the lock
    // opens only when that wait has run out.
    QVERIFY(QTest::qWaitFor([&source]() { return source.sourceSettable(); },
                            VehicleTest::protocolDeadline(Vehicle::mavCommandAckTimeoutMsecs)));
    // One change to locked and one back. The dropped request must not add another pair.
    QCOMPARE(settable.size(), 2);
    // Infrared is 2 and colour is 1, after a first parameter of 0. The dropped request would show
    // as {0, 3, 3}, and a repeat of the unanswered one as a second entry.
    QCOMPARE(_sourceCommands(), (QList<QList<double>>{{0, 2, 1}}));
    // Settable again: the next request goes out.
    source.setCameraSource(0, CameraSource::CAMERA_SOURCE_DEFAULT, CameraSource::CAMERA_SOURCE_NDVI);
    // Each poll syncs and reads the record again, so it sees the request as soon as the vehicle
    // has received it.
    QVERIFY(QTest::qWaitFor([this]() { return _sourceCommands().size() == 2; }, ZvtTest::scaledMs(5000)));
    QCOMPARE(_sourceCommands().last(), (QList<double>{0, 0, 3}));
}

void CameraSourceTest::otherCommandResultKeepsWaiting()
{
    // The camera command is never answered and the timers are not shortened, so it is still
    // pending when the other command's result comes in.
    QVERIFY(_connect({"--autopilot", "ardupilot", "--command", "534=never"}));
    CameraSource source(_vehicle);
    source.setCameraSource(0, 1, 2);
    QSignalSpy results(_vehicle, &Vehicle::mavCommandResult);
    _vehicle->sendCommand(_vehicle->defaultComponentId(), MAV_CMD_SET_MESSAGE_INTERVAL, false, MAVLINK_MSG_ID_ADSB_VEHICLE, 100000);
    QVERIFY(QTest::qWaitFor([&results]() {
        for (const QList<QVariant> &result : results) {
            // The third argument of the signal is the command's number. Without this test another
            // command's result could end the wait too early.
            if (result.at(2).toInt() == MAV_CMD_SET_MESSAGE_INTERVAL) {
                return true;
            }
        }
        return false;
    }, ZvtTest::scaledMs(5000)));
    QVERIFY(!source.sourceSettable());
}

void CameraSourceTest::extensionFollowsVehicles()
{
    QVERIFY(_connect({"--autopilot", "ardupilot"}));
    // The extension is created only once the vehicle is active, so `initialize()` has to pick up a
    // vehicle that was there before it.
    QTRY_COMPARE_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), _vehicle, ZvtTest::scaledMs(5000));
    CameraSourceExtension extension;
    QVERIFY(extension.initialize());
    // A QPointer turns null when its object is deleted, which is how the end of the source is seen
    // below without touching freed memory.
    QPointer<CameraSource> source = extension.cameraSource(_vehicle);
    QVERIFY(source);
    QCOMPARE(extension.activeCameraSource(), source.data());
    QCOMPARE(source->vehicle(), _vehicle);

    // The active source becomes none before the source goes.
    bool sourceAliveAtChange = false;
    connect(&extension, &CameraSourceExtension::activeCameraSourceChanged, this, [&]() {
        // Evaluated while the signal is being delivered: listeners must already read no active
        // source while the old object still exists, so that they can let go of it.
        sourceAliveAtChange = !source.isNull() && !extension.activeCameraSource();
    });
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    QVERIFY(sourceAliveAtChange);
    QVERIFY(source.isNull());
    QVERIFY(!extension.activeCameraSource());
}

void CameraSourceTest::activeVehicleWithoutSourceGetsOne()
{
    QVERIFY(_connect({"--autopilot", "ardupilot"}));
    // Not initialised: it knows no vehicle until it is told of the active one.
    CameraSourceExtension extension;
    QVERIFY(!extension.cameraSource(_vehicle));
    QSignalSpy changed(&extension, &CameraSourceExtension::activeCameraSourceChanged);
    // Calls the slot by name through the meta-object. Within one thread it runs at once, so the
    // signal count can be compared on the next line.
    QVERIFY(QMetaObject::invokeMethod(&extension, "_activeVehicleChanged", Q_ARG(Vehicle *, _vehicle)));
    QCOMPARE(changed.size(), 1);
    QVERIFY(extension.activeCameraSource());
    QCOMPARE(extension.activeCameraSource(), extension.cameraSource(_vehicle));
    // The same vehicle again changes nothing; none clears it.
    QVERIFY(QMetaObject::invokeMethod(&extension, "_activeVehicleChanged", Q_ARG(Vehicle *, _vehicle)));
    QCOMPARE(changed.size(), 1);
    QVERIFY(QMetaObject::invokeMethod(&extension, "_activeVehicleChanged", Q_ARG(Vehicle *, nullptr)));
    QCOMPARE(changed.size(), 2);
    QVERIFY(!extension.activeCameraSource());
    // Having no active vehicle clears only the active source. The one made for this vehicle stays
    // and would be used again when it becomes active.
    QVERIFY(extension.cameraSource(_vehicle));
}

// The moc include below belongs to the Q_OBJECT class declared in this source file; without it the
// class would not link.
ZVT_VEHICLE_TEST_MAIN(CameraSourceTest)
#include "CameraSourceTest.moc"
