// The operation-management settings page in the assembled station's window under Xvfb: listed only in the CN
// region, with the simulated ArduPilot vehicle, the service's stand-in and remote-ID broadcasts fed through the
// registry. Edits are written trimmed, the keys are masked, the activation button follows its rules, the reason
// dialog sends the chosen type's text, the UPIC list is the broadcasts plus the current UPIC, and ten presses open
// the maintenance dialog. A connection that a failed case left half made is made anew.
#include "AutoConnectSettings.h"
#include "Fact.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "OpenDroneID.h"
#include "OpenDroneIDManager.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RemoteIDSettings.h"
#include "RemoteIdScanner.h"
#include "RemoteIdTestFrames.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "UDPConfiguration.h"
#include "UomServiceStandIn.h"
#include "UomSettings.h"
#include "UomSpecification.h"
#include "UomSpecificationSettings.h"
#include "UomVerifyManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"

#include <QtCore/QDateTime>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>

#include <functional>
#include <tuple>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QtTest>
#include <QtQml/QQmlExpression>
#include <QtQml/QQmlContext>

using namespace ScreenTest;

namespace {

const QString kKeyId = QStringLiteral("0123456789abcdeffedcba9876543210");
const QString kPageTitle = QStringLiteral("UOM Specification");

} // namespace

class UomPageScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void listedOnlyInCnRegion();
    void halfMadeConnectionIsMadeAgain();
    void editsWrittenTrimmedAndKeysMasked();
    void activationButtonRules_data();
    void activationButtonRules();
    void reasonDialogSendsTypeText();
    void integrationTestingDeactivatesAtOnce();
    void upicChoices();
    void tenPressesOpenParameterEditor();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    UomSpecification *_plugin() const { return UomSpecification::instance(); }
    QQuickItem *_settingsView() const { return find(_window(), QStringLiteral("settingsView")); }
    QQuickItem *_page() const { return find(_window(), QStringLiteral("uomSpecificationSetup")); }
    QQuickItem *_item(const QString &name) const { return _page() ? find(_page(), name) : nullptr; }
    bool _listed() const { return find(_window(), QStringLiteral("settingsPage_") + kPageTitle) != nullptr; }
    void _openPage();
    /// Scrolls the page so that the item shows, and waits for the frame.
    void _reveal(QQuickItem *item);
    /// Starts the simulated vehicle and the station's link to it.
    void _startVehicleLink();
    /// The vehicle connected with its parameters, card and operation-management objects read; a case stops when
    /// this failed (QTest::currentTestFailed()). What a failed attempt left is dropped first.
    void _connectVehicle();
    /// Removes the station's link, its vehicle and the simulated vehicle.
    void _dropVehicle();
    /// _connectVehicle() and _openPage(): false when either failed.
    bool _connectAndOpen();
    bool _enabled(const char *buttonName) const;
    /// A press and release at each point in turn, all delivered before the station runs any timer: a loaded
    /// machine cannot spread them past the page's window between presses. The points differ, as a hand's
    /// presses do (the page takes a press at the same point and moment for one press offered twice).
    void _pressAtOnce(const QList<QPoint> &points)
    {
        for (const QPoint &at : points) {
            const QPointF global = _window()->mapToGlobal(QPointF(at));
            // As QTest::mouseClick gives them, without its run of the events after each: time stamps too far
            // apart for a double click.
            QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
            qt_handleMouseEvent(_window(), at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                                Qt::NoModifier, QTest::lastMouseTimestamp);
            qt_handleMouseEvent(_window(), at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                                Qt::NoModifier, QTest::lastMouseTimestamp);
        }
    }

    UomServiceStandIn _service{kKeyId};
    ZvtSimVehicle _sim;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    UomVerifyManager *_verify = nullptr;
    UomSettings *_uom = nullptr;
};

void UomPageScreenTest::_openPage()
{
    QVERIFY(QMetaObject::invokeMethod(_window(), "showView", Q_ARG(QVariant, QStringLiteral("settings"))));
    QVariant shown;
    QVERIFY(QMetaObject::invokeMethod(_settingsView(), "showPage", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, kPageTitle)));
    QVERIFY(shown.toBool());
    QTRY_VERIFY(_page() && _page()->isVisible());
    QVERIFY(waitForFrame(_window()));
}

