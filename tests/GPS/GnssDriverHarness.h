#pragma once

#include "FakeGnssReceiver.h"
#include "GPSDriverRecords.h"
#include "ScopedTimerScale.h"

#include <QtCore/QList>

#include <cstring>

// A driver under test on a fake receiver, with the owner's records and what the driver sent to the owner. The
// drivers wait out their reply times, which the fake in this process answers at once: at the program's short factor.
template<typename Driver, typename Fake>
struct GnssDriverHarness
{
    static int32_t callback(GPSCallbackType type, void *data, int32_t value, void *user)
    {
        return ZvtTest::FakeGnssReceiver::callback(int(type), data, value, user);
    }

    template<typename... Extra>
    explicit GnssDriverHarness(Extra... extra)
        : driver(&GnssDriverHarness::callback, &fake, &gps, &satellites, extra...)
    {
        std::memset(&gps, 0, sizeof(gps));
        std::memset(&satellites, 0, sizeof(satellites));
        fake.onRecord = [this](int kind, const void *data, int) {
            if (kind == ZvtTest::FakeGnssReceiver::SurveyInStatus) {
                statuses.append(*static_cast<const SurveyInStatus *>(data));
            } else if (kind == ZvtTest::FakeGnssReceiver::SetClock) {
                clocks.append(*static_cast<const GPSClockTime *>(data));
            }
        };
    }

    int configure(DriverConfig::OutputMode mode, unsigned baudRate = 0)
    {
        DriverConfig config;
        config.outputMode = mode;
        configuredRate = baudRate;
        return driver.configure(configuredRate, config);
    }

    /// Feeds bytes and calls receive until it reports something or the bytes are used up; the last result.
    int receiveAll(const QByteArray &bytes, unsigned timeoutMs = 20)
    {
        fake.feed(bytes);
        int result = 0;
        do {
            result = driver.receive(timeoutMs);
        } while (result <= 0 && fake.hasUnreadBytes());
        return result;
    }

    ScopedTimerScale shorter{ScopedTimerScale::shortFactor()};
    Fake fake;
    sensor_gps_s gps;
    satellite_info_s satellites;
    QList<SurveyInStatus> statuses;
    QList<GPSClockTime> clocks;
    unsigned configuredRate = 0;
    Driver driver;
};
