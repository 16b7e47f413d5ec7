// The parameter lock's dialogs, the parameter reset's dialogs, the ADS-B page's rate, the camera source group
// and the plan view's altitude corrector in the assembled station's real window, with the simulated ArduPilot
// vehicle over UDP on 127.0.0.1 (its SD card in a directory) and terrain heights given to the plan's legs by the
// test.
#include "ADSBVehicleManagerSettings.h"
#include "AdsbApm.h"
#include "AltitudeCorrector.h"
#include "AutoConnectSettings.h"
#include "CameraSource.h"
#include "CameraSourceExtension.h"
#include "FlightPathSegment.h"
#include "LinkManager.h"
#include "MissionAltitudeCorrector.h"
#include "MissionController.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ParamsAuth.h"
#include "ParamsExt.h"
#include "PlanMasterController.h"
#include "PluginsRegistry.h"
#include "ScopedTimerScale.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "SimpleMissionItem.h"
#include "UDPConfiguration.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"
#include "ZvtUdpAutoConnect.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QUdpSocket>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <functional>

using namespace ScreenTest;

// Loads the pages' QML into the running station's window, works them with mouse and keyboard, and
// checks both the plugins' state and the commands that reach a simulated vehicle. One station, one
// vehicle link and one simulator serve the whole run, so plugin settings and received commands
// carry over from one test function to the next. Setup connects the vehicle and lays a host
// surface over the window; the pages are created on that surface and remembered, which is also how
// their popups are found by name. Cleanup deletes them after each function. The altitude test
// instead uses the station's own plan view, with terrain answers that the test releases itself.
class MrvParamsScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void lockFirstUse_data();
    void lockFirstUse();
    void closePasswordTurnsLockOff();
    void toolsMenuEnablesAndChanges();
    void resetDialogsAndFileFilters();
    void adsbPageRate();
    void cameraSourceGroup();
    void altitudeCorrectorInPlanView();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    template<typename T>
    T *_plugin() const
    {
        // Returns the first registered plugin of the asked type, or null when there is none, so
        // the callers check the result before they use it.
        for (PluginsBase *plugin : PluginsRegistry::instance()->plugins()) {
            if (auto *found = qobject_cast<T *>(plugin)) {
                return found;
            }
        }
        return nullptr;
    }
    /// Creates the QML file's item over the whole window; deleted after the test function.
    QQuickItem *_create(const QString &url, const QVariantMap &properties = {});
    QObject *_popup(const QString &name) const;
    bool _popupVisible(const QString &name) const
    {
        // A popup that can't be found and one that is closed both give false.
        QObject *popup = _popup(name);
        return popup && popup->property("visible").toBool();
    }
    bool _clickNamed(const QString &name) { return click(_window(), findVisible(_window(), name)); }
    bool _type(const QString &name, const QString &text) { return typeInto(_window(), findVisible(_window(), name), text); }
    QString _text(const QString &name) const
    {
        // A missing item gives a text that names it, so a failed comparison tells which object
        // name was not found instead of showing an empty string.
        QQuickItem *item = find(_window(), name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    /// The lock of a fresh installation, its first dialog open.
    QQuickItem *_freshLock();
    /// COMMAND_LONG frames of this command the vehicle received, after the vehicle received all sent so far.
    QList<ZvtSimVehicle::Message> _commands(int command);

    ZvtSimVehicle _sim;
    // Shared with the link manager, which hands this pointer back when the configuration is added.
    SharedLinkConfigurationPtr _config;
    // Served to the station as the vehicle's SD card. It starts empty, so a file found in it later
    // was put there during this run.
    QTemporaryDir _card;
    // Borrowed from the vehicle manager; the test does not delete it.
    Vehicle *_vehicle = nullptr;
    QQuickItem *_host = nullptr;
    // Pages made by the running test function, in creation order. The guarded pointers turn null
    // when a page is deleted elsewhere, so cleanup can't delete one twice.
    QList<QPointer<QObject>> _created;
    ParamsAuth *_auth = nullptr;
    // The plan's legs: answered at once with this height, or held back while _holdTerrain.
    double _terrainHeight = 0;
    // Read when a leg asks for its terrain: setting it to false does not release the answers
    // already held.
    bool _holdTerrain = false;
    QList<std::function<void()>> _heldTerrain;
};

void MrvParamsScreensTest::initTestCase()
{
    QVERIFY(_card.isValid());
    QVERIFY(startStation());
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    // Replaces the terrain lookup of the plan's legs, so that heights and their time of arrival
    // are the test's choice. It is installed before the plan view is used, since a leg asks for
    // its heights as soon as it needs them.
    FlightPathSegment::setTerrainPathQueryFactory(
        [this](const QGeoCoordinate &, const QGeoCoordinate &, QObject *context,
               const FlightPathSegment::TerrainPathCallback &callback) -> QObject * {
            // The query goes with its segment, also when its answer never comes.
            auto *query = new QObject(context);
            // A held answer can outlive its leg, for example when the plan is changed meanwhile.
            // The guard is null then and the callback, which belongs to the deleted leg, is not
            // called.
            const QPointer<QObject> guard(query);
            // Taken when the query is made: a later change of the height does not alter answers
            // already on their way.
            const double height = _terrainHeight;
            auto send = [guard, height, callback]() {
                if (guard) {
                    callback(true, 50, 50, QList<double>(5, height));
                    guard->deleteLater();
                }
            };
            if (_holdTerrain) {
                _heldTerrain.append(send);
            } else {
                // The answer comes from the event loop, after the factory has returned the query
                // to its caller. With the query as the timer's context, deleting the query also
                // drops the answer.
                QTimer::singleShot(0, query, send);
            }
            return query;
        });

    // Each side needs the other's port. The station's is picked first, because the simulator takes
    // it as a start argument; the simulator chooses its own (port 0), which is read back for the
    // link's host once it runs.
    const quint16 stationPort = VehicleTest::freePort();
    // The command set to go unanswered is the one that cameraSourceGroup sends, which lets that
    // test see the button wait and then recover.
    QVERIFY(_sim.start({"--udp", "0", "--udp-target", QStringLiteral("127.0.0.1:%1").arg(stationPort), "--rate", "0",
                        "--autopilot", "ardupilot", "--command", "534=never", "--ftp-root", _card.path()}));
    auto *config = new UDPConfiguration(QStringLiteral("SimLink"));
    config->setDynamic(true);
    config->setLocalPort(stationPort);
    config->addHost(QStringLiteral("127.0.0.1"), _sim.port());
    _config = LinkManager::instance()->_appendConfiguration(config);
    QVERIFY(LinkManager::instance()->createConnectedLink(_config, false));
    // The assignment is part of the polled condition: it is repeated until the vehicle with id 1
    // exists, and the next lines can rely on a pointer that is not null.
    QTRY_VERIFY_WITH_TIMEOUT((_vehicle = MultiVehicleManager::instance()->getVehicleById(1)), ZvtTest::scaledMs(15000));
    // Loading the parameters takes the longest, hence the larger limit. The pages are tested
    // against a vehicle that is fully loaded and active.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(60000));
    QTRY_COMPARE_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), _vehicle, ZvtTest::scaledMs(5000));
    (void)dismissMessages(_window());

    _auth = _plugin<ParamsAuth>();
    QVERIFY(_auth);
    // The pages stand on a surface of their own, as in the station's views: while one is there, a press none of its
    // controls takes (a disabled button's) stops there and never reaches the fly view below.
    QQmlComponent surface(zvtApp()->qmlEngine());
    surface.setData("import QtQuick\nMouseArea { enabled: children.length > 0 }", QUrl());
    _host = qobject_cast<QQuickItem *>(surface.create());
    QVERIFY2(_host, qPrintable(surface.errorString()));
    _host->setParentItem(_window()->contentItem());
    _host->setSize(_window()->size());
    // Above the station's own views, so that clicks at a page's position reach the page.
    _host->setZ(1000);
}

