// The power page behind the core's power component, in the assembled station's window against the simulated
// ArduPilot vehicle on a one-power-port board (7000): one panel, the module found from the board, the voltage
// multiplier's adjustment from a measured voltage (written at once within 20 %, asked first beyond), and a module
// tile dragged onto the panel with the mouse; the vehicle's settings file lives on its card (python3-cbor2).
#include "AutoConnectSettings.h"
#include "BatterySettingsManager.h"
#include "FactGroup.h"
#include "LinkManager.h"
#include "MrvAPMBatteryGroup.h"
#include "MrvAPMBatteryManager.h"
#include "ParameterManager.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "ScreenTestSupport.h"
#include "SettingsCardFile.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

// The cases share one station, one simulated vehicle and its message record, and they run in the
// order declared. pageForOnePowerPort() opens the page that the next two cases work on.
// voltageMultiplierFromMeasurement() expects no earlier write of the multiplier, and
// dragModuleOntoPanel() puts 18 back. The last two cases build panels of their own and need only
// the window.
class PowerPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void pageForOnePowerPort();
    void voltageMultiplierFromMeasurement();
    void dragModuleOntoPanel();
    void panelTitles_data();
    void panelTitles();
    void secondPanelEnable();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    bool _dialogVisible(const QString &name) const;
    /// The values of the PARAM_SETs of this parameter the vehicle received, in order.
    QList<double> _sets(const QString &name) const;
    bool _adjust(const QString &measured);
    /// Scrolls the page so that the item is on screen, as a user does; false when it stays off.
    bool _scrollTo(QQuickItem *item);
    /// A battery panel of its own in the window, on a board of this product, with no battery manager.
    std::unique_ptr<QQuickItem> _panel(int panelNumber, int productID);

    // Served to the simulated vehicle as its FTP root, so a test can read from disk what the
    // station stored on the vehicle.
    QTemporaryDir _card;
    // Created in initTestCase() and handed to closeSimVehicle() together with the configuration in
    // cleanupTestCase().
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    // Stays null until the battery settings manager has a group for the vehicle, which
    // initTestCase() waits for.
    MrvAPMBatteryGroup *_group = nullptr;
};

void PowerPageTest::initTestCase()
{
    QVERIFY(startStation());
    QVERIFY(SettingsCardFile::available());
    // Switched off before the links are removed, or the station could open a UDP link again and
    // bring in another vehicle.
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    for (const SharedLinkInterfacePtr &link : LinkManager::instance()->links()) {
        if (const SharedLinkConfigurationPtr config = link->linkConfiguration()) {
            LinkManager::instance()->removeConfiguration(config.get());
        }
    }
    // A vehicle left over from an earlier link must be gone before the simulated one connects.
    QVERIFY(VehicleTest::waitForNoVehicles());
    // The board number sits in the upper 16 bits of the version field: 7000 * 65536 = 458752000.
    // The voltage of 12.0 is the divisor in the multiplier calculation later on.
    QStringList options{"--autopilot", "ardupilot", "--ftp-root", _card.path(), "--rate", "4", "--telemetry", "BATTERY_STATUS",
                        "--set", QStringLiteral("autopilotVersion.boardVersion=%1").arg(7000u << 16), "--set",
                        "state.battery.voltage=12.0", "--set", "state.battery.current=2.0"};
    // Starting values the cases count on: both pins at -1, so that writing the board's pins is a
    // real change, the multiplier at 18, and the second monitor off.
    for (const char *parameter : {"FRAME_CLASS=1:INT8", "FRAME_TYPE=1:INT8", "BATT_MONITOR=4:INT8", "BATT_CAPACITY=5000",
                                  "BATT_ARM_VOLT=10.5", "BATT_VOLT_MULT=18", "BATT_AMP_PERVLT=24", "BATT_AMP_OFFSET=0",
                                  "BATT_VOLT_PIN=-1:INT8", "BATT_CURR_PIN=-1:INT8", "BATT2_MONITOR=0:INT8"}) {
        options << "--param" << QString::fromLatin1(parameter);
    }
    _sim = new ZvtSimVehicle;
    _config = VehicleTest::connectSimVehicle(*_sim, options);
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    // The parameters have to be loaded before the battery group can be expected; the group must
    // then finish its own first run, so that no case starts in the middle of it.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(30000));
    QTRY_VERIFY_WITH_TIMEOUT((_group = BatterySettingsManager::instance()->getBatteryGroup(_vehicle)) != nullptr,
                             ZvtTest::scaledMs(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!_group->running(), ZvtTest::scaledMs(30000));
    (void)dismissMessages(_window());
}

void PowerPageTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim, 1));
}

