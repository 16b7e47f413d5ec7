// The worker threads of the network and Bluetooth links: a stuck worker cannot hold up the destruction of its
// link, and a TCP worker connects to what the configuration said when the connect was asked for.
#include "BluetoothConfiguration.h"
#include "BluetoothLink.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TCPConfiguration.h"
#include "TCPLink.h"
#include "UDPConfiguration.h"
#include "UDPLink.h"
#include "ZvtTestApplication.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>

#include <atomic>
#include <functional>

namespace {

class TestTCPLink : public TCPLink
{
public:
    using TCPLink::TCPLink;
    bool connectLink() { return _connect(); }
};

// Holds a link's worker thread in a queued call until released, or until the deadline has passed so that a
// destructor that waits without a limit still returns.
class ThreadBlocker
{
public:
    // Returns true only once the worker is inside the queued call, so whatever is queued to that
    // thread afterwards waits behind it. The lambda uses this object's semaphores, so the object
    // must outlive the call.
    bool block(QThread *thread)
    {
        auto *blocker = new QObject();
        // A queued call runs in the thread its context object belongs to, which must have a
        // running event loop. The object has no parent because Qt refuses to move one that has.
        blocker->moveToThread(thread);
        if (!QMetaObject::invokeMethod(blocker, [this, blocker]() {
                _blocked.release();
                if (!_release.tryAcquire(1, deadlineMs)) {
                    _expired = true;
                }
                // Deleted here, in the thread it now belongs to.
                delete blocker;
            }, Qt::QueuedConnection)) {
            return false;
        }
        return _blocked.tryAcquire(1, 5000);
    }
    void release() { _release.release(); }
    bool expired() const { return _expired; }

    // Must exceed LinkInterface::workerThreadWaitMs, or the worker would free itself before the
    // destructor gives up waiting.
    static constexpr int deadlineMs = 10000;

private:
    QSemaphore _blocked;
    QSemaphore _release;
    // Written by the worker and read by the test thread.
    std::atomic_bool _expired = false;
};

using LinkFactory = std::function<LinkInterface *(SharedLinkConfigurationPtr &)>;

} // namespace

// Lets the factory be stored in a QVariant, which addColumn() and QFETCH need.
Q_DECLARE_METATYPE(LinkFactory)

class LinkWorkerThreadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stuckWorkerDoesNotHangDestruction_data();
    void stuckWorkerDoesNotHangDestruction();
    void tcpConnectUsesSettingsOfTheRequest();
};

void LinkWorkerThreadTest::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.bluetooth*=false"));
}

void LinkWorkerThreadTest::stuckWorkerDoesNotHangDestruction_data()
{
    QTest::addColumn<LinkFactory>("factory");
    QTest::addColumn<QString>("threadName");
    QTest::addColumn<QString>("warning");

    // The factory runs in the test function, not here. It hands the configuration back through its
    // parameter so that the test holds a reference of its own.
    QTest::newRow("tcp") << LinkFactory([](SharedLinkConfigurationPtr &config) -> LinkInterface * {
        auto *tcp = new TCPConfiguration(QStringLiteral("stuck"));
        tcp->setHost(QStringLiteral("127.0.0.1"));
        config = SharedLinkConfigurationPtr(tcp);
        return new TCPLink(config);
    }) << "TCP_stuck" << "Failed to wait for TCP Thread to close";
    QTest::newRow("udp") << LinkFactory([](SharedLinkConfigurationPtr &config) -> LinkInterface * {
        config = SharedLinkConfigurationPtr(new UDPConfiguration(QStringLiteral("stuck")));
        return new UDPLink(config);
    }) << "UDP_stuck" << "Failed to wait for UDP Thread to close";
    QTest::newRow("bluetooth") << LinkFactory([](SharedLinkConfigurationPtr &config) -> LinkInterface * {
        config = SharedLinkConfigurationPtr(new BluetoothConfiguration(QStringLiteral("stuck")));
        return new BluetoothLink(config);
    }) << "Bluetooth_stuck" << "Failed to wait for Bluetooth Thread to close";
}