void UomPageScreenTest::_reveal(QQuickItem *item)
{
    QVERIFY(item);
    QQuickItem *page = _page();
    QQuickItem *content = page->property("contentItem").value<QQuickItem *>();
    const QPointF inContent = content->mapFromItem(item, QPointF(0, 0));
    const double top = qMax(0.0, inContent.y() - page->height() / 3);
    page->setProperty("contentY", qMin(top, qMax(0.0, page->property("contentHeight").toDouble() - page->height())));
    QVERIFY(waitForFrame(_window()));
}

bool UomPageScreenTest::_enabled(const char *buttonName) const
{
    QQuickItem *button = _item(QLatin1String(buttonName));
    return button && button->isEnabled();
}

void UomPageScreenTest::initTestCase()
{
    QVERIFY(_service.listen());
    {
        QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
        const QVariantMap keys = _service.settingsKeys();
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            settings->setValue(it.key(), it.value());
        }
        settings->setValue(QStringLiteral("UomSpecification/RequestApiTime/minInterval"), 0);
        settings->setValue(QStringLiteral("RemoteIdScanner/startTiming"), 2);
        // No auto-connect link on the usual UDP port: any vehicle on the machine that sends there (another
        // test's) would join the simulated one as vehicle 1.
        settings->setValue(QStringLiteral("AutoConnect/autoConnectUDP"), false);
    }
    QVERIFY(startStation(QSize(1600, 1040)));
    QVERIFY(!SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->rawValue().toBool());
    QCOMPARE(LinkManager::instance()->links().size(), 0);
    QVERIFY(_plugin());
}

void UomPageScreenTest::cleanupTestCase()
{
    _dropVehicle();
}

void UomPageScreenTest::init()
{
    // The page counts presses across the cases; each case starts its own count, so that the clicks of one case
    // never add up with the next's to the maintenance dialog.
    if (QQuickItem *page = _page()) {
        page->setProperty("_uomPresses", 0);
    }
}

void UomPageScreenTest::cleanup()
{
    // A failed case may have left a vehicle half connected, whose messages keep coming: the next case starts anew.
    if (QTest::currentTestFailed()) {
        _dropVehicle();
    }
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void UomPageScreenTest::_startVehicleLink()
{
    const quint16 stationPort = VehicleTest::freePort();
    QVERIFY(_sim.start({"--udp", "0", "--udp-target", QStringLiteral("127.0.0.1:%1").arg(stationPort), "--rate", "0",
                        "--autopilot", "ardupilot"}));
    auto *config = new UDPConfiguration(QStringLiteral("SimLink"));
    config->setDynamic(true);
    config->setLocalPort(stationPort);
    config->addHost(QStringLiteral("127.0.0.1"), _sim.port());
    _config = LinkManager::instance()->_appendConfiguration(config);
    QVERIFY(LinkManager::instance()->createConnectedLink(_config, false));
}

void UomPageScreenTest::_dropVehicle()
{
    _vehicle = nullptr;
    _verify = nullptr;
    _uom = nullptr;
    LinkManager::instance()->disconnectAll();
    _config.reset();
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->vehicles()->count() == 0, ZvtTest::scaledMs(15000));
    if (_sim.isRunning()) {
        QVERIFY(_sim.stop());
    }
}

void UomPageScreenTest::_connectVehicle()
{
    SettingsManager::instance()->remoteIDSettings()->region()->setRawValue(2);
    QVERIFY(_plugin()->settings());
    if (_vehicle) {
        return;
    }
    if (_sim.isRunning() || _config) {
        _dropVehicle();
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    _startVehicleLink();
    if (QTest::currentTestFailed()) {
        return;
    }
    Vehicle *vehicle = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((vehicle = MultiVehicleManager::instance()->getVehicleById(1)), ZvtTest::scaledMs(15000));
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(60000));
    Mrv::RemoteSettings *card = RemoteSettingsManager::instance()->getRemoteSettings(vehicle);
    QVERIFY(card);
    QTRY_VERIFY_WITH_TIMEOUT(card->isLoaded() && !card->loading(), ZvtTest::scaledMs(30000));
    UomSpecificationSettings *settings = _plugin()->settings();
    QTRY_VERIFY_WITH_TIMEOUT(settings->getDataBaseManager(vehicle), ZvtTest::scaledMs(10000));
    _service.setAnswer(UomServiceStandIn::verifyPath, R"({"code":200,"body":{"value":0}})");
    _verify = settings->obtainUomVerifyManager(vehicle);
    _uom = settings->obtainUomSettings(vehicle);
    QVERIFY(_verify && _uom);
    _verify->setProducerId(QStringLiteral("P-1"));
    _verify->setKeyId(kKeyId);
    _verify->setSn(QStringLiteral("UPIC-PAGE"));
    QTRY_COMPARE_WITH_TIMEOUT(_verify->registerStatus(), UomVerifyManager::RegisteredStatus, ZvtTest::scaledMs(10000));
    _plugin()->setActiveVehicleIndex(0);
    QCOMPARE(_plugin()->activeVehicle(), vehicle);
    _vehicle = vehicle;
}

