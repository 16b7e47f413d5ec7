/*
 * Checks VideoSettings through its public facts, its streamConfigured() answer and the settings
 * file it leaves behind. Two namespace variables stand in for the attached cameras and the
 * auto-configured state, and initTestCase() plugs them in through provider functions. Order
 * matters in the tests: the file and the camera list are prepared first and the VideoSettings
 * object is built afterwards, since stored values and source names are expected to be in place
 * once it exists. init() restores an empty starting point, so no test depends on what an earlier
 * one stored.
 */
#include "SettingsTestSupport.h"
#include "VideoSettings.h"
#include "ZvtTestApplication.h"

#include <QtTest/QtTest>

namespace {

QStringList s_cameras;
bool s_autoConfigured = false;

// Order counts here: sourceList() compares the whole list position by position, with the cameras
// appended at the end.
const QStringList kFixedSources = {
    "Video Stream Disabled", "RTSP Video Stream", "UDP h.264 Video Stream", "UDP h.265 Video Stream",
    "TCP-MPEG2 Video Stream", "MPEG-TS Video Stream", "3DR Solo (requires restart)", "Parrot Discovery",
    "Yuneec Mantis G", "Herelink Hotspot",
};

// Reads the file and not a VideoSettings object, so a test sees what was really saved. Without a
// stored entry the result is an invalid QVariant, whose text is empty.
QVariant storedSource()
{
    return SettingsTest::settingsFileContents().value(QStringLiteral("Video/videoSource"));
}

} // namespace

class VideoSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void freshInstallation();
    void sourceList();
    void decoderChoices();
    void unknownStoredSourceRepaired_data();
    void unknownStoredSourceRepaired();
    void streamConfigured_data();
    void streamConfigured();
    void rtspUrlMakesItConfigured();
    void everyWatchedSettingSignals_data();
    void everyWatchedSettingSignals();
    void autoConfiguredStream();
    void constantTexts();
};

void VideoSettingsTest::initTestCase()
{
    // The lambdas capture nothing and read the namespace variables when called, so a test changes
    // the answer by assigning the variable, without installing a provider again.
    VideoSettings::setVideoInputNamesProvider([]() { return s_cameras; });
    VideoSettings::setAutoStreamConfiguredProvider([]() { return s_autoConfigured; });
}

void VideoSettingsTest::init()
{
    // Qt Test calls init() before each test function and also before each data row, so rows cannot
    // see each other's stored values.
    SettingsTest::resetSettingsFile();
    s_cameras.clear();
    s_autoConfigured = false;
}

void VideoSettingsTest::cleanupTestCase()
{
    VideoSettings::setVideoInputNamesProvider({});
    VideoSettings::setAutoStreamConfiguredProvider({});
}

void VideoSettingsTest::freshInstallation()
{
    VideoSettings settings;
    QCOMPARE(settings.videoSource()->rawValue().toString(), QStringLiteral("Video Stream Disabled"));
    QVERIFY(!settings.streamConfigured());
    QCOMPARE(settings.udpUrl()->rawValue().toString(), QStringLiteral("0.0.0.0:5600"));
    // QCOMPARE is fuzzy for floats: a difference of 0.000001 at 1.777777 still passes. The exact
    // number of digits is therefore checked separately through decimalPlaces().
    QCOMPARE(settings.aspectRatio()->rawValue().toFloat(), 1.777777f);
    QCOMPARE(settings.aspectRatio()->decimalPlaces(), 6);
    QCOMPARE(settings.videoFit()->rawValue(), QVariant(1u));
    QCOMPARE(settings.maxVideoSize()->rawValue(), QVariant(10240u));
    QCOMPARE(settings.enableStorageLimit()->rawValue(), QVariant(false));
    QCOMPARE(settings.rtspTimeout()->rawValue(), QVariant(8u));
    QCOMPARE(settings.streamEnabled()->rawValue(), QVariant(true));
    QCOMPARE(settings.recordingFormat()->enumStrings(), QStringList({"mkv", "mov", "mp4"}));
    // validate() answers with an error text, and an empty text means accepted. 99 and 100 sit on
    // either side of the lower limit, so a shift of one in the limit fails here.
    QVERIFY(!settings.maxVideoSize()->validate(QStringLiteral("99"), false).isEmpty());
    QVERIFY(settings.maxVideoSize()->validate(QStringLiteral("100"), false).isEmpty());
}

