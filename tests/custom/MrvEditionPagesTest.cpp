// The edition's toolbar indicators, About page, MAVLink forwarding page and video forwarding controls in the
// station's window, driven by clicks and keys: the indicators in their order and the views they open, the
// update check against a local HTTP server with its notice and the skipped version, two simulated vehicles with
// a white-listed message relayed from one to the other, and the forwarding switch against a local listener and
// a closed port.
#include "About.h"
#include "AutoConnectSettings.h"
#include "LinkManager.h"
#include "MavlinkForwarding.h"
#include "ParameterManager.h"
#include "PluginsRegistry.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "VideoForwarder.h"
#include "VideoSettings.h"
#include "ZvtApplication.h"
#include "ZvtCorePlugin.h"
#include "ZvtRefusingPort.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QSettings>
#include <QtQml/QQmlContext>
#include <QtNetwork/QTcpServer>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ScreenTest;

namespace {

// Sizes the arrays of simulated vehicles; array index i belongs to system id i + 1.
constexpr int kVehicles = 2;
// What the local server answers as the latest version. The expected texts in the cases spell
// v9.9.9 out, so a change here must be made there too.
const QByteArray kNewVersion = "v9.9.9";

// Opens the station's settings anew on each call and hands over ownership. A QSettings object
// writes its pending changes when it is destroyed, so values set through it are stored once the
// pointer goes out of scope.
std::unique_ptr<QSettings> settings()
{
    return std::unique_ptr<QSettings>(ZvtApplication::createSettings());
}

// Finds a registered plug-in by its name and casts it. The result is null when no entry has the
// name, and also when the first one that has it is not a T: the search does not go on after a name
// match.
template<typename T>
T *plugin(const char *name)
{
    for (PluginsBase *entry : PluginsRegistry::instance()->plugins()) {
        if (entry && entry->pluginName() == QLatin1String(name)) {
            return qobject_cast<T *>(entry);
        }
    }
    return nullptr;
}

} // namespace

// initTestCase() starts the station against the local version server and clears away links and
// vehicles; the cases then work in that one window. Most of them act by clicks and keys, then
// compare the page with the object behind it, such as a plug-in, a setting or the forwarder. State
// carries over between cases: the version skipped in aboutPageChecksForUpdates() stays skipped,
// and the vehicles connected for the relay stay until cleanupTestCase(). Qt Test runs the slots in
// the order declared here.
class MrvEditionPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void toolbarIndicatorsInOrder();
    void indicatorsOpenTheirViews_data();
    void indicatorsOpenTheirViews();
    void aboutPageChecksForUpdates();
    void aboutPageSaysCheckFailed();
    void forwardingPageRelaysWhiteListedMessage();
    void videoForwardingSwitch();
    void videoForwardingTestHoldsNothing();
    void videoDecoderChoice();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    bool _clickVisible(const QString &name) { return clickVisible(_window(), name); }
    bool _scrollIntoView(QQuickItem *item) { return scrollIntoView(_window(), item); }
    /// Types the video forwarding address into the Video page's field, and waits until the setting holds it.
    bool _typeForwardingAddress(const QString &uri)
    {
        QQuickItem *editor = findVisible(_window(), QStringLiteral("factEditor_videoForwarderUri"));
        QQuickItem *field = editor ? find(editor, QStringLiteral("textField")) : nullptr;
        // Each step runs only if the one before it worked, and a missing editor gives false. The
        // setting is polled because the typed text may reach it after the last key.
        return field && _scrollIntoView(field) && typeInto(_window(), field, uri)
               && QTest::qWaitFor([&uri]() {
                      return SettingsManager::instance()->videoSettings()->videoForwarderUri()->rawValue().toString() == uri;
                  }, ZvtTest::scaledMs(5000));
    }
    bool _openSettingsPage(const QString &title) { return openSettingsPage(_window(), title); }
    /// Closes the new-version notice through its "I known" button.
    bool _dismissNotice();
    QString _text(const QString &name) const;

    // Serves the version files for the whole run. The station keeps its address in the settings,
    // so after a stop the server has to come back on the same port.
    ZvtTestHttpServer _server;
    // Filled by forwardingPageRelaysWhiteListedMessage(). Entries stay null if that case does not
    // get so far, which cleanupTestCase() allows for.
    ZvtSimVehicle *_sims[kVehicles] = {};
    SharedLinkConfigurationPtr _configs[kVehicles];
    Vehicle *_vehicles[kVehicles] = {};
};

