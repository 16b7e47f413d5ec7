// The normal boot opens the saved auto-connect links itself, without waiting for the auto-connect timer.
#include "ZvtApplication.h"
#include "ZvtLocalServices.h"
#include "ZvtTestSupport.h"

#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    ZvtTest::useHome(home.path());

    ZvtApplication app(argc, argv, false);
    ZvtTest::useLogRules();
    app.setQuitOnLastWindowClosed(false);
    const ZvtLocalServices services;

    QTcpServer vehicle;
    if (!vehicle.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "FAIL: no local server\n");
        return 2;
    }
    {
        QScopedPointer<QSettings> settings(ZvtApplication::createSettings());
        settings->setValue(QStringLiteral("LinkConfigurations/count"), 1);
        settings->setValue(QStringLiteral("LinkConfigurations/Link0/name"), QStringLiteral("saved tcp"));
        settings->setValue(QStringLiteral("LinkConfigurations/Link0/type"), 2);
        settings->setValue(QStringLiteral("LinkConfigurations/Link0/auto"), true);
        settings->setValue(QStringLiteral("LinkConfigurations/Link0/host"), QStringLiteral("127.0.0.1"));
        settings->setValue(QStringLiteral("LinkConfigurations/Link0/port"), int(vehicle.serverPort()));
    }

    app.init();
    // No event loop runs here, so the auto-connect timer cannot fire: only the boot itself can have opened the link.
    const bool connected = vehicle.waitForNewConnection(5000);
    app.shutdown();
    if (!connected) {
        std::fprintf(stderr, "FAIL: the saved auto-connect link was not opened by the boot\n");
        return 1;
    }
    std::fprintf(stdout, "PASS: the boot opened the saved auto-connect link\n");
    return 0;
}