void VideoSettingsTest::sourceList()
{
    // Has to be filled before the constructor runs. With the ten fixed names and two cameras the
    // list has twelve entries, and it still has twelve after a third camera is added below.
    s_cameras = {QStringLiteral("USB Camera A"), QStringLiteral("USB Camera B")};
    VideoSettings settings;
    const QStringList expected = kFixedSources + s_cameras;
    QVariantList expectedValues;
    for (const QString &source : expected) {
        expectedValues << source;
    }
    QCOMPARE(settings.videoSource()->enumValues(), expectedValues);
    QCOMPARE(settings.videoSource()->enumStrings(), expected);

    // A camera attached later is offered only after the next start.
    s_cameras << QStringLiteral("USB Camera C");
    QCOMPARE(settings.videoSource()->enumValues().size(), expected.size());

    // A camera needs no URL to count as configured. Both are selected in turn, so the file must
    // end up with the second one, which also shows that setRawValue() saves.
    for (const QString &camera : {QStringLiteral("USB Camera A"), QStringLiteral("USB Camera B")}) {
        settings.videoSource()->setRawValue(camera);
        QVERIFY2(settings.streamConfigured(), qPrintable(camera));
    }
    QCOMPARE(storedSource().toString(), QStringLiteral("USB Camera B"));
}

void VideoSettingsTest::decoderChoices()
{
    VideoSettings settings;
    // Values and strings are parallel lists, but a value is not its position: 5 is left out, so
    // the Intel entry is at index 5 with value 6. Code that uses the stored value as an index
    // would miss it.
    QCOMPARE(settings.forceVideoDecoder()->enumValues(), QVariantList({0u, 1u, 2u, 3u, 4u, 6u}));
    QCOMPARE(settings.forceVideoDecoder()->enumStrings(),
             QStringList({"Default", "Force software decoder", "Force NVIDIA decoder", "Force VA-API decoder",
                          "Force DirectX3D 11 decoder", "Force Intel decoder"}));
}

void VideoSettingsTest::unknownStoredSourceRepaired_data()
{
    QTest::addColumn<QStringList>("cameras");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    // This row and the next store the same name and differ only in the attached cameras: a stored
    // source is kept only while the current list offers it.
    QTest::newRow("camera gone") << QStringList() << "USB Camera A" << "Video Stream Disabled";
    QTest::newRow("camera present") << QStringList{"USB Camera A"} << "USB Camera A" << "USB Camera A";
    QTest::newRow("other version") << QStringList() << "Some Future Stream" << "Video Stream Disabled";
    // Names are matched with their letter case, so a text that differs from a fixed source only in
    // case is treated as unknown.
    QTest::newRow("letter case counts") << QStringList() << "rtsp video stream" << "Video Stream Disabled";
    QTest::newRow("empty") << QStringList() << "" << "Video Stream Disabled";
    QTest::newRow("known") << QStringList() << "MPEG-TS Video Stream" << "MPEG-TS Video Stream";
}

void VideoSettingsTest::unknownStoredSourceRepaired()
{
    QFETCH(QStringList, cameras);
    QFETCH(QString, stored);
    QFETCH(QString, expected);

    s_cameras = cameras;
    SettingsTest::resetSettingsFile({{"Video/videoSource", stored}});
    VideoSettings settings;
    QCOMPARE(settings.videoSource()->rawValue().toString(), expected);
    // The replacement must reach the file as well as the object, otherwise the unknown name would
    // still be stored at the next start.
    QCOMPARE(storedSource().toString(), expected);
}

void VideoSettingsTest::streamConfigured_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("configured");

    QTest::newRow("disabled") << "Video Stream Disabled" << QVariantMap() << false;
    QTest::newRow("udp h.264 default url") << "UDP h.264 Video Stream" << QVariantMap() << true;
    QTest::newRow("udp h.265 default url") << "UDP h.265 Video Stream" << QVariantMap() << true;
    // An empty URL that was stored on purpose is respected: the default does not come back, and
    // the stream counts as not configured.
    QTest::newRow("udp without url") << "UDP h.264 Video Stream" << QVariantMap{{"Video/udpUrl", ""}} << false;
    QTest::newRow("rtsp without url") << "RTSP Video Stream" << QVariantMap() << false;
    QTest::newRow("rtsp with url") << "RTSP Video Stream" << QVariantMap{{"Video/rtspUrl", "rtsp://10.0.0.1:554/live"}}
                                   << true;
    QTest::newRow("tcp without url") << "TCP-MPEG2 Video Stream" << QVariantMap() << false;
    QTest::newRow("tcp with url") << "TCP-MPEG2 Video Stream" << QVariantMap{{"Video/tcpUrl", "10.0.0.1:3001"}} << true;
    // The stored TCP URL plays no part in this result; the default UDP URL makes it true. The next
    // row proves it by emptying the UDP URL while the TCP URL stays set, which gives false.
    QTest::newRow("mpeg-ts uses the udp url") << "MPEG-TS Video Stream" << QVariantMap{{"Video/tcpUrl", "10.0.0.1:3001"}}
                                              << true;
    QTest::newRow("mpeg-ts without udp url")
        << "MPEG-TS Video Stream" << QVariantMap{{"Video/udpUrl", ""}, {"Video/tcpUrl", "10.0.0.1:3001"}} << false;
    QTest::newRow("herelink hotspot") << "Herelink Hotspot" << QVariantMap() << true;
    // These last three sources have no URL setting of their own in this table and count as
    // configured only when the auto-configured provider says so, as autoConfiguredStream() shows
    // for Parrot Discovery.
    QTest::newRow("solo") << "3DR Solo (requires restart)" << QVariantMap() << false;
    QTest::newRow("parrot") << "Parrot Discovery" << QVariantMap() << false;
    QTest::newRow("yuneec") << "Yuneec Mantis G" << QVariantMap() << false;
}