// Runs after each case and data row, failed ones too. It closes what is still open, so that a
// dialog cannot block the next case, and fails the case that left it there.
void PowerPageTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

// A dialog not created yet counts as not visible, so callers can poll before it exists. The
// negative form also holds for a dialog that was never created.
bool PowerPageTest::_dialogVisible(const QString &name) const
{
    QObject *dialog = _window()->findChild<QObject *>(name);
    return dialog && dialog->property("visible").toBool();
}

// Syncs with the simulator first, so that messages already sent are in its record. The list covers
// the whole run and is not reset between cases, which is why callers compare its size or look at
// its last value.
QList<double> PowerPageTest::_sets(const QString &name) const
{
    (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
    QList<double> values;
    for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("PARAM_SET"))) {
        if (m.text(QStringLiteral("param_id")) == name) {
            values << m.number(QStringLiteral("param_value"));
        }
    }
    return values;
}

// Reaches the page through the view and setup buttons, as a user would, and leaves it open for the
// following cases.
void PowerPageTest::pageForOnePowerPort()
{
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup"))));
    QQuickItem *button = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((button = findVisible(_window(), QStringLiteral("setupButton_Power"))) != nullptr,
                             ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), button));
    QQuickItem *page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = findVisible(_window(), QStringLiteral("powerSetup"))) != nullptr, ZvtTest::scaledMs(5000));
    QQuickItem *groupPanel = find<QQuickItem>(page, QStringLiteral("batteryGroupPanel"));
    QVERIFY(groupPanel);
    // The panel can appear before it may be used, so the case waits for it to be enabled and then
    // checks that it shows the same group object the test holds.
    QTRY_VERIFY_WITH_TIMEOUT(groupPanel->isEnabled(), ZvtTest::scaledMs(10000));
    QCOMPARE(groupPanel->property("batteryGroup").value<QObject *>(), _group);

    // Product 7 has one power port: one panel, titled with its number.
    QQuickItem *title = findVisible(_window(), QStringLiteral("batteryPanelTitle1"));
    QVERIFY(title);
    QCOMPARE(title->property("text").toString(), QStringLiteral("Power 1"));
    QVERIFY(!findVisible(_window(), QStringLiteral("batteryPanel2")));
    QCOMPARE(find<QQuickItem>(page, QStringLiteral("batteryGroupTitle"))->property("text").toString(),
             QStringLiteral("Telkaro Power Management"));

    // The analog module of the board, found from its monitor type; its tile is highlighted.
    QCOMPARE(_group->battery1()->activeIndex(), 6);
    QQuickItem *name = findVisible(_window(), QStringLiteral("batteryActiveName1"));
    QVERIFY(name);
    QCOMPARE(name->property("text").toString(), QStringLiteral("Zephrin"));
    int tiles = 0;
    // Nine indices are tried and eight must have a visible tile. A tile that is not visible is
    // skipped, so the highlight is compared only for those on the page.
    for (int i = 0; i < 9; i++) {
        if (QQuickItem *tile = findVisible(_window(), QStringLiteral("batteryTile_%1").arg(i))) {
            tiles++;
            QCOMPARE(tile->property("highlighted").toBool(), i == 6);
        }
    }
    QCOMPARE(tiles, 8);
    // The board's pins go into the pin parameters; the change needs a reboot, which the user leaves for later.
    QTRY_COMPARE_WITH_TIMEOUT(_sets(QStringLiteral("BATT_VOLT_PIN")), QList<double>{9}, ZvtTest::scaledMs(5000));
    // The whole list is compared, so one single write of the pin is expected.
    QTRY_COMPARE_WITH_TIMEOUT(_sets(QStringLiteral("BATT_CURR_PIN")), QList<double>{8}, ZvtTest::scaledMs(5000));
    QTRY_VERIFY_WITH_TIMEOUT(_dialogVisible(QStringLiteral("rebootMessageDialog")), ZvtTest::scaledMs(5000));
    // Choosing to reboot later keeps the vehicle connected for the remaining cases.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("rebootLaterButton"))));
    QTRY_VERIFY(!_dialogVisible(QStringLiteral("rebootMessageDialog")));
    QVERIFY(findVisible(_window(), QStringLiteral("factEditor_BATT_VOLT_MULT")));
    QVERIFY(findVisible(_window(), QStringLiteral("factEditor_BATT_CAPACITY")));
    // The pins come from the board, and the page offers no editor for the voltage pin.
    QVERIFY(!findVisible(_window(), QStringLiteral("factEditor_BATT_VOLT_PIN")));
}

