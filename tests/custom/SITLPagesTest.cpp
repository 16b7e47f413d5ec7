// The simulator pages in the station's window: the request from the links panel to show the form, the create
// buttons' limits, a card of a chained simulator group, and the question before an update while simulators run.
#include "CommLink.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "PluginsRegistry.h"
#include "QmlObjectListModel.h"
#include "SITL.h"
#include "SITLConnection.h"
#include "SITLSettings.h"
#include "SITLTestSupport.h"
#include "ScreenTestSupport.h"
#include "AutoConnectSettings.h"
#include "SettingsManager.h"
#include "Simulator.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtServiceUrls.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;
using Mrv::SITLConnection;
using Mrv::Simulator;

// The cases share one station, one simulator manager and one page, and they depend on their order.
// The first needs an empty list and leaves the form open for the second; the third creates a group
// and leaves it connected, which the last needs for its question. Running a later case alone
// therefore lacks its starting state.
class SITLPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void linksPanelRequestShowsForm();
    void createButtonsFollowTheRange();
    void cardOfChainedGroup();
    void updateWhileRunningAsks();

private:
    // The first registered plugin of type T, or null when there is none. The registry keeps
    // ownership.
    template<typename T>
    T *_plugin() const
    {
        for (PluginsBase *plugin : PluginsRegistry::instance()->plugins()) {
            if (auto *typed = qobject_cast<T *>(plugin)) {
                return typed;
            }
        }
        return nullptr;
    }
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    QQuickItem *_visible(const QString &name) const { return findVisible(_window(), name); }
    bool _setField(const QString &name, const QString &text);

    // Borrowed from the simulator plugin; the page below, in contrast, is deleted by
    // cleanupTestCase().
    Simulator *_simulator = nullptr;
    QQuickItem *_page = nullptr;
    /// Every web service of the station goes here (the home's height query included), which knows none.
    ZvtTestHttpServer _services;
    // Held as a member so that the ports stay reserved until the test object is destroyed.
    std::unique_ptr<QLockFile> _portsLock;
};

void SITLPagesTest::initTestCase()
{
    // Comes before anything that could start a simulator. A null lock means the wait ran out, and
    // the whole run then stops here.
    QVERIFY((_portsLock = SITLTest::lockPorts(ZvtTest::scaledMs(120000))));
    QVERIFY(_services.listen());
    // Set before the station starts, so that its first requests already go to the local server.
    ZvtServiceUrls::setHostOverride(QUrl(_services.base()));
    QVERIFY(startStation(QSize(1400, 1000)));
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    auto *sitl = _plugin<SITL>();
    QVERIFY(sitl);
    _simulator = sitl->simulator();
    QVERIFY(_simulator);
    // The fake program is copied under the name of each vehicle type's program. The returned
    // digest is that of the manifest just written and goes into the settings, so both describe the
    // same set; an empty one means a file could not be written.
    const QString digest = SITLTest::installSet(_simulator->simulatorFolder(), ZvtTest::inBuildTree(QStringLiteral(MRV_FAKE_SITL)));
    QVERIFY(!digest.isEmpty());
    _simulator->settings()->manifestDigest()->setRawValue(digest);
    // Restarts the instance counter, so the first connection gets base port 12770.
    SITLConnection::setNextInstance(1);

    QQmlComponent component(zvtApp()->qmlEngine(), QUrl(QStringLiteral("qrc:/Plugins/SITL/qml/SITLV2.qml")));
    QObject *object = component.create();
    QVERIFY2(object, qPrintable(component.errorString()));
    _page = qobject_cast<QQuickItem *>(object);
    QVERIFY(_page);
    // An item made from a component has no visual parent and would not be drawn. The high z value
    // puts it above the station's own pages, so clicks reach it; its size is set once and does not
    // follow the window.
    _page->setParentItem(_window()->contentItem());
    _page->setZ(10000);
    _page->setSize(_window()->contentItem()->size());
}

void SITLPagesTest::cleanupTestCase()
{
    // The list shrinks with each removal, so index 0 is taken until none is left. The null check
    // covers a setup that failed early.
    while (_simulator && _simulator->connections()->count() > 0) {
        _simulator->removeConnection(_simulator->connections()->value<SITLConnection *>(0));
    }
    delete _page;
    // The station keeps links of its own; the simulator's go with its vehicles.
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->vehicles()->count() == 0, ZvtTest::scaledMs(10000));
    for (const SharedLinkInterfacePtr &link : LinkManager::instance()->links()) {
        QVERIFY(!link->linkConfiguration() || !link->linkConfiguration()->isSimulation());
    }
}

// Closes what a case left open and fails with its name, so that it cannot cover the page in the
// next case.
void SITLPagesTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

// False when the field is not visible or has no text property. The text is set directly, without
// key presses.
bool SITLPagesTest::_setField(const QString &name, const QString &text)
{
    QQuickItem *field = _visible(name);
    return field && field->setProperty("text", text);
}

