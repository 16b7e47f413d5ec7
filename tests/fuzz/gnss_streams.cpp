// Receiver streams into the GNSS drivers as the RTK base station's receiver thread reads them: u-blox UBX,
// Septentrio SBF, Ashtech and Femtomes (NMEA and their own sentences), RTCM between them.
#include "FakeGnssReceiver.h"
#include "FuzzInput.h"
#include "GnssTestFrames.h"
#include "GPSDriverAshtech.h"
#include "GPSDriverFemto.h"
#include "GPSDriverSBF.h"
#include "GPSDriverUBX.h"
#include "ZvtFuzz.h"
#include "ZvtTimerScale.h"

#include <cstring>
#include <memory>

namespace {

// The u-blox receiver of the configured driver: it answers what the driver writes as an F9P does (MON-VER to
// its poll, an acknowledgement to every configuration message).
ZvtTest::FakeGnssReceiver *s_answering = nullptr;
QByteArray s_written;

void answerUbx(ZvtTest::FakeGnssReceiver &receiver, const QByteArray &bytes)
{
    s_written += bytes;
    for (;;) {
        const qsizetype start = s_written.indexOf("\xb5\x62");
        if (start < 0 || s_written.size() - start < 8) {
            return;
        }
        const int length = uint8_t(s_written[start + 4]) | (uint8_t(s_written[start + 5]) << 8);
        if (s_written.size() - start < 8 + length) {
            return;
        }
        const uint8_t cls = uint8_t(s_written[start + 2]);
        const uint8_t id = uint8_t(s_written[start + 3]);
        s_written.remove(0, start + 8 + length);
        if (cls == 0x0A && id == 0x04) {
            QByteArray version = QByteArray("ROM CORE 3.01 (107888)").leftJustified(30, '\0') + QByteArray("00190000").leftJustified(10, '\0');
            for (const char *extension : {"FWVER=HPG 1.32", "PROTVER=27.31", "MOD=ZED-F9P"}) {
                version += QByteArray(extension).leftJustified(30, '\0');
            }
            receiver.feed(ZvtTest::ubxFrame(cls, id, version));
        } else if (cls == 0x06) {
            receiver.feed(ZvtTest::ubxAck(cls, id));
        }
    }
}

int32_t callback(GPSCallbackType type, void *data, int32_t value, void *user)
{
    const int32_t result = ZvtTest::FakeGnssReceiver::callback(int(type), data, value, user);
    if (user == s_answering && int(type) == ZvtTest::FakeGnssReceiver::WriteDevice && value > 0) {
        answerUbx(*s_answering, QByteArray(static_cast<const char *>(data), value));
    }
    return result;
}

std::unique_ptr<GPSHelper> makeDriver(uint8_t which, ZvtTest::FakeGnssReceiver &receiver, sensor_gps_s &gps,
                                      satellite_info_s &satellites)
{
    switch (which % 4) {
    case 0: {
        GPSDriverUBX::UbxSettings settings;
        settings.dynamicModel = 7;
        settings.minCno = 6;
        settings.minElevation = 5;
        return std::make_unique<GPSDriverUBX>(GPSDriverUBX::Interface::Uart, &callback, &receiver, &gps, &satellites,
                                              settings);
    }
    case 1:
        return std::make_unique<GPSDriverSBF>(&callback, &receiver, &gps, &satellites);
    case 2:
        return std::make_unique<GPSDriverAshtech>(&callback, &receiver, &gps, &satellites);
    default:
        return std::make_unique<GPSDriverFemto>(&callback, &receiver, &gps, &satellites);
    }
}

struct Receiver
{
    ZvtTest::FakeGnssReceiver fake;
    sensor_gps_s gps;
    satellite_info_s satellites;
    std::unique_ptr<GPSHelper> driver;

    explicit Receiver(uint8_t which)
    {
        fake.setCheckWrites(false);
        fake.setAllowWritesAfterScript(true);
        std::memset(&gps, 0, sizeof(gps));
        std::memset(&satellites, 0, sizeof(satellites));
        driver = makeDriver(which, fake, gps, satellites);
    }

    void receive(const QByteArray &bytes)
    {
        fake.feed(bytes);
        // Every read takes at least a byte while any is left: the stream is used up within its length in reads.
        for (qsizetype rounds = 0; fake.hasUnreadBytes() && rounds <= bytes.size(); ++rounds) {
            (void)driver->receive(1);
        }
    }
};

// A u-blox receiver configured as a base station, fed all through the run as one stream.
Receiver *s_ubxBase = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)ZvtFuzz::startApplication(argc, argv);
    ZvtTimerScale::setFactor(0.01);
    s_ubxBase = new Receiver(0);
    s_answering = &s_ubxBase->fake;
    unsigned baudRate = 0;
    DriverConfig config;
    config.outputMode = DriverConfig::OutputMode::BaseStation;
    (void)s_ubxBase->driver->configure(baudRate, config);
    return 0;
}

// The first byte picks the driver (4: the configured u-blox base station); the rest is what the receiver sends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t which = input.u8() % 5;
    if (which == 4) {
        s_ubxBase->receive(input.rest());
    } else {
        Receiver(which).receive(input.rest());
    }
    return 0;
}