// Runs after each test function, also after a failed one. The pages go first, so what is then
// reported as left open belongs to the window itself and not to a page that was about to be
// deleted.
void MrvParamsScreensTest::cleanup()
{
    for (const QPointer<QObject> &object : std::as_const(_created)) {
        delete object.data();
    }
    _created.clear();
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void MrvParamsScreensTest::cleanupTestCase()
{
    // The surface is the test's own, not a child of the window.
    delete _host;
    _host = nullptr;
    // The vehicle goes away with its link, so the pointer is cleared before disconnecting.
    _vehicle = nullptr;
    LinkManager::instance()->disconnectAll();
    QVERIFY(_sim.stop());
}

// The properties are set while the item is being created, so bindings and completion handlers
// already see them. On a QML error, or when the root is not a visual item, the errors are logged
// and null is returned. The item joins the list that _popup searches and cleanup empties; an item
// made in another way has to be added to that list by hand.
QQuickItem *MrvParamsScreensTest::_create(const QString &url, const QVariantMap &properties)
{
    QQmlComponent component(zvtApp()->qmlEngine(), QUrl(url));
    QObject *object = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qWarning() << component.errors();
        delete object;
        return nullptr;
    }
    item->setParentItem(_host);
    _created.append(item);
    return item;
}

QObject *MrvParamsScreensTest::_popup(const QString &name) const
{
    // Searches below the created pages and not the whole window. If two pages hold a popup of the
    // same name, the one created first is found.
    for (const QPointer<QObject> &object : _created) {
        if (object) {
            if (QObject *popup = object->findChild<QObject *>(name)) {
                return popup;
            }
        }
    }
    return nullptr;
}

// The result covers the whole run and not just the current test function. Tests therefore note the
// size before an action and look at what lies beyond it, or at the last entry.
QList<ZvtSimVehicle::Message> MrvParamsScreensTest::_commands(int command)
{
    (void)VehicleTest::syncToSimVehicle(_sim, _vehicle);
    QList<ZvtSimVehicle::Message> found;
    for (const ZvtSimVehicle::Message &m : _sim.received(QStringLiteral("COMMAND_LONG"))) {
        if (m.number(QStringLiteral("command")) == command) {
            found.append(m);
        }
    }
    return found;
}

