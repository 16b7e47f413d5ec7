/*
 * Checks how ZvtVideoStreamInfo exposes a MAVLink stream information message and how it takes in a
 * later status message. streamInformation() supplies one valid baseline, and the tests alter
 * chosen fields of it or of the status that statusOf() derives from it. For the data-driven tests,
 * Qt Test first runs the matching _data slot and then the test once per row. Several expected
 * values rest on the baseline being 1280 by 720, running and not thermal.
 */
#include "ZvtVideoStreamInfo.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cstring>

class ZvtVideoStreamInfoTest : public QObject
{
    Q_OBJECT

private slots:
    void fields();
    void aspectRatio_data();
    void aspectRatio();
    void update_data();
    void update();
};

namespace {

mavlink_video_stream_information_t streamInformation()
{
    // Value initialisation zeroes the character arrays too, so the bytes after each copied string
    // are NUL.
    mavlink_video_stream_information_t info{};
    info.stream_id = 2;
    info.type = VIDEO_STREAM_TYPE_RTPUDP;
    info.flags = VIDEO_STREAM_STATUS_FLAGS_RUNNING;
    info.resolution_h = 1280;
    info.resolution_v = 720;
    info.hfov = 90;
    info.rotation = 180;
    info.bitrate = 4000000;
    info.framerate = 30.0f;
    info.encoding = VIDEO_STREAM_ENCODING_H264;
    std::strcpy(info.name, "Front");
    std::strcpy(info.uri, "udp://0.0.0.0:5600");
    return info;
}

// Carries the information values over unchanged, so that update() with this status finds no
// difference. A compared field left at zero here would turn the identical row into a change.
mavlink_video_stream_status_t statusOf(const mavlink_video_stream_information_t &info)
{
    mavlink_video_stream_status_t status{};
    status.stream_id = info.stream_id;
    status.flags = info.flags;
    status.framerate = info.framerate;
    status.resolution_h = info.resolution_h;
    status.resolution_v = info.resolution_v;
    status.bitrate = info.bitrate;
    status.rotation = info.rotation;
    status.hfov = info.hfov;
    return status;
}

} // namespace

void ZvtVideoStreamInfoTest::fields()
{
    mavlink_video_stream_information_t info = streamInformation();
    ZvtVideoStreamInfo stream(info);
    QCOMPARE(stream.uri(), QStringLiteral("udp://0.0.0.0:5600"));
    QCOMPARE(stream.name(), QStringLiteral("Front"));
    QCOMPARE(stream.streamID(), quint8(2));
    QCOMPARE(stream.type(), quint8(VIDEO_STREAM_TYPE_RTPUDP));
    QCOMPARE(stream.resolution(), QSize(1280, 720));
    QVERIFY(stream.isActive());
    QVERIFY(!stream.isThermal());
    QCOMPARE(stream.framerate(), 30.0);

    // Fields without a NUL are read to their full length.
    std::memset(info.uri, 'u', sizeof(info.uri));
    // The fill overwrites the terminators as well, so the expected lengths of 160 and 32 are the
    // array sizes.
    std::memset(info.name, 'n', sizeof(info.name));
    ZvtVideoStreamInfo full(info);
    QCOMPARE(full.uri(), QString(160, QLatin1Char('u')));
    QCOMPARE(full.name(), QString(32, QLatin1Char('n')));
}

void ZvtVideoStreamInfoTest::aspectRatio_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("ratio");
    QTest::newRow("1280x720") << 1280 << 720 << 1280.0 / 720.0;
    // A zero height must not reach the division: both remaining rows expect 1.0, even 640 by 0
    // with its usable width.
    QTest::newRow("0x0") << 0 << 0 << 1.0;
    QTest::newRow("640x0") << 640 << 0 << 1.0;
}

void ZvtVideoStreamInfoTest::aspectRatio()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, ratio);
    mavlink_video_stream_information_t info = streamInformation();
    info.resolution_h = width;
    info.resolution_v = height;
    QCOMPARE(ZvtVideoStreamInfo(info).aspectRatio(), ratio);
}

void ZvtVideoStreamInfoTest::update_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed");
    QTest::newRow("identical") << "" << false;
    QTest::newRow("thermal flag") << "thermal" << true;
    QTest::newRow("resolution") << "resolution" << true;
    // Going from 30.0 to NaN has to count as a change.
    QTest::newRow("frame rate NaN") << "nan" << true;
}

void ZvtVideoStreamInfoTest::update()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);
    const mavlink_video_stream_information_t info = streamInformation();
    ZvtVideoStreamInfo stream(info);
    QSignalSpy spy(&stream, &ZvtVideoStreamInfo::infoChanged);
    mavlink_video_stream_status_t status = statusOf(info);
    status.stream_id = 9; // never taken
    if (change == QLatin1String("thermal")) {
        status.flags |= VIDEO_STREAM_STATUS_FLAGS_THERMAL;
    } else if (change == QLatin1String("resolution")) {
        status.resolution_h = 640;
        status.resolution_v = 480;
    } else if (change == QLatin1String("nan")) {
        status.framerate = std::nanf("");
    }
    QCOMPARE(stream.update(status), changed);
    // The signal must agree with the return value: one emission for a change, none for an
    // identical status.
    QCOMPARE(spy.count(), changed ? 1 : 0);
    QCOMPARE(stream.streamID(), quint8(2));
    QCOMPARE(stream.isThermal(), change == QLatin1String("thermal"));
    if (change == QLatin1String("resolution")) {
        // The ratio must follow the new resolution, 640 / 480 or about 1.33, instead of the
        // initial 1.78.
        QCOMPARE(stream.aspectRatio(), 640.0 / 480.0);
    }
}

QTEST_APPLESS_MAIN(ZvtVideoStreamInfoTest)
#include "ZvtVideoStreamInfoTest.moc"
