// Frame extraction and forwarding over a long generated RTCM 3 stream (frames of 8 to 1029 bytes with noise
// between some of them): the frame assembler alone, the whole stream connection over a loopback caster, and the
// forwarder to two in-process vehicles. Not a test: run by hand, see the README.
#include "NtripConnect.h"
#include "NtripTestCaster.h"
#include "RTCMMavlink.h"
#include "RtcmFrameAssembler.h"
#include "RtcmTestFrames.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRandomGenerator>
#include <QtTest/QTest>

#include <cstdio>

namespace {
// The fixed seed makes the stream the same on each run for a given size, so rates can be compared.
// frameCount returns the number of frames the measurements should find.
QByteArray generatedStream(int megabytes, int &frameCount)
{
    QRandomGenerator random(2101);
    QByteArray stream;
    // The last round can overshoot by one frame and its noise, 1029 + 15 bytes, which the extra
    // 2048 covers without a reallocation.
    stream.reserve(megabytes * 1024 * 1024 + 2048);
    frameCount = 0;
    while (stream.size() < megabytes * 1024 * 1024) {
        const int kind = random.bounded(100);
        // Of 100 kinds, 70 give 2 to 199 bytes, 25 give 200 to 699, and 5 give the maximum of
        // 1023; the upper bound of bounded() is exclusive.
        const int payload = kind < 70 ? random.bounded(2, 200) : kind < 95 ? random.bounded(200, 700) : 1023;
        stream += RtcmTestFrames::frame(payload, 1001 + random.bounded(230), frameCount);
        ++frameCount;
        if (kind % 10 == 0) {
            // The noise is 1 to 15 bytes of 'x', which is not the preamble 0xD3, so it cannot
            // start a false frame and the expected count stays exact.
            stream += QByteArray(random.bounded(1, 16), 'x');
        }
    }
    return stream;
}

void report(const char *what, qint64 bytes, int frames, qint64 ns)
{
    const double seconds = double(ns) / 1e9;
    std::printf("%-34s %8.1f MB/s %10.0f frames/s\n", what, double(bytes) / (1024.0 * 1024.0) / seconds,
                double(frames) / seconds);
}
} // namespace

int main(int argc, char *argv[])
{
    // Qt picks its platform when the application object is built, so a choice of platform has to
    // be made before that.
    ZvtTest::headlessUnlessChosen();
    VehicleTest::prepareEnvironment();
    ZvtTestApplication app(argc, argv);
    VehicleTest::initStation();
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("megabytes"), QStringLiteral("Stream size."), QStringLiteral("n"), QStringLiteral("32")});
    parser.process(app);
    int frameCount = 0;
    const QByteArray stream = generatedStream(parser.value(QStringLiteral("megabytes")).toInt(), frameCount);
    std::printf("stream: %lld bytes, %d frames\n", qint64(stream.size()), frameCount);

    // The assembler alone.
    {
        RtcmFrameAssembler assembler;
        int frames = 0;
        QElapsedTimer clock;
        clock.start();
        for (const char byte : stream) {
            // Returns true for the byte that completes a frame.
            frames += assembler.addByte(byte) ? 1 : 0;
        }
        report("frame extraction", stream.size(), frames, clock.nsecsElapsed());
        // A wrong count makes the rates meaningless, so the run ends with a failure code.
        if (frames != frameCount) {
            std::printf("  expected %d frames, got %d\n", frameCount, frames);
            return 1;
        }
    }

    // The stream connection end to end: caster socket to RTCMDataUpdate in this thread.
    {
        NtripTestCaster caster;
        caster.listen();
        NtripConnectConfig config;
        config.url = QUrl(QStringLiteral("http://u:p@127.0.0.1/MP"));
        config.url.setPort(caster.port());
        config.source.mountPoint = QStringLiteral("MP");
        // Ten minutes, as long as the wait below, so the read time-out does not cut a slow run
        // short.
        config.readTimeoutMs = 600000;
        NtripConnect connection(config);
        int frames = 0;
        // With the application as context the slot runs in this thread, so the counter needs no
        // lock.
        QObject::connect(&connection, &NtripConnect::RTCMDataUpdate, &app, [&frames](const QByteArray &) { ++frames; });
        connection.start();
        if (!QTest::qWaitFor([&caster] { return !caster.request(0).isEmpty(); }, 10000)) {
            std::printf("no connection\n");
            return 1;
        }
        QElapsedTimer clock;
        clock.start();
        // Most of the stream waits in the socket's buffer; the wait that follows runs the event
        // loop that sends it. If that wait runs out, the report shows the lower count.
        caster.send(0, "ICY 200 OK\r\n" + stream);
        (void)QTest::qWaitFor([&] { return frames == frameCount; }, 600000);
        report("stream connection (loopback TCP)", stream.size(), frames, clock.nsecsElapsed());
        // The counter is declared after the connection and so goes first; stopping here ends the
        // emissions before that.
        connection.stopAndWait();
    }

    // The forwarder to two vehicles on one in-process link each.
    {
        VehicleTestPeer first(QStringLiteral("BenchA"));
        VehicleTestPeer second(QStringLiteral("BenchB"));
        first.setRefuseCommands(true);
        second.setRefuseCommands(true);
        if (!VehicleTest::connectVehicle(&first, 1) || !VehicleTest::connectVehicle(&second, 2)) {
            std::printf("no vehicles\n");
            return 1;
        }
        RtcmFrameAssembler assembler;
        RTCMMavlink forwarder;
        int frames = 0;
        // At most 4 MiB are forwarded. A frame cut off at the limit is never completed and so not
        // counted.
        const qint64 limit = qMin<qint64>(stream.size(), 4 * 1024 * 1024);
        QElapsedTimer clock;
        clock.start();
        for (qint64 i = 0; i < limit; ++i) {
            if (assembler.addByte(stream[i])) {
                // The frame is taken before the next byte goes into the assembler.
                forwarder.RTCMDataUpdate(assembler.frame());
                ++frames;
            }
        }
        report("forwarding to 2 vehicles", limit, frames, clock.nsecsElapsed());
    }
    return 0;
}
