/*
 * Drives a receiver at 115200 baud as a navigation source or as an RTCM base. configure() silences
 * the port, checks for an answer and requests the logs for the chosen mode; receive() then feeds
 * device bytes to the decoder until a handled message yields a result. The RTCM parser sees a byte
 * first, then the text decoder in base mode or the binary state machine in navigation. A finished
 * message leaves its id in _messageId and its content in _header and _body or in _text, where the
 * handlers pick it up before the next byte is parsed.
 */
#include "GPSDriverFemto.h"

#include "GPSNmeaSentence.h"
#include "GPSDriverBytes.h"
#include "ZvtLoggingCategory.h"

#include <cmath>
#include <cstdio>
#include <cstring>

ZVT_LOGGING_CATEGORY(GPSDriverFemtoLog, "zvt.gps.drivers")

namespace {

// Binary decoder states; the text sentences run in the sentence decoder.
enum FemtoDecodeState { femtoIdle = 0, femtoSync2 = 1, femtoSync3 = 2, femtoHeaderLength = 3, femtoHeader = 4, femtoBody = 5, femtoCrc1 = 6, femtoCrc4 = 9 };

// The last byte _handlePosition reads is at offset 87, so it needs 88.
constexpr int femtoPositionBodySize = 88;
constexpr int femtoSatelliteBlocksOffset = 40;

} // namespace

// Neither record is owned here. gps is written without a null check and must stay valid as long as
// the driver; satellites may be null, and then no satellite record is filled.
GPSDriverFemto::GPSDriverFemto(GPSCallbackPtr callback, void *callbackUser, sensor_gps_s *gps,
                               satellite_info_s *satellites, float headingOffset)
    : GPSBaseStationSupport(callback, callbackUser)
    , _gps(gps)
    , _satellites(satellites)
    , _headingOffset(headingOffset)
{
}

GPSDriverFemto::~GPSDriverFemto() = default;

// The register is returned as it stands, so header and body can be chained as if they were one
// block, and a length of 0 returns crc unchanged. For the single byte 0x80 and a start of 0, seven
// shifts bring the bit down to 1 and the eighth gives 0xEDB88320.
uint32_t GPSDriverFemto::crc32(const uint8_t *data, size_t length, uint32_t crc)
{
    for (size_t i = 0; i < length; i++) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return crc;
}

// Sends text, then polls the device until a read contains reply or the scaled time-out has passed.
// A failed write or a negative read ends it at once with false. Bytes read here do not reach the
// decoder, so log data arriving during the wait is dropped.
bool GPSDriverFemto::_command(const char *text, const char *reply)
{
    if (!writeDevice(text, int(std::strlen(text)))) {
        return false;
    }
    const int64_t startMs = monotonicMs();
    const int64_t waitMs = protocolMs(CommandTimeoutMs);
    uint8_t buffer[ReadBufferSize + 1];
    while (monotonicMs() - startMs < waitMs) {
        const int read = readDevice(buffer, ReadBufferSize, protocolMs(CommandReadTimeoutMs));
        if (read < 0) {
            return false;
        }
        if (read > 0) {
            buffer[read] = '\0';
            if (std::strstr(reinterpret_cast<const char *>(buffer), reply)) {
                return true;
            }
        }
    }
    return false;
}

void GPSDriverFemto::_reportSurveyIn(bool active, bool valid, double latitude, double longitude, float altitude)
{
    sendSurveyInStatus(_surveyIn.status(active, valid, latitude, longitude, altitude));
}

void GPSDriverFemto::_enableRtcm()
{
    // A refused command leaves RTCM off, to be asked again at the next fixed base position.
    _rtcmEnabled = _command("LOG RTCM 1\r\n", "<LOG OK");
    if (!_rtcmEnabled) {
        qCWarning(GPSDriverFemtoLog) << "Femto: command LOG RTCM failed";
    }
}

