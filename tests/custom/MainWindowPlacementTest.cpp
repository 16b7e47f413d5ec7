// The station's first start on a 1280x720 screen under a real window manager (openbox), which places a new window
// as if it had a frame: the edition's frameless window ends inside the screen's free area, whole, as the X server
// shows it.
#include "ScreenTestSupport.h"
#include "ScreenWindowManager.h"
#include "ZvtApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtGui/QScreen>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

class MainWindowPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstPlacementInsideScreen();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// The window's place as the X server has it, "x,y wxh"; empty when it could not be read.
    QString _xGeometry() const;

    WindowManager _windowManager;
};

QString MainWindowPlacementTest::_xGeometry() const
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(_window()->winId())});
    if (!xwininfo.waitForFinished(ZvtTest::scaledMs(5000))) {
        return QString();
    }
    const QString info = QString::fromLatin1(xwininfo.readAllStandardOutput());
    const auto field = [&info](const QString &name) {
        const QRegularExpressionMatch match = QRegularExpression(name + QStringLiteral(":\\s*(-?\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1) : QStringLiteral("?");
    };
    return QStringLiteral("%1,%2 %3x%4").arg(field(QStringLiteral("Absolute upper-left X")), field(QStringLiteral("Absolute upper-left Y")),
                                             field(QStringLiteral("Width")), field(QStringLiteral("Height")));
}

void MainWindowPlacementTest::initTestCase()
{
    QVERIFY2(_windowManager.start(), "openbox is needed (tools/setup installs it)");
    zvtApp()->init();
    QVERIFY(_window());
    QVERIFY(QTest::qWaitForWindowExposed(_window()));
    QVERIFY(dismissMessages(_window()));
}

void MainWindowPlacementTest::cleanupTestCase()
{
    _windowManager.stop();
}

void MainWindowPlacementTest::firstPlacementInsideScreen()
{
    const QRect available = _window()->screen()->availableGeometry();
    QCOMPARE(_window()->screen()->size(), QSize(1280, 720));
    const QString inside = QStringLiteral("%1,%2 %3x%4").arg(available.x()).arg(available.y()).arg(available.width()).arg(available.height());
    // The window manager's placement and the station's answer to it are done once the X server shows the window
    // where Qt has it.
    QTRY_VERIFY2_WITH_TIMEOUT(available.contains(_window()->frameGeometry()) && _xGeometry() == inside,
                              qPrintable(QStringLiteral("window at %1 (X: %2) on %3")
                                             .arg(QStringLiteral("%1,%2 %3x%4").arg(_window()->frameGeometry().x()).arg(_window()->frameGeometry().y())
                                                      .arg(_window()->frameGeometry().width()).arg(_window()->frameGeometry().height()),
                                                  _xGeometry(), inside)),
                              ZvtTest::scaledMs(10000));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(_window()->grabWindow().save(QStringLiteral("MainWindowPlacementTest.png")));
}

ZVT_SCREEN_TEST_MAIN(MainWindowPlacementTest)

#include "MainWindowPlacementTest.moc"
