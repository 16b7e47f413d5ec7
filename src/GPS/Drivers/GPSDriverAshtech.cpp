#include "GPSDriverAshtech.h"

#include "GPSNmeaSentence.h"
#include "ZvtLoggingCategory.h"

#include <cmath>
#include <cstdio>
#include <cstring>

ZVT_LOGGING_CATEGORY(GPSDriverAshtechLog, "zvt.gps.drivers")

namespace {

const char *const ashtechRtcmCommands[] = {
    "$PASHS,NME,POS,%c,ON,0.2\r\n",  "$PASHS,RT3,1074,%c,ON,1\r\n", "$PASHS,RT3,1084,%c,ON,1\r\n",
    "$PASHS,RT3,1094,%c,ON,1\r\n",   "$PASHS,RT3,1114,%c,ON,1\r\n", "$PASHS,RT3,1124,%c,ON,1\r\n",
    "$PASHS,RT3,1006,%c,ON,1\r\n",   "$PASHS,RT3,1033,%c,ON,31\r\n", "$PASHS,RT3,1013,%c,ON,1\r\n",
    "$PASHS,RT3,1029,%c,ON,1\r\n",   "$PASHS,RT3,1230,%c,ON\r\n",   "$PASHS,RT3,1005,%c,ON,1\r\n",
    "$PASHS,RT3,1077,%c,ON,1\r\n",   "$PASHS,RT3,1087,%c,ON,1\r\n",
};

// Degrees as the receiver's ddmm.mmmm number.
double ashtechDegreesMinutes(double degrees)
{
    const double magnitude = std::fabs(degrees);
    const double whole = std::floor(magnitude);
    return whole * 100.0 + (magnitude - whole) * 60.0;
}

} // namespace

GPSDriverAshtech::GPSDriverAshtech(GPSCallbackPtr callback, void *callbackUser, sensor_gps_s *gps,
                                   satellite_info_s *satellites, float headingOffset)
    : GPSBaseStationSupport(callback, callbackUser)
    , _gps(gps)
    , _satellites(satellites)
    , _headingOffset(headingOffset)
{
}

GPSDriverAshtech::~GPSDriverAshtech() = default;

bool GPSDriverAshtech::_writeText(const char *text, int length)
{
    if (length < 0) {
        length = int(std::strlen(text));
    }
    return writeDevice(text, length);
}

int GPSDriverAshtech::_waitReply(ReplyKind kind, int timeoutMs)
{
    _replyKind = kind;
    _replyState = Waiting;
    const int64_t startMs = monotonicMs();
    const int64_t waitMs = protocolMs(timeoutMs);
    do {
        receive(unsigned(waitMs));
    } while (_replyState == Waiting && monotonicMs() - startMs < waitMs);
    const bool replied = _replyState == GotReply;
    _replyState = Idle;
    return replied ? 0 : -1;
}

void GPSDriverAshtech::_sendFormatted(const char *format)
{
    char command[40];
    const int length = std::snprintf(command, sizeof(command), format, _portLetter);
    if (length > 0 && length < int(sizeof(command)) && _writeText(command, length)) {
        _waitReply(AckReply, ReplyTimeoutMs);
    }
}

void GPSDriverAshtech::_enableRtcmOutput(bool includePosition)
{
    for (size_t i = includePosition ? 0 : 1; i < sizeof(ashtechRtcmCommands) / sizeof(ashtechRtcmCommands[0]); i++) {
        _sendFormatted(ashtechRtcmCommands[i]);
    }
}

void GPSDriverAshtech::_reportSurveyIn(bool active, bool valid, double latitude, double longitude, float altitude)
{
    sendSurveyInStatus(_surveyIn.status(active, valid, latitude, longitude, altitude));
}

