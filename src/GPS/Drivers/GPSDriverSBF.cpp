/*
 * Sets up a receiver with text commands at 115200 baud, then decodes SBF blocks and RTCM frames
 * from one byte stream. configure() must succeed first: it finds the port name its commands carry,
 * and until then receive() only sleeps. A byte goes to the RTCM parser and then to the block
 * decoder, and a block with a good CRC updates its part of the shared position record. A position
 * is reported from the PVT block, once _messageStatus shows that DOP and velocity covariance
 * blocks have been seen too.
 */
#include "GPSDriverSBF.h"

#include "GPSDriverBytes.h"
#include "ZvtLoggingCategory.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

ZVT_LOGGING_CATEGORY(GPSDriverSBFLog, "zvt.gps.drivers")

namespace {

constexpr uint16_t sbfBlockDop = 4001;
constexpr uint16_t sbfBlockPvtGeodetic = 4007;
constexpr uint16_t sbfBlockVelCovGeodetic = 5908;
constexpr uint16_t sbfBlockAttEuler = 5938;
constexpr uint16_t sbfBlockAttCovEuler = 5939;
constexpr float sbfDegToRad = 0.017453292f;
// GPS time does not follow leap seconds, so this value has to change whenever UTC gets another
// one.
constexpr int sbfGpsUtcLeapSeconds = 18;

// Bitwise CRC-16 with polynomial 0x1021, start value 0 and the highest bit first. For the single
// byte 0x01 the register begins at 0x0100, reaches 0x8000 after seven shifts and ends as 0x1021.
uint16_t sbfCrc16(const uint8_t *data, size_t length)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < length; i++) {
        crc ^= uint16_t(data[i]) << 8;
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
        }
    }
    return crc;
}

// Bit 7 and the low four bits must be clear while bits 4 to 6 are ignored, so 0x10 passes and 0x01
// or 0x80 fails.
bool sbfAttitudeUsable(uint8_t error)
{
    return (error & 0x80) == 0 && (error & 0x0F) == 0;
}

} // namespace

// The records stay the caller's. gps is written without a null check, while satellites may be
// null.
GPSDriverSBF::GPSDriverSBF(GPSCallbackPtr callback, void *callbackUser, sensor_gps_s *gps,
                           satellite_info_s *satellites, float, float)
    : GPSBaseStationSupport(callback, callbackUser)
    , _gps(gps)
    , _satellites(satellites)
{
}

GPSDriverSBF::~GPSDriverSBF() = default;