// Returns -1 for an unsupported mode, another baud rate or a silent receiver; a refused log
// request is only logged. A baudRate of 0 is accepted, and 115200 is written back only after the
// receiver has answered.
int GPSDriverFemto::configure(unsigned &baudRate, const DriverConfig &config)
{
    if (config.outputMode != OutputMode::Navigation && config.outputMode != OutputMode::BaseStation) {
        return -1;
    }
    _outputMode = config.outputMode;
    _configured = false;
    _rtcmEnabled = false;
    if (baudRate != 0 && baudRate != 115200) {
        return -1;
    }
    setBaudRate(115200);
    bool found = false;
    for (int attempt = 0; attempt < 2 && !found; attempt++) {
        // Logs are stopped first so that their output does not mix with the answer to VERSION.
        // Both commands must succeed in the same attempt.
        found = _command("UNLOGALL THISPORT\r\n", "<UNLOGALL OK") && _command("VERSION\r\n", "<VERSION OK");
    }
    if (!found) {
        qCWarning(GPSDriverFemtoLog) << "Femto: no receiver answered";
        return -1;
    }
    baudRate = 115200;
    _resetDecoder();

    if (_outputMode == OutputMode::BaseStation) {
        enableRtcmParser();
        _startBase();
    } else {
        // The 0.1 request comes first, so when 0.05 is refused an accepted request already stands.
        if (!_command("LOG UAVGPSB 0.1\r\n", "<LOG OK")) {
            qCWarning(GPSDriverFemtoLog) << "Femto: command LOG UAVGPSB 0.1 failed";
        } else if (!_command("LOG UAVGPSB 0.05\r\n", "<LOG OK")) {
            qCWarning(GPSDriverFemtoLog) << "Femto: command LOG UAVGPSB 0.05 failed,maybe no authorization";
        }
        if (_satellites && !_command("LOG UAVSTATUSB 1\r\n", "<LOG OK")) {
            qCWarning(GPSDriverFemtoLog) << "Femto: command LOG UAVSTATUSB 1 failed";
        }
    }
    _configured = true;
    return 0;
}

// A fixed position is reported as valid, with survey-in inactive, once the receiver accepts it.
// Otherwise survey-in starts and runs until _handleText sees a GGA of quality 7.
void GPSDriverFemto::_startBase()
{
    if (_baseMode == BaseMode::FixedPosition) {
        char command[128];
        const int length = std::snprintf(command, sizeof(command), "FIX POSITION %.8lf %.8lf %.5f\r\n",
                                         _fixedLatitude, _fixedLongitude, double(_fixedAltitude));
        if (length < 0 || length > 99) {
            return;
        }
        if (_command(command, "FIX OK")) {
            _enableRtcm();
            _reportSurveyIn(false, true, _fixedLatitude, _fixedLongitude, _fixedAltitude);
            if (!_command("LOG GPGGA 1 \r\n", "<LOG OK")) {
                qCWarning(GPSDriverFemtoLog) << "Femto: LOG GPGGA command failed";
            }
        } else {
            qCWarning(GPSDriverFemtoLog) << "Femto: fix base station position failed.";
        }
        return;
    }
    if (!_command("POSAVE ON \r\n", "<POSAVE OK")) {
        qCWarning(GPSDriverFemtoLog) << "Femto: command POSAVE ON failed";
    } else if (!_command("LOG GPGGA 1 \r\n", "<LOG OK")) {
        qCWarning(GPSDriverFemtoLog) << "Femto: LOG GPGGA command failed";
    }
    _surveyIn.start(nowUs());
    _reportSurveyIn(true, false, NAN, NAN, NAN);
}

// Returns the first positive handler result, or -1 on a read error or when the time is up. Bytes
// behind the message that gave the result stay in _read, and the next call parses them before it
// reads the device again.
int GPSDriverFemto::receive(unsigned timeoutMs)
{
    const int64_t startMs = monotonicMs();
    for (;;) {
        while (_readUsed < _readLength) {
            const int length = _parseByte(_read[_readUsed++]);
            if (length > 0) {
                const int result = _handleMessage(length);
                if (result > 0) {
                    return result;
                }
            }
        }
        _readUsed = 0;
        _readLength = 0;
        const int read = readDevice(_read, ReadBufferSize, int(2 * timeoutMs));
        if (read < 0 || monotonicMs() - startMs > int64_t(4 * timeoutMs)) {
            return -1;
        }
        _readLength = read;
    }
}

void GPSDriverFemto::_resetDecoder()
{
    _state = femtoIdle;
    _length = 0;
    _text.reset();
}