// Waits until the notice is gone, so that the next click lands on the page and not on the popup.
bool MrvEditionPagesTest::_dismissNotice()
{
    return _clickVisible(QStringLiteral("checkVersionDismiss"))
           && QTest::qWaitFor([this]() { return !findVisible(_window(), QStringLiteral("checkVersion")); }, ZvtTest::scaledMs(5000));
}

// Text of a visible item. If it is not visible, the answer is a placeholder such as <no
// whiteMessage_0>, so a failed comparison names the missing item and no null pointer is read.
QString MrvEditionPagesTest::_text(const QString &name) const
{
    QQuickItem *item = findVisible(_window(), name);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

void MrvEditionPagesTest::initTestCase()
{
    // The release channel's version file names a newer version; the station looks 2 s after it started.
    QVERIFY(_server.listen());
    // The three files give the same answer, so the result does not depend on which of them the
    // station asks for.
    for (const char *file : {"/files/mrv-last-release.txt", "/files/mrv-last-beta.txt", "/files/mrv-last-rc.txt"}) {
        _server.setRoute(file, kNewVersion + "\n");
    }
    {
        const auto s = settings();
        // The stored address ends in the beta file, while aboutPageChecksForUpdates() expects a
        // request for the release file: the file named here does not decide which one is asked
        // for.
        s->setValue(QStringLiteral("About/versionUrl"), _server.base() + QStringLiteral("/files/mrv-last-beta.txt"));
        // A version skipped in an earlier run would keep the automatic notice from opening and
        // fail the checks below.
        s->remove(QStringLiteral("About/skipVersion"));
    }
    // Comes after the block above has closed its settings, because the station reads the address
    // and the skipped version for its automatic check.
    QVERIFY(startStation(QSize(1600, 1000)));
    About *about = plugin<About>("About");
    QVERIFY(about);
    // Turns true only when the server's answer has been read and compared, hence the long limit.
    QTRY_VERIFY_WITH_TIMEOUT(!about->isLast(), ZvtTest::scaledMs(15000));
    // The automatic check opens its notice over the fly view.
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("checkVersion")), ZvtTest::scaledMs(5000));
    QCOMPARE(_text(QStringLiteral("mrvTitleBarNewVersion")), QStringLiteral("New version found v9.9.9"));
    QVERIFY(_dismissNotice());

    // Switched off before the links are removed, so that a UDP link is not opened again by itself.
    // The relay case needs system ids 1 and 2 to belong to its own vehicles.
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    for (const SharedLinkInterfacePtr &link : LinkManager::instance()->links()) {
        if (const SharedLinkConfigurationPtr config = link->linkConfiguration()) {
            LinkManager::instance()->removeConfiguration(config.get());
        }
    }
    QVERIFY(VehicleTest::waitForNoVehicles());
}

void MrvEditionPagesTest::cleanupTestCase()
{
    for (int i = 0; i < kVehicles; ++i) {
        if (_sims[i]) {
            // Closes a vehicle together with its link; i + 1 is the system id it was started with.
            QVERIFY(VehicleTest::closeSimVehicle(_configs[i], _sims[i], i + 1));
        }
    }
}

// Checks number, text, position and source file of the toolbar's buttons.
void MrvEditionPagesTest::toolbarIndicatorsInOrder()
{
    // The five indicators of the core plug-in's list, after the way back to the fly view, left to right.
    const QStringList names = {QStringLiteral("viewButton_fly"),     QStringLiteral("viewButton_settings"),
                               QStringLiteral("viewButton_links"),   QStringLiteral("viewButton_analyze"),
                               QStringLiteral("viewButton_setup"),   QStringLiteral("viewButton_plan")};
    const QStringList texts = {QStringLiteral("Fly"), QStringLiteral("Settings"), QStringLiteral("Links"),
                               QStringLiteral("Analyze"), QStringLiteral("Vehicle Setup"), QStringLiteral("Plan")};
    // Positions are settled only once a frame has been laid out, and they are compared below.
    QVERIFY(waitForFrame(_window()));
    // Below 0, so that a first button at the very left edge still counts as further right.
    qreal lastX = -1;
    for (int i = 0; i < names.size(); ++i) {
        // Counting all items with the name also catches a button that was created twice.
        const QList<QQuickItem *> found = items(_window(), names.at(i));
        QCOMPARE(found.size(), 1);
        QQuickItem *button = found.first();
        QVERIFY2(button->isVisible() && button->width() > 0, qPrintable(names.at(i)));
        QCOMPARE(button->property("text").toString(), texts.at(i));
        // Scene coordinates make the positions comparable even if the buttons have different
        // parents.
        const qreal x = button->mapToScene(QPointF(0, 0)).x();
        QVERIFY2(x > lastX, qPrintable(names.at(i)));
        lastX = x;
    }
    // Each indicator is the file of its entry.
    const QVariantList urls = ZvtCorePlugin::instance()->property("mrvtoolBarIndicators").toList();
    QCOMPARE(urls.size(), 5);
    for (int i = 0; i < urls.size(); ++i) {
        // The fly button is not in the plug-in's list, so entry 0 belongs to name 1, the settings
        // button, and entry 4 to name 5, the plan button.
        QQuickItem *button = find(_window(), names.at(i + 1));
        // The base URL of an item's QML context is the file that it was written in, which ties the
        // button to the list's entry.
        QCOMPARE(qmlContext(button)->baseUrl(), urls.at(i).toUrl());
    }
}

