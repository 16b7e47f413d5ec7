// A main window whose QML cannot be made ends the event loop with an error instead of leaving the process hanging.
#include "ZvtApplication.h"
#include "ZvtLocalServices.h"
#include "ZvtTestSupport.h"
#include "ZvtUdpAutoConnect.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtQml/QQmlApplicationEngine>
#include <QtTest/QtTest>

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    ZvtTest::useHome(home.path());

    QFile broken(home.path() + QStringLiteral("/Broken.qml"));
    if (!broken.open(QIODevice::WriteOnly) || broken.write("import QtQuick\nWindow { visible: true; NoSuchType {} }\n") <= 0) {
        return 2;
    }
    broken.close();

    ZvtApplication app(argc, argv, false);
    ZvtTest::useLogRules();
    ZvtTest::useUdpAutoConnect(ZvtApplication::settingsFilePath(), ZvtTest::UdpAutoConnect::Off);
    const ZvtLocalServices services;
    app.init();
    if (!app.qmlEngine() || !app.mainWindow()) {
        std::fprintf(stderr, "FAIL: the normal boot made no main window\n");
        return 3;
    }
    // The same engine loads a window that fails, as a broken main window would.
    app.qmlEngine()->load(QUrl::fromLocalFile(broken.fileName()));
    QTimer::singleShot(15000, &app, []() { QCoreApplication::exit(99); });
    const int result = app.exec();
    app.shutdown();
    if (result != ZvtApplication::mainWindowFailedExitCode) {
        std::fprintf(stderr, "FAIL: event loop ended with %d\n", result);
        return 1;
    }
    std::fprintf(stdout, "PASS: a failed main window ends the run with %d\n", result);
    return 0;
}