int GPSDriverFemto::_parseByte(uint8_t byte)
{
    // Once the RTCM parser returns true, the sentence or frame collected so far is abandoned, as
    // both decoders were fed from the same stream.
    if (rtcmByte(byte)) {
        _resetDecoder();
        return 0;
    }
    if (_outputMode == OutputMode::BaseStation) {
        const int length = _text.addByte(byte);
        if (length > 0) {
            _messageId = TextMessageId;
            resetRtcmParser();
        }
        return length;
    }
    return _parseBinary(byte);
}

// Steps through the sync bytes 0xAA 0x44 0x12, the header, the body and a four-byte CRC. _length
// counts header and body together, so a 28-byte header with an 88-byte body returns 116; 0 means
// that no frame is complete.
int GPSDriverFemto::_parseBinary(uint8_t byte)
{
    switch (_state) {
    case femtoIdle:
        if (byte == 0xAA) {
            _header[0] = byte;
            _length = 0;
            _state = femtoSync2;
        }
        return 0;
    case femtoSync2:
    case femtoSync3:
        if (byte != (_state == femtoSync2 ? 0x44 : 0x12)) {
            _resetDecoder();
            return 0;
        }
        _header[_state] = byte;
        _state++;
        return 0;
    case femtoHeaderLength:
        // The header must hold the id and length fields (10 bytes) and fit its buffer.
        if (byte < 10) {
            _resetDecoder();
            return 0;
        }
        _header[3] = byte;
        _length = 4;
        _state = femtoHeader;
        return 0;
    case femtoHeader:
        // Tested before the store: a header length above 28 is accepted in the previous state but
        // dropped here before index 28 would be written.
        if (_length > HeaderMaxLength - 1) {
            _resetDecoder();
            return 0;
        }
        _header[_length++] = byte;
        if (_length == _header[3]) {
            // An empty body goes straight to the CRC, because the body state stores a byte before
            // it tests for the end.
            _state = gpsFieldAt<uint16_t>(_header, 8) ? femtoBody : femtoCrc1;
            _crc = 0;
        }
        return 0;
    case femtoBody: {
        if (_length > FrameMaxLength - 1) {
            _resetDecoder();
            return 0;
        }
        _body[_length - _header[3]] = byte;
        _length++;
        if (_length == _header[3] + gpsFieldAt<uint16_t>(_header, 8)) {
            _state = femtoCrc1;
        }
        return 0;
    }
    default:
        break;
    }
    // States 6 to 9 give shifts of 0, 8, 16 and 24, so the first CRC byte is the lowest.
    _crc |= uint32_t(byte) << (8 * (_state - femtoCrc1));
    if (_state < femtoCrc4) {
        _state++;
        return 0;
    }
    const uint8_t headerLength = _header[3];
    const int length = _length;
    const uint32_t crc = crc32(_body, size_t(length - headerLength), crc32(_header, headerLength));
    const bool good = crc == _crc;
    // The reset leaves _header and _body intact; the id below and the handlers still need them.
    _resetDecoder();
    if (!good) {
        return 0;
    }
    _messageId = gpsFieldAt<uint16_t>(_header, 4);
    return length;
}

int GPSDriverFemto::_handleMessage(int length)
{
    int result = 0;
    if (_messageId == TextMessageId) {
        result = _handleText(length);
    } else if (_messageId == PositionLogId) {
        result = _handlePosition();
    } else if (_messageId == SatelliteLogId) {
        result = _handleSatellites();
    }
    _messageId = 0;
    // The survey-in clock is polled here, so its progress reports depend on messages being
    // completed.
    if (_surveyIn.tick(nowUs())) {
        _reportSurveyIn(true, false, NAN, NAN, NAN);
    }
    return result;
}

