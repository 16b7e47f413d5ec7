// The edition's GPS indicator and panel in a station without the network RTK plug-in: a stand-in of the same name
// takes its place in the registry and registers nothing for QML, so the panel offers no "CORS RTK" choice, no
// network RTK status and the toolbar no RTK mark for it.
#include "GPSManager.h"
#include "GPSRTKFactGroup.h"
#include "GPSRtk.h"
#include "MultiVehicleManager.h"
#include "NetworkRTK.h"
#include "PluginsBase.h"
#include "PluginsRegistry.h"
#include "ScreenTestSupport.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtTestSupport.h"

#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

namespace {

// Holds the plug-in's name, so the real one is refused, and registers no QML singleton.
class AbsentNetworkRTK : public PluginsBase
{
public:
    QString pluginName() const override { return QStringLiteral("NetworkRTK"); }
    bool registerQmlTypes(QQmlEngine *, const QString &, int, int, const QString &) override { return false; }
};

} // namespace

class GPSIndicatorPageNoRtkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void panelWithoutNetworkRtk();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }

    VehicleTestPeer *_peer = nullptr;
};

void GPSIndicatorPageNoRtkTest::initTestCase()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("(Toolbar|Controls)/")));
    QVERIFY(PluginsRegistry::instance()->registerPlugin(new AbsentNetworkRTK));
    QVERIFY(startStation(QSize(1400, 900)));
    QVERIFY(!NetworkRTK::instance());

    _peer = new VehicleTestPeer(QStringLiteral("GpsPanelLink"));
    _peer->setRefuseCommands(true);
    _peer->setAnswerPlans(true); // no plan-failure message over the panel
    Vehicle *vehicle = VehicleTest::connectVehicle(_peer, 1, MAV_AUTOPILOT_GENERIC);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle() == vehicle, ZvtTest::scaledMs(5000));
    (void)dismissMessages(_window());
}

void GPSIndicatorPageNoRtkTest::cleanupTestCase()
{
    GPSManager::instance()->rtkSession()->disconnectGPS();
    delete _peer;
    _peer = nullptr;
}

void GPSIndicatorPageNoRtkTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void GPSIndicatorPageNoRtkTest::panelWithoutNetworkRtk()
{
    QQuickItem *indicator = nullptr;
    QTRY_VERIFY((indicator = findVisible(_window(), QStringLiteral("gpsIndicator"))));
    QCOMPARE(find(indicator, QStringLiteral("gpsFix1"))->property("text").toString(), QStringLiteral("No GPS"));
    QVERIFY(!findVisible(_window(), QStringLiteral("gpsRtkMark")));
    QVERIFY(click(_window(), indicator));
    QQuickItem *page = nullptr;
    QTRY_VERIFY((page = findVisible(_window(), QStringLiteral("gpsIndicatorPage"))));
    QVERIFY(click(_window(), find(page, QStringLiteral("gpsPageExpand"))));
    QTRY_VERIFY(find(page, QStringLiteral("gpsPageExpanded"))->isVisible());
    QVERIFY(find(page, QStringLiteral("rtkGpsChoice"))->isVisible());
    QVERIFY(!find(page, QStringLiteral("corsRtkChoice"))->isVisible());
    QVERIFY(find(page, QStringLiteral("rtkGpsSettings"))->isVisible());
    QVERIFY(!find(page, QStringLiteral("corsRtkSettings")));
    QVERIFY(!find(page, QStringLiteral("crosRtkStatus"))->isVisible());

    // The base station alone brings the RTK mark and its status.
    GPSRtk *rtk = GPSManager::instance()->rtkSession();
    rtk->connectGPS(QStringLiteral("/nonexistent/ttyRTK"), u"Trimble RTK GPS");
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("gpsRtkMark")));
    QVERIFY(find(page, QStringLiteral("rtkStatus"))->isVisible());
    QVERIFY(!find(page, QStringLiteral("crosRtkStatus"))->isVisible());
    rtk->disconnectGPS();
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("gpsRtkMark")));
    QVERIFY(closeByPressOutside(_window(), QStringLiteral("gpsIndicatorPanel")));
}

ZVT_SCREEN_TEST_MAIN(GPSIndicatorPageNoRtkTest)
#include "GPSIndicatorPageNoRtkTest.moc"
