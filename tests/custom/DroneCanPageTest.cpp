// The DroneCAN setup page in the station's window against the simulated ArduPilot vehicle's DroneCAN bus: the
// remote-ID module monitor of the assembled station feeds the remote-ID manager; opening the page starts
// forwarding on bus 1 and closing it stops it; a node row enables "Write all parameters"; GNSS_MODE shows its
// bits; "Mavlink-CAN2" moves the forwarding to bus 2 and empties the node table.
#include "AutoConnectSettings.h"
#include "AutoPilotPlugin.h"
#include "DroneCANManager.h"
#include "DroneCANMonitor.h"
#include "DroneCan.h"
#include "DroneCanFact.h"
#include "DroneCanNodeInfo.h"
#include "LinkManager.h"
#include "MrvAPMDroneCanComponent.h"
#include "MrvAPMDroneCanComponentController.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RemoteIDManager.h"
#include "ScopedTimerScale.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

namespace {

// The number of MAV_CMD_CAN_FORWARD, compared with the command field of the COMMAND_LONG messages
// that the simulator received.
constexpr int kForwardCommand = 32000;

QString busNodes()
{
    // The order of the parameters matters: page() expects GNSS_MODE in table row 0 and GPS_RATE in
    // row 2. Node 20 sits on bus 1 and node 40 on bus 2, so the two buses have different content.
    const QJsonArray nodes{
        QJsonObject{{"id", 20}, {"bus", 1}, {"name", "net.telkaro.vexa-pro"},
                    {"params", QJsonArray{QJsonObject{{"name", "GNSS_MODE"}, {"type", "int"}, {"value", 5}},
                                          QJsonObject{{"name", "UAS_ID"}, {"type", "string"}, {"value", "X1"}},
                                          QJsonObject{{"name", "GPS_RATE"}, {"type", "real"}, {"value", 1.5}}}}},
        QJsonObject{{"id", 40}, {"bus", 2}, {"name", "org.example.bus2"}}};
    return QString::fromUtf8(QJsonDocument(nodes).toJson(QJsonDocument::Compact));
}

} // namespace

// Runs the assembled station against one simulated vehicle that the cases share. initTestCase()
// connects it and waits for its parameters, and cleanupTestCase() closes it. Qt Test runs the
// slots in the order of declaration, and this order counts: remoteIdModule() needs the remote-ID
// transmitter alive, while page() silences it for good. page() then works through the window and
// checks the result on both sides, in the controller and in what the simulator recorded.
class DroneCanPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void remoteIdModule();
    void page();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// MAV_CMD_CAN_FORWARD's param1 of each command from record index `from` on.
    QList<int> _forwardRequests(int from) const;

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
};

void DroneCanPageTest::initTestCase()
{
    QVERIFY(startStation());
    // Switched off before the links are removed, so that no UDP link is opened again by itself
    // while the station is being emptied.
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    for (const SharedLinkInterfacePtr &link : LinkManager::instance()->links()) {
        // The local shared pointer keeps the configuration alive while it is being removed by its
        // raw pointer.
        if (const SharedLinkConfigurationPtr config = link->linkConfiguration()) {
            LinkManager::instance()->removeConfiguration(config.get());
        }
    }
    // The old vehicles must be gone first, because the wait for vehicle 1 below could otherwise
    // find one of them instead of the simulated one.
    QVERIFY(VehicleTest::waitForNoVehicles());
    _sim = new ZvtSimVehicle;
    // The remote-ID transmitter's silence runs out at the short scale (its time-out is taken as the vehicle comes),
    // and the heartbeats keep the link for the case that runs short.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _config = VehicleTest::connectSimVehicle(
        *_sim, QStringList{"--autopilot", "ardupilot", "--with", "dronecan", "--with", "remote-id", "--dronecan", busNodes(),
                           "--param", "DID_ENABLE=1:UINT8", "--param", "CAN_P1_DRIVER=1:UINT8", "--param",
                           "CAN_P2_DRIVER=1:UINT8", "--param", "INS_ACCOFFS_X=0.5", "--param", "COMPASS_DEV_ID=97539:INT32",
                           "--param", "COMPASS_USE=1:INT8", "--param", "COMPASS_OFS_X=10"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    // The cases rely on loaded parameters, so the setup does not end before they are complete.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(15000));
    (void)dismissMessages(_window());
}

void DroneCanPageTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim, 1));
}