// An empty settingsPage means that no page inside the settings view is checked. The links button
// shares the settings view and opens one of its pages. The fly row comes last, so the window ends
// in the fly view.
void MrvEditionPagesTest::indicatorsOpenTheirViews_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("settingsPage");
    QTest::newRow("settings") << "viewButton_settings" << "settings" << "";
    QTest::newRow("links") << "viewButton_links" << "settings" << "Comm Links";
    QTest::newRow("analyze") << "viewButton_analyze" << "analyze" << "";
    QTest::newRow("vehicle setup") << "viewButton_setup" << "setup" << "";
    QTest::newRow("plan") << "viewButton_plan" << "plan" << "";
    QTest::newRow("fly") << "viewButton_fly" << "fly" << "";
}

void MrvEditionPagesTest::indicatorsOpenTheirViews()
{
    QFETCH(QString, button);
    QFETCH(QString, view);
    QFETCH(QString, settingsPage);
    if (!settingsPage.isEmpty()) {
        // Another page first, so that the indicator is what opens this one.
        QVERIFY(_openSettingsPage(QStringLiteral("General")));
    }
    QVERIFY(_clickVisible(button));
    QTRY_COMPARE_WITH_TIMEOUT(_window()->property("currentView").toString(), view, ZvtTest::scaledMs(5000));
    // Each button is checked while its view is open, except the links button: its view is
    // settings, so it stays unchecked.
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), button)->property("checked").toBool() == (button != QLatin1String("viewButton_links")),
                             ZvtTest::scaledMs(5000));
    if (!settingsPage.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("settingsPage_") + settingsPage)->property("highlighted").toBool(),
                                 ZvtTest::scaledMs(5000));
        QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("linksPage")), ZvtTest::scaledMs(5000));
    }
}