bool UomPageScreenTest::_connectAndOpen()
{
    _connectVehicle();
    if (!QTest::currentTestFailed()) {
        _openPage();
    }
    return !QTest::currentTestFailed();
}

void UomPageScreenTest::listedOnlyInCnRegion()
{
    Fact *region = SettingsManager::instance()->remoteIDSettings()->region();
    region->setRawValue(0);
    QVERIFY(QMetaObject::invokeMethod(_window(), "showView", Q_ARG(QVariant, QStringLiteral("settings"))));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(find(_window(), QStringLiteral("settingsPage_Limit")));
    QVERIFY(!_listed());
    region->setRawValue(2);
    QVERIFY(_plugin()->settings());
    QTRY_VERIFY(_listed());

    // No vehicle yet: empty fields, the buttons disabled, no current UPIC row.
    _openPage();
    QCOMPARE(_item(QStringLiteral("uomProducerId"))->property("text").toString(), QString());
    QCOMPARE(_item(QStringLiteral("uomAppKey"))->property("text").toString(), QString());
    QVERIFY(!_enabled("uomActivationButton"));
    QVERIFY(!_enabled("uomRefreshButton"));
    QCOMPARE(_item(QStringLiteral("uomUpicField"))->property("currentIndex").toInt(), -1);
    QCOMPARE(_item(QStringLiteral("uomRegistrationStatus"))->property("text").toString(), QStringLiteral("Unknown"));
    QCOMPARE(_item(QStringLiteral("uomActiveState"))->property("text").toString(), QStringLiteral("Unknown"));
    region->setRawValue(1);
    QTRY_VERIFY(!_listed());
    region->setRawValue(2);
    QTRY_VERIFY(_listed());
}

void UomPageScreenTest::halfMadeConnectionIsMadeAgain()
{
    // As a case leaves it that failed while the vehicle connected: the simulated vehicle and the link up, the
    // vehicle there, the rest not read.
    _startVehicleLink();
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->getVehicleById(1), ZvtTest::scaledMs(15000));
    QVERIFY(!_vehicle);
    QVERIFY(_connectAndOpen());
    QVERIFY(_vehicle && _verify && _uom);
    QCOMPARE(MultiVehicleManager::instance()->vehicles()->count(), 1);
    QCOMPARE(LinkManager::instance()->links().size(), 1);
}

