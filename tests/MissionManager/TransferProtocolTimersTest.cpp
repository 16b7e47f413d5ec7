#include "EventReceiver.h"
#include "FTPManager.h"
#include "PlanManager.h"
#include "RequestMetaDataTypeStateMachine.h"
#include "ZvtCacheWorker.h"

#include <QtTest/QtTest>

// The product's intervals of the vehicle services, the plan transfer and the tile cache thread, checked in one
// place: the tests that wait on them run them shorter (ZvtTimerScale).
namespace {

// The plan transfer engine keeps its intervals for its own subclasses.
class PlanManagerIntervals : public PlanManager
{
public:
    using PlanManager::_ackTimeoutMilliseconds;
    using PlanManager::_retryTimeoutMilliseconds;
};

} // namespace

class TransferProtocolTimersTest : public QObject
{
    Q_OBJECT

private slots:
    void productValues_data();
    void productValues();
};

void TransferProtocolTimersTest::productValues_data()
{
    QTest::addColumn<qint64>("constant");
    QTest::addColumn<qint64>("expectedMs");

    QTest::newRow("FTP reply wait") << qint64(FTPManager::ackTimeoutMsecs) << qint64(1000);
    QTest::newRow("metadata download: slow after") << qint64(RequestMetaDataTypeStateMachine::kSlowDownloadMinSecs) * 1000
                                                   << qint64(10000);
    QTest::newRow("metadata download: longest projected")
        << qint64(RequestMetaDataTypeStateMachine::kSlowDownloadMaxProjectedSecs * 1000) << qint64(40000);
    QTest::newRow("missing event re-request") << qint64(EventReceiver::kRequestIntervalMsecs) << qint64(100);
    QTest::newRow("plan item wait") << qint64(PlanManagerIntervals::_retryTimeoutMilliseconds) << qint64(250);
    QTest::newRow("plan acknowledgement wait") << qint64(PlanManagerIntervals::_ackTimeoutMilliseconds) << qint64(1500);
    QTest::newRow("tile cache thread idle end") << qint64(ZvtCacheWorker::idleTimeoutMs) << qint64(5000);
}

void TransferProtocolTimersTest::productValues()
{
    QFETCH(qint64, constant);
    QFETCH(qint64, expectedMs);
    QCOMPARE(constant, expectedMs);
}

QTEST_GUILESS_MAIN(TransferProtocolTimersTest)
#include "TransferProtocolTimersTest.moc"