// Follows one version through a check made by hand, the skip box and an automatic check.
void MrvEditionPagesTest::aboutPageChecksForUpdates()
{
    About *about = plugin<About>("About");
    QVERIFY(about);
    QVERIFY(_openSettingsPage(QStringLiteral("About")));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("aboutPage")), ZvtTest::scaledMs(5000));

    // "Check for updates" asks the server again and shows the notice in the page's popup.
    const int requests = _server.requests().size();
    QVERIFY(_clickVisible(QStringLiteral("checkForUpdates")));
    QTRY_VERIFY_WITH_TIMEOUT(_server.requests().size() > requests, ZvtTest::scaledMs(5000));
    QCOMPARE(_server.requests().last().path, QByteArray("/files/mrv-last-release.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("checkVersion")), ZvtTest::scaledMs(5000));
    QVERIFY(about->newVersionDownloadVisible());

    // "Skip this version" is kept in the settings file.
    QQuickItem *skip = findVisible(_window(), QStringLiteral("skipThisVersion"));
    // Unchecked at first because initTestCase() removed the stored skip.
    QVERIFY(skip && !skip->property("checked").toBool());
    QVERIFY(_clickVisible(QStringLiteral("skipThisVersion")));
    QTRY_VERIFY_WITH_TIMEOUT(skip->property("checked").toBool(), ZvtTest::scaledMs(5000));
    QCOMPARE(about->skipThisVersion(), QStringLiteral("v9.9.9"));
    // Read through a settings object of its own, so the plug-in's value in memory alone does not
    // pass.
    QCOMPARE(settings()->value(QStringLiteral("About/skipVersion")).toString(), QStringLiteral("v9.9.9"));
    QVERIFY(_dismissNotice());
    QTRY_VERIFY_WITH_TIMEOUT(!about->newVersionDownloadVisible(), ZvtTest::scaledMs(5000));

    // An automatic check of the skipped version opens no notice; the title bar still names it.
    QVERIFY(_clickVisible(QStringLiteral("viewButton_fly")));
    const int before = _server.requests().size();
    // Called directly, since the automatic check has no button; the manual check above would open
    // the notice.
    about->checkIsLast(true);
    QTRY_VERIFY_WITH_TIMEOUT(_server.requests().size() > before, ZvtTest::scaledMs(5000));
    // A notice that stays away cannot be waited for. The pause after the request gives the answer
    // time to be handled, so that the check below does not merely look too early.
    QTest::qWait(ZvtTest::scaledMs(1000));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(!findVisible(_window(), QStringLiteral("checkVersion")));
    QCOMPARE(_text(QStringLiteral("mrvTitleBarNewVersion")), QStringLiteral("New version found v9.9.9"));
}

void MrvEditionPagesTest::aboutPageSaysCheckFailed()
{
    // No server to answer: "Check for updates" says that the check could not be made, and a check that is made
    // takes the words away.
    const quint16 port = _server.port();
    _server.close();
    // Runs on every way out, also when a QVERIFY returns early, so later cases find the server
    // again. It does nothing if the server is already listening.
    const auto reopen = qScopeGuard([this, port]() { (void)(_server.isListening() || _server.listen(port)); });
    QVERIFY(_openSettingsPage(QStringLiteral("About")));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("aboutPage")), ZvtTest::scaledMs(5000));
    // The message must be absent first; otherwise one left from before could pass for the result
    // of the click.
    QVERIFY(!findVisible(_window(), QStringLiteral("checkForUpdatesFailure")));
    QVERIFY(_clickVisible(QStringLiteral("checkForUpdates")));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("checkForUpdatesFailure")), ZvtTest::scaledMs(10000));
    QVERIFY2(_text(QStringLiteral("checkForUpdatesFailure")).startsWith(QStringLiteral("The check for updates could not be made: ")),
             qPrintable(_text(QStringLiteral("checkForUpdatesFailure"))));
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("about-check-failed")));
    QVERIFY(_server.listen(port));
    QVERIFY(_clickVisible(QStringLiteral("checkForUpdates")));
    // The version was skipped in the case before, yet the notice opens: a skip holds back
    // automatic checks and not one asked for by hand.
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("checkVersion")), ZvtTest::scaledMs(5000));
    QVERIFY(!findVisible(_window(), QStringLiteral("checkForUpdatesFailure")));
    QVERIFY(_dismissNotice());
    QTRY_VERIFY_WITH_TIMEOUT(!plugin<About>("About")->newVersionDownloadVisible(), ZvtTest::scaledMs(5000));
}