int GPSDriverAshtech::configure(unsigned &baudRate, const DriverConfig &config)
{
    _outputMode = config.outputMode;
    _configured = false;
    _baseActivated = false;

    static const unsigned candidates[] = {9600, 38400, 19200, 57600, 115200};
    const unsigned *first = candidates;
    size_t count = sizeof(candidates) / sizeof(candidates[0]);
    const unsigned requested = baudRate;
    if (requested) {
        first = &requested;
        count = 1;
    }
    static const char prtQuery[] = "$PASHQ,PRT\r\n";
    unsigned found = 0;
    for (size_t i = 0; i < count && !found; i++) {
        setBaudRate(first[i]);
        for (int attempt = 0; attempt < 2 && !found; attempt++) {
            _writeText(prtQuery, 12);
            if (_waitReply(PrtReply, ReplyTimeoutMs) == 0) {
                found = first[i];
            }
        }
    }
    if (!found) {
        qCWarning(GPSDriverAshtechLog) << "Ashtech: no PRT reply at any baud rate";
        return -1;
    }
    baudRate = 115200;
    if (found != 115200) {
        char speed[40];
        const int length = std::snprintf(speed, sizeof(speed), "$PASHS,SPD,%c,9\r\n", _portLetter);
        _writeText(speed, length);
        _decoder.reset();
        const int64_t startMs = monotonicMs();
        const int64_t waitMs = protocolMs(ReplyTimeoutMs);
        while (monotonicMs() - startMs < waitMs) {
            receive(unsigned(waitMs));
        }
        _decoder.reset();
        setBaudRate(115200);
        bool again = false;
        for (int attempt = 0; attempt < 10 && !again; attempt++) {
            _writeText(prtQuery, 12);
            again = _waitReply(PrtReply, ReplyTimeoutMs) == 0;
        }
        if (!again) {
            qCWarning(GPSDriverAshtechLog) << "Ashtech: no PRT reply at 115200";
            return -1;
        }
    }

    if (!_writeText("$PASHQ,RID\r\n", 12) || _waitReply(RidReply, ReplyTimeoutMs) != 0) {
        qCWarning(GPSDriverAshtechLog) << "Ashtech: no RID reply";
        return -1;
    }
    if (_writeText("$PASHS,POP,20\r\n", 15)) {
        _waitReply(AckReply, ReplyTimeoutMs);
    }
    const bool dualAntenna = _outputMode != OutputMode::BaseStation && !_notMb2;
    if (dualAntenna ? _writeText("$PASHS,SNS,DUO,2\r\n", 18) : _writeText("$PASHS,SNS,SOL\r\n", 16)) {
        _waitReply(AckReply, ReplyTimeoutMs);
    }
    _sendFormatted("$PASHS,NME,ALL,%c,OFF\r\n");
    _sendFormatted("$PASHS,ATM,ALL,%c,OFF\r\n");
    _sendFormatted("$PASHS,OUT,%c,ON\r\n");
    _sendFormatted("$PASHS,NME,ZDA,%c,ON,3\r\n");
    _sendFormatted("$PASHS,NME,GST,%c,ON,3\r\n");
    _sendFormatted("$PASHS,NME,POS,%c,ON,0.05\r\n");
    _sendFormatted("$PASHS,NME,GSV,%c,ON,1\r\n");
    if (dualAntenna) {
        _sendFormatted("$PASHS,NME,HDT,%c,ON,0.05\r\n");
    }

    if (_outputMode == OutputMode::NavigationAndRtcm || _outputMode == OutputMode::BaseStation) {
        enableRtcmParser();
    }
    if (_outputMode == OutputMode::BaseStation && !_notMb2) {
        _reportSurveyIn(true, false, NAN, NAN, NAN);
    }
    if (_outputMode == OutputMode::NavigationAndRtcm && !_notMb2) {
        _enableRtcmOutput(false);
    }
    _configured = true;
    return 0;
}

void GPSDriverAshtech::_activateBase()
{
    _baseActivated = true;
    if (_baseMode == BaseMode::FixedPosition) {
        const double latitude = _fixedLatitude;
        const double longitude = _fixedLongitude;
        char command[100];
        const int length = std::snprintf(command, sizeof(command), "$PASHS,POS,%.8f,%c,%.8f,%c,%.5f,PC1\r\n",
                                         ashtechDegreesMinutes(latitude), latitude < 0 ? 'S' : 'N',
                                         ashtechDegreesMinutes(longitude), longitude < 0 ? 'W' : 'E',
                                         double(_fixedAltitude));
        if (length > 0 && length < int(sizeof(command)) && _writeText(command, length)) {
            _waitReply(AckReply, ReplyTimeoutMs);
        }
        _enableRtcmOutput(true);
        _reportSurveyIn(false, true, latitude, longitude, _fixedAltitude);
        return;
    }
    char command[40];
    const int length = std::snprintf(command, sizeof(command), "$PASHS,POS,AVG,%i\r\n", int(_surveyInMinDuration));
    if (length > 0 && length < int(sizeof(command)) && _writeText(command, length)) {
        _waitReply(ReceiptReply, ReplyTimeoutMs);
    }
    if (_writeText("$PASHS,ANP,OWN,TRM55971.00\r\n", 28)) {
        _waitReply(AckReply, ReplyTimeoutMs);
    }
    if (_writeText("$PASHS,STI,0001\r\n", 17)) {
        _waitReply(AckReply, ReplyTimeoutMs);
    }
    _surveyIn.start(nowUs());
    _reportSurveyIn(true, false, NAN, NAN, NAN);
}