// The plugin's state outlives a test function, so whatever an earlier one left is overwritten
// here. That has to happen before the page is created, because the page decides by this state
// which dialog to open: with the lock on and no password set up, it is the one for setting a
// password. Returns null when the page fails to load or the dialog does not open in time.
QQuickItem *MrvParamsScreensTest::_freshLock()
{
    _auth->setAuthEnabled(true);
    _auth->setAuthEveryTime(true);
    _auth->setIsSetupPwd(false);
    _auth->setPassword(QString());
    QQuickItem *lock = _create(QStringLiteral("qrc:/Plugins/ParamsAuth/qml/ParamsAuthLock.qml"));
    if (!lock || !QTest::qWaitFor([this]() { return _popupVisible(QStringLiteral("paramsAuthSetDialog")); }, ZvtTest::scaledMs(5000))) {
        return nullptr;
    }
    return lock;
}

// An empty error marks the row in which the password is accepted; the others name the message that
// must appear.
void MrvParamsScreensTest::lockFirstUse_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("error");
    QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("   ") << QStringLiteral("Password cannot be empty!");
    QTest::newRow("confirmation differs") << QStringLiteral("pw1") << QStringLiteral("pw2") << QStringLiteral("Passwords do not match!");
    // Blanks around a new password are dropped.
    QTest::newRow("set") << QStringLiteral("  pw1 ") << QStringLiteral("pw1") << QString();
}

void MrvParamsScreensTest::lockFirstUse()
{
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, error);
    // A control of the page under the lock.
    QQmlComponent pageComponent(zvtApp()->qmlEngine());
    pageComponent.setData("import QtQuick.Controls\nButton { objectName: \"pageButton\"; property int clicks: 0; "
                          "x: 10; y: 10; width: 200; height: 60; onClicked: clicks++ }", QUrl());
    auto *pageButton = qobject_cast<QQuickItem *>(pageComponent.create());
    QVERIFY(pageButton);
    // The button is put on the host before the lock is created. Siblings of equal z are stacked in
    // the order they were added, so the lock's cover lies above the button.
    pageButton->setParentItem(_host);
    // Built from inline QML and not through _create, so it has to be registered here to be deleted
    // after the function.
    _created.append(pageButton);
    QQuickItem *lock = _freshLock();
    QVERIFY(lock);
    QVERIFY(findVisible(_window(), QStringLiteral("paramsAuthCover")));
    // The cover takes the page's clicks.
    QVERIFY(click(_window(), pageButton));
    QCOMPARE(pageButton->property("clicks").toInt(), 0);
    QCOMPARE(_text(QStringLiteral("paramsAuthSetDialogAccept")), QStringLiteral("Set Password"));
    QCOMPARE(_text(QStringLiteral("paramsAuthSetDialogReject")), QStringLiteral("Close Password"));
    QVERIFY(_type(QStringLiteral("paramsAuthSetPassword"), password));
    QVERIFY(_type(QStringLiteral("paramsAuthSetConfirm"), confirm));
    QVERIFY(_clickNamed(QStringLiteral("paramsAuthSetDialogAccept")));
    // A refused password must leave everything as it was: the dialog still open and no password
    // set up. The unlocking steps below apply to the accepted row alone.
    if (!error.isEmpty()) {
        QTRY_COMPARE(_text(QStringLiteral("paramsAuthSetDialogError")), error);
        QVERIFY(_popupVisible(QStringLiteral("paramsAuthSetDialog")));
        QVERIFY(!_auth->isSetupPwd());
        return;
    }
    // Setting a password does not unlock the page: the lock goes on to ask for the password just
    // set.
    QTRY_VERIFY(_popupVisible(QStringLiteral("paramsAuthViewDialog")));
    QVERIFY(!_popupVisible(QStringLiteral("paramsAuthSetDialog")));
    QVERIFY(_auth->isSetupPwd());
    // What is stored differs from the text that was typed.
    QVERIFY(_auth->password() != QStringLiteral("pw1"));

    // As typed: the blank makes it wrong.
    QVERIFY(_type(QStringLiteral("paramsAuthViewPassword"), QStringLiteral("pw1 ")));
    QVERIFY(_clickNamed(QStringLiteral("paramsAuthViewDialogAccept")));
    QTRY_COMPARE(_text(QStringLiteral("paramsAuthViewDialogError")), QStringLiteral("Incorrect password!"));
    QVERIFY(lock->property("locked").toBool());
    // Unlocked, asked again next time, the lock kept for the next start.
    QVERIFY(_type(QStringLiteral("paramsAuthViewPassword"), QStringLiteral("pw1")));
    QVERIFY(_clickNamed(QStringLiteral("paramsAuthViewDialogAccept")));
    QTRY_VERIFY(!_popupVisible(QStringLiteral("paramsAuthViewDialog")));
    QVERIFY(!lock->property("locked").toBool());
    QVERIFY(!findVisible(_window(), QStringLiteral("paramsAuthCover")));
    QVERIFY(click(_window(), pageButton));
    // Exactly one click: the earlier one was swallowed by the cover and not kept for later.
    QCOMPARE(pageButton->property("clicks").toInt(), 1);
    QVERIFY(_auth->authEnabled());
    QVERIFY(_auth->authEveryTime());
    QVERIFY(_auth->verify(QStringLiteral("pw1"), true, true));
}