void UomPageScreenTest::editsWrittenTrimmedAndKeysMasked()
{
    if (!_connectAndOpen()) {
        return;
    }
    QQuickItem *producer = _item(QStringLiteral("uomProducerId"));
    // The page finds the vehicle's objects by the vehicle; a serial number still finds them by text.
    QTRY_COMPARE(_page()->property("verifyManager").value<QObject *>(), _verify);
    QCOMPARE(_page()->property("uomSettings").value<QObject *>(), _uom);
    QQmlExpression bySerial(qmlContext(_page()), _page(), QStringLiteral("serviceSettings.getUomSettings(vehicle.sn)"));
    QCOMPARE(bySerial.evaluate().value<QObject *>(), _uom);
    QTRY_COMPARE(producer->property("text").toString(), QStringLiteral("P-1"));
    _reveal(producer);
    QVERIFY(typeInto(_window(), producer, QStringLiteral("  P-2  ")));
    QTRY_COMPARE(_verify->producerId(), QStringLiteral("P-2"));
    QTRY_COMPARE(producer->property("text").toString(), QStringLiteral("P-2"));

    // The keys show masked until their eye is clicked; typed with blanks, they are stored without.
    QQuickItem *keyId = _item(QStringLiteral("uomKeyId"));
    QCOMPARE(keyId->property("text").toString(), kKeyId);
    QCOMPARE(keyId->property("echoMode").toInt(), 2);  // TextInput.Password
    QVERIFY(click(_window(), _item(QStringLiteral("uomKeyIdReveal"))));
    QTRY_COMPARE(keyId->property("echoMode").toInt(), 0);  // TextInput.Normal
    QVERIFY(click(_window(), _item(QStringLiteral("uomKeyIdReveal"))));
    QTRY_COMPARE(keyId->property("echoMode").toInt(), 2);
    QVERIFY(typeInto(_window(), keyId, QStringLiteral(" ") + kKeyId + QStringLiteral("  ")));
    QTRY_COMPARE(keyId->property("text").toString(), kKeyId);
    QCOMPARE(_verify->keyId(), kKeyId);

    for (const auto &[name, typed, read] : QList<std::tuple<QString, QString, std::function<QString()>>>{
             {QStringLiteral("uomUscCode"), QStringLiteral(" 91110000MA00000000 "), [this]() { return _uom->manufacturerID(); }},
             {QStringLiteral("uomAppId"), QStringLiteral("  app-7"), [this]() { return _uom->appId(); }},
             {QStringLiteral("uomAppKey"), QStringLiteral("secret-key  "), [this]() { return _uom->appKey(); }},
             {QStringLiteral("uomModel"), QStringLiteral(" M 300 "), [this]() { return _uom->uasModel(); }},
             {QStringLiteral("uomRegistrationMarkField"), QStringLiteral(" UAS1234 "), [this]() { return _uom->uasID(); }}}) {
        QQuickItem *field = _item(name);
        QVERIFY2(field, qPrintable(name));
        _reveal(field);
        QVERIFY2(typeInto(_window(), field, typed), qPrintable(name));
        QTRY_COMPARE(read(), typed.trimmed());
    }
    QCOMPARE(_item(QStringLiteral("uomAppKey"))->property("echoMode").toInt(), 2);
    // A mark of the wrong length is flagged; eight characters after "UAS" are not.
    QTRY_VERIFY(_item(QStringLiteral("uomRegistrationMarkWarning"))->isVisible());
    _uom->setUasID(QStringLiteral("UAS12345678"));
    QTRY_VERIFY(!_item(QStringLiteral("uomRegistrationMarkWarning"))->isVisible());
}

void UomPageScreenTest::activationButtonRules_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("enabled");
    const int registered = UomVerifyManager::RegisteredStatus;
    const QString mark = QStringLiteral("UAS12345678");
    QTest::newRow("registered") << registered << int(UomVerifyManager::NoError) << mark << true;
    QTest::newRow("answer error") << registered << int(UomVerifyManager::ResponseError) << mark << true;
    QTest::newRow("network error") << registered << int(UomVerifyManager::NetworkError) << mark << true;
    QTest::newRow("no module") << registered << int(UomVerifyManager::RIDNotFoundError) << mark << false;
    QTest::newRow("incomplete") << registered << int(UomVerifyManager::InvalidError) << mark << false;
    QTest::newRow("unregistered") << int(UomVerifyManager::UnRegisteredStatus) << int(UomVerifyManager::NoError) << mark << false;
    QTest::newRow("cancelled") << int(UomVerifyManager::Deactivated) << int(UomVerifyManager::NoError) << mark << false;
    QTest::newRow("unknown") << int(UomVerifyManager::UnknownStatus) << int(UomVerifyManager::NoError) << mark << false;
    QTest::newRow("no mark") << registered << int(UomVerifyManager::NoError) << QString() << false;
}

void UomPageScreenTest::activationButtonRules()
{
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(QString, mark);
    QFETCH(bool, enabled);
    if (!_connectAndOpen()) {
        return;
    }
    QTRY_VERIFY(_verify->reportActiveStateApiEnabled());
    _verify->setActived(false);
    _uom->setUasID(mark);
    _verify->setRegisterStatus(UomVerifyManager::RegisterStatus(status));
    _verify->setErrorType(UomVerifyManager::ErrorType(error));
    QQuickItem *button = _item(QStringLiteral("uomActivationButton"));
    QCOMPARE(button->property("text").toString(), QStringLiteral("Activate"));
    QTRY_COMPARE(button->isEnabled(), enabled);
    const QString state = _item(QStringLiteral("uomActiveState"))->property("text").toString();
    QCOMPARE(state, error == UomVerifyManager::NoError && status != UomVerifyManager::UnRegisteredStatus
                        ? QStringLiteral("Not activated") : QStringLiteral("Unknown"));
    const QStringList statusTexts{"Unknown", "Unregistered", "Registered", "Cancelled"};
    QCOMPARE(_item(QStringLiteral("uomRegistrationStatus"))->property("text").toString(), statusTexts.at(status));
    // The red line shows the failure unless it is the missing module's (shown above the group instead).
    QCOMPARE(_item(QStringLiteral("uomVerifyError"))->isVisible(),
             error != UomVerifyManager::NoError && error != UomVerifyManager::RIDNotFoundError);
    QCOMPARE(_item(QStringLiteral("uomModuleError"))->isVisible(), error == UomVerifyManager::RIDNotFoundError);
    _verify->setErrorType(UomVerifyManager::NoError);
    _verify->setRegisterStatus(UomVerifyManager::RegisteredStatus);
    _uom->setUasID(QStringLiteral("UAS12345678"));
}

