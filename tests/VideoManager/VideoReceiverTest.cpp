/*
 * Checks what VideoReceiver does without any stream: the limits and names of its enumerations, and
 * setters that store a value and signal a change once. BareReceiver gives the operations empty
 * bodies so that an object can be made. The setter test runs once per data row; the row's property
 * name selects one closure that sets, one that checks and the signal to watch, and the same steps
 * then run on these three.
 */
#include "VideoReceiver.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// The interface alone: operations that do nothing.
class BareReceiver : public VideoReceiver
{
public:
    void start(uint32_t) override {}
    void stop() override {}
    void startDecoding(void *) override {}
    void stopDecoding() override {}
    void startRecording(const QString &, VideoReceiver::FILE_FORMAT) override {}
    void stopRecording() override {}
    void takeScreenshot(const QString &) override {}
    void startForwarding(const QString &) override {}
    void stopForwarding() override {}
};

class VideoReceiverTest : public QObject
{
    Q_OBJECT

private slots:
    void enumerations();
    void setters_data();
    void setters();
};

void VideoReceiverTest::enumerations()
{
    // The MAX entries equal the last real value, so adding an entry behind it without moving MAX
    // fails here.
    QCOMPARE(int(VideoReceiver::FILE_FORMAT_MAX), int(VideoReceiver::FILE_FORMAT_MP4));
    QCOMPARE(int(VideoReceiver::STATUS_MAX), int(VideoReceiver::STATUS_NOT_IMPLEMENTED));
    const QMetaEnum status = QMetaEnum::fromType<VideoReceiver::STATUS>();
    // The lookup by value works only while the enumeration is registered with the meta-object
    // system.
    QCOMPARE(QByteArray(status.valueToKey(VideoReceiver::STATUS_INVALID_URL)), QByteArray("STATUS_INVALID_URL"));
}

void VideoReceiverTest::setters_data()
{
    // The names must match the comparisons in setters(); "widget" is the one that its final else
    // branch takes.
    QTest::addColumn<QByteArray>("property");
    QTest::newRow("name") << QByteArray("name");
    QTest::newRow("uri") << QByteArray("uri");
    QTest::newRow("started") << QByteArray("started");
    QTest::newRow("lowLatency") << QByteArray("lowLatency");
    QTest::newRow("videoStreamInfo") << QByteArray("videoStreamInfo");
    QTest::newRow("sink") << QByteArray("sink");
    QTest::newRow("widget") << QByteArray("widget");
}

void VideoReceiverTest::setters()
{
    QFETCH(QByteArray, property);
    BareReceiver receiver;
    QQuickItem item;
    int sinkObject = 0;
    // Each setter applied to a new value, then to the same value again.
    std::function<void()> set;
    // The closures refer to this function's locals and are called only after the branch that
    // assigned them has ended.
    std::function<bool()> holds;
    const char *signal = nullptr;
    if (property == "name") {
        set = [&]() { receiver.setName(QStringLiteral("thermalVideo")); };
        holds = [&]() { return receiver.name() == QLatin1String("thermalVideo"); };
        // The signature is matched as text at run time: if it differs from the declared signal,
        // the spy stays at 0 and the count below fails.
        signal = SIGNAL(nameChanged(QString));
    } else if (property == "uri") {
        set = [&]() { receiver.setUri(QStringLiteral("udp://0.0.0.0:5600")); };
        holds = [&]() { return receiver.uri() == QLatin1String("udp://0.0.0.0:5600"); };
        signal = SIGNAL(uriChanged(QString));
    } else if (property == "started") {
        set = [&]() { receiver.setStarted(true); };
        holds = [&]() { return receiver.started(); };
        signal = SIGNAL(startedChanged(bool));
    } else if (property == "lowLatency") {
        set = [&]() { receiver.setLowLatency(true); };
        holds = [&]() { return receiver.lowLatency(); };
        signal = SIGNAL(lowLatencyChanged(bool));
    } else if (property == "videoStreamInfo") {
        // Only the address is compared. The pointer is captured by value because info goes out of
        // scope with this branch, before the closures run.
        auto *info = reinterpret_cast<ZvtVideoStreamInfo *>(&sinkObject);
        set = [&receiver, info]() { receiver.setVideoStreamInfo(info); };
        holds = [&receiver, info]() { return receiver.videoStreamInfo() == info; };
        signal = SIGNAL(videoStreamInfoChanged());
    } else if (property == "sink") {
        set = [&]() { receiver.setSink(&sinkObject); };
        holds = [&]() { return receiver.sink() == &sinkObject; };
        signal = SIGNAL(sinkChanged(void *));
    } else {
        set = [&]() { receiver.setWidget(&item); };
        holds = [&]() { return receiver.widget() == &item; };
        signal = SIGNAL(widgetChanged(QQuickItem *));
    }
    // The new value must differ from the initial one, or the first call would be no change and the
    // count would say nothing.
    QVERIFY(!holds());
    QSignalSpy spy(&receiver, signal);
    set();
    QVERIFY(holds());
    QCOMPARE(spy.count(), 1);
    set();
    // Still one: setting the value already held must not signal again, which keeps bindings from
    // being re-evaluated for nothing.
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(VideoReceiverTest)
#include "VideoReceiverTest.moc"