// Returns 0 once a prompt was found, even if later commands go unanswered. A read error returns
// the negative read result and a missing prompt gives -1, both with _configured still false. The
// caller's baud rate is overwritten with 115200.
int GPSDriverSBF::configure(unsigned &baudRate, const DriverConfig &config)
{
    _configured = false;
    setBaudRate(115200);
    baudRate = 115200;
    _outputMode = config.outputMode;

    static const char wake[] = "SSSSSSSSSS\n";
    writeDevice(wake, sizeof(wake) - 1);
    const int64_t startMs = monotonicMs();
    writeDevice("\n\r", 2);

    ReplyText text;
    const int64_t promptMs = protocolMs(PromptTimeoutMs);
    bool found = false;
    while (!found) {
        // _readText scales its time-out itself, so it gets the raw constant, while the elapsed
        // time below is compared with the scaled promptMs.
        const int read = _readText(text, PromptTimeoutMs);
        if (read < 0) {
            qCWarning(GPSDriverSBFLog) << "sbf read err";
            return read;
        }
        if (std::strchr(text.text, '>')) {
            // Text that begins with COM1> yields the port name COM1, which the commands below
            // insert.
            std::memcpy(_port, text.text, 4);
            _port[4] = '\0';
            found = true;
        } else if (monotonicMs() - startMs > promptMs) {
            qCWarning(GPSDriverSBFLog) << "No COM port detected";
            return -1;
        }
    }
    qCInfo(GPSDriverSBFLog, "Septentrio GNSS receiver COM port: %s", _port);

    if (_outputMode == OutputMode::NavigationAndRtcm || _outputMode == OutputMode::BaseStation) {
        enableRtcmParser();
    }

    char command[160];
    std::snprintf(command, sizeof(command), "setDataInOut, %s, Auto, RTCMv3+SBF\n", _port);
    if (!sendCommand(command, CommandTimeoutMs)) {
        qCInfo(GPSDriverSBFLog, "Failed to configure SBF output RTCM3 on %s", _port);
    }
    std::snprintf(command, sizeof(command), "sr3o, %s, +MSM4+MSM7\n", _port);
    if (!sendCommand(command, CommandTimeoutMs)) {
        qCInfo(GPSDriverSBFLog, "Failed to configure RTCM MSM4/MSM7 output on %s", _port);
    }
    // An interval of 0.2 s is the 5 Hz of the log message.
    if (!sendCommand("sr3i, all, 0.2\n", CommandTimeoutMs)) {
        qCInfo(GPSDriverSBFLog, "Failed to configure RTCM output rate to 5 Hz");
    }

    if (_outputMode == OutputMode::BaseStation) {
        if (_baseMode == BaseMode::FixedPosition) {
            qCInfo(GPSDriverSBFLog, "Setting fixed base: lat=%.9f lon=%.9f alt=%.4f WGS84", _fixedLatitude,
                   _fixedLongitude, double(_fixedAltitude));
            std::snprintf(command, sizeof(command), "setStaticPosGeodetic, Geodetic1, %.9f, %.9f, %.4f, WGS84\n",
                          _fixedLatitude, _fixedLongitude, double(_fixedAltitude));
            if (!sendCommand(command, CommandTimeoutMs)) {
                qCInfo(GPSDriverSBFLog, "Failed to configure fixed base coordinates");
            }
            std::snprintf(command, sizeof(command), "setAntennaOffset, Main, %f, %f, %f\n", 0.0, 0.0, 0.0);
            sendCommand(command, CommandTimeoutMs);
            sendCommand("setReceiverDynamics, Low, Static\n", CommandTimeoutMs);
            sendCommand("setPVTMode, Static, , Geodetic1\n", CommandTimeoutMs);
        } else {
            sendCommand("setPVTMode, Static, All, auto\n", CommandTimeoutMs);
        }
        // Base mode needs this block regularly, because _processPvt sends the survey-in status.
        std::snprintf(command, sizeof(command), "setSBFOutput, Stream10, %s, +PVTGeodetic, msec500\n", _port);
        if (!sendCommand(command, CommandTimeoutMs)) {
            qCInfo(GPSDriverSBFLog, "Failed to configure SBF output: Stream10 on %s, +PVTGeodetic, msec500", _port);
        }
        _surveyInActive = true;
        _surveyInStartUs = nowUs();
    }

    _configured = true;
    return 0;
}

// Tells whether an answer containing the reply mark arrived. Reading goes on for the whole
// time-out even after a match, so a command takes at least that long and its remaining output is
// consumed before the next one is sent.
bool GPSDriverSBF::sendCommand(const char *text, int timeoutMs)
{
    const int length = int(std::strlen(text));
    if (!writeDevice(text, length)) {
        return false;
    }
    const int64_t startMs = monotonicMs();
    const int64_t waitMs = protocolMs(timeoutMs);
    ReplyText reply;
    bool replied = false;
    do {
        if (_readText(reply, timeoutMs) < 0) {
            qCWarning(GPSDriverSBFLog) << "sbf read err";
            return false;
        }
        // The match is latched because _readText starts the text over when it is full, which would
        // erase an earlier answer.
        replied = replied || std::strstr(reply.text, "$R: ") != nullptr;
    } while (monotonicMs() - startMs < waitMs);
    return replied;
}