// Refusing to set a password switches the lock off as a whole instead of leaving the page shut:
// nothing is stored, and the setting affects pages created later as well.
void MrvParamsScreensTest::closePasswordTurnsLockOff()
{
    QQuickItem *lock = _freshLock();
    QVERIFY(lock);
    QVERIFY(_clickNamed(QStringLiteral("paramsAuthSetDialogReject")));
    QTRY_VERIFY(!_popupVisible(QStringLiteral("paramsAuthSetDialog")));
    QVERIFY(!lock->property("locked").toBool());
    QVERIFY(!_auth->authEnabled());
    QVERIFY(!_auth->isSetupPwd());
    QVERIFY(_auth->password().isEmpty());
    // A new page stays open.
    QQuickItem *next = _create(QStringLiteral("qrc:/Plugins/ParamsAuth/qml/ParamsAuthLock.qml"));
    QVERIFY(next);
    // That a dialog does not open can't be waited for as a condition. Two drawn frames give the
    // new page time to open one before the checks.
    QVERIFY(waitForFrame(_window()));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(!next->property("locked").toBool());
    QVERIFY(!_popupVisible(QStringLiteral("paramsAuthViewDialog")));
}

// Goes through the menu entry's three cases in turn: no password yet, lock on with a password, and
// lock off with a password. Each part starts from the state the one before it left, so their order
// matters.
void MrvParamsScreensTest::toolsMenuEnablesAndChanges()
{
    QQuickItem *lock = _freshLock();
    QVERIFY(lock);
    QVERIFY(_clickNamed(QStringLiteral("paramsAuthSetDialogReject")));
    QTRY_VERIFY(!_popupVisible(QStringLiteral("paramsAuthSetDialog")));
    QQuickItem *entry = _create(QStringLiteral("qrc:/Plugins/ParamsAuth/qml/ParamsAuthMenuItem.qml"),
                                {{QStringLiteral("lock"), QVariant::fromValue<QObject *>(lock)}});
    QVERIFY(entry);
    QCOMPARE(entry->property("text").toString(), QStringLiteral("Enable password verification"));

    // No password yet: a new one.
    QVERIFY(click(_window(), entry));
    QTRY_VERIFY(_popupVisible(QStringLiteral("paramsAuthEnableDialog")));
    QVERIFY(_clickNamed(QStringLiteral("paramsAuthEnableDialogAccept")));
    QTRY_COMPARE(_text(QStringLiteral("paramsAuthEnableDialogError")), QStringLiteral("Password cannot be empty!"));
    QVERIFY(_type(QStringLiteral("paramsAuthEnablePassword"), QStringLiteral("new1")));
    QVERIFY(_type(QStringLiteral("paramsAuthEnableConfirm"), QStringLiteral("new2")));
    QVERIFY(_clickNamed(QStringLiteral("paramsAuthEnableDialogAccept")));
    QTRY_COMPARE(_text(QStringLiteral("paramsAuthEnableDialogError")), QStringLiteral("Passwords do not match!"));
    // Just the confirmation is typed again: after a mismatch the dialog stays open and keeps the
    // password field's text.
    QVERIFY(_type(QStringLiteral("paramsAuthEnableConfirm"), QStringLiteral("new1")));
    QVERIFY(_clickNamed(QStringLiteral("paramsAuthEnableDialogAccept")));
    QTRY_VERIFY(!_popupVisible(QStringLiteral("paramsAuthEnableDialog")));
    QVERIFY(_auth->authEnabled());
    QVERIFY(_auth->isSetupPwd());
    // The entry is the same item as before; its text follows the plugin's state without the page
    // being created anew.
    QCOMPARE(entry->property("text").toString(), QStringLiteral("Change Password"));

    QVERIFY(click(_window(), entry));
    QTRY_VERIFY(_popupVisible(QStringLiteral("paramsAuthChangeDialog")));
    // Each row holds the original password, the new one, its confirmation and the expected error.
    // The first row's new password would be valid, so its error can come from the original alone.
    // Neighbouring rows expect different messages, so a message left from the previous attempt
    // can't satisfy the wait.
    const QList<QStringList> attempts = {
        {QStringLiteral("wrong"), QStringLiteral("x2"), QStringLiteral("x2"), QStringLiteral("Incorrect password!")},
        {QStringLiteral("new1"), QStringLiteral("  "), QStringLiteral(""), QStringLiteral("Password cannot be empty!")},
        {QStringLiteral("new1"), QStringLiteral("x2"), QStringLiteral("x3"), QStringLiteral("Passwords do not match!")},
    };
    for (const QStringList &attempt : attempts) {
        QVERIFY(_type(QStringLiteral("paramsAuthChangeOriginal"), attempt.at(0)));
        QVERIFY(_type(QStringLiteral("paramsAuthChangeNew"), attempt.at(1)));
        QVERIFY(_type(QStringLiteral("paramsAuthChangeConfirm"), attempt.at(2)));
        QVERIFY(_clickNamed(QStringLiteral("paramsAuthChangeDialogAccept")));
        QTRY_COMPARE(_text(QStringLiteral("paramsAuthChangeDialogError")), attempt.at(3));
    }
    QVERIFY(_type(QStringLiteral("paramsAuthChangeOriginal"), QStringLiteral("new1")));
    QVERIFY(_type(QStringLiteral("paramsAuthChangeNew"), QStringLiteral("x2")));
    QVERIFY(_type(QStringLiteral("paramsAuthChangeConfirm"), QStringLiteral("x2")));
    QVERIFY(_clickNamed(QStringLiteral("paramsAuthChangeDialogAccept")));
    // After the change the lock asks again, now for the new password.
    QTRY_VERIFY(_popupVisible(QStringLiteral("paramsAuthViewDialog")));
    QVERIFY(!_auth->verify(QStringLiteral("new1"), true, true));
    QVERIFY(_auth->verify(QStringLiteral("x2"), true, true));

    // With a password set up and the lock off, enabling asks for the old one.
    _auth->setAuthEnabled(false);
    QCOMPARE(entry->property("text").toString(), QStringLiteral("Enable password verification"));
    QObject *view = _popup(QStringLiteral("paramsAuthViewDialog"));
    // The dialog opened by the password change is still there; it is closed first so that the
    // click goes to the menu entry.
    QVERIFY(QMetaObject::invokeMethod(view, "close"));
    QVERIFY(click(_window(), entry));
    QTRY_VERIFY(_popupVisible(QStringLiteral("paramsAuthEnableDialog")));
    // The password already exists and is merely checked, so there is no confirmation field.
    QVERIFY(!findVisible(_window(), QStringLiteral("paramsAuthEnableConfirm")));
    QVERIFY(_type(QStringLiteral("paramsAuthEnablePassword"), QStringLiteral("new1")));
    QVERIFY(_clickNamed(QStringLiteral("paramsAuthEnableDialogAccept")));
    QTRY_COMPARE(_text(QStringLiteral("paramsAuthEnableDialogError")), QStringLiteral("Incorrect password!"));
    // A wrong password leaves the lock off; the dialog stays open for the next try.
    QVERIFY(!_auth->authEnabled());
    QVERIFY(_type(QStringLiteral("paramsAuthEnablePassword"), QStringLiteral("x2")));
    QVERIFY(_clickNamed(QStringLiteral("paramsAuthEnableDialogAccept")));
    QTRY_VERIFY(!_popupVisible(QStringLiteral("paramsAuthEnableDialog")));
    QVERIFY(_auth->authEnabled());
}

