// The shut-down ends every live link, and a link still open when the application object goes ends before the
// application's base objects do.
#include "LinkManager.h"
#include "UDPConfiguration.h"
#include "ZvtApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <cstdio>

namespace {

// A UDP link on a port of the system's choice, made and started by the link manager.
LinkInterface *openUdpLink(const QString &name)
{
    SharedLinkConfigurationPtr config = LinkManager::instance()->_appendConfiguration(new UDPConfiguration(name));
    if (!LinkManager::instance()->createConnectedLink(config, false)) {
        return nullptr;
    }
    return config->link();
}

} // namespace

class ZvtApplicationShutdownTest : public QObject
{
    Q_OBJECT

private slots:
    void shutdownEndsLinks();
};

void ZvtApplicationShutdownTest::shutdownEndsLinks()
{
    QPointer<LinkInterface> link = openUdpLink(QStringLiteral("open at exit"));
    QVERIFY(link);
    QSignalSpy connected(link.data(), &LinkInterface::connected);
    QVERIFY(connected.wait(5000));
    QPointer<QThread> thread = link->findChild<QThread *>();
    QVERIFY(thread);

    zvtApp()->shutdown();
    QVERIFY(link.isNull());
    QVERIFY(thread.isNull());
    QVERIFY(LinkManager::instance()->links().isEmpty());
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    ZvtTest::useHome(home.path());

    int result = 0;
    bool linkEndedInTime = false;
    QPointer<QThread> lateThread;
    {
        ZvtApplication app(argc, argv, true);
        ZvtTest::useLogRules();
        app.init();
        ZvtApplicationShutdownTest test;
        result = QTest::qExec(&test, argc, argv);

        // Opened after the shut-down and never closed: it goes with the application object, while that still is one.
        LinkInterface *late = openUdpLink(QStringLiteral("left open"));
        if (!late) {
            std::fprintf(stderr, "FAIL: no link opened after the shut-down\n");
            return 1;
        }
        lateThread = late->findChild<QThread *>();
        QObject::connect(late, &QObject::destroyed, [&linkEndedInTime]() {
            linkEndedInTime = qobject_cast<ZvtApplication *>(QCoreApplication::instance()) != nullptr;
        });
    }
    if (!linkEndedInTime || lateThread) {
        std::fprintf(stderr, "FAIL: a link outlived the application object\n");
        return 1;
    }
    return result;
}

#include "ZvtApplicationShutdownTest.moc"
