// The station's first start on a 1280x720 screen (its registration sets the screen), on a machine without a
// Wi-Fi adapter and with a simulated PX4 vehicle: the window opens inside the screen's free area, the toolbar's
// last control is in the window, every settings page can be reached, each view opens with its controls in the
// window, and the missing adapter is told once in the remote-ID scanner's view, never by a banner.
#include "FlyViewSettings.h"
#include "Fact.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "OpenDroneIDManager.h"
#include "ParameterManager.h"
#include "RemoteIdScanner.h"
#include "RemoteIdTestFrames.h"
#include "ScreenShots.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "WiFiScanBackend.h"
#include "WinWiFiScanner.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtGui/QScreen>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

namespace {

/// The items of the tree below root that take a press or text: buttons, boxes, fields and sliders.
bool isControl(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") || item->inherits("QQuickTextField")
           || item->inherits("QQuickSlider") || item->inherits("QQuickSpinBox");
}

/// The nearest list or page that scrolls the item, or null.
const QQuickItem *scroller(const QQuickItem *item)
{
    for (const QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->inherits("QQuickFlickable")) {
            return parent;
        }
    }
    return nullptr;
}

bool shows(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0.0) {
            return false;
        }
    }
    return item->width() > 0 && item->height() > 0;
}

} // namespace

class FirstStartSmallScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void windowInsideScreen();
    void toolbarFits();
    void everySettingsPageReached();
    void viewsFit_data();
    void viewsFit();
    void missingAdapterToldOnce();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    Vehicle *_vehicle() const { return MultiVehicleManager::instance()->activeVehicle(); }
    /// The shown controls below root that stand (or whose scrolling list stands) outside the window.
    QStringList _outside(QQuickItem *root) const;

    ZvtSimVehicle _sim;
    SharedLinkConfigurationPtr _config;
};

QStringList FirstStartSmallScreenTest::_outside(QQuickItem *root) const
{
    const QRectF window(QPointF(0, 0), _window()->size());
    QStringList outside;
    for (const QQuickItem *item : itemsWhere(root, [](const QQuickItem *i) { return isControl(i) && shows(i); })) {
        if (inPopup(item)) {
            continue;
        }
        // A control of a list or page needs only its list in the window: the list scrolls to it.
        const QQuickItem *list = scroller(item);
        const QQuickItem *placed = list ? list : item;
        const QRectF rect = placed->mapRectToScene(QRectF(0, 0, placed->width(), placed->height()));
        if (!window.adjusted(-1, -1, 1, 1).contains(rect)) {
            outside.append(QStringLiteral("%1 \"%2\" (%3) at %4,%5 %6x%7")
                               .arg(item->objectName(), item->property("text").toString(),
                                    QLatin1String(item->metaObject()->className()))
                               .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()));
        }
    }
    return outside;
}

void FirstStartSmallScreenTest::initTestCase()
{
    // A machine whose Wi-Fi service answers but has no adapter.
    WiFiScanBackend::setFactory([]() {
        auto *backend = new FakeWiFiBackend;
        backend->interfaceList.clear();
        return backend;
    });
    zvtApp()->init();
    QQuickWindow *window = _window();
    QVERIFY(window);
    // Shown at the size it opens with: no resize here.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(dismissMessages(window));
    QCOMPARE(window->screen()->size(), QSize(1280, 720));
    _config = VehicleTest::connectSimVehicle(_sim, {"--rate", "10", "--param", "SYS_AUTOSTART=4001:INT32",
                                                    "--param", "SYS_AUTOCONFIG=0:INT32"});
    QVERIFY(_config);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle(), ZvtTest::scaledMs(15000));
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle()->parameterManager()->parametersReady(), ZvtTest::scaledMs(30000));
    QTest::qWait(1000);
    QVERIFY(dismissMessages(window));
}

void FirstStartSmallScreenTest::windowInsideScreen()
{
    const QRect available = _window()->screen()->availableGeometry();
    QVERIFY2(available.contains(_window()->frameGeometry()),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on %5x%6")
                            .arg(_window()->frameGeometry().x()).arg(_window()->frameGeometry().y())
                            .arg(_window()->frameGeometry().width()).arg(_window()->frameGeometry().height())
                            .arg(available.width()).arg(available.height())));
}

void FirstStartSmallScreenTest::toolbarFits()
{
    // With a vehicle's indicators shown, the last control on the right stands inside the window; the brand may
    // give way.
    QQuickItem *toolbar = findVisible(_window(), QStringLiteral("mainToolBar"));
    QVERIFY(toolbar);
    QVERIFY(findVisible(_window(), QStringLiteral("messagesIndicator")));
    QVERIFY(waitForFrame(_window()));
    const qreal right = toolbarEnd(_window());
    QVERIFY2(right <= _window()->width() + 0.5, qPrintable(QStringLiteral("toolbar runs to %1 of %2").arg(right).arg(_window()->width())));
    const QStringList outside = _outside(toolbar);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1String("; "))));
}