void MrvParamsScreensTest::resetDialogsAndFileFilters()
{
    QVERIFY(_plugin<ParamsExt>());
    QQuickItem *dialogs = _create(QStringLiteral("qrc:/Plugins/ParamsExt/qml/ParamsExtResetDialogs.qml"),
                                  {{QStringLiteral("vehicle"), QVariant::fromValue<QObject *>(_vehicle)}});
    QVERIFY(dialogs);
    QVariant filters;
    // Functions written in QML take and return QVariant when they are called through the
    // meta-object, hence the variant on both sides.
    QVERIFY(QMetaObject::invokeMethod(dialogs, "fileFilters", Q_RETURN_ARG(QVariant, filters), Q_ARG(QVariant, QStringLiteral("params"))));
    QCOMPARE(filters.toStringList(),
             (QStringList{QStringLiteral("Parameter Files (*.params;*.parm;*.param)"), QStringLiteral("All Files (*)")}));
    // ArduPilot: no reset to the vehicle's configuration.
    QQuickItem *toDefaults = _create(QStringLiteral("qrc:/Plugins/ParamsExt/qml/ParamsExtMenuItem.qml"),
                                     {{QStringLiteral("dialogs"), QVariant::fromValue<QObject *>(dialogs)}, {QStringLiteral("resetType"), 1}});
    QQuickItem *toConfig = _create(QStringLiteral("qrc:/Plugins/ParamsExt/qml/ParamsExtMenuItem.qml"),
                                   {{QStringLiteral("dialogs"), QVariant::fromValue<QObject *>(dialogs)}, {QStringLiteral("resetType"), 2}});
    QVERIFY(toDefaults && toConfig);
    QCOMPARE(toDefaults->property("text").toString(), QStringLiteral("Reset all to firmware's defaults"));
    QVERIFY(toDefaults->isVisible());
    QVERIFY(!toConfig->isVisible());

    QVERIFY(click(_window(), toDefaults));
    QTRY_VERIFY(_popupVisible(QStringLiteral("paramsExtResetDialog")));
    QCOMPARE(_popup(QStringLiteral("paramsExtResetDialog"))->property("title").toString(), QStringLiteral("Reset All"));
    // Taken before the click, because the simulator still lists the commands it received earlier.
    const qsizetype before = _commands(MAV_CMD_PREFLIGHT_STORAGE).size();
    QVERIFY(_clickNamed(QStringLiteral("paramsExtResetDialogReset")));
    QTRY_VERIFY(!_popupVisible(QStringLiteral("paramsExtResetDialog")));
    // The card's settings are cleared first, then the vehicle resets.
    QTRY_VERIFY_WITH_TIMEOUT(_commands(MAV_CMD_PREFLIGHT_STORAGE).size() > before, ZvtTest::scaledMs(30000));
    const ZvtSimVehicle::Message reset = _commands(MAV_CMD_PREFLIGHT_STORAGE).last();
    // In MAVLink, 2 as the first parameter of this command asks for the parameters to be reset to
    // their defaults.
    QCOMPARE(reset.number(QStringLiteral("param1")), 2.0);
    QCOMPARE(reset.number(QStringLiteral("param2")), -1.0);
    // The card's directory was empty at the start, so this file shows that the step on the card
    // really reached the vehicle's storage.
    QVERIFY(QFile::exists(_card.path() + QStringLiteral("/.telkaro-mrv.cfg")));
}