void UomPageScreenTest::reasonDialogSendsTypeText()
{
    if (!_connectAndOpen()) {
        return;
    }
    _service.setAnswer(UomServiceStandIn::activePath, R"({"code":200,"body":{"token":"T-42","value":2}})");
    _service.setAnswer(UomServiceStandIn::cancelPath, R"({"code":200,"body":{"value":3}})");
    _uom->setUasID(QStringLiteral("UAS12345678"));
    _verify->setErrorType(UomVerifyManager::NoError);
    _verify->setRegisterStatus(UomVerifyManager::RegisteredStatus);
    _verify->setActived(true);
    QTRY_VERIFY(_verify->reportActiveStateApiEnabled() && _verify->cancelRegisterApiEnabled());
    QQuickItem *button = _item(QStringLiteral("uomActivationButton"));
    QTRY_COMPARE(button->property("text").toString(), QStringLiteral("Cancel activation"));
    QTRY_VERIFY(button->isEnabled());
    _reveal(button);
    _service.clear();
    QVERIFY(click(_window(), button));

    QObject *dialog = _page()->property("reasonDialog").value<QObject *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Cancel activation reason"));
    QCOMPARE(_service.count(), 0);
    QQuickItem *content = dialog->property("contentItem").value<QQuickItem *>();
    QQuickItem *type = find(content, QStringLiteral("uomReasonType"));
    QQuickItem *description = find(content, QStringLiteral("uomReasonDescription"));
    QCOMPARE(type->property("currentIndex").toInt(), 0);
    QCOMPARE(description->property("text").toString(), QStringLiteral(" "));
    // The second type, chosen from the list; the description left at its blank.
    QVERIFY(waitForFrame(_window()));
    QVERIFY(click(_window(), type));
    QQuickItem *choice = nullptr;
    QTRY_VERIFY([&]() {
        for (QQuickItem *item : items(_window(), QString())) {
            if (item->inherits("QQuickItemDelegate") && item->isVisible()
                && item->property("text").toString().startsWith(QStringLiteral("Change of ownership"))) {
                choice = item;
                return true;
            }
        }
        return false;
    }());
    QVERIFY(click(_window(), choice));
    QTRY_COMPARE(type->property("currentIndex").toInt(), 1);
    QQuickItem *footer = dialog->property("footer").value<QQuickItem *>();
    QVERIFY(click(_window(), find(footer, QStringLiteral("uomReasonConfirm"))));
    QTRY_VERIFY(!dialog->property("opened").toBool());

    const QString typeText = QStringLiteral("Change of ownership (such as sale, transfer or gift, etc.)");
    QCOMPARE(_verify->cancelReason(), typeText);
    QCOMPARE(_verify->cancelType(), 1);
    // On the wire: the de-activation, then the cancellation with the type's code and text.
    QTRY_COMPARE_WITH_TIMEOUT(_service.count(UomServiceStandIn::cancelPath), 1, ZvtTest::scaledMs(10000));
    const QList<UomServiceStandIn::Received> active = _service.received(UomServiceStandIn::activePath);
    QCOMPARE(active.size(), 1);
    QCOMPARE(active.first().body.value(QStringLiteral("STATE")).toString(), QStringLiteral("2"));
    const QJsonObject cancel = _service.received(UomServiceStandIn::cancelPath).first().body;
    QCOMPARE(cancel.value(QStringLiteral("REASON")).toString(), typeText);
    QCOMPARE(cancel.value(QStringLiteral("TYPE")).toString(), QStringLiteral("3"));
    QCOMPARE(cancel.value(QStringLiteral("TOKEN")).toString(), QStringLiteral("T-42"));
    QTRY_COMPARE(_verify->registerStatus(), UomVerifyManager::Deactivated);
    QVERIFY(!_verify->actived());
}