void SITLPagesTest::linksPanelRequestShowsForm()
{
    QVERIFY(!_page->property("showCreator").toBool());
    QTRY_VERIFY(_visible(QStringLiteral("sitlEmpty")));
    auto *commLink = _plugin<CommLink>();
    QVERIFY(commLink);
    // The request is a flag on the links plugin: the page opens its form and then clears the flag,
    // so one request opens it once.
    commLink->setOpenCreateSimulatorView(true);
    QTRY_VERIFY(_page->property("showCreator").toBool());
    QTRY_VERIFY(!commLink->openCreateSimulatorView());
    QTRY_VERIFY(_visible(QStringLiteral("sitlCreateMulti")));
}

void SITLPagesTest::createButtonsFollowTheRange()
{
    QTRY_VERIFY(_visible(QStringLiteral("sitlCreateSingle")));
    QQuickItem *multi = _visible(QStringLiteral("sitlCreateMulti"));
    QQuickItem *single = _visible(QStringLiteral("sitlCreateSingle"));
    struct Case
    {
        QString count, startId;
        bool enabled;
    };
    // The last id is start + count - 1 and may be at most 255: six from 251 end at 256 and disable
    // both buttons, six from 250 end at 255 and enable them.
    for (const Case &c : {Case{"6", "251", false}, Case{"0", "1", false}, Case{"1", "0", false}, Case{"6", "250", true}, Case{"3", "5", true}}) {
        QVERIFY(_setField(QStringLiteral("sitlCountField"), c.count));
        QVERIFY(_setField(QStringLiteral("sitlStartIdField"), c.startId));
        QCOMPARE(multi->isEnabled(), c.enabled);
        QCOMPARE(single->isEnabled(), c.enabled);
    }
}

void SITLPagesTest::cardOfChainedGroup()
{
    QVERIFY(_setField(QStringLiteral("sitlCountField"), QStringLiteral("3")));
    QVERIFY(_setField(QStringLiteral("sitlStartIdField"), QStringLiteral("5")));
    QVERIFY(click(_window(), _visible(QStringLiteral("sitlNoUpdate"))));
    // This button makes one connection for the whole group, so three ids from 5 give a single card
    // that reads "5-7".
    QVERIFY(click(_window(), _visible(QStringLiteral("sitlCreateSingle"))));
    // Back to the list once the creation is done (after the home's height query).
    QTRY_VERIFY_WITH_TIMEOUT(!_page->property("showCreator").toBool(), ZvtTest::scaledMs(10000) + Simulator::altQueryTimeoutMs);
    QVERIFY(!_services.requests().isEmpty());
    QCOMPARE(_simulator->connections()->count(), 1);
    auto *connection = _simulator->connections()->value<SITLConnection *>(0);
    QCOMPARE(connection->count(), 3u);
    QCOMPARE(connection->startID(), 5u);
    QQuickItem *ids = nullptr;
    // The lookup is repeated until the card exists, and the assignment keeps the item for the text
    // check.
    QTRY_VERIFY((ids = _visible(QStringLiteral("sitlCardIds"))) != nullptr);
    QCOMPARE(ids->property("text").toString(), QStringLiteral("5-7"));
    QTRY_VERIFY(_visible(QStringLiteral("sitlVehicleSettings")));
    QVERIFY(!_visible(QStringLiteral("sitlVehicleSettings"))->isEnabled());
    QVERIFY(!_visible(QStringLiteral("sitlConnect")));
    // Waits without failing, so that the state it got stuck in can be noted by name; the
    // comparison below then decides the case.
    if (!QTest::qWaitFor([connection]() { return connection->state() == SITLConnection::ConnectedState; },
                         ZvtTest::scaledMs(30000))) {
        ZvtTest::note(QStringLiteral("the simulators' connection stayed in state %1")
                          .arg(QString::fromLatin1(QMetaEnum::fromType<SITLConnection::ConnectionState>().valueToKey(connection->state()))));
    }
    QCOMPARE(connection->state(), SITLConnection::ConnectedState);
    QVERIFY(VehicleTest::waitForVehicle(5, ZvtTest::scaledMs(10000)));
    QVERIFY(_visible(QStringLiteral("sitlDisconnect"))->isEnabled());
}

void SITLPagesTest::updateWhileRunningAsks()
{
    // Relies on the group that the case before left connected. Without a running simulator there
    // would be no reason to ask.
    QVERIFY(_simulator->numOfRunningConn() > 0);
    QVERIFY(click(_window(), _visible(QStringLiteral("sitlAddTitle"))));
    QTRY_VERIFY(_visible(QStringLiteral("sitlLatest")));
    QVERIFY(click(_window(), _visible(QStringLiteral("sitlLatest"))));
    QVERIFY(_setField(QStringLiteral("sitlCountField"), QStringLiteral("1")));
    QVERIFY(_setField(QStringLiteral("sitlStartIdField"), QStringLiteral("20")));
    QVERIFY(click(_window(), _visible(QStringLiteral("sitlCreateMulti"))));
    QObject *dialog = _page->findChild<QObject *>(QStringLiteral("sitlUpdateDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Simulator Creator"));
    QTRY_VERIFY(_visible(QStringLiteral("sitlDialogCancel")));
    QVERIFY(click(_window(), _visible(QStringLiteral("sitlDialogCancel"))));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // Cancelling creates nothing and keeps the running group, and the form stays open.
    QCOMPARE(_simulator->connections()->count(), 1);
    QVERIFY(_page->property("showCreator").toBool());
}

ZVT_SCREEN_TEST_MAIN(SITLPagesTest)
#include "SITLPagesTest.moc"