// Needs the power page open, because the flickable is looked up in the window. Returns false for a
// null item and for one too large to fit into the view.
bool PowerPageTest::_scrollTo(QQuickItem *item)
{
    auto *flickable = find<QQuickItem>(_window(), QStringLiteral("powerSetupFlickable"));
    if (!item || !flickable) {
        return false;
    }
    const QRectF view = flickable->mapRectToScene(QRectF(0, 0, flickable->width(), flickable->height()));
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (!view.contains(rect)) {
        // Moves the content by the distance between the two centres. With contentY at 0, the item
        // centred at 700 and the view at 300, the target is 400. If the content is only 300 taller
        // than the view, the target is cut to 300, and the item ends up at 400, off centre but on
        // screen.
        const double contentY = flickable->property("contentY").toDouble() + rect.center().y() - view.center().y();
        // Content shorter than the view would give a negative limit, while qBound needs its upper
        // bound to be no less than the lower one.
        const double maxY = qMax(0.0, flickable->property("contentHeight").toDouble() - flickable->height());
        flickable->setProperty("contentY", qBound(0.0, contentY, maxY));
    }
    // The view's rectangle is still valid after scrolling, but the item has moved and is mapped
    // again once a frame has been drawn.
    return waitForFrame(_window())
           && view.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
}

// Opens the calculator from the page, enters the measured voltage and presses its OK button. An
// empty string presses OK without typing. The result says only that the steps worked; whether a
// value was written, or the dialog stayed open, is for the caller to check.
bool PowerPageTest::_adjust(const QString &measured)
{
    QQuickItem *adjust = findVisible(_window(), QStringLiteral("batteryVoltMultAdjust1"));
    if (!_scrollTo(adjust) || !click(_window(), adjust)
        || !QTest::qWaitFor([this]() { return _dialogVisible(QStringLiteral("batteryCalcDialog1")); }, ZvtTest::scaledMs(5000))) {
        return false;
    }
    QQuickItem *field = nullptr;
    // The dialog can report itself visible before its field can be found, hence a second wait. The
    // lambda stores the field it finds for the typing below.
    if (!QTest::qWaitFor([this, &field]() { return (field = findVisible(_window(), QStringLiteral("batteryCalcMeasured1"))); },
                         ZvtTest::scaledMs(5000))) {
        return false;
    }
    if (!measured.isEmpty() && !typeInto(_window(), field, measured)) {
        return false;
    }
    return click(_window(), findVisible(_window(), QStringLiteral("batteryCalcOk1")));
}

void PowerPageTest::voltageMultiplierFromMeasurement()
{
    // Returns 0.0 as long as the vehicle has no battery0 group, so the wait below can poll before
    // the first battery message has arrived.
    const auto voltage = [this]() {
        FactGroup *battery = _vehicle->factGroupNames().contains(QStringLiteral("battery0"))
                                 ? _vehicle->getFactGroup(QStringLiteral("battery0")) : nullptr;
        return battery ? battery->getFact(QStringLiteral("voltage"))->rawValue().toDouble() : 0.0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(voltage() - 12.0) < 0.01, ZvtTest::scaledMs(10000));
    Fact *multiplier = _vehicle->parameterManager()->getParameter(-1, QStringLiteral("BATT_VOLT_MULT"));

    // An empty entry keeps the dialog open.
    QVERIFY(_adjust(QString()));
    // Gives the dialog a frame in which it could close, otherwise the check could pass too early.
    QVERIFY(waitForFrame(_window()));
    QVERIFY(_dialogVisible(QStringLiteral("batteryCalcDialog1")));
    QTest::keyClick(_window(), Qt::Key_Escape);
    QTRY_VERIFY(!_dialogVisible(QStringLiteral("batteryCalcDialog1")));

    // 12.6 V measured, 12.0 V on the vehicle, 18.0: 18.9 at once.
    QVERIFY(_adjust(QStringLiteral("12.6")));
    // 12.6 * 18 / 12.0 = 18.9. The measurement is 5 % above the vehicle's voltage, inside the
    // limit, so one message goes out and no question appears.
    QTRY_VERIFY_WITH_TIMEOUT(!_sets(QStringLiteral("BATT_VOLT_MULT")).isEmpty(), ZvtTest::scaledMs(5000));
    QCOMPARE(_sets(QStringLiteral("BATT_VOLT_MULT")).size(), 1);
    QVERIFY(qAbs(_sets(QStringLiteral("BATT_VOLT_MULT")).first() - 18.9) < 1e-4);
    // Waits for the station's own copy of the parameter, because the next calculation starts from
    // 18.9 and not from 18.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(multiplier->rawValue().toDouble() - 18.9) < 1e-4, ZvtTest::scaledMs(5000));
    QVERIFY(!_dialogVisible(QStringLiteral("batteryCalcConfirm1")));

    // 15.0 V is 25 % off: asked first, written on "Ok".
    QVERIFY(_adjust(QStringLiteral("15.0")));
    QTRY_VERIFY_WITH_TIMEOUT(_dialogVisible(QStringLiteral("batteryCalcConfirm1")), ZvtTest::scaledMs(5000));
    // Still one message: nothing may be sent while the question is open.
    QCOMPARE(_sets(QStringLiteral("BATT_VOLT_MULT")).size(), 1);
    QQuickItem *ok = nullptr;
    QTRY_VERIFY((ok = findVisible(_window(), QStringLiteral("batteryCalcConfirm1Yes"))) != nullptr);
    QCOMPARE(ok->property("text").toString(), QStringLiteral("Ok"));
    QVERIFY(click(_window(), ok));
    QTRY_COMPARE_WITH_TIMEOUT(_sets(QStringLiteral("BATT_VOLT_MULT")).size(), 2, ZvtTest::scaledMs(5000));
    // 15.0 * 18.9 / 12.0 = 23.625. The simulated voltage stays at 12.0 although the multiplier has
    // changed.
    QVERIFY(qAbs(_sets(QStringLiteral("BATT_VOLT_MULT")).last() - 15.0 * 18.9 / 12.0) < 1e-3);
}

