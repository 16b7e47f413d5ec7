// The normal boot in a real window: messages sent before the main window exists are shown afterwards, in order.
#include "ZvtApplication.h"
#include "ZvtLocalServices.h"
#include "ZvtTestSupport.h"
#include "ZvtUdpAutoConnect.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

// The slots run in the order of their declaration and depend on it: the first boots the
// application and makes the main window, the second closes that window.
class ZvtApplicationBootTest : public QObject
{
    Q_OBJECT

private slots:
    void queuedMessagesShowInOrder();
    void quitRequestClosesWindowFirst();
};

void ZvtApplicationBootTest::queuedMessagesShowInOrder()
{
    ZvtApplication *app = zvtApp();
    // No root object yet, so the three messages below have nowhere to go and must be kept.
    QVERIFY(!app->engineRootObject());
    app->showAppMessage(QStringLiteral("one"));
    app->showAppMessage(QStringLiteral("two"), QStringLiteral("Second"));
    app->showAppMessage(QStringLiteral("three"));

    // The spy has to exist before init(), which emits the signal before it returns.
    QSignalSpy initialized(app, &ZvtApplication::appInitialized);
    app->init();
    QCOMPARE(initialized.count(), 1);
    QVERIFY(app->mainWindow());
    QVERIFY(app->mainWindow()->isVisible());
    QVERIFY(app->zvtImageProvider());

    // A message without a title is shown under "Morvane", one with a title under its own.
    const QStringList expected{QStringLiteral("Morvane: one"), QStringLiteral("Second: two"), QStringLiteral("Morvane: three")};
    QTRY_COMPARE_WITH_TIMEOUT(app->engineRootObject()->property("shownMessages").toStringList(), expected, 5000);

    // Once the window exists a message goes straight to it.
    app->showAppMessage(QStringLiteral("four"));
    // Read without waiting, since this message takes no detour through the queue.
    QCOMPARE(app->engineRootObject()->property("shownMessages").toStringList().last(), QStringLiteral("Morvane: four"));
}

void ZvtApplicationBootTest::quitRequestClosesWindowFirst()
{
    ZvtApplication *app = zvtApp();
    QQuickWindow *window = app->mainWindow();
    QVERIFY(window);
    // False beforehand, so the true seen later results from the quit request.
    QVERIFY(!window->property("_forceClose").toBool());

    // The first quit turns into a window close; the window's closing sequence then confirms.
    QEvent quit(QEvent::Quit);
    QVERIFY(QCoreApplication::sendEvent(app, &quit));
    QTRY_VERIFY_WITH_TIMEOUT(window->property("_forceClose").toBool(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    ZvtTest::useLogRules();
    ZvtTest::useUdpAutoConnect(ZvtApplication::settingsFilePath(), ZvtTest::UdpAutoConnect::Off);
    // The second test hides the last window. That must not end the application by itself, as
    // shutdown() is still to be called below.
    app.setQuitOnLastWindowClosed(false);
    const ZvtLocalServices services;
    ZvtApplicationBootTest test;
    const int result = QTest::qExec(&test, argc, argv);
    app.shutdown();
    return result;
}

#include "ZvtApplicationBootTest.moc"