// Sends marked ATTITUDE messages from vehicle 1 and looks for them in the other vehicle's log,
// first with the white list alone, then with a vehicle pair that points the other way.
void MrvEditionPagesTest::forwardingPageRelaysWhiteListedMessage()
{
    auto *forwarding = plugin<MavlinkForwarding>("MavlinkForwarding");
    QVERIFY(forwarding);
    for (int i = 0; i < kVehicles; ++i) {
        _sims[i] = new ZvtSimVehicle(this);
        // The system ids are 1 and 2. The logging options belong to the comparison further down,
        // which needs the raw bytes of sent and received messages.
        _configs[i] = VehicleTest::connectSimVehicle(
            *_sims[i], {"--sysid", QString::number(i + 1), "--log-raw", "--log-tx", "--heartbeat-rate", "2"},
            QStringLiteral("ForwardPageLink%1").arg(i + 1));
        QVERIFY(_configs[i]);
        QVERIFY((_vehicles[i] = VehicleTest::waitForVehicle(i + 1, ZvtTest::scaledMs(10000))));
        // The parameters must have arrived first, since they are what raises the message dealt
        // with below.
        QTRY_VERIFY_WITH_TIMEOUT(_vehicles[i]->parameterManager()->parametersReady(), ZvtTest::scaledMs(15000));
    }
    // The message the vehicles' parameters bring (this vehicle lacks some), acknowledged as a user does.
    QObject *dialog = _window()->findChild<QObject *>(QStringLiteral("messageDialog"));
    QVERIFY(dialog);
    (void)QTest::qWaitFor([dialog]() { return dialog->property("visible").toBool(); }, ZvtTest::scaledMs(3000));
    (void)dismissMessages(_window());

    QVERIFY(_openSettingsPage(QStringLiteral("Forwarding to Vehicle")));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("mavlinkForwardingSettings")), ZvtTest::scaledMs(5000));
    // Forwarding must start switched off, because the click on the switch toggles it.
    QVERIFY(!forwarding->transmitted());
    QVERIFY(_clickVisible(QStringLiteral("forwardingSwitch")));
    QTRY_VERIFY_WITH_TIMEOUT(forwarding->transmitted(), ZvtTest::scaledMs(5000));

    // The message typed into the list's field, then added.
    QQuickItem *messages = findVisible(_window(), QStringLiteral("forwardMessage"));
    QVERIFY(messages);
    // The combo box's content item is its text field; the keys have to go there.
    auto *field = messages->property("contentItem").value<QQuickItem *>();
    QVERIFY(field);
    QVERIFY(_scrollIntoView(field) && typeInto(_window(), field, QStringLiteral("ATTITUDE")));
    QVERIFY(_clickVisible(QStringLiteral("addWhiteMessage")));
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("whiteMessage_0")), QStringLiteral("ATTITUDE"), ZvtTest::scaledMs(5000));
    QCOMPARE(forwarding->messageNameWhiteList(), QStringList{QStringLiteral("ATTITUDE")});

    // Vehicle 1's frame reaches vehicle 2's link byte for byte, and never goes back to vehicle 1.
    const QJsonObject fields{{"time_boot_ms", 424242}, {"roll", 0.25}, {"pitch", -0.5}, {"yaw", 1.0}};
    const auto isOurs = [](const ZvtSimVehicle::Message &m) {
        return m.name == QLatin1String("ATTITUDE") && int(m.number(QStringLiteral("time_boot_ms"))) == 424242;
    };
    QVERIFY(_sims[0]->send(QStringLiteral("ATTITUDE"), fields));
    // First makes sure that the station has handled vehicle 1's message. The loop then
    // synchronises both links, so that whatever the station passed on has reached the logs before
    // they are read.
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sims[0], _vehicles[0]));
    for (int i = 0; i < kVehicles; ++i) {
        QVERIFY(VehicleTest::syncSimVehicle(*_sims[i], _configs[i]->link()) >= 0);
    }
    QString sent;
    for (const ZvtSimVehicle::Message &m : _sims[0]->sent()) {
        if (isOurs(m)) {
            sent = m.raw.value("bytes").toString();
        }
    }
    QVERIFY(!sent.isEmpty());
    QStringList arrived;
    // Collected in a list and not as a single value, so a message that is relayed twice fails the
    // comparison as well.
    for (const ZvtSimVehicle::Message &m : _sims[1]->received()) {
        if (isOurs(m)) {
            arrived << m.raw.value("bytes").toString();
        }
    }
    QCOMPARE(arrived, QStringList{sent});
    // Means something only because vehicle 1's link was synchronised too.
    QVERIFY(std::none_of(_sims[0]->received().cbegin(), _sims[0]->received().cend(), isOurs));

    // A pair from vehicle 2 to vehicle 1 only: vehicle 1's frames now go nowhere.
    QQuickItem *from = findVisible(_window(), QStringLiteral("forwardFrom"));
    QQuickItem *to = findVisible(_window(), QStringLiteral("forwardTo"));
    QVERIFY(from && to);
    // One entry more than there are vehicles: index 0 is that extra entry, index 1 is vehicle 1
    // and index 2 is vehicle 2.
    QTRY_COMPARE_WITH_TIMEOUT(from->property("count").toInt(), 1 + kVehicles, ZvtTest::scaledMs(5000));
    // The number of presses is also the index expected, as both boxes start at 0: two for vehicle
    // 2 as the source, one for vehicle 1 as the target.
    for (auto [box, presses] : {std::pair{from, 2}, std::pair{to, 1}}) {
        QVERIFY(_scrollIntoView(box) && click(_window(), box));
        // The keys choose an entry only while the popup is open, so its opening is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(box->property("popup").value<QObject *>()->property("opened").toBool(), ZvtTest::scaledMs(5000));
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(_window(), Qt::Key_Down);
        }
        QTest::keyClick(_window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(box->property("currentIndex").toInt(), presses, ZvtTest::scaledMs(5000));
    }
    QVERIFY(_clickVisible(QStringLiteral("addVehicleLink")));
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("vehicleLink_0")), QStringLiteral("Vehicle 2 \u2192 Vehicle 1"), ZvtTest::scaledMs(5000));
    // A new time, 434343, so that the message relayed before cannot match. ATTITUDE is still on
    // the white list and the switch still on, which leaves the pair as the only thing that can
    // stop it.
    const QJsonObject later{{"time_boot_ms", 434343}, {"roll", 0.25}, {"pitch", -0.5}, {"yaw", 1.0}};
    QVERIFY(_sims[0]->send(QStringLiteral("ATTITUDE"), later));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sims[0], _vehicles[0]));
    QVERIFY(VehicleTest::syncSimVehicle(*_sims[1], _configs[1]->link()) >= 0);
    QVERIFY(std::none_of(_sims[1]->received().cbegin(), _sims[1]->received().cend(), [](const ZvtSimVehicle::Message &m) {
        return m.name == QLatin1String("ATTITUDE") && int(m.number(QStringLiteral("time_boot_ms"))) == 434343;
    }));

    // Removed from the page, the pair and the message go; the switch goes off.
    QVERIFY(_clickVisible(QStringLiteral("removeVehicleLink_0")));
    // Each removal is waited for, so the case leaves neither pair nor message behind for later
    // ones.
    QTRY_VERIFY_WITH_TIMEOUT(forwarding->vehicleLinkList().isEmpty(), ZvtTest::scaledMs(5000));
    QVERIFY(_clickVisible(QStringLiteral("removeWhiteMessage_0")));
    QTRY_VERIFY_WITH_TIMEOUT(forwarding->messageNameWhiteList().isEmpty(), ZvtTest::scaledMs(5000));
    QVERIFY(_clickVisible(QStringLiteral("forwardingSwitch")));
    QTRY_VERIFY_WITH_TIMEOUT(!forwarding->transmitted(), ZvtTest::scaledMs(5000));
}

