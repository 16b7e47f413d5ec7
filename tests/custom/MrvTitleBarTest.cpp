// The edition's title bar under a real window manager (openbox in the test's X server), pressed with the X
// pointer as a user does: the "New version found" notice in the caption band takes its own click and opens the
// update notice instead of starting a window move, and the window buttons maximise and restore the window.
#include "About.h"
#include "PluginsRegistry.h"
#include "ScreenTestSupport.h"
#include "ScreenWindowManager.h"
#include "ZvtApplication.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <memory>

using namespace ScreenTest;

namespace {

About *aboutPlugin()
{
    for (PluginsBase *entry : PluginsRegistry::instance()->plugins()) {
        if (entry && entry->pluginName() == QLatin1String("About")) {
            return qobject_cast<About *>(entry);
        }
    }
    return nullptr;
}

/// Runs xdotool with these arguments; false when it fails.
bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(ZvtTest::scaledMs(10000)) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

} // namespace

class MrvTitleBarTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void noticeTakesItsClick();
    void buttonsTakeTheirClicks();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// The X pointer's click at the item's centre, in screen coordinates.
    bool _pointerClick(QQuickItem *item);
    /// The same for the shown item of this name, found once the window has drawn (the title bar's buttons are
    /// made again when the window's state changes).
    bool _pointerClick(const QString &name);
    QPoint _global(QQuickItem *item) const { return _window()->mapToGlobal(scenePoint(item)); }
    bool _noticeShown() const { return findVisible(_window(), QStringLiteral("checkVersion")) != nullptr; }
    bool _dismissNotice();

    WindowManager _windowManager;
    ZvtTestHttpServer _server;
};

bool MrvTitleBarTest::_pointerClick(QQuickItem *item)
{
    if (!item) {
        return false;
    }
    const QPoint point = _global(item);
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

bool MrvTitleBarTest::_pointerClick(const QString &name)
{
    QQuickItem *item = nullptr;
    return waitForFrame(_window())
           && QTest::qWaitFor([&]() { return (item = findVisible(_window(), name)); }, ZvtTest::scaledMs(5000))
           && _pointerClick(item);
}

bool MrvTitleBarTest::_dismissNotice()
{
    // The notice slides in; its button is pressed once it stands still.
    QQuickItem *button = nullptr;
    const bool still = QTest::qWaitFor([&]() { return (button = findVisible(_window(), QStringLiteral("checkVersionDismiss"))); },
                                       ZvtTest::scaledMs(5000))
                       && waitStill(_window(), button);
    return still && _pointerClick(button) && QTest::qWaitFor([this]() { return !_noticeShown(); }, ZvtTest::scaledMs(5000));
}

void MrvTitleBarTest::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        QFAIL("openbox and xdotool are needed (tools/setup installs them)");
    }
    // The window manager of the test's X server; it answers the window's system move.
    QVERIFY(_windowManager.start());

    QVERIFY(_server.listen());
    for (const char *file : {"/files/mrv-last-release.txt", "/files/mrv-last-beta.txt", "/files/mrv-last-rc.txt"}) {
        _server.setRoute(file, "v9.9.9\n");
    }
    {
        const std::unique_ptr<QSettings> s(ZvtApplication::createSettings());
        s->setValue(QStringLiteral("About/versionUrl"), _server.base() + QStringLiteral("/files/mrv-last-beta.txt"));
        s->remove(QStringLiteral("About/skipVersion"));
    }
    QVERIFY(startStation(QSize(1280, 720)));
    About *about = aboutPlugin();
    QVERIFY(about);
    QTRY_VERIFY_WITH_TIMEOUT(!about->isLast(), ZvtTest::scaledMs(15000));
    // The automatic check's notice first, closed as a user does.
    QTRY_VERIFY_WITH_TIMEOUT(_noticeShown(), ZvtTest::scaledMs(5000));
    QVERIFY(_dismissNotice());
}

void MrvTitleBarTest::cleanupTestCase()
{
    _windowManager.stop();
}

void MrvTitleBarTest::noticeTakesItsClick()
{
    QQuickItem *notice = findVisible(_window(), QStringLiteral("mrvTitleBarNewVersion"));
    QVERIFY(notice);
    QCOMPARE(notice->property("text").toString(), QStringLiteral("New version found v9.9.9"));
    // The label lies in the band that moves the window.
    const QPoint inBand = scenePoint(notice) * _window()->devicePixelRatio();
    QVERIFY(inBand.y() < _window()->property("_zvtTitleBarHeight").toDouble() * _window()->devicePixelRatio());
    QVERIFY(inBand.x() <= _window()->width() * _window()->devicePixelRatio() - int(4.5 * notice->parentItem()->height()));
    const QPoint before = _window()->position();
    QVERIFY(_pointerClick(notice));
    QTRY_VERIFY_WITH_TIMEOUT(_noticeShown(), ZvtTest::scaledMs(5000));
    QCOMPARE(_window()->position(), before);
    QVERIFY(_dismissNotice());
}

void MrvTitleBarTest::buttonsTakeTheirClicks()
{
    QVERIFY(_window()->visibility() != QWindow::Maximized);
    QVERIFY(_pointerClick(QStringLiteral("mrvTitleBar_maximise")));
    QTRY_COMPARE_WITH_TIMEOUT(_window()->visibility(), QWindow::Maximized, ZvtTest::scaledMs(5000));
    QVERIFY(_pointerClick(QStringLiteral("mrvTitleBar_maximise")));
    QTRY_VERIFY_WITH_TIMEOUT(_window()->visibility() != QWindow::Maximized, ZvtTest::scaledMs(5000));
}

ZVT_SCREEN_TEST_MAIN(MrvTitleBarTest)

#include "MrvTitleBarTest.moc"