void UomPageScreenTest::integrationTestingDeactivatesAtOnce()
{
    if (!_connectAndOpen()) {
        return;
    }
    UomSpecificationSettings *settings = _plugin()->settings();
    settings->setIntegrationTesting(true);
    _service.setAnswer(UomServiceStandIn::activePath, R"({"code":200,"body":{"value":2}})");
    _uom->setUasID(QStringLiteral("UAS12345678"));
    _verify->setErrorType(UomVerifyManager::NoError);
    _verify->setRegisterStatus(UomVerifyManager::RegisteredStatus);
    _verify->setActived(true);
    QTRY_VERIFY(_verify->reportActiveStateApiEnabled());
    QQuickItem *button = _item(QStringLiteral("uomActivationButton"));
    QTRY_COMPARE(button->property("text").toString(), QStringLiteral("Cancel activation(Not cancel registration)"));
    QTRY_VERIFY(_item(QStringLiteral("uomCancelRegistrationButton"))->isVisible());
    QVERIFY(_item(QStringLiteral("uomGcsLocationType"))->isVisible());
    _reveal(button);
    QTRY_VERIFY(button->isEnabled());
    _service.clear();
    QVERIFY(click(_window(), button));
    QTRY_COMPARE_WITH_TIMEOUT(_service.count(UomServiceStandIn::activePath), 1, ZvtTest::scaledMs(10000));
    QCOMPARE(_service.received().first().body.value(QStringLiteral("STATE")).toString(), QStringLiteral("2"));
    QVERIFY(!_page()->property("reasonDialog").value<QObject *>()->property("opened").toBool());
    QTRY_VERIFY(!_verify->actived());
    settings->setIntegrationTesting(false);
    QTRY_VERIFY(!_item(QStringLiteral("uomCancelRegistrationButton"))->isVisible());
}

void UomPageScreenTest::upicChoices()
{
    using namespace RemoteIdTestFrames;
    if (!_connectAndOpen()) {
        return;
    }
    Mrv::remote_id::OpenDroneIDManager *registry = RemoteIdScanner::instance()->openDroneIDMgr();
    registry->removeAll();
    const qulonglong now = qulonglong(QDateTime::currentMSecsSinceEpoch());
    registry->onReceiveData(frame(gbAircraft("GB-0001", "12345678", 30.5, 120.25, 88)), now,
                            QStringLiteral("DD:00:00:00:00:01"), 0, -50, QStringLiteral("BT"));
    registry->onReceiveData(frame(pack({basicId(1, 2, "ASTM-2")})), now, QStringLiteral("DD:00:00:00:00:02"), 0, -50,
                            QStringLiteral("BT"));
    QCOMPARE(registry->openDroneIDList()->count(), 2);
    registry->record(1)->setIsMy(true);
    _uom->setSn(QStringLiteral("CUR-UPIC"));

    QQuickItem *field = _item(QStringLiteral("uomReportUpicField"));
    QVERIFY(field);
    auto rows = [this]() { return _page()->property("upicRows").toList(); };
    QTRY_COMPARE(rows().size(), 3);
    QStringList upics;
    for (const QVariant &row : rows()) {
        upics << row.toMap().value(QStringLiteral("upic")).toString();
    }
    QCOMPARE(upics, QStringList({"GB-0001", "ASTM-2", "CUR-UPIC"}));
    QCOMPARE(rows().at(0).toMap().value(QStringLiteral("uasId")).toString(), QStringLiteral("UAS12345678"));
    QCOMPARE(field->property("currentIndex").toInt(), 2);
    QCOMPARE(field->property("editText").toString(), QStringLiteral("CUR-UPIC"));
    QVERIFY(field->isEnabled());

    // The list as the operator sees it: the own aircraft marked.
    _reveal(field);
    QVERIFY(waitForFrame(_window()));
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(field, 0.95, 0.5));
    QList<QQuickItem *> shown;
    QTRY_VERIFY([&]() {
        shown.clear();
        for (QQuickItem *row : items(_window(), QStringLiteral("uomUpicRow"))) {
            if (row->isVisible()) {
                shown << row;
            }
        }
        return shown.size() == 3;
    }());
    QStringList texts;
    for (QQuickItem *row : shown) {
        texts << row->property("text").toString();
    }
    QCOMPARE(texts, QStringList({"GB-0001", "ASTM-2 (Is My)", "CUR-UPIC"}));
    // Choosing the GB broadcast takes its UPIC and registration mark.
    QVERIFY(click(_window(), shown.first()));
    QTRY_COMPARE(_uom->sn(), QStringLiteral("GB-0001"));
    QCOMPARE(_verify->sn(), QStringLiteral("GB-0001"));
    QCOMPARE(_uom->uasID(), QStringLiteral("UAS12345678"));
    QTRY_COMPARE(rows().size(), 2);
    QTRY_COMPARE(field->property("currentIndex").toInt(), 0);

    // A typed UPIC is written trimmed to both objects and becomes the appended row.
    QQuickItem *editor = field->property("contentItem").value<QQuickItem *>();
    QVERIFY(typeInto(_window(), editor, QStringLiteral("  NEW-9  ")));
    QTRY_COMPARE(_uom->sn(), QStringLiteral("NEW-9"));
    QCOMPARE(_verify->sn(), QStringLiteral("NEW-9"));
    QTRY_COMPARE(rows().size(), 3);
    QTRY_COMPARE(field->property("currentIndex").toInt(), 2);
    QCOMPARE(field->property("editText").toString(), QStringLiteral("NEW-9"));
    registry->removeAll();
    QTRY_COMPARE(rows().size(), 1);
}