int GPSDriverSBF::receive(unsigned timeoutMs)
{
    if (!_configured) {
        // Sleeping keeps a caller that polls in a loop from spinning while nothing is configured.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return 0;
    }
    const int64_t startMs = monotonicMs();
    uint8_t buffer[ReadBufferSize];
    for (;;) {
        const int read = readDevice(buffer, sizeof(buffer), int(timeoutMs));
        if (read < 0) {
            qCWarning(GPSDriverSBFLog) << "sbf read err";
            return -1;
        }
        int result = 0;
        for (int i = 0; i < read; i++) {
            // The buffer is local, so it is parsed to its end before returning, and the results of
            // several blocks are merged as bits.
            result |= _parseByte(buffer[i]);
        }
        if (result) {
            return result;
        }
        if (monotonicMs() - startMs > int64_t(timeoutMs)) {
            return -1;
        }
    }
}

// Appends to what earlier calls read, so a reply split over two reads can still be matched. The
// array needs one element beyond ReadBufferSize for the terminator.
int GPSDriverSBF::_readText(ReplyText &text, int timeoutMs)
{
    // The text starts over when full and stays NUL-terminated.
    if (text.length >= ReadBufferSize) {
        text.length = 0;
    }
    const int read = readDevice(reinterpret_cast<uint8_t *>(text.text + text.length), ReadBufferSize - text.length,
                                protocolMs(timeoutMs));
    if (read > 0) {
        text.length += read;
    }
    text.text[text.length] = '\0';
    return read;
}

void GPSDriverSBF::_resetDecoder()
{
    _decodeState = 0;
    _count = 0;
}

int GPSDriverSBF::_parseByte(uint8_t byte)
{
    if (rtcmByte(byte)) {
        _resetDecoder();
        return BaseStatusOrRtcm;
    }
    switch (_decodeState) {
    case 0:
        if (byte == '$') {
            _block[0] = byte;
            _count = 1;
            _decodeState = 1;
        }
        return 0;
    case 1:
        if (byte == '@') {
            _block[_count++] = byte;
            _decodeState = 2;
        } else {
            _resetDecoder();
        }
        return 0;
    default:
        break;
    }
    _block[_count++] = byte;
    const bool lengthKnown = _count >= 8;
    // The length field is complete after 8 bytes. A block announcing more than the buffer holds is
    // cut at BlockBufferSize, and _processBlock then rejects it because its length exceeds _count.
    if ((lengthKnown && _count >= gpsFieldAt<uint16_t>(_block, 6)) || _count >= BlockBufferSize) {
        const int result = _processBlock();
        resetRtcmParser();
        _resetDecoder();
        return result;
    }
    return 0;
}

