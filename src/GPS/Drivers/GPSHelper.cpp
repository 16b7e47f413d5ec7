/*
 * Gives the receiver drivers their shared groundwork: each exchange with the owner goes through
 * one callback, tagged with a type, and the rest turns raw receiver values into usable ones. Bytes
 * come in through readDevice(), may be offered to the RTCM parser with rtcmByte(), and finished
 * frames leave by the same callback. The parser exists only after enableRtcmParser(), and
 * rtcmByte() answers false until then.
 */
#include "GPSHelper.h"

#include "Rtcm3FrameParser.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

ZVT_LOGGING_CATEGORY(GPSHelperLog, "zvt.gps.drivers")

GPSHelper::GPSHelper(GPSCallbackPtr callback, void *callbackUser)
    : _callback(callback)
    , _callbackUser(callbackUser)
{
}

GPSHelper::~GPSHelper()
{
    // The header only forward-declares the parser, so it has to be deleted here, where its type is
    // complete.
    delete _rtcmParser;
}

int GPSHelper::reset(int)
{
    return -1;
}

int GPSHelper::callback(GPSCallbackType type, void *data, int32_t value)
{
    return _callback ? _callback(type, data, value, _callbackUser) : -1;
}

int GPSHelper::readDevice(uint8_t *buffer, int capacity, int timeoutMs)
{
    if (capacity <= 0) {
        return 0;
    }
    // The time-out travels in the first 4 bytes of the buffer: less room than that reads through a scratch one.
    const int32_t timeout = timeoutMs;
    uint8_t scratch[sizeof(timeout)];
    uint8_t *target = capacity < int(sizeof(timeout)) ? scratch : buffer;
    std::memcpy(target, &timeout, sizeof(timeout));
    // A driver asking for 2 bytes gets them by way of the 4-byte scratch: the owner still sees
    // capacity 2, and the cap on the result keeps the copy below inside buffer.
    const int result = std::min(callback(GPSCallbackType::ReadDevice, target, capacity), capacity);
    if (target == scratch && result > 0) {
        std::memcpy(buffer, scratch, size_t(result));
    }
    return result;
}

bool GPSHelper::writeDevice(const void *data, int length)
{
    return callback(GPSCallbackType::WriteDevice, const_cast<void *>(data), length) == length;
}

void GPSHelper::setBaudRate(unsigned baudRate)
{
    callback(GPSCallbackType::SetBaudRate, nullptr, int32_t(baudRate));
}

void GPSHelper::sendRelativePosition(const sensor_gnss_relative_s &relative)
{
    sensor_gnss_relative_s copy = relative;
    callback(GPSCallbackType::RelativePosition, &copy, int32_t(sizeof(copy)));
}

void GPSHelper::sendSurveyInStatus(const SurveyInStatus &status)
{
    SurveyInStatus copy = status;
    callback(GPSCallbackType::SurveyInStatus, &copy, 0);
}

int64_t GPSHelper::utcSeconds(int year, int month, int day, int hour, int minute, int second)
{
    // Days from civil (proleptic Gregorian), so that no local-time rule takes part.
    const int64_t y = int64_t(year) - (month <= 2 ? 1 : 0);
    // Years run from March, which puts the leap day last; the y - 399 makes the division round
    // down for negative years. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080,
    // so days is 584388 + 135080 - 719468 = 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t m = month;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = era * 146097 + doe - 719468;
    return days * 86400 + int64_t(hour) * 3600 + int64_t(minute) * 60 + second;
}

bool GPSHelper::applyUtcTime(sensor_gps_s &gps, int year, int month, int day, int hour, int minute, int second,
                             int64_t nanoseconds)
{
    int64_t seconds = utcSeconds(year, month, day, hour, minute, second);
    seconds += nanoseconds / 1000000000;
    nanoseconds %= 1000000000;
    // Division truncates toward zero, so a negative remainder borrows a second: -1250000000 first
    // gives -1 s and -250000000 ns, then -2 s and 750000000 ns.
    if (nanoseconds < 0) {
        seconds -= 1;
        nanoseconds += 1000000000;
    }
    // utcSeconds() yields a number even for month 0 or 13, so the month is checked apart from the
    // minimum.
    if (month < 1 || month > 12 || seconds < TrustedTimeMinimum) {
        gps.time_utc = 0;
        return false;
    }
    GPSClockTime clock;
    clock.seconds = seconds;
    clock.nanoseconds = int32_t(nanoseconds);
    callback(GPSCallbackType::SetClock, &clock, 0);
    gps.time_utc = uint64_t(seconds) * 1000000ULL + uint64_t(nanoseconds / 1000);
    return true;
}

void GPSHelper::enableRtcmParser()
{
    if (!_rtcmParser) {
        _rtcmParser = new Rtcm3FrameParser();
    }
    _rtcmParser->reset();
}

bool GPSHelper::rtcmByte(uint8_t byte)
{
    if (!_rtcmParser) {
        return false;
    }
    bool forwarded = false;
    bool complete = _rtcmParser->addByte(byte);
    while (complete) {
        callback(GPSCallbackType::RtcmOut, const_cast<uint8_t *>(_rtcmParser->buffer()), _rtcmParser->messageLength());
        // The finished frame still fills the parser's buffer, so it must be reset before the
        // pending bytes are scanned; one byte can release several frames when a failed CRC sent
        // earlier bytes back.
        _rtcmParser->reset();
        forwarded = true;
        complete = _rtcmParser->processPending();
    }
    return forwarded;
}

void GPSHelper::resetRtcmParser()
{
    if (_rtcmParser) {
        _rtcmParser->reset();
    }
}

int GPSHelper::protocolMs(int productMs)
{
    return ZvtTimerScale::ms(productMs);
}

uint64_t GPSHelper::nowUs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

int64_t GPSHelper::monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void GPSHelper::ecefToLla(double x, double y, double z, double &latitude, double &longitude, float &altitude)
{
    constexpr double a = 6378137.0;
    constexpr double a2 = 40680631590769.0;
    constexpr double b2 = 40408299984661.44;
    constexpr double e2 = 0.0066943799901414;
    constexpr double ae2 = 42697.6727071805;
    constexpr double degrees = 57.29577951308232;

    const double b = std::sqrt(b2);
    const double ep = std::sqrt((a2 - b2) / b2);
    const double p = std::sqrt(x * x + y * y);
    // The latitude is found in one step through the helper angle theta, with no iteration. On the
    // equator at x = 6378137, y = z = 0, both angles are 0, n equals p and the height comes out as
    // 0.
    const double theta = std::atan2(z * a, p * b);
    const double sinTheta = std::sin(theta);
    const double cosTheta = std::cos(theta);
    const double lon = std::atan2(y, x);
    const double lat = std::atan2(z + ep * ep * b * sinTheta * sinTheta * sinTheta,
                                  p - ae2 * cosTheta * cosTheta * cosTheta);
    const double sinLat = std::sin(lat);
    const double n = a / std::sqrt(1 - e2 * sinLat * sinLat);
    altitude = float(p / std::cos(lat) - n);
    latitude = lat * degrees;
    longitude = lon * degrees;
}