void UomPageScreenTest::tenPressesOpenParameterEditor()
{
    if (!_connectAndOpen()) {
        return;
    }
    UomSpecificationSettings *settings = _plugin()->settings();
    QObject *editor = _page()->property("parameterEditor").value<QObject *>();
    QVERIFY(editor);
    QQuickItem *producer = _item(QStringLiteral("uomProducerId"));
    _reveal(producer);
    QQuickItem *view = _page();
    // Presses on the page's margin, each a pixel below the one before.
    const auto margin = [this](int count) {
        QList<QPoint> points;
        for (int i = 0; i < count; ++i) {
            points << scenePoint(_page(), 0.98, 0.5) + QPoint(0, i);
        }
        return points;
    };
    // Nine presses and a pause start the count again.
    QVERIFY(waitForFrame(_window()));
    _pressAtOnce(margin(9));
    QCOMPARE(view->property("_uomPresses").toInt(), 9);
    QTRY_COMPARE(view->property("_uomPresses").toInt(), 0);
    QVERIFY(!editor->property("opened").toBool());
    // Ten presses, the last ones on a field, which still takes them: nothing runs between the ninth and the tenth.
    QVERIFY(waitForFrame(_window()));
    _pressAtOnce(margin(8) << scenePoint(producer, 0.4));
    QVERIFY(producer->hasActiveFocus());
    QVERIFY(!editor->property("opened").toBool());
    _pressAtOnce({scenePoint(producer, 0.6)});
    QTRY_VERIFY(editor->property("opened").toBool());
    QCOMPARE(editor->property("title").toString(), QStringLiteral("Parameter Editor"));

    // Its boxes start from the settings; OK writes the three.
    QQuickItem *content = editor->property("contentItem").value<QQuickItem *>();
    QQuickItem *send = find(content, QStringLiteral("uomSendCheck"));
    QQuickItem *activation = find(content, QStringLiteral("uomActivationCheck"));
    QQuickItem *bind = find(content, QStringLiteral("uomForceBindCheck"));
    QCOMPARE(send->property("checked").toBool(), settings->enabledSend());
    QCOMPARE(activation->property("checked").toBool(), settings->needToActive());
    QCOMPARE(bind->property("checked").toBool(), settings->forceBind());
    const bool sendBefore = settings->enabledSend();
    QVERIFY(click(_window(), send));
    QTRY_COMPARE(send->property("checked").toBool(), !sendBefore);
    QCOMPARE(settings->enabledSend(), sendBefore);
    QVERIFY(QMetaObject::invokeMethod(editor, "accept"));
    QTRY_COMPARE(settings->enabledSend(), !sendBefore);
    settings->setEnabledSend(sendBefore);
}

ZVT_SCREEN_TEST_MAIN(UomPageScreenTest)

#include "UomPageScreenTest.moc"