void PowerPageTest::dragModuleOntoPanel()
{
    QQuickItem *tile = findVisible(_window(), QStringLiteral("batteryTile_4"));
    QQuickItem *drop = findVisible(_window(), QStringLiteral("batteryDropArea1"));
    QVERIFY(tile && drop);
    // Scrolling comes before the two points are taken, since it moves the tile in the scene.
    QVERIFY(_scrollTo(tile));
    const QPoint from = scenePoint(tile);
    const QPoint to = scenePoint(drop);
    // The drag ends at a fixed point in the window, so a drop area outside it could not be reached
    // with the mouse.
    QVERIFY2(QRect(QPoint(0, 0), _window()->size()).contains(to), "the tile and the drop area are on screen together");

    QTest::mousePress(_window(), Qt::LeftButton, Qt::NoModifier, from);
    const int steps = 12;
    // Moves in small steps with a frame after each, so that the drag can start and the drop area
    // sees the pointer arrive. Each point is computed from the start, so rounding does not add up,
    // and step 12 lands exactly on the target.
    for (int i = 1; i <= steps; i++) {
        QTest::mouseMove(_window(), from + (to - from) * i / steps);
        QVERIFY(waitForFrame(_window()));
    }
    QTest::mouseRelease(_window(), Qt::LeftButton, Qt::NoModifier, to);

    MrvAPMBatteryManager *manager = _group->battery1();
    QTRY_COMPARE_WITH_TIMEOUT(manager->activeIndex(), 4, ZvtTest::scaledMs(5000));
    // The index changes first and the manager then carries out its setup; the parameters and the
    // card are checked only after it has stopped.
    QTRY_VERIFY_WITH_TIMEOUT(!manager->running(), ZvtTest::scaledMs(20000));
    QCOMPARE(manager->state(), MrvAPMBatteryManager::SetupStateNone);
    QTRY_COMPARE(findVisible(_window(), QStringLiteral("batteryActiveName1"))->property("text").toString(),
                 QStringLiteral("Wrenlow"));
    // The vehicle runs the analog monitor already: the module's multipliers are written too.
    QVERIFY(qAbs(_sets(QStringLiteral("BATT_VOLT_MULT")).last() - 18.0) < 1e-4);
    // The vehicle started with 24, so its parameter value would prove nothing; only the recorded
    // message shows that the multiplier was sent. last() skips values recorded earlier in the run.
    QVERIFY(qAbs(_sets(QStringLiteral("BATT_AMP_PERVLT")).last() - 24.0) < 1e-4);
    Mrv::RemoteSettings *settings = RemoteSettingsManager::instance()->getRemoteSettings(_vehicle);
    // The file on the card is complete only once saving has ended, so reading it earlier could
    // show old content.
    QTRY_VERIFY(!settings->saving());
    const QJsonObject card = SettingsCardFile::read(_card.path() + SettingsCardFile::cardPath);
    // The file is keyed by the vehicle's sn(). The whole array is compared, so a second entry or
    // an additional field would fail.
    QCOMPARE(card.value(_vehicle->sn()).toObject().value("powers"),
             QJsonValue(QJsonArray{QJsonObject{{"name", "Wrenlow"}, {"reboot", false}}}));
}