void FirstStartSmallScreenTest::everySettingsPageReached()
{
    QVERIFY(clickVisible(_window(), QStringLiteral("viewButton_settings")));
    QQuickItem *view = findVisible(_window(), QStringLiteral("settingsView"));
    QVERIFY(view);
    const QVariantList pages = view->property("pages").toList();
    QVERIFY(pages.size() > 10);
    // The last page first: the list must scroll to it.
    for (auto it = pages.crbegin(); it != pages.crend(); ++it) {
        const QString title = it->toMap().value(QStringLiteral("title")).toString();
        QVERIFY2(openSettingsPage(_window(), title), qPrintable(title));
        QQuickItem *loader = findVisible(_window(), QStringLiteral("settingsPageLoader"));
        QVERIFY2(loader && QTest::qWaitFor([loader]() { return loader->property("status").toInt() == 1; }, ZvtTest::scaledMs(5000)),
                 qPrintable(title));
        const QRectF page = loader->mapRectToScene(QRectF(0, 0, loader->width(), loader->height()));
        QVERIFY2(QRectF(QPointF(0, 0), _window()->size()).adjusted(-1, -1, 1, 1).contains(page), qPrintable(title));
    }
}

void FirstStartSmallScreenTest::viewsFit_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("item");
    QTest::newRow("fly") << QStringLiteral("fly") << QStringLiteral("flyView");
    QTest::newRow("plan") << QStringLiteral("plan") << QStringLiteral("planViewRoot");
    QTest::newRow("setup") << QStringLiteral("setup") << QStringLiteral("setupView");
    QTest::newRow("analyze") << QStringLiteral("analyze") << QStringLiteral("analyzeView");
    QTest::newRow("settings") << QStringLiteral("settings") << QStringLiteral("settingsView");
}

void FirstStartSmallScreenTest::viewsFit()
{
    QFETCH(QString, view);
    QFETCH(QString, item);
    QVERIFY(clickVisible(_window(), QStringLiteral("viewButton_") + view));
    QQuickItem *shown = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((shown = findVisible(_window(), item)), ZvtTest::scaledMs(5000));
    QTest::qWait(500);
    QVERIFY(waitForFrame(_window()));
    QVERIFY(shots(_window(), QStringLiteral("view-") + view));
    const QStringList outside = _outside(shown);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1String("; "))));
}

void FirstStartSmallScreenTest::missingAdapterToldOnce()
{
    using Mrv::remote_id::OpenDroneIDManager;
    const QString told = Mrv::WinWiFiScanner::noInterfaceText();
    OpenDroneIDManager *manager = RemoteIdScanner::instance()->openDroneIDMgr();
    QTRY_COMPARE(manager->scanErrors(), QStringList{told});
    // No banner says it, nor any message dialog.
    QQuickItem *banner = find(_window(), QStringLiteral("banner"));
    QVERIFY(banner);
    QVERIFY2(!banner->isVisible() || !firstTexts(banner).contains(told), qPrintable(firstTexts(banner)));
    for (const QVariant &message : _window()->property("shownMessages").toList()) {
        QVERIFY2(!message.toString().contains(told), qPrintable(message.toString()));
    }
    // The scanner's view, from the fly view's tool strip, says it once, on a scan started again too.
    SettingsManager::instance()->flyViewSettings()->remoteIdScannerDisplay()->setRawValue(true);
    QVERIFY(clickVisible(_window(), QStringLiteral("viewButton_fly")));
    QVERIFY(clickVisible(_window(), QStringLiteral("toolStripButton_remoteIdScannerButton")));
    QObject *view = nullptr;
    QTRY_VERIFY((view = _window()->property("remoteIdScannerView").value<QObject *>()) && view->property("opened").toBool());
    QQuickItem *errors = find(view->property("contentItem").value<QQuickItem *>(), QStringLiteral("ridScanErrors"));
    QVERIFY(errors);
    QTRY_VERIFY(errors->isVisible());
    QCOMPARE(errors->property("text").toString(), told);
    QVERIFY(shots(_window(), QStringLiteral("rid-scan-error")));
    QVERIFY(manager->stop());
    QVERIFY(manager->start());
    QTest::qWait(500);
    QCOMPARE(errors->property("text").toString(), told);
    QVERIFY(!banner->isVisible() || !firstTexts(banner).contains(told));
    QVERIFY(QMetaObject::invokeMethod(view, "close"));
    QTRY_VERIFY(!_window()->property("remoteIdScannerView").value<QObject *>());
}

void FirstStartSmallScreenTest::cleanupTestCase()
{
    if (_config) {
        LinkManager::instance()->removeConfiguration(_config.get());
        _config.reset();
    }
    (void)_sim.stop();
    WiFiScanBackend::setFactory({});
}

void FirstStartSmallScreenTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(_window());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

ZVT_SCREEN_TEST_MAIN(FirstStartSmallScreenTest)

#include "FirstStartSmallScreenTest.moc"