void LinkWorkerThreadTest::stuckWorkerDoesNotHangDestruction()
{
    QFETCH(LinkFactory, factory);
    QFETCH(QString, threadName);
    QFETCH(QString, warning);

    SharedLinkConfigurationPtr config;
    LinkInterface *link = factory(config);
    // QPointer does not own its object and turns null when that is destroyed, so these two show
    // when the configuration and the thread really go.
    QPointer<LinkConfiguration> configObject = config.get();
    QPointer<QThread> thread = link->findChild<QThread *>();
    QVERIFY(thread);
    QCOMPARE(thread->objectName(), threadName);
    QTRY_VERIFY(thread->isRunning());

    ThreadBlocker blocker;
    QVERIFY(blocker.block(thread));

    // Must come before the delete. The test also fails if this warning never appears.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QElapsedTimer elapsed;
    elapsed.start();
    delete link;
    const qint64 took = elapsed.elapsed();
    // Released before the checks, since a failing one returns at once and would leave the worker
    // blocked.
    blocker.release();
    // A destructor with no limit returns only after the blocker gives up at 10000 ms, which sets
    // the flag.
    QVERIFY2(!blocker.expired(), "the destructor waited for the stuck thread");
    // The lower bound shows that the destructor did wait. If the limit were 3000 ms, 2900 to 4499
    // would pass.
    QVERIFY2(took >= LinkInterface::workerThreadWaitMs - 100 && took < LinkInterface::workerThreadWaitMs + 1500,
             qPrintable(QString::number(took)));

    // The worker may still run on it: the configuration it reads lives until the thread has ended.
    config.reset();
    QVERIFY(configObject);
    // The macro processes events while it polls, so deferred deletions can run.
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(configObject.isNull(), 5000);
}

void LinkWorkerThreadTest::tcpConnectUsesSettingsOfTheRequest()
{
    QTcpServer asked;
    QTcpServer later;
    QVERIFY(asked.listen(QHostAddress::LocalHost, 0));
    QVERIFY(later.listen(QHostAddress::AnyIPv4, 0));

    // The shared pointer below takes ownership; this raw pointer stays for changing the settings
    // later.
    auto *tcp = new TCPConfiguration(QStringLiteral("copy"));
    tcp->setHost(QStringLiteral("127.0.0.1"));
    tcp->setPort(asked.serverPort());
    SharedLinkConfigurationPtr config(tcp);
    TestTCPLink link(config);
    QThread *thread = link.findChild<QThread *>();
    QVERIFY(thread);
    QTRY_VERIFY(thread->isRunning());

    // The connect is asked for while the worker is busy; the configuration changes before the worker gets to it.
    ThreadBlocker blocker;
    QVERIFY(blocker.block(thread));
    QSignalSpy connected(&link, &LinkInterface::connected);
    // Returns while the worker is still blocked, so the connection itself cannot have been made
    // yet.
    QVERIFY(link.connectLink());
    tcp->setHost(QStringLiteral("127.0.0.2"));
    tcp->setPort(later.serverPort());
    blocker.release();

    // Blocks this thread without running its event loop, which works because the worker makes the
    // connection.
    QVERIFY(asked.waitForNewConnection(5000));
    QVERIFY(connected.wait(5000));
    // A connection here would mean that the worker read the port after it was changed.
    QVERIFY(!later.hasPendingConnections());

    QSignalSpy disconnected(&link, &LinkInterface::disconnected);
    link.disconnect();
    QVERIFY(disconnected.wait(5000));
}

int main(int argc, char *argv[])
{
    // Comes first so that the application and the settings start with the temporary home already
    // in place.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    LinkWorkerThreadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LinkWorkerThreadTest.moc"