// Compiles a small QML document in the station's own engine, with a plain QtObject in place of the
// flight controller, so titles can be checked for products the simulated vehicle does not have.
// Returns null, with the QML errors logged, when creation fails; callers check for that.
std::unique_ptr<QQuickItem> PowerPageTest::_panel(int panelNumber, int productID)
{
    QQmlComponent component(qmlEngine(_window()));
    component.setData(QStringLiteral("import QtQuick\nimport \"qrc:/Plugins/BatterySettingsManager/qml\"\n"
                                     "BatteryPanel { panelNumber: %1; width: 600; height: 400\n"
                                     "flightController: QtObject { property int productID: %2; property bool isTelkaro: false }\n}")
                          .arg(panelNumber)
                          .arg(productID)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/panel-test.qml")));
    std::unique_ptr<QQuickItem> panel(qobject_cast<QQuickItem *>(component.create()));
    if (!panel) {
        qWarning() << component.errorString();
        return panel;
    }
    // Sets only the visual parent. The unique_ptr stays the owner, and the panel leaves the window
    // when the pointer goes out of scope.
    panel->setParentItem(_window()->contentItem());
    // Lies above the station's own page, so that clicks reach this panel.
    panel->setZ(1000);
    return panel;
}

void PowerPageTest::panelTitles_data()
{
    QTest::addColumn<int>("productID");
    QTest::addColumn<QString>("title1");
    QTest::addColumn<QString>("title2");
    // The title depends on both the product and the panel number: plain numbers for no product and
    // for 8, the letters C and A for 5 and 6, and C1 and C2 for 9 to 11.
    QTest::newRow("no product") << 0 << "Power 1" << "Power 2";
    QTest::newRow("5") << 5 << "Power C" << "Power A";
    QTest::newRow("6") << 6 << "Power C" << "Power A";
    QTest::newRow("8") << 8 << "Power 1" << "Power 2";
    QTest::newRow("9") << 9 << "Power C1" << "Power C2";
    QTest::newRow("10") << 10 << "Power C1" << "Power C2";
    QTest::newRow("11") << 11 << "Power C1" << "Power C2";
}

void PowerPageTest::panelTitles()
{
    QFETCH(int, productID);
    QFETCH(QString, title1);
    QFETCH(QString, title2);
    const std::unique_ptr<QQuickItem> first = _panel(1, productID);
    const std::unique_ptr<QQuickItem> second = _panel(2, productID);
    QVERIFY(first && second);
    // The object name ends in the panel's number, so each title is looked up in its own panel
    // under a different name.
    QCOMPARE(find<QQuickItem>(first.get(), QStringLiteral("batteryPanelTitle1"))->property("text").toString(), title1);
    QCOMPARE(find<QQuickItem>(second.get(), QStringLiteral("batteryPanelTitle2"))->property("text").toString(), title2);
}

void PowerPageTest::secondPanelEnable()
{
    // Without a module, "Enable" and "Disable" only show and hide the second panel's content.
    const std::unique_ptr<QQuickItem> panel = _panel(2, 0);
    QVERIFY(panel);
    QQuickItem *button = find<QQuickItem>(panel.get(), QStringLiteral("batteryEnable2"));
    QQuickItem *area = find<QQuickItem>(panel.get(), QStringLiteral("batteryDropArea2"));
    QVERIFY(button && area);
    // The second panel starts with its content hidden, so the first click has to show it.
    QVERIFY(!area->isVisible());
    QCOMPARE(button->property("text").toString(), QStringLiteral("Enable"));
    QVERIFY(click(_window(), button));
    QTRY_VERIFY(area->isVisible());
    QCOMPARE(button->property("text").toString(), QStringLiteral("Disable"));
    QVERIFY(click(_window(), button));
    QTRY_VERIFY(!area->isVisible());
    // With no module set up there is nothing to confirm, so hiding the content must not ask.
    QVERIFY(!_dialogVisible(QStringLiteral("batteryDisableDialog2")));
}

ZVT_SCREEN_TEST_MAIN(PowerPageTest)
#include "PowerPageTest.moc"