int GPSDriverFemto::_handlePosition()
{
    // A body shorter than the log is dropped: its tail would be bytes of an earlier frame.
    if (gpsFieldAt<uint16_t>(_header, 8) < femtoPositionBodySize) {
        return 0;
    }
    const uint8_t *b = _body;
    _gps->time_utc = gpsFieldAt<uint64_t>(b, 0);
    _gps->latitude = gpsFieldAt<int32_t>(b, 8) * 1e-7;
    _gps->longitude = gpsFieldAt<int32_t>(b, 12) * 1e-7;
    _gps->altitude_msl = gpsFieldAt<int32_t>(b, 16) * 1e-3;
    _gps->altitude_ellipsoid = gpsFieldAt<int32_t>(b, 20) * 1e-3;
    _gps->speed_variance = gpsFieldAt<float>(b, 24);
    _gps->course_variance = gpsFieldAt<float>(b, 28);
    _gps->eph = gpsFieldAt<float>(b, 32);
    _gps->epv = gpsFieldAt<float>(b, 36);
    _gps->hdop = gpsFieldAt<float>(b, 40);
    _gps->vdop = gpsFieldAt<float>(b, 44);
    _gps->noise_per_ms = gpsFieldAt<int32_t>(b, 48);
    _gps->jamming_indicator = gpsFieldAt<int32_t>(b, 52);
    _gps->speed = gpsFieldAt<float>(b, 56);
    _gps->vel_north = gpsFieldAt<float>(b, 60);
    _gps->vel_east = gpsFieldAt<float>(b, 64);
    _gps->vel_down = gpsFieldAt<float>(b, 68);
    _gps->course = gpsFieldAt<float>(b, 72);
    _gps->time_relative = gpsFieldAt<int32_t>(b, 76);
    // Heading counts only when byte 87 is 6; otherwise NaN marks it invalid. With no offset, 350
    // degrees become 6.109 rad, which exceeds pi and wraps to -0.175.
    if (b[87] == 6) {
        float heading = gpsFieldAt<float>(b, 80) * 0.017453292f - _headingOffset;
        if (heading > float(M_PI)) {
            heading -= float(2 * M_PI);
        }
        _gps->heading = heading;
    } else {
        _gps->heading = NAN;
    }
    _gps->fix_type = b[84];
    _gps->vel_valid = b[85] != 0;
    _gps->satellites_used = b[86];
    _gps->timestamp = nowUs();
    return PositionUpdated;
}

int GPSDriverFemto::_handleSatellites()
{
    if (!_satellites) {
        return 0;
    }
    const uint16_t bodyLength = gpsFieldAt<uint16_t>(_header, 8);
    // Must come before the subtraction below, where a shorter body would wrap to a huge block
    // count.
    if (bodyLength < femtoSatelliteBlocksOffset) {
        return 0;
    }
    const uint32_t announced = gpsFieldAt<uint32_t>(_body, 36);
    // Only the blocks the body holds.
    const uint32_t held = uint32_t(bodyLength - femtoSatelliteBlocksOffset) / 8;
    // The smallest of the announced number, the 20 array entries and the blocks present wins: 12
    // announced in an 88-byte body give (88 - 40) / 8 = 6.
    uint32_t count = announced < 20 ? announced : 20;
    count = count < held ? count : held;
    _satellites->count = uint8_t(count);
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *block = _body + femtoSatelliteBlocksOffset + 8 * i;
        _satellites->svid[i] = block[0];
        _satellites->prn[i] = block[1];
        _satellites->snr[i] = block[2];
        _satellites->elevation[i] = block[3];
        _satellites->azimuth[i] = block[4];
        _satellites->used[i] = 1;
    }
    _satellites->timestamp = nowUs();
    return SatellitesUpdated;
}

int GPSDriverFemto::_handleText(int length)
{
    const GPSNmeaSentence s(_text.sentence(), length);
    if (_outputMode != OutputMode::BaseStation || !s.hasAt(3, "GGA") || s.commas() != 14) {
        return 0;
    }
    const GPSNmeaSentence::Gga gga = s.gga();
    // Quality 7 is taken as the end of survey-in. Once RTCM is on, the branch is skipped; while
    // the command is refused, it runs again at the next such sentence. _enableRtcm() waits for its
    // answer inside receive().
    if (!_rtcmEnabled && gga.quality == 7) {
        _surveyIn.stop();
        _reportSurveyIn(false, true, gga.latitude, gga.longitude, float(gga.altitude));
        _enableRtcm();
    }
    if (_satellites) {
        // Clamped before narrowing, so 300 is stored as 255 and not as 44.
        _satellites->count = uint8_t(gga.satellites < 0 ? 0 : gga.satellites > 255 ? 255 : gga.satellites);
    }
    return SatellitesUpdated;
}