void DroneCanPageTest::cleanup()
{
    // Runs after each case, failed ones included. A dialog left open is closed here so that it
    // cannot disturb the next case, and the case that left it is reported.
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

QList<int> DroneCanPageTest::_forwardRequests(int from) const
{
    QList<int> params;
    const auto &all = _sim->received();
    // Returns the requests in the order of arrival, as bus numbers, with 0 for a stop. A start
    // index at or past the end gives an empty list.
    for (qsizetype i = from; i < all.size(); ++i) {
        if (all[i].name == QLatin1String("COMMAND_LONG") && all[i].number("command") == kForwardCommand) {
            params << int(all[i].number("param1"));
        }
    }
    return params;
}

void DroneCanPageTest::remoteIdModule()
{
    // The plug-in's monitor finds the module; the remote-ID manager reads it through the core plug-in.
    QVERIFY(DroneCan::instance());
    DroneCANMonitor *monitor = DroneCan::instance()->monitor(_vehicle);
    QVERIFY(monitor);
    // The waits follow the course of the scan: the module is found, its link is reported to the
    // remote-ID manager, its parameters are read, and then the monitor's manager stops running.
    QTRY_VERIFY_WITH_TIMEOUT(monitor->isFindedTargetDevice(), VehicleTest::protocolDeadline(10000));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->remoteIDManager()->commsGoodForCN(), VehicleTest::protocolDeadline(5000));
    QTRY_VERIFY_WITH_TIMEOUT(monitor->isParameterReady(), VehicleTest::protocolDeadline(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!monitor->droneCANManager()->running(), VehicleTest::protocolDeadline(5000));
    // X1 is the value that busNodes() gives node 20, so the parameter has come over the simulated
    // bus unchanged and as text.
    QCOMPARE(monitor->droneCANManager()->getFact("UAS_ID")->value(), QVariant(QStringLiteral("X1")));
}

void DroneCanPageTest::page()
{
    // The remote-ID transmitter's silence, and the node table emptied a bus change's delay after the bus was set.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // The remote-ID transmitter goes quiet, so that the monitor does not scan again (on bus 1) when its link
    // comes back while the page runs.
    QVERIFY(_sim->command(QStringLiteral(R"(rid-status {"rate":0})")));
    QTRY_VERIFY_WITH_TIMEOUT(!_vehicle->remoteIDManager()->commsGood(), VehicleTest::protocolDeadline(5000));
    // Losing the transmitter also resets the monitor's finding, so the module counts as absent
    // from here on.
    QVERIFY(!DroneCan::instance()->monitor(_vehicle)->isFindedTargetDevice());
    // Lets the traffic already under way arrive before the mark is taken, so that requests from
    // before the page do not count as the page's own.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    const int mark = _sim->receivedCount();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup"))));
    QQuickItem *loader = nullptr;
    // The macro evaluates the assignment again at every try, so the pointer holds the result of
    // the last search once the wait is over.
    QTRY_VERIFY((loader = find<QQuickItem>(_window(), QStringLiteral("setupPageLoader"))) != nullptr);
    QQuickItem *setupView = loader;
    // Climbs from the loader to the nearest ancestor that has this method; a negative index means
    // that the item lacks it. If none has it, the loop ends with null and the check below fails.
    while (setupView && setupView->metaObject()->indexOfMethod("showComponent(QVariant)") < 0) {
        setupView = setupView->parentItem();
    }
    QVERIFY(setupView);
    auto *component = new MrvAPMDroneCanComponent(_vehicle, qobject_cast<AutoPilotPlugin *>(_vehicle->autopilotPlugin()));
    // Gives the component an owner in C++. The QML engine does not take over an object that has a
    // parent, so it will not delete the component behind the test's back.
    component->setParent(this);
    QCOMPARE(component->name(), QStringLiteral("DroneCAN"));
    QCOMPARE(component->setupSource(), QUrl(QStringLiteral("qrc:/Plugins/DroneCan/qml/APMDroneCanComponent.qml")));
    QVERIFY(component->setupComplete());
    QVERIFY(!component->requiresSetup());
    QVERIFY(component->allowSetupWhileArmed() && component->allowSetupWhileFlying());
    // The method takes a QVariant, so the component is wrapped as a QObject pointer first; a call
    // with another argument type would not find the method.
    QVERIFY(QMetaObject::invokeMethod(setupView, "showComponent", Q_ARG(QVariant, QVariant::fromValue<QObject *>(component))));

    QQuickItem *page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = findVisible(_window(), QStringLiteral("droneCanSetup"))) != nullptr,
                             ZvtTest::scaledMs(5000));
    auto *controller = page->findChild<MrvAPMDroneCanComponentController *>(QStringLiteral("droneCanController"));
    QVERIFY(controller);
    // Opening the page must be enough to request forwarding for bus 1, with no further click.
    QTRY_VERIFY_WITH_TIMEOUT(_forwardRequests(mark).contains(1), ZvtTest::scaledMs(5000));
    QCOMPARE(controller->busNumber(), 1);

    // "Write all parameters" waits for a node row.
    QQuickItem *writeAll = findVisible(_window(), QStringLiteral("droneCanWriteAll"));
    QVERIFY(writeAll);
    QVERIFY(!writeAll->isEnabled());
    QQuickItem *cell = nullptr;
    // The row appears once the node has been heard on the bus, hence the wait. The click on it
    // selects index 0 and thereby enables the button.
    QTRY_VERIFY_WITH_TIMEOUT((cell = findVisible(_window(), QStringLiteral("droneCanNodeCell"))) != nullptr,
                             VehicleTest::protocolDeadline(3000));
    QVERIFY(click(_window(), cell));
    QTRY_COMPARE(controller->currentNodeInfoIndex(), 0);
    QVERIFY(writeAll->isEnabled());

    // All parameters of the node: GNSS_MODE 5 shows its bits.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("droneCanRetrieveAll"))));
    QTRY_VERIFY_WITH_TIMEOUT(controller->parameterReady(), VehicleTest::protocolDeadline(5000));
    // The three parameters that busNodes() gives node 20.
    QCOMPARE(controller->parameters()->count(), 3);
    QQuickItem *gnss = nullptr;
    // Cell names end in row and column, so 0_2 is the value of the first parameter and 0_1 its
    // name. 5 = 4 + 1 has bits 0 and 2 set, which the page shows as GPS and GALILEO.
    QTRY_VERIFY_WITH_TIMEOUT((gnss = findVisible(_window(), QStringLiteral("droneCanParameterCell_0_2"))) != nullptr,
                             ZvtTest::scaledMs(5000));
    QTRY_COMPARE(gnss->property("text").toString(), QStringLiteral("GPS,GALILEO"));
    QQuickItem *name = findVisible(_window(), QStringLiteral("droneCanParameterCell_0_1"));
    QVERIFY(name);
    QCOMPARE(name->property("text").toString(), QStringLiteral("GNSS_MODE"));

    // A float typed with a comma is refused with a message, and nothing goes to the node; a number is written.
    QQuickItem *rate = findVisible(_window(), QStringLiteral("droneCanParameterCell_2_1"));
    QVERIFY(rate);
    QCOMPARE(rate->property("text").toString(), QStringLiteral("GPS_RATE"));
    // The table must have been laid out and drawn before a point in it is computed, or the double
    // click could land beside the cell.
    QVERIFY(waitForFrame(_window()));
    QTest::mouseDClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(rate));
    QObject *editor = nullptr;
    QTRY_VERIFY((editor = shownPopup(_window(), QStringLiteral("droneCanParameterDialog"))) != nullptr);
    // Looks for the visible Save button in the dialog's footer by its text and clicks it. Returns
    // false if there is no footer or no such button, so the caller's check fails instead of
    // passing without a click.
    const auto save = [this, editor]() {
        auto *footer = editor->property("footer").value<QQuickItem *>();
        for (QQuickItem *button : footer ? footer->findChildren<QQuickItem *>() : QList<QQuickItem *>()) {
            if (button->isVisible() && button->property("text").toString() == QStringLiteral("Save")) {
                return click(_window(), button);
            }
        }
        return false;
    };
    // Collects the numbers that the simulated node was asked to store in GPS_RATE since the given
    // event index. Requests with a null value are skipped, as they carry no number.
    const auto written = [this](int from) {
        QList<double> values;
        for (const QJsonObject &event : _sim->events().mid(from)) {
            if (event.value("event").toString() == QLatin1String("dronecan-request") && event.value("name").toString() == QLatin1String("GPS_RATE")
                && !event.value("value").isNull()) {
                values << event.value("value").toDouble();
            }
        }
        return values;
    };
    const int beforeTypo = int(_sim->events().size());
    for (const QString &typo : {QStringLiteral("2,5"), QStringLiteral("1e"), QStringLiteral("0.5x")}) {
        QVERIFY(typeInto(_window(), findVisible(_window(), QStringLiteral("droneCanValueField")), typo));
        QVERIFY(save());
        QQuickItem *error = nullptr;
        // Waits for the text as well as for the item, because the message about the previous typo
        // may still be showing.
        QTRY_VERIFY((error = findVisible(_window(), QStringLiteral("droneCanEditorError"))) != nullptr
                    && error->property("text").toString() == QStringLiteral("Invalid value: \"%1\" is not a number.").arg(typo));
        QTRY_VERIFY(shownPopup(_window(), QStringLiteral("droneCanParameterDialog")));
        // A refusal keeps the dialog open with the typed text in it, so the user can correct the
        // entry instead of starting over.
        QCOMPARE(findVisible(_window(), QStringLiteral("droneCanValueField"))->property("text").toString(), typo);
    }
    QCOMPARE(shownIconSource(findVisible(_window(), QStringLiteral("droneCanReload"))),
             QUrl(QStringLiteral("qrc:/InstrumentValueIcons/reload.svg")));
    QVERIFY(saveLookShots(_window(), QStringLiteral("DroneCanPageTest-refused")));
    // An empty list proves something only after the pending traffic has arrived; without this step
    // a wrong write could still be on its way.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(written(beforeTypo), QList<double>());
    QCOMPARE(controller->manager()->getFact(QStringLiteral("GPS_RATE"))->value().toDouble(), 1.5);
    QVERIFY(typeInto(_window(), findVisible(_window(), QStringLiteral("droneCanValueField")), QStringLiteral("2.5")));
    QVERIFY(save());
    QTRY_VERIFY(!shownPopup(_window(), QStringLiteral("droneCanParameterDialog")));
    // The list is taken from before the typos, so a single 2.5 also confirms that none of them was
    // sent later.
    QTRY_COMPARE_WITH_TIMEOUT(written(beforeTypo), QList<double>{2.5}, VehicleTest::protocolDeadline(3000));

    // "Mavlink-CAN2": the next request carries bus 2, and the node table empties a moment later. (A keep-alive for
    // bus 1 that the vehicle had not answered yet may still be sent again first; none follows bus 2.)
    QQuickItem *combo = findVisible(_window(), QStringLiteral("droneCanBusCombo"));
    QVERIFY(combo);
    QCOMPARE(combo->property("currentIndex").toInt(), 0);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    const int beforeBus2 = _sim->receivedCount();
    // Emits the signal a user's choice would give, but does not move the combo box's own index.
    // Index 1 below therefore shows that the box follows the controller's bus number.
    QVERIFY(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 1)));
    QCOMPARE(controller->busNumber(), 2);
    QTRY_COMPARE(combo->property("currentIndex").toInt(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(_forwardRequests(beforeBus2).contains(2), VehicleTest::protocolDeadline(1000));
    const QList<int> afterSwitch = _forwardRequests(beforeBus2);
    // From the first 2 on, the requests must all be for bus 2. For 1, 2, 2 the rest is 2, 2,
    // compared with a list of 3 - 1 = 2 twos. A copy is used so that later arrivals cannot change
    // the sizes in between.
    QCOMPARE(afterSwitch.mid(afterSwitch.indexOf(2)), QList<int>(afterSwitch.size() - afterSwitch.indexOf(2), 2));
    QTRY_COMPARE_WITH_TIMEOUT(controller->currentNodeInfoIndex(), -1, VehicleTest::protocolDeadline(1000));
    // A negative index means that the node is unknown. With the table empty, the selection falls
    // back to -1, the parameters go too, and the button is disabled again.
    QTRY_VERIFY_WITH_TIMEOUT(controller->manager()->nodeInfoIndex(20) < 0, VehicleTest::protocolDeadline(1000));
    QCOMPARE(controller->parameters()->count(), 0);
    QVERIFY(!writeAll->isEnabled());

    // Closing the page stops the forwarding.
    QPointer<MrvAPMDroneCanComponentController> gone(controller);
    QVERIFY(QMetaObject::invokeMethod(setupView, "showSummary"));
    QTRY_VERIFY(gone.isNull());
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    const QList<int> requests = _forwardRequests(mark);
    // The list starts at the mark taken before the page was opened and holds the requests for both
    // buses; its last entry must be 0, the stop. The list cannot be empty, since the request for
    // bus 1 was seen above.
    QCOMPARE(requests.last(), 0);
}

ZVT_SCREEN_TEST_MAIN(DroneCanPageTest)

#include "DroneCanPageTest.moc"