int GPSDriverSBF::_processBlock()
{
    const uint16_t length = gpsFieldAt<uint16_t>(_block, 6);
    // The length is tested before the CRC so that length - 4 cannot underflow. The CRC covers the
    // block from offset 4 to its end.
    if (length <= 4 || length > _count || gpsFieldAt<uint16_t>(_block, 2) != sbfCrc16(_block + 4, length - 4)) {
        return 0;
    }
    // A block shorter than its fields is dropped: its tail would be bytes of an earlier block.
    auto fits = [length](size_t end) { return length >= end; };
    // The low 13 bits are the block number and the upper three its revision, so 20391 masks to
    // 4007.
    switch (gpsFieldAt<uint16_t>(_block, 4) & 0x1FFF) {
    case sbfBlockDop:
        if (fits(24)) {
            // Bit 4 stands for DOP, 2 for velocity covariance and 1 for PVT; a position result
            // needs the sum of 7.
            _messageStatus |= 4;
            _gps->hdop = float(gpsFieldAt<uint16_t>(_block, 20)) * 0.01f;
            _gps->vdop = float(gpsFieldAt<uint16_t>(_block, 22)) * 0.01f;
        }
        return 0;
    case sbfBlockVelCovGeodetic:
        if (fits(28)) {
            _messageStatus |= 2;
            // The largest of the three values stands for the whole velocity.
            float variance = gpsFieldAt<float>(_block, 20);
            variance = std::max(variance, gpsFieldAt<float>(_block, 16));
            variance = std::max(variance, gpsFieldAt<float>(_block, 24));
            _gps->speed_variance = variance;
        }
        return 0;
    case sbfBlockAttEuler:
        if (fits(24) && sbfAttitudeUsable(_block[15])) {
            float heading = gpsFieldAt<float>(_block, 20) * sbfDegToRad;
            // 270 degrees become 4.712 rad and wrap to -1.571, within the record's range of -pi to
            // pi.
            if (heading > float(M_PI)) {
                heading -= float(2 * M_PI);
            }
            _gps->heading = heading;
        }
        return 0;
    case sbfBlockAttCovEuler:
        if (fits(20) && sbfAttitudeUsable(_block[15])) {
            _gps->heading_accuracy = gpsFieldAt<float>(_block, 16) * sbfDegToRad;
        }
        return 0;
    case sbfBlockPvtGeodetic:
        return fits(94) ? _processPvt() : 0;
    default:
        return 0;
    }
}