void MrvParamsScreensTest::adsbPageRate()
{
    AdsbApm *adsb = _plugin<AdsbApm>();
    QVERIFY(adsb);
    const QString url = QStringLiteral("qrc:/qml/Zavolta/AppSettings/ADSBServerSettings.qml");
    // The page is asked for by the core's address and the engine's interceptor turns it into the
    // custom one. Creating it by the core address below thus takes the same route as the station
    // does.
    QCOMPARE(zvtApp()->qmlEngine()->interceptUrl(QUrl(url), QQmlAbstractUrlInterceptor::QmlFile).toString(),
             QStringLiteral("qrc:/Custom/qml/Zavolta/AppSettings/ADSBServerSettings.qml"));
    QQuickItem *page = _create(url, {{QStringLiteral("group"), QVariant::fromValue<QObject *>(SettingsManager::instance()->adsbVehicleManagerSettings())},
                                     {QStringLiteral("title"), QStringLiteral("ADS-B")}});
    QVERIFY(page);
    // The core's controls stay.
    QVERIFY(find(page, QStringLiteral("adsbServerConnectSwitch")));
    QTRY_COMPARE(_text(QStringLiteral("adsbFrequencyField")), QString::number(adsb->frequency()));

    // Picks a rate that differs from the current one (25 if it is 20, otherwise 20), so that the
    // typed value is a real change whatever was set before.
    const uint next = adsb->frequency() == 20 ? 25 : 20;
    const qsizetype before = _commands(MAV_CMD_SET_MESSAGE_INTERVAL).size();
    QVERIFY(_type(QStringLiteral("adsbFrequencyField"), QString::number(next)));
    QCOMPARE(adsb->frequency(), next);
    // No executor for the vehicle means that its request is finished; the commands are read after
    // that.
    QTRY_VERIFY_WITH_TIMEOUT(!adsb->executor(_vehicle), ZvtTest::scaledMs(10000));
    const QList<ZvtSimVehicle::Message> requests = _commands(MAV_CMD_SET_MESSAGE_INTERVAL).mid(before);
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.last().number(QStringLiteral("param1")), double(MAVLINK_MSG_ID_ADSB_VEHICLE));
    // The rate is sent as an interval in microseconds: 20 Hz gives 1000000 / 20 = 50000, and 25 Hz
    // gives 40000.
    QCOMPARE(requests.last().number(QStringLiteral("param2")), 1000000.0 / next);
    // 0 changes nothing.
    QVERIFY(_type(QStringLiteral("adsbFrequencyField"), QStringLiteral("0")));
    QCOMPARE(adsb->frequency(), next);
}

void MrvParamsScreensTest::cameraSourceGroup()
{
    CameraSourceExtension *extension = _plugin<CameraSourceExtension>();
    QVERIFY(extension && extension->activeCameraSource());
    QQuickItem *group = _create(QStringLiteral("qrc:/Plugins/CameraSourceExtension/qml/CameraSourceSettings.qml"));
    QVERIFY(group);
    QQuickItem *primary = find(group, QStringLiteral("cameraSourcePrimary"));
    QQuickItem *secondary = find(group, QStringLiteral("cameraSourceSecondary"));
    QVERIFY(primary && secondary);
    QCOMPARE(primary->property("count").toInt(), 4);
    QVERIFY(primary->setProperty("currentIndex", 2));
    // -1 selects nothing. The command still carries both cameras, and the one without a selection
    // is sent as 0: here param2 is 2 and param3 is 0.
    QVERIFY(secondary->setProperty("currentIndex", -1));

    const qsizetype before = _commands(MAV_CMD_SET_CAMERA_SOURCE).size();
    QVERIFY(_clickNamed(QStringLiteral("cameraSourceSet")));
    // Waiting for the vehicle's answer: a second click goes nowhere.
    QTRY_VERIFY(!find(group, QStringLiteral("cameraSourceSet"))->isEnabled());
    QVERIFY(!extension->activeCameraSource()->sourceSettable());
    // The press is sent to the window at the button's position, since the button itself is
    // disabled by now.
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(find(group, QStringLiteral("cameraSourceSet"))));
    // Reading the commands syncs with the vehicle first, so a command caused by the second click
    // would be counted here too.
    QList<ZvtSimVehicle::Message> sent = _commands(MAV_CMD_SET_CAMERA_SOURCE).mid(before);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).number(QStringLiteral("param1")), 0.0);
    QCOMPARE(sent.at(0).number(QStringLiteral("param2")), 2.0);
    QCOMPARE(sent.at(0).number(QStringLiteral("param3")), 0.0);
    // The vehicle never answers: its command queue's failure makes the source settable again.
    QTRY_VERIFY_WITH_TIMEOUT(find(group, QStringLiteral("cameraSourceSet"))->isEnabled(), ZvtTest::scaledMs(20000));
    // The vehicle's queue tells the user of the missing answer.
    QVERIFY(acknowledgeMessage(_window(), QStringLiteral("Vehicle did not respond to command")));
    // The same the other way round: nothing for the primary camera and 3 for the secondary, which
    // gives param2 0 and param3 3.
    QVERIFY(primary->setProperty("currentIndex", -1));
    QVERIFY(secondary->setProperty("currentIndex", 3));
    // This one goes unanswered as well, at the short scale: nothing is checked while it waits.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_clickNamed(QStringLiteral("cameraSourceSet")));
    // One frame for each of the two accepted clicks. A frame from the click on the disabled button
    // would break this count.
    QTRY_COMPARE(_commands(MAV_CMD_SET_CAMERA_SOURCE).size(), before + 2);
    sent = _commands(MAV_CMD_SET_CAMERA_SOURCE);
    QCOMPARE(sent.last().number(QStringLiteral("param2")), 0.0);
    QCOMPARE(sent.last().number(QStringLiteral("param3")), 3.0);
    QTRY_VERIFY_WITH_TIMEOUT(find(group, QStringLiteral("cameraSourceSet"))->isEnabled(), ZvtTest::scaledMs(20000));
    QVERIFY(acknowledgeMessage(_window(), QStringLiteral("Vehicle did not respond to command")));
}