int GPSDriverAshtech::receive(unsigned timeoutMs)
{
    const int64_t startMs = monotonicMs();
    for (;;) {
        // Bytes left from the previous read come first; a nested wait for a reply takes them on from here.
        while (_readUsed < _readLength) {
            const int length = _parseByte(_read[_readUsed++]);
            if (length > 0) {
                const int result = _handleSentence(GPSNmeaSentence(_decoder.sentence(), length));
                if (result > 0) {
                    return result;
                }
            }
        }
        _readUsed = 0;
        _readLength = 0;
        const int read = readDevice(_read, sizeof(_read), int(2 * timeoutMs));
        if (read < 0) {
            qCWarning(GPSDriverAshtechLog) << "Ashtech: read error" << read;
            return -1;
        }
        _readLength = read > int(sizeof(_read)) ? int(sizeof(_read)) : read;
        if (monotonicMs() - startMs > int64_t(2 * timeoutMs)) {
            return -1;
        }
    }
}

int GPSDriverAshtech::_parseByte(uint8_t byte)
{
    if (rtcmByte(byte)) {
        _decoder.reset();
        return 0;
    }
    const int length = _decoder.addByte(byte);
    if (length > 0) {
        resetRtcmParser();
    }
    return length;
}

int GPSDriverAshtech::_handleSentence(const GPSNmeaSentence &s)
{
    int result = 0;
    if (s.length() < 7) {
        return 0;
    }
    if (s.hasAt(3, "ZDA") && s.commas() == 6) {
        const double time = s.number(1);
        const int hours = int(time / 10000);
        const int minutes = int(time / 100) % 100;
        const double seconds = time - hours * 10000 - minutes * 100;
        const int whole = int(seconds);
        applyUtcTime(*_gps, s.integer(4), s.integer(3), s.integer(2), hours, minutes, whole,
                     int64_t((seconds - whole) * 1e9));
        _lastZdaUs = nowUs();
    } else if (s.startsWith("$GPHDT") && s.commas() == 2) {
        float heading = float(s.number(1) * M_PI / 180.0) - _headingOffset;
        if (heading > float(M_PI)) {
            heading -= float(2 * M_PI);
        }
        _gps->heading = heading;
    } else if (s.startsWith("$PASHR,POS,") && s.commas() == 18) {
        result = _handlePos(s);
    } else if (s.hasAt(3, "GGA") && s.commas() == 14 && !_posSeen) {
        const GPSNmeaSentence::Gga gga = s.gga();
        _gps->latitude = gga.latitude;
        _gps->longitude = gga.longitude;
        _gps->altitude_msl = gga.altitude;
        _gps->fix_type = gga.quality == 0 ? 0 : gga.quality == 5 ? 5 : uint8_t(gga.quality + 2);
        _gps->timestamp = nowUs();
        _gps->speed = 0;
        _gps->vel_north = 0;
        _gps->vel_east = 0;
        _gps->vel_down = 0;
        _gps->course = 0;
        _gps->vel_valid = true;
        _gps->course_variance = 0.1f;
        _gps->time_relative = int32_t(_lastZdaUs - _gps->timestamp);
        result = 1;
    } else if (s.hasAt(3, "GST") && s.commas() == 8) {
        const double latError = s.number(6);
        const double lonError = s.number(7);
        _gps->eph = float(std::sqrt(latError * latError + lonError * lonError));
        _gps->epv = float(s.number(8));
        _gps->speed_variance = 0;
    } else if (s.startsWith("$GPGSV")) {
        result = _handleGsv(s);
    } else if (s.startsWith("$PASHR,NAK")) {
        if (_replyState == Waiting) {
            _replyState = GotNak;
        }
    } else if (s.startsWith("$PASHR,ACK")) {
        if (_replyState == Waiting && _replyKind == AckReply) {
            _replyState = GotReply;
        }
    } else if (s.startsWith("$PASHR,PRT,") && s.commas() == 3) {
        if (_replyState == Waiting && _replyKind == PrtReply) {
            _replyState = GotReply;
            _portLetter = s.charAt(11);
        }
    } else if (s.startsWith("$PASHR,RID,")) {
        if (_replyState == Waiting && _replyKind == RidReply) {
            _replyState = GotReply;
            _notMb2 = !s.hasAt(11, "MB2");
        }
    } else if (s.startsWith("$PASHR,RECEIPT,")) {
        if (_replyState == Waiting && _replyKind == ReceiptReply) {
            _replyState = GotReply;
        }
        _handleReceipt(s);
    }

    if (_surveyIn.tick(nowUs())) {
        _reportSurveyIn(true, false, NAN, NAN, NAN);
    }
    return result;
}