// Takes the switch through an address that answers, a port that refuses and an address of another
// kind. The switch may stay on only in the first.
void MrvEditionPagesTest::videoForwardingSwitch()
{
    VideoForwarder *forwarder = VideoForwarder::instance();
    QVERIFY(!forwarder->forwardEnabled());
    QTcpServer listener;
    // No port is given, so the system picks a free one, and serverPort() supplies it for the
    // address.
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    QVERIFY(_openSettingsPage(QStringLiteral("Video")));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("videoSettingsPage")), ZvtTest::scaledMs(5000));

    // The address goes into the video setting, and the switch tests it before forwarding starts.
    const auto setAddress = [this](const QString &uri) { return _typeForwardingAddress(uri); };
    const QString uri = QStringLiteral("rtmp://127.0.0.1:%1/live/stream").arg(listener.serverPort());
    QVERIFY(setAddress(uri));
    QVERIFY(_clickVisible(QStringLiteral("videoForwardSwitch")));
    QTRY_VERIFY_WITH_TIMEOUT(forwarder->forwardEnabled(), ZvtTest::scaledMs(10000));
    QCOMPARE(forwarder->uri(), uri);
    // The connection may have come in while the line above was running the event loop.
    // waitForNewConnection() waits for a further one, so pending ones are asked for first.
    QVERIFY(listener.hasPendingConnections() || listener.waitForNewConnection(ZvtTest::scaledMs(3000)));
    QVERIFY(!findVisible(_window(), QStringLiteral("videoForwardError")));
    QVERIFY(_clickVisible(QStringLiteral("videoForwardSwitch")));
    QTRY_VERIFY_WITH_TIMEOUT(!forwarder->forwardEnabled(), ZvtTest::scaledMs(5000));

    // A closed port: the switch stays off and the page says why.
    listener.close();
    // Must live to the end of the case, as its port is used again for the http address below.
    const ZvtTest::ZvtRefusingPort refusing;
    const quint16 closed = refusing.port();
    QVERIFY(closed);
    QVERIFY(setAddress(QStringLiteral("rtmp://127.0.0.1:%1/live/stream").arg(closed)));
    QVERIFY(_clickVisible(QStringLiteral("videoForwardSwitch")));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("videoForwardError")), ZvtTest::scaledMs(10000));
    const QString error = _text(QStringLiteral("videoForwardError"));
    // Only the beginning is compared; what follows the dash is the reason for the failure, whose
    // wording is not fixed here.
    QVERIFY2(error.startsWith(QStringLiteral("Forwarding failed: Cannot connect to 127.0.0.1:%1 - ").arg(closed)), qPrintable(error));
    QVERIFY(!forwarder->forwardEnabled());
    QVERIFY(!findVisible(_window(), QStringLiteral("videoForwardSwitch"))->property("checked").toBool());

    // An address that is not RTMP is not tried.
    QVERIFY(setAddress(QStringLiteral("http://127.0.0.1:%1/").arg(closed)));
    QVERIFY(_clickVisible(QStringLiteral("videoForwardSwitch")));
    QTRY_VERIFY_WITH_TIMEOUT(_text(QStringLiteral("videoForwardError")).contains(QStringLiteral("rtmp://")), ZvtTest::scaledMs(5000));
    QVERIFY(!forwarder->forwardEnabled());
}

