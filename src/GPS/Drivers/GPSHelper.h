#pragma once

#include "GPSDriverRecords.h"

#include <cstdint>

class Rtcm3FrameParser;

// The base of every receiver driver: the callback to the owner, the shared helpers (device access, RTCM
// forwarding, trusted UTC time, ECEF conversion) and the virtual operations the owner calls.
// A driver never opens a port, sleeps or starts a thread; everything runs on the owner's thread.
class GPSHelper
{
public:
    enum ResetKind : int32_t { HotStart = 1, WarmStart = 2, ColdStart = 3 };

    /// Dates before this (seconds since the epoch) are not trusted as the receiver's clock.
    static constexpr int64_t TrustedTimeMinimum = 1234567891;
    /// The drivers read at most this many bytes at once.
    static constexpr int ReadBufferSize = 150;

    GPSHelper(GPSCallbackPtr callback, void *callbackUser);
    virtual ~GPSHelper();
    GPSHelper(const GPSHelper &) = delete;
    GPSHelper &operator=(const GPSHelper &) = delete;

    /// Finds and configures the receiver. baudRate: the rate to use, 0 to detect; on success the rate the port
    /// is left at. 0 when configured, -1 otherwise.
    virtual int configure(unsigned &baudRate, const DriverConfig &config) = 0;
    /// Reads and decodes for at most timeoutMs: negative on a read error or when the time ran out, 0 when nothing
    /// was completed, else a bit set of ReceiveResult.
    virtual int receive(unsigned timeoutMs) = 0;
    /// Restarts the receiver (ResetKind); -1 when not supported.
    virtual int reset(int kind);
    /// Whether corrections from outside should be written into this receiver.
    virtual bool acceptsCorrectionInjection() { return true; }

    enum ReceiveResult : int { PositionUpdated = 1, SatellitesUpdated = 2, BaseStatusOrRtcm = 4 };

    /// WGS-84 ECEF (m) to latitude and longitude (degrees) and height above the ellipsoid (m).
    static void ecefToLla(double x, double y, double z, double &latitude, double &longitude, float &altitude);

    /// Seconds since the Unix epoch of a UTC calendar date, independent of the local time zone.
    static int64_t utcSeconds(int year, int month, int day, int hour, int minute, int second);

protected:
    /// ReadDevice into at most capacity bytes of buffer: bytes read, 0 on time-out or no room, negative on an error.
    int readDevice(uint8_t *buffer, int capacity, int timeoutMs);
    /// WriteDevice: true when every byte was written.
    bool writeDevice(const void *data, int length);
    void setBaudRate(unsigned baudRate);
    void sendRelativePosition(const sensor_gnss_relative_s &relative);
    void sendSurveyInStatus(const SurveyInStatus &status);

    /// The receiver's UTC date and time (nanoseconds may be negative or above a second): when trusted, sends
    /// SetClock and sets gps.time_utc, otherwise sets it to 0. Returns whether it was trusted.
    bool applyUtcTime(sensor_gps_s &gps, int year, int month, int day, int hour, int minute, int second,
                      int64_t nanoseconds);

    /// Creates the RTCM 3 parser if missing and resets it.
    void enableRtcmParser();
    bool hasRtcmParser() const { return _rtcmParser != nullptr; }
    /// Gives a byte to the RTCM parser, if any; true when it completed one or more frames, which were sent with
    /// RtcmOut (the parser is then reset). The byte then belongs to RTCM and not to the driver's own decoder.
    bool rtcmByte(uint8_t byte);
    /// Resets the RTCM parser, if any: the driver's own decoder finished or abandoned a message.
    void resetRtcmParser();

    /// A protocol time-out of productMs as this process runs it (ZvtTimerScale; productMs in the product).
    static int protocolMs(int productMs);
    /// Microseconds since the Unix epoch from the system clock.
    static uint64_t nowUs();
    /// A monotonic clock in milliseconds.
    static int64_t monotonicMs();

    int callback(GPSCallbackType type, void *data, int32_t value);

private:
    GPSCallbackPtr _callback = nullptr;
    void *_callbackUser = nullptr;
    Rtcm3FrameParser *_rtcmParser = nullptr;
};