// Fills the position record and returns bits: 1 for a position, 2 for a satellite count, 4 for a
// survey-in status. The caller has checked for 94 bytes, which covers the last field at offset 92.
int GPSDriverSBF::_processPvt()
{
    const uint8_t *b = _block;
    _messageStatus |= 1;
    const uint8_t mode = b[14] & 0x0F;
    const uint8_t error = b[15];
    const double latitude = gpsFieldAt<double>(b, 16);
    const double longitude = gpsFieldAt<double>(b, 24);
    const double height = gpsFieldAt<double>(b, 32);
    const float undulation = gpsFieldAt<float>(b, 40);
    const float vn = gpsFieldAt<float>(b, 44);
    const float ve = gpsFieldAt<float>(b, 48);
    const float vu = gpsFieldAt<float>(b, 52);
    const float cog = gpsFieldAt<float>(b, 56);
    const uint8_t satellites = b[74];
    const uint16_t hAccuracy = gpsFieldAt<uint16_t>(b, 90);
    const uint16_t vAccuracy = gpsFieldAt<uint16_t>(b, 92);

    // Translates to the fix_type scale of the record: 4 and 7 become RTK fixed, 5 and 8 RTK float,
    // 6 DGNSS, and unlisted modes count as 3D.
    switch (mode) {
    case 0: _gps->fix_type = 1; break;
    case 4:
    case 7: _gps->fix_type = 6; break;
    case 5:
    case 8: _gps->fix_type = 5; break;
    case 6: _gps->fix_type = 4; break;
    default: _gps->fix_type = 3; break;
    }
    _gps->vel_valid = _gps->fix_type >= 2 && error == 0 && std::fabs(vn) <= 600.0f && std::fabs(ve) <= 600.0f
                      && std::fabs(vu) <= 600.0f;
    // The comparisons are negated so that NaN, which fails every <=, is rejected too. Latitude and
    // longitude are still in radians here. The values are stored below even when rejected, so
    // readers must go by fix_type.
    if (!(std::fabs(latitude) <= 1.5707963705062866) || !(std::fabs(longitude) <= 3.1415927410125732)
        || !(std::fabs(height) <= 100000.0) || !(std::fabs(undulation) <= 100000.0f)) {
        _gps->fix_type = 0;
    }

    int result = 0;
    // A count of 255 is treated as invalid: the position record gets 0 and the satellite record
    // keeps its earlier values.
    if (satellites == 255) {
        _gps->satellites_used = 0;
        qCInfo(GPSDriverSBFLog, "PVT invalid satellites=255 mode=%u error=%u", unsigned(mode), unsigned(error));
    } else {
        _gps->satellites_used = satellites;
        if (_satellites) {
            _satellites->timestamp = nowUs();
            _satellites->count = satellites;
            result = 2;
        }
        qCInfo(GPSDriverSBFLog, "PVT satellites=%u mode=%u error=%u fix=%u", unsigned(satellites), unsigned(mode),
               unsigned(error), unsigned(_gps->fix_type));
    }

    _gps->latitude = latitude * 57.29577951308232;
    _gps->longitude = longitude * 57.29577951308232;
    _gps->altitude_ellipsoid = height;
    _gps->altitude_msl = height - double(undulation);
    // A raw accuracy of 150 gives 0.75 m.
    _gps->eph = float(hAccuracy) / 200.0f;
    _gps->epv = float(vAccuracy) / 200.0f;
    _gps->vel_north = vn;
    _gps->vel_east = ve;
    // The block gives velocity upwards, the record wants it downwards.
    _gps->vel_down = -vu;
    _gps->speed = std::sqrt(vn * vn + ve * ve);
    _gps->course = cog > 360.0f ? NAN : cog * sbfDegToRad;
    // A constant of one degree, not a received value.
    _gps->course_variance = sbfDegToRad;

    _gps->time_utc = 0;
    // Days and seconds are passed on without carrying: week 2300 gives day 16106 of January 1980,
    // and 345600250 ms give 345582 s and 250000000 ns. In the first 18 s of a week the seconds are
    // negative, so applyUtcTime has to normalise them.
    const uint32_t tow = gpsFieldAt<uint32_t>(b, 8);
    const uint16_t week = gpsFieldAt<uint16_t>(b, 12);
    // GPS time runs ahead of UTC by the leap seconds.
    applyUtcTime(*_gps, 1980, 1, 6 + 7 * int(week), 0, 0, int(tow / 1000) - sbfGpsUtcLeapSeconds,
                 int64_t(tow % 1000) * 1000000);

    _gps->timestamp = nowUs();
    _lastPvtUs = _gps->timestamp;
    if (_messageStatus == 7) {
        result |= 1;
    }

    if (_outputMode == OutputMode::BaseStation) {
        SurveyInStatus status;
        status.latitude = _gps->latitude;
        status.longitude = _gps->longitude;
        status.altitude = float(_gps->altitude_ellipsoid);
        status.duration = _surveyInActive ? uint32_t((_gps->timestamp - _surveyInStartUs) / 1000000) : 0;
        // Millimetres, the mean of the horizontal and vertical accuracies as eph and epv give them.
        status.mean_accuracy = uint32_t((uint32_t(hAccuracy) + vAccuracy) * 5 / 2);
        // Valid needs mode 3 with bit 6 clear: a mode byte of 0x03 counts, 0x43 does not.
        status.flags = (mode == 3 && (b[14] & 0x40) == 0) ? SurveyInStatus::Valid : 0;
        sendSurveyInStatus(status);
        result |= 4;
    }
    if (result) {
        _gps->time_relative = int32_t(_lastPvtUs - _gps->timestamp);
    }
    if (result == 1) {
        _messageStatus &= ~1u;
    }
    return result;
}

// An unknown kind and an unanswered command both return -2. The texts begin with the same wake
// string as in configure(), so the reset command follows it in one write.
int GPSDriverSBF::reset(int kind)
{
    const char *command = nullptr;
    switch (kind) {
    case 1: command = "SSSSSSSSSS\nExeResetReceiver, soft, none\n"; break;
    case 2: command = "SSSSSSSSSS\nExeResetReceiver, soft, PVTData\n"; break;
    case 3: command = "SSSSSSSSSS\nExeResetReceiver, hard, SatData\n"; break;
    default: return -2;
    }
    return sendCommand(command, CommandTimeoutMs) ? 0 : -2;
}