void MrvParamsScreensTest::altitudeCorrectorInPlanView()
{
    AltitudeCorrector *plugin = _plugin<AltitudeCorrector>();
    QVERIFY(plugin && plugin->missionAltitudeCorrector());
    MissionAltitudeCorrector *corrector = plugin->missionAltitudeCorrector();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_plan"))));
    QQuickItem *planView = nullptr;
    QTRY_VERIFY((planView = findVisible(_window(), QStringLiteral("planView"))));
    // The plan view's own controller, so the waypoints inserted here are the ones that the view
    // shows and the button's dialog corrects.
    auto *pmc = planView->property("planMasterController").value<PlanMasterController *>();
    QVERIFY(pmc);

    // Two waypoints 200 m apart, 50 m above home, under terrain 100 m above home.
    const QGeoCoordinate home(46.5191, 6.5668, 402);
    pmc->missionController()->setPlannedHomePosition(home);
    // Terrain heights are above sea level while the waypoints' altitudes are above home: 402 + 100
    // = 502 m here.
    _terrainHeight = home.altitude() + 100;
    // Set before the waypoints are inserted, so that the queries of their new legs are already
    // held back.
    _holdTerrain = true;
    auto *first = qobject_cast<SimpleMissionItem *>(pmc->missionController()->insertSimpleMissionItem(home.atDistanceAndAzimuth(100, 0), -1));
    auto *second = qobject_cast<SimpleMissionItem *>(pmc->missionController()->insertSimpleMissionItem(home.atDistanceAndAzimuth(300, 0), -1));
    QVERIFY(first && second);
    first->altitude()->setRawValue(50);
    second->altitude()->setRawValue(50);
    QTRY_VERIFY(!_heldTerrain.isEmpty());

    // The button sits in the terrain panel under the plan.
    QQuickItem *button = nullptr;
    QTRY_VERIFY((button = findVisible(_window(), QStringLiteral("altitudeCorrectorButton"))));
    QQuickItem *panel = findVisible(_window(), QStringLiteral("terrainStatus"));
    QVERIFY(panel);
    // Both rectangles are mapped to the scene, because the button and the panel have different
    // parents and so different coordinates.
    QVERIFY(panel->mapRectToScene(panel->boundingRect()).contains(button->mapRectToScene(button->boundingRect())));
    QVERIFY(click(_window(), button));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("altitudeCorrectorApply")));

    // What is not a number of at least 5 m is refused before anything changes; the field does not stop the first
    // digit of a larger number on its way.
    const double offsetBefore = corrector->altOffset();
    for (const QString &bad : {QString(), QStringLiteral("abc"), QStringLiteral("4"), QStringLiteral("1e"),
                               QStringLiteral("-"), QStringLiteral(".")}) {
        // The text is set directly and not typed, so input that the field would refuse from the
        // keyboard still reaches the check made on Apply.
        QVERIFY(find(_window(), QStringLiteral("altitudeCorrectorOffset"))->setProperty("text", bad));
        QVERIFY(_clickNamed(QStringLiteral("altitudeCorrectorApply")));
        QTRY_COMPARE(_text(QStringLiteral("altitudeCorrectorError")),
                     QStringLiteral("Alt offset must be a number of at least 5 m."));
        QVERIFY2(!corrector->running(), qPrintable(bad));
        QCOMPARE(corrector->altOffset(), offsetBefore);
    }
    QCOMPARE(first->altitude()->rawValue().toDouble(), 50.0);
    QCOMPARE(second->altitude()->rawValue().toDouble(), 50.0);
    // The first digit alone, 4, is below the minimum of 5. Were the field to enforce the minimum
    // while typing, 45 could not be entered.
    QVERIFY(_type(QStringLiteral("altitudeCorrectorOffset"), QStringLiteral("45")));
    QCOMPARE(_text(QStringLiteral("altitudeCorrectorOffset")), QStringLiteral("45"));
    QVERIFY(_type(QStringLiteral("altitudeCorrectorOffset"), QStringLiteral("70")));
    QVERIFY(_type(QStringLiteral("altitudeCorrectorMinDiff"), QStringLiteral("25")));
    QVERIFY(_clickNamed(QStringLiteral("altitudeCorrectorApply")));
    // The correction can't finish while the heights are held back, which leaves time to check the
    // running state and the busy display.
    QTRY_VERIFY(corrector->running());
    QCOMPARE(corrector->altOffset(), 70.0);
    QCOMPARE(corrector->smoothMinDiff(), 25.0);
    QObject *busy = _window()->findChild<QObject *>(QStringLiteral("altitudeCorrectorBusy"));
    QVERIFY(busy);
    QTRY_VERIFY(busy->property("visible").toBool());

    // Apply while it runs does nothing; nor does the button.
    QObject *dialog = _window()->findChild<QObject *>(QStringLiteral("altitudeCorrectorDialog"));
    QVERIFY(dialog);
    QQuickItem *offset = find(_window(), QStringLiteral("altitudeCorrectorOffset"));
    QVERIFY(offset->setProperty("text", QStringLiteral("90")));
    QVariant applied;
    // Called directly, past the button. It must return false and leave the offset at 70, although
    // the field now says 90.
    QVERIFY(QMetaObject::invokeMethod(dialog, "apply", Q_RETURN_ARG(QVariant, applied)));
    QCOMPARE(applied.toBool(), false);
    QCOMPARE(corrector->altOffset(), 70.0);

    // The heights arrive: flat terrain, its highest point at the leg's start, so the leg's end is raised to 70 m
    // above it.
    const QList<std::function<void()>> held = std::exchange(_heldTerrain, {});
    _holdTerrain = false;
    for (const auto &send : held) {
        send();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!corrector->running(), ZvtTest::scaledMs(10000));
    QCOMPARE(first->altitude()->rawValue().toDouble(), 50.0);
    // The terrain at 502 m plus the offset of 70 m is 572 m above sea level; less home's 402 m,
    // that is 170 m above home.
    QCOMPARE(second->altitude()->rawValue().toDouble(), 170.0);
    QTRY_VERIFY(!busy->property("visible").toBool());

    // Heights that never come: the time limit's message in the window.
    QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
    _holdTerrain = true;
    // In milliseconds. The corrector belongs to the plugin and outlives this function, so the
    // default is put back below.
    corrector->setTimeout(1000);
    auto *third = qobject_cast<SimpleMissionItem *>(pmc->missionController()->insertSimpleMissionItem(home.atDistanceAndAzimuth(500, 0), -1));
    QVERIFY(third);
    const double thirdAltitude = third->altitude()->rawValue().toDouble();
    // The new leg's query has to be held before the correction starts, so that the correction
    // meets a leg without heights. The list was emptied above, so an entry in it belongs to a
    // query made since.
    QTRY_VERIFY(!_heldTerrain.isEmpty());
    QVERIFY(corrector->correct(pmc));
    QTRY_VERIFY_WITH_TIMEOUT(!corrector->running(), ZvtTest::scaledMs(10000));
    QQuickItem *banner = find(_window(), QStringLiteral("criticalBanner"));
    QVERIFY(banner);
    QTRY_VERIFY(banner->isVisible());
    QStringList texts;
    // The message is one of the banner's child items. The texts of all of them are collected, and
    // a failure prints them joined.
    for (QQuickItem *child : banner->childItems()) {
        texts << child->property("text").toString();
    }
    QVERIFY2(texts.contains(QStringLiteral("Altitude Correction Timeout, Terrain data may not have been successfully retrieved yet.")),
             qPrintable(texts.join(QLatin1Char('|'))));
    // A correction that runs out of time must not change the waypoint.
    QCOMPARE(third->altitude()->rawValue().toDouble(), thirdAltitude);
    corrector->setTimeout(MissionAltitudeCorrector::defaultTimeoutMs);
    _heldTerrain.clear();
    _holdTerrain = false;
    // The plan view stays part of the window, so the plan is left empty.
    pmc->missionController()->removeAll();
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    // Done before the application object exists, so that the application finds the temporary home
    // from its start. The directory is declared first and therefore removed last, after the
    // application is gone.
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    ZvtTest::useLogRules();
    ZvtTest::useUdpAutoConnect(ZvtApplication::settingsFilePath(), ZvtTest::UdpAutoConnect::Off);
    // A window closed during a test must not end the event loop that the remaining tests need.
    app.setQuitOnLastWindowClosed(false);
    const ZvtLocalServices services;
    MrvParamsScreensTest test;
    const int result = QTest::qExec(&test, argc, argv);
    // The station is shut down while its objects and the local services still exist; the test's
    // result is kept and returned afterwards.
    app.shutdown();
    return result;
}

#include "MrvParamsScreensTest.moc"