void VideoSettingsTest::streamConfigured()
{
    QFETCH(QString, source);
    QFETCH(QVariantMap, stored);
    QFETCH(bool, configured);

    stored.insert(QStringLiteral("Video/videoSource"), source);
    SettingsTest::resetSettingsFile(stored);
    VideoSettings settings;
    // Guards the next check: had the source been replaced by the disabled one, a row expecting
    // false would pass for the wrong reason.
    QCOMPARE(settings.videoSource()->rawValue().toString(), source);
    QCOMPARE(settings.streamConfigured(), configured);
}

void VideoSettingsTest::rtspUrlMakesItConfigured()
{
    VideoSettings settings;
    QSignalSpy spy(&settings, &VideoSettings::streamConfiguredChanged);
    // Leaves the disabled default for a source whose URL is still empty, so the signal is sent
    // with false. Its argument carries the new answer.
    settings.videoSource()->setRawValue(QStringLiteral("RTSP Video Stream"));
    QCOMPARE(spy.count(), 1);
    // takeFirst() also empties the spy, so the next count of 1 belongs to the URL change alone.
    QCOMPARE(spy.takeFirst().at(0).toBool(), false);
    settings.rtspUrl()->setRawValue(QStringLiteral("rtsp://192.168.42.1:554/live"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toBool(), true);
    QVERIFY(settings.streamConfigured());
}

void VideoSettingsTest::everyWatchedSettingSignals_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("notifies");

    // Each value differs from the default, for example port 5700 against 5600, timeout 9 against 8
    // and fit 2 against 1, so every row is a real change. The last two rows are the counterproof:
    // settings that must stay silent.
    QTest::newRow("udpUrl") << "udpUrl" << QVariant("0.0.0.0:5700") << true;
    QTest::newRow("tcpUrl") << "tcpUrl" << QVariant("1.2.3.4:1") << true;
    QTest::newRow("rtspUrl") << "rtspUrl" << QVariant("rtsp://x") << true;
    QTest::newRow("rtspTimeout") << "rtspTimeout" << QVariant(9u) << true;
    QTest::newRow("lowLatencyMode") << "lowLatencyMode" << QVariant(true) << true;
    QTest::newRow("forceVideoDecoder") << "forceVideoDecoder" << QVariant(1u) << true;
    QTest::newRow("gridLines") << "gridLines" << QVariant(true) << false;
    QTest::newRow("videoFit") << "videoFit" << QVariant(2u) << false;
}

void VideoSettingsTest::everyWatchedSettingSignals()
{
    QFETCH(QString, setting);
    QFETCH(QVariant, value);
    QFETCH(bool, notifies);

    VideoSettings settings;
    QSignalSpy spy(&settings, &VideoSettings::streamConfiguredChanged);
    // The fact is found by its property name, so the compiler cannot catch a wrong one. An unknown
    // name yields a null pointer, hence the check before it is used.
    Fact *fact = settings.property(setting.toLatin1().constData()).value<Fact *>();
    QVERIFY(fact);
    fact->setRawValue(value);
    // Sent even when the answer stays the same.
    QCOMPARE(spy.count(), notifies ? 1 : 0);
}

void VideoSettingsTest::autoConfiguredStream()
{
    VideoSettings settings;
    QVERIFY(!settings.streamConfigured());
    // Flipped after construction: the provider must be asked at each call and its answer not kept.
    // It overrides even the disabled source, and then Parrot Discovery, which is not configured
    // without it.
    s_autoConfigured = true;
    QVERIFY(settings.streamConfigured());
    settings.videoSource()->setRawValue(QStringLiteral("Parrot Discovery"));
    QVERIFY(settings.streamConfigured());
}

void VideoSettingsTest::constantTexts()
{
    VideoSettings settings;
    // Read by property name, the way QML does. A renamed or dropped property gives an empty text
    // and fails the comparison.
    QCOMPARE(settings.property("rtspVideoSource").toString(), QStringLiteral("RTSP Video Stream"));
    QCOMPARE(settings.property("udp264VideoSource").toString(), QStringLiteral("UDP h.264 Video Stream"));
    QCOMPARE(settings.property("udp265VideoSource").toString(), QStringLiteral("UDP h.265 Video Stream"));
    QCOMPARE(settings.property("tcpVideoSource").toString(), QStringLiteral("TCP-MPEG2 Video Stream"));
    QCOMPARE(settings.property("mpegtsVideoSource").toString(), QStringLiteral("MPEG-TS Video Stream"));
    QCOMPARE(settings.property("disabledVideoSource").toString(), QStringLiteral("Video Stream Disabled"));
}

int main(int argc, char *argv[])
{
    // Comes before the application object, so that nothing done while the application starts can
    // touch the user's own settings. Keep this order.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    VideoSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "VideoSettingsTest.moc"