// A server that takes no connection: a listening socket whose queue of one is full, so that a further
// connection attempt is never answered.
class SilentServer
{
public:
    // Opens a listening socket on a port the system chooses and then fills its queue with clients
    // of its own. If a socket call fails, port() stays 0, which the case checks before it goes on.
    SilentServer()
    {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The order matters: the port is assigned by bind, so getsockname can read it only
        // afterwards, and clients can connect only after listen.
        if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(_fd, 0) != 0
            || ::getsockname(_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            return;
        }
        // The system reports the port in network byte order.
        _port = ntohs(address.sin_port);
        // Nothing here calls accept, so connections stay in the queue. Three clients are more than
        // a queue of this length takes.
        for (int i = 0; i < 3; ++i) {
            auto *filler = new QTcpSocket();
            filler->connectToHost(QHostAddress::LocalHost, _port);
            _fillers.emplace_back(filler);
        }
        // The first ones are queued by the system; the later ones wait for an answer that never comes.
        (void)QTest::qWaitFor([this]() { return _fillers.front()->state() == QAbstractSocket::ConnectedState; },
                              ZvtTest::scaledMs(5000));
    }
    // The clients go first, while the socket they connected to is still open. A descriptor of -1
    // was never opened and is not closed.
    ~SilentServer()
    {
        _fillers.clear();
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    quint16 port() const { return _port; }

private:
    int _fd = -1;
    quint16 _port = 0;
    // Have to live as long as the server: a client that goes away could free its place in the
    // queue, and an attempt might then be answered.
    std::vector<std::unique_ptr<QTcpSocket>> _fillers;
};

// Checks that the connection test leaves the station's event loop running, that a refused address
// starts no test, and that a failure reported later switches forwarding off.
void MrvEditionPagesTest::videoForwardingTestHoldsNothing()
{
    VideoForwarder *forwarder = VideoForwarder::instance();
    QVERIFY(!forwarder->forwardEnabled());
    SilentServer silent;
    QVERIFY(silent.port());
    // Answers on its port, so the refusal of the rtmps address further down cannot be put down to
    // a missing server.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    QVERIFY(_openSettingsPage(QStringLiteral("Video")));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("videoSettingsPage")), ZvtTest::scaledMs(5000));
    const auto setAddress = [this](const QString &uri) { return _typeForwardingAddress(uri); };

    // A server that does not answer: the station goes on (a queued call runs before the result), the page
    // says it is testing, and the failure comes when the wait has run out.
    const QString silentUri = QStringLiteral("rtmp://127.0.0.1:%1/live/stream").arg(silent.port());
    QVERIFY(setAddress(silentUri));
    bool ranWhileTesting = false;
    bool asked = false;
    // The change of the forwarder's address marks the start of the test. The call queued from it
    // runs only when control is back in the event loop; a test that blocked until its result would
    // have set the error text by then, and ranWhileTesting would stay false.
    const QMetaObject::Connection watch = connect(forwarder, &VideoForwarder::uriChanged, this, [&]() {
        asked = true;
        QTimer::singleShot(0, this, [&]() {
            ranWhileTesting = forwarder->errorString().isEmpty() && !forwarder->forwardEnabled();
        });
    });
    QVERIFY(_clickVisible(QStringLiteral("videoForwardSwitch")));
    QTRY_VERIFY_WITH_TIMEOUT(asked, ZvtTest::scaledMs(5000));
    // Ends on either outcome, so a test that blocks is reported by the message below and not by a
    // timeout.
    QTRY_VERIFY_WITH_TIMEOUT(ranWhileTesting || !forwarder->errorString().isEmpty(), ZvtTest::scaledMs(5000));
    // The lambda holds references to local variables, so the connection must not outlast this
    // function.
    disconnect(watch);
    QVERIFY2(ranWhileTesting, "the connection test held the station");
    QVERIFY(findVisible(_window(), QStringLiteral("videoForwardTesting")));
    // The failure comes only when the forwarder gives up waiting, hence the longer limit.
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("videoForwardError")), ZvtTest::scaledMs(15000));
    const QString error = _text(QStringLiteral("videoForwardError"));
    QVERIFY2(error.startsWith(QStringLiteral("Forwarding failed: Cannot connect to 127.0.0.1:%1 - ").arg(silent.port())),
             qPrintable(error));
    QVERIFY(!findVisible(_window(), QStringLiteral("videoForwardTesting")));
    QVERIFY(!forwarder->forwardEnabled());
    QVERIFY(!findVisible(_window(), QStringLiteral("videoForwardSwitch"))->property("checked").toBool());

    // rtmps:// is never forwarded by the receiver: refused with its reason, even where a server answers.
    QVERIFY(setAddress(QStringLiteral("rtmps://127.0.0.1:%1/live/stream").arg(listener.serverPort())));
    QVERIFY(_clickVisible(QStringLiteral("videoForwardSwitch")));
    QTRY_VERIFY_WITH_TIMEOUT(_text(QStringLiteral("videoForwardError")).contains(QStringLiteral("must begin with rtmp://")),
                             ZvtTest::scaledMs(5000));
    QVERIFY(!forwarder->testing());
    QVERIFY(!forwarder->forwardEnabled());
    // The forwarder still holds the earlier address: the refused one was never passed to it.
    QCOMPARE(forwarder->uri(), silentUri);

    // Forwarding that could not start switches off and the page says why.
    forwarder->setForwardEnabled(true);
    // The switch must be seen on first, or finding it off at the end would not show that the
    // failure turned it off.
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("videoForwardSwitch"))->property("checked").toBool(),
                             ZvtTest::scaledMs(5000));
    // Stands in for the receiver's report; no stream is running here.
    forwarder->forwardingFailed(QStringLiteral("the receiver refused"));
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("videoForwardError")), QStringLiteral("Forwarding failed: the receiver refused"),
                              ZvtTest::scaledMs(5000));
    QVERIFY(!forwarder->forwardEnabled());
    QVERIFY(!findVisible(_window(), QStringLiteral("videoForwardSwitch"))->property("checked").toBool());
}