int GPSDriverAshtech::_handlePos(const GPSNmeaSentence &s)
{
    _posSeen = true;
    const int mode = s.integer(2);
    _gps->latitude = GPSNmeaSentence::degrees(s.number(5), s.letter(6));
    _gps->longitude = GPSNmeaSentence::degrees(s.number(7), s.letter(8));
    _gps->altitude_msl = s.number(9);
    _gps->hdop = s.present(15) ? float(s.number(15)) : 99.9f;
    _gps->vdop = s.present(16) ? float(s.number(16)) : 99.9f;
    if (s.present(5) && s.present(7) && s.present(9)) {
        switch (mode) {
        case 9:
        case 10: _gps->fix_type = 4; break;
        case 12:
        case 22: _gps->fix_type = 5; break;
        case 13:
        case 23: _gps->fix_type = 6; break;
        default: _gps->fix_type = uint8_t(mode + 3); break;
        }
        if (_configured && _outputMode == OutputMode::BaseStation && !_notMb2 && !_baseActivated) {
            _activateBase();
        }
    } else {
        _gps->fix_type = 0;
    }
    const double course = s.number(11) * M_PI / 180.0;
    const float speed = float(s.number(12) / 1.9438446);
    _gps->timestamp = nowUs();
    _gps->speed = speed;
    _gps->vel_north = float(std::cos(course)) * speed;
    _gps->vel_east = float(std::sin(course)) * speed;
    _gps->vel_down = -float(s.number(13));
    _gps->course = float(course);
    _gps->vel_valid = true;
    _gps->course_variance = 0.1f;
    _gps->time_relative = int32_t(_lastZdaUs - _gps->timestamp);
    return 1;
}

int GPSDriverAshtech::_handleGsv(const GPSNmeaSentence &s)
{
    const int messages = s.integer(1);
    const int number = s.integer(2);
    const int inView = s.integer(3);
    if (number < 1 || number > messages) {
        return 0;
    }
    int groups = 4;
    const bool last = number == messages;
    if (last) {
        _gps->satellites_used = uint8_t(inView < 0 ? 0 : inView > 255 ? 255 : inView);
        if (_satellites) {
            _satellites->count = uint8_t(inView < 0 ? 0 : inView > 20 ? 20 : inView);
            _satellites->timestamp = nowUs();
        }
        const int64_t left = int64_t(inView) - 4 * int64_t(number - 1);
        groups = left < 0 ? 0 : left > 4 ? 4 : int(left);
    }
    if (_satellites) {
        for (int i = 0; i < groups; i++) {
            const int64_t entry = 4 * int64_t(number - 1) + i;
            if (entry >= 20) {
                break;
            }
            const int field = 4 + 4 * i;
            const int level = s.integer(field + 3);
            _satellites->svid[entry] = uint8_t(s.integer(field));
            _satellites->used[entry] = level > 0;
            _satellites->elevation[entry] = uint8_t(s.integer(field + 1));
            _satellites->azimuth[entry] = uint8_t(s.integer(field + 2));
            _satellites->snr[entry] = uint8_t(level);
        }
    }
    return last && _satellites ? 2 : 0;
}

void GPSDriverAshtech::_handleReceipt(const GPSNmeaSentence &s)
{
    const int finished = s.after("FINISHED,");
    if (finished < 0) {
        return;
    }
    _surveyIn.stop();
    if (s.contains("ERR")) {
        _reportSurveyIn(false, false, NAN, NAN, NAN);
        return;
    }
    const int first = s.fieldAt(finished) + 2;
    const double latitude = GPSNmeaSentence::degrees(s.number(first), s.letter(first + 1));
    const double longitude = GPSNmeaSentence::degrees(s.number(first + 2), s.letter(first + 3));
    const float altitude = float(s.number(first + 4));
    _reportSurveyIn(false, true, latitude, longitude, altitude);
    _enableRtcmOutput(true);
}