// Chooses another decoder by keyboard and follows it into the forwarder, the settings file and the
// box.
void MrvEditionPagesTest::videoDecoderChoice()
{
    VideoForwarder *forwarder = VideoForwarder::instance();
    // The case starts from decodebin3, as the single key press below counts from that entry.
    QCOMPARE(forwarder->currentDecoder(), QStringLiteral("decodebin3"));
    QVERIFY(_openSettingsPage(QStringLiteral("Video")));
    QQuickItem *decoder = nullptr;
    // The macro evaluates the expression repeatedly, so decoder is set by the try that finds the
    // box.
    QTRY_VERIFY_WITH_TIMEOUT((decoder = findVisible(_window(), QStringLiteral("videoDecoder"))), ZvtTest::scaledMs(5000));
    QCOMPARE(decoder->property("currentText").toString(), QStringLiteral("decodebin3"));
    QVERIFY(_scrollIntoView(decoder) && click(_window(), decoder));
    QTRY_VERIFY_WITH_TIMEOUT(decoder->property("popup").value<QObject *>()->property("opened").toBool(), ZvtTest::scaledMs(5000));
    // One step down from decodebin3 is decodebin; Return takes the entry and closes the popup.
    QTest::keyClick(_window(), Qt::Key_Down);
    QTest::keyClick(_window(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(forwarder->currentDecoder(), QStringLiteral("decodebin"), ZvtTest::scaledMs(5000));
    QCOMPARE(settings()->value(QStringLiteral("VideoForwarder/decode")).toString(), QStringLiteral("decodebin"));
    QCOMPARE(decoder->property("currentText").toString(), QStringLiteral("decodebin"));
}

ZVT_SCREEN_TEST_MAIN(MrvEditionPagesTest)

#include "MrvEditionPagesTest.moc"
