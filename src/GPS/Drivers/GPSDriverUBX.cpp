/*
 * Drives a GNSS receiver over the UBX binary protocol: finds the link rate, sets up signals,
 * messages and RTCM output, then decodes frames into the caller's position and satellite
 * structures. Setup works in send-and-wait pairs, where _waitForAck pumps receive(), which feeds
 * bytes through _parseChar, _lengthGate and _handleMessage until _ackState changes. Receivers that
 * confirm a key/value message are set up through _config, others through fixed-layout messages;
 * _valsetAvailable records which. _configured separates the phases: acknowledgements are handled
 * while it is false, navigation data once it is true. The MON-VER poll must precede the
 * generation-dependent setup.
 */
#include "GPSDriverUBX.h"
#include "GPSDriverBytes.h"
#include "ZvtLoggingCategory.h"

#include <cmath>
#include <cstring>

ZVT_LOGGING_CATEGORY(GPSDriverUBXLog, "zvt.gps.drivers")

namespace {

constexpr uint8_t Sync1 = 0xB5;
constexpr uint8_t Sync2 = 0x62;

// Puts the class in the low byte and the id in the high byte, so writing the value low byte first
// gives wire order: msg(0x06, 0x8A) is 0x8A06 and goes out as 06 8A. The two payload bytes of an
// acknowledgement, read as one uint16_t, can therefore be compared with these constants directly.
constexpr uint16_t msg(uint8_t cls, uint8_t id) { return uint16_t(cls | (id << 8)); }

constexpr uint16_t NavPosllh = msg(0x01, 0x02);
constexpr uint16_t NavStatus = msg(0x01, 0x03);
constexpr uint16_t NavDop = msg(0x01, 0x04);
constexpr uint16_t NavSol = msg(0x01, 0x06);
constexpr uint16_t NavPvt = msg(0x01, 0x07);
constexpr uint16_t NavVelned = msg(0x01, 0x12);
constexpr uint16_t NavHpposllh = msg(0x01, 0x14);
constexpr uint16_t NavTimegps = msg(0x01, 0x20);
constexpr uint16_t NavTimeutc = msg(0x01, 0x21);
constexpr uint16_t NavSvinfo = msg(0x01, 0x30);
constexpr uint16_t NavSat = msg(0x01, 0x35);
constexpr uint16_t NavSvin = msg(0x01, 0x3B);
constexpr uint16_t NavRelposned = msg(0x01, 0x3C);
constexpr uint16_t RxmSfrbx = msg(0x02, 0x13);
constexpr uint16_t RxmRawx = msg(0x02, 0x15);
constexpr uint16_t RxmRtcm = msg(0x02, 0x32);
constexpr uint16_t InfError = msg(0x04, 0x00);
constexpr uint16_t InfWarning = msg(0x04, 0x01);
constexpr uint16_t InfNotice = msg(0x04, 0x02);
constexpr uint16_t InfDebug = msg(0x04, 0x04);
constexpr uint16_t AckNak = msg(0x05, 0x00);
constexpr uint16_t AckAck = msg(0x05, 0x01);
constexpr uint16_t CfgPrt = msg(0x06, 0x00);
constexpr uint16_t CfgMsg = msg(0x06, 0x01);
constexpr uint16_t CfgRst = msg(0x06, 0x04);
constexpr uint16_t CfgRate = msg(0x06, 0x08);
constexpr uint16_t CfgCfg = msg(0x06, 0x09);
constexpr uint16_t CfgNav5 = msg(0x06, 0x24);
constexpr uint16_t CfgGnss = msg(0x06, 0x3E);
constexpr uint16_t CfgTmode3 = msg(0x06, 0x71);
constexpr uint16_t CfgValset = msg(0x06, 0x8A);
constexpr uint16_t MonVer = msg(0x0A, 0x04);
constexpr uint16_t MonHw = msg(0x0A, 0x09);
constexpr uint16_t MonRf = msg(0x0A, 0x38);

constexpr uint16_t Rtcm1005 = msg(0xF5, 0x05);
constexpr uint16_t Rtcm1077 = msg(0xF5, 0x4D);
constexpr uint16_t Rtcm1087 = msg(0xF5, 0x57);
constexpr uint16_t Rtcm1230 = msg(0xF5, 0xE6);
constexpr uint16_t Rtcm1097 = msg(0xF5, 0x61);
constexpr uint16_t Rtcm1127 = msg(0xF5, 0x7F);

// CFG-MSGOUT key bases (I2C variants) of the RTCM output messages, in the order they are switched.
constexpr uint32_t RtcmKeyBases[] = {0x209102BD, 0x209102CC, 0x209102D1, 0x20910303, 0x20910318, 0x209102D6};
// Parallel to RtcmKeyBases: the same six messages in the same order, used for receivers without
// key/value configuration. A message added to one list needs its partner in the other, or the two
// setup paths will output different sets.
constexpr uint16_t RtcmMessages[] = {Rtcm1005, Rtcm1077, Rtcm1087, Rtcm1230, Rtcm1097, Rtcm1127};
// A base like those above: _addMessageKey adds the port offset, so this value is not sent as it
// stands on the UART or SPI paths.
constexpr uint32_t NavSvinKeyBase = 0x20910088;

constexpr double DegToRad = M_PI / 180.0;

// Stores the value little-endian one byte at a time, which makes the result independent of host
// byte order and of the offset's alignment. There is no bounds check, so the caller has to keep
// offset + 1 inside the buffer.
void put16(uint8_t *buffer, int offset, uint16_t value)
{
    buffer[offset] = uint8_t(value);
    buffer[offset + 1] = uint8_t(value >> 8);
}

void put32(uint8_t *buffer, int offset, uint32_t value)
{
    for (int i = 0; i < 4; i++) {
        buffer[offset + i] = uint8_t(value >> (8 * i));
    }
}

bool genIn(uint8_t generation, std::initializer_list<uint8_t> list)
{
    for (uint8_t g : list) {
        if (g == generation) {
            return true;
        }
    }
    return false;
}

} // namespace

// Stores the pointers and does no device I/O; that starts with configure(). The message handlers
// write through gps without a null check, so it must be valid and outlive the driver. satellites
// may be null, in which case satellite messages are switched off instead of decoded.
GPSDriverUBX::GPSDriverUBX(Interface gpsInterface, GPSCallbackPtr callback, void *callbackUser, sensor_gps_s *gps,
                           satellite_info_s *satellites, const UbxSettings &settings)
    : GPSBaseStationSupport(callback, callbackUser)
    , _gps(gps)
    , _satellites(satellites)
    , _interface(gpsInterface)
    , _settings(settings)
{
    _decodeInit();
}

GPSDriverUBX::~GPSDriverUBX() = default;

// ---- sending -------------------------------------------------------------------------------------------------

bool GPSDriverUBX::_sendMessage(uint16_t message, const uint8_t *payload, uint16_t length)
{
    // The checksum is two running 8-bit sums over class, id, length and payload, so it starts at
    // index 2 and leaves out the sync bytes. Wrapping at 256 is part of the algorithm. For an
    // empty MON-VER poll the covered bytes are 0A 04 00 00, which gives a = 0E and b = 34 (hex).
    uint8_t header[6] = {Sync1, Sync2, uint8_t(message), uint8_t(message >> 8), uint8_t(length), uint8_t(length >> 8)};
    uint8_t a = 0;
    uint8_t b = 0;
    for (int i = 2; i < 6; i++) {
        a += header[i];
        b += a;
    }
    for (uint16_t i = 0; i < length; i++) {
        a += payload[i];
        b += a;
    }
    const uint8_t checksum[2] = {a, b};
    if (!writeDevice(header, sizeof(header))) {
        return false;
    }
    // A poll has no payload and passes nullptr with length 0, so the payload write is skipped for
    // it. The frame goes out in up to three writes, and a failure in one stops the rest.
    if (length > 0 && !writeDevice(payload, length)) {
        return false;
    }
    return writeDevice(checksum, sizeof(checksum));
}

// Call this straight after sending, and only while _configured is false, because _lengthGate drops
// acknowledgements after that. It returns 0 for a positive reply and -1 for a refusal or a
// time-out, so callers can't tell those two apart.
int GPSDriverUBX::_waitForAck(uint16_t message, int timeoutMs)
{
    const int timeout = protocolMs(timeoutMs);
    _ackState = AckState::Waiting;
    _ackWaitingMessage = message;
    const int64_t start = monotonicMs();
    // receive() comes back after any message with a non-zero result, such as the acknowledgement
    // of an earlier command, so the state is tested again until the awaited reply or the time
    // limit arrives. The limit is checked between calls, so the total wait can run past timeout by
    // part of one receive().
    while (_ackState == AckState::Waiting && monotonicMs() - start < timeout) {
        receive(unsigned(timeout));
    }
    const AckState state = _ackState;
    // Back to Idle so that a late reply to this command is not taken as the answer to the next
    // one.
    _ackState = AckState::Idle;
    return state == AckState::GotAck ? 0 : -1;
}

bool GPSDriverUBX::_setMessageRate(uint16_t message, uint8_t rate)
{
    if (_valsetAvailable) {
        qCWarning(GPSDriverUBXLog, "FIXME: use of deprecated msg CFG_MSG (%i %i)", int(message), int(rate));
    }
    // Three-byte form of CFG-MSG: class, id and rate, where a rate of 0 switches the message off.
    // It doesn't wait, which makes it usable from inside the decoder; the caller decides whether
    // to wait for the reply.
    const uint8_t payload[3] = {uint8_t(message), uint8_t(message >> 8), rate};
    return _sendMessage(CfgMsg, payload, sizeof(payload));
}

int GPSDriverUBX::_setMessageRateAndWait(uint16_t message, uint8_t rate)
{
    if (!_setMessageRate(message, rate)) {
        return -1;
    }
    return _waitForAck(CfgMsg, 250);
}

// Starts a new key/value message by resetting the shared _config buffer to its 4-byte header. Keys
// gathered earlier and not yet sent are lost, so begin, add and send have to stay together. A
// _configLength of 4 means that no key has been added.
void GPSDriverUBX::_beginValset()
{
    std::memset(_config, 0, 4);
    _config[1] = 1; // RAM layer
    _configLength = 4;
}

bool GPSDriverUBX::_addKey(uint32_t keyId, uint32_t value)
{
    // Bits 28 to 30 of a key id hold the size class of its value, so the caller need not pass a
    // width. 0x30210001 has class 3 and takes 2 bytes, 0x40520001 has class 4 and takes 4, and
    // 0x10730001 and 0x20110021 (classes 1 and 2) take 1.
    int size = 1;
    switch ((keyId >> 28) & 0x7) {
    case 3: size = 2; break;
    case 4: size = 4; break;
    default: size = 1; break;
    }
    // The whole entry, 4 bytes of id plus the value, must fit before anything is written. A key
    // that doesn't fit is left out and logged, and the entries already in the buffer stay intact
    // and can still be sent.
    if (_configLength + 4 + size > ConfigBufferSize) {
        qCWarning(GPSDriverUBXLog, "buf for CFG_VALSET too small");
        return false;
    }
    put32(_config, _configLength, keyId);
    for (int i = 0; i < size; i++) {
        _config[_configLength + 4 + i] = uint8_t(value >> (8 * i));
    }
    _configLength += 4 + size;
    return true;
}

// Turns the base key of a message into the keys for the ports in use. Adding 1, 3 or 4 to the base
// selects UART1, USB or SPI, so 0x20910006 becomes 0x20910007 and 0x20910009 on a serial link.
// Generations 11 and 13 get no USB key.
void GPSDriverUBX::_addMessageKey(uint32_t keyBase, uint8_t rate)
{
    if (_interface == Interface::Spi) {
        _addKey(keyBase + 4, rate);
        return;
    }
    _addKey(keyBase + 1, rate);
    if (!genIn(_hardwareGeneration, {11, 13})) {
        _addKey(keyBase + 3, rate);
    }
}

bool GPSDriverUBX::_sendValset()
{
    return _sendMessage(CfgValset, _config, uint16_t(_configLength));
}

int GPSDriverUBX::_sendValsetAndWait(int timeoutMs)
{
    if (!_sendValset()) {
        return -1;
    }
    return _waitForAck(CfgValset, timeoutMs);
}

bool GPSDriverUBX::_sendPrt(uint32_t baudRate)
{
    uint8_t payload[40] = {};
    const uint8_t ports[2] = {1, 3};
    // One CFG-PRT message carries two 20-byte blocks, so ports 1 and 3 get the same rate and
    // protocol masks together. The masks must have been set by configure() before this runs.
    for (int block = 0; block < 2; block++) {
        uint8_t *p = payload + 20 * block;
        p[0] = ports[block];
        put32(p, 4, 0x000008D0);
        put32(p, 8, baudRate);
        put16(p, 12, _inProtoMask);
        put16(p, 14, _outProtoMask);
    }
    _lastPrtRate = baudRate;
    return _sendMessage(CfgPrt, payload, sizeof(payload));
}

bool GPSDriverUBX::_sendCfgCfg()
{
    // Three 32-bit masks in the order clear, save, load. Everything is cleared and loaded again
    // and nothing is saved, which takes the receiver back to its defaults before the driver
    // applies its own settings.
    uint8_t payload[13] = {};
    put32(payload, 0, 0xFFFFFFFF);
    put32(payload, 4, 0);
    put32(payload, 8, 0xFFFFFFFF);
    return _sendMessage(CfgCfg, payload, sizeof(payload));
}

// ---- configure -------------------------------------------------------------------------------------------------

void GPSDriverUBX::_flush()
{
    // Reads for a short while between two decoder resets, so that neither half a frame from before
    // a rate change nor the bytes read here can become the start of the next frame.
    _decodeInit();
    receive(unsigned(protocolMs(20)));
    _decodeInit();
}

// baudRate is both input and output: 0 means search the list, any other value is the one rate
// tried. On success it returns the rate the link has been moved to, which can differ from the rate
// where the receiver was found. It is left unchanged when no candidate answers.
int GPSDriverUBX::_findUartRate(unsigned &baudRate)
{
    const bool requested = baudRate != 0;
    // The rate the link should end up at. The two UART1 heading roles carry corrections on this
    // same port and use 921600 even if the caller asked for another rate; otherwise it is the
    // requested rate or 115200.
    uint32_t endRate = (_settings.ubxMode == UbxMode::HeadingRoverUart1 || _settings.ubxMode == UbxMode::HeadingBaseUart1)
                           ? 921600
                           : (requested ? baudRate : 115200);
    static const uint32_t candidates[] = {38400, 57600, 9600, 115200, 230400, 460800, 921600};
    const uint32_t *list = candidates;
    int count = 7;
    const uint32_t single = baudRate;
    if (requested) {
        list = &single;
        count = 1;
    }
    uint32_t found = 0;
    for (int i = 0; i < count && !found; i++) {
        const uint32_t candidate = list[i];
        setBaudRate(candidate);
        _flush();
        if (_driverConfig.clearConfig) {
            if (!_sendCfgCfg() || _waitForAck(CfgCfg, 2000) < 0) {
                continue;
            }
        }
        // This key/value message doubles as a probe. A positive reply proves both that the
        // candidate rate is right and that the receiver understands CFG-VALSET, which settles
        // _valsetAvailable for the rest of the setup.
        _beginValset();
        _addKey(0x20520002, 1);
        _addKey(0x20520003, 0);
        _addKey(0x20520004, 0);
        _addKey(0x10730001, 1);
        _addKey(0x10730002, 0);
        _addKey(0x10740001, 1);
        _addKey(0x10740002, 0);
        if (_sendValset() && _waitForAck(CfgValset, 2000) == 0) {
            _valsetAvailable = true;
            _beginValset();
            // The rate change goes in its own message, after the probe has been confirmed at the
            // old rate. Its reply is waited for but not judged, since the receiver may already be
            // answering at the new rate while the host still listens at the old one.
            _addKey(0x40520001, endRate);
            if (!_sendValset()) {
                continue;
            }
            _waitForAck(CfgValset, 250);
            found = candidate;
            break;
        }
        _valsetAvailable = false;
        // A receiver that did not confirm the key/value probe is tried with the older port
        // message, first at the candidate rate itself so that the reply can be read. Without a
        // reply the next candidate is tried.
        if (!_sendPrt(candidate) || _waitForAck(CfgPrt, 250) < 0) {
            continue;
        }
        if (!requested) {
            // With no rate requested, older receivers are first moved to 38400. configure() raises
            // generation 8 to 115200 later, once MON-VER has told which generation this is.
            endRate = 38400;
        }
        _sendPrt(endRate);
        _waitForAck(CfgPrt, 250);
        found = candidate;
    }
    if (!found) {
        return -1;
    }
    // The host follows the receiver to the new rate. Starting from 0 with a receiver that answers
    // a key/value probe at 38400, found is 38400 and endRate 115200, so the host port is switched
    // and flushed here. When both are equal there is nothing to switch.
    if (found != endRate) {
        setBaudRate(endRate);
        _flush();
    }
    baudRate = endRate;
    return 0;
}

int GPSDriverUBX::_configureSpi()
{
    using Mode = DriverConfig::OutputMode;
    if (_driverConfig.clearConfig) {
        if (!_sendCfgCfg() || _waitForAck(CfgCfg, 2000) < 0) {
            return -1;
        }
    }
    _beginValset();
    _addKey(0x10640006, 1);
    _addKey(0x20640001, 1);
    _addKey(0x10790001, 1);
    _addKey(0x10790004, _outputMode == Mode::BaseStation ? 0 : 1);
    _addKey(0x10790002, 0);
    _addKey(0x107A0001, 1);
    _addKey(0x107A0004, _outputMode == Mode::Navigation ? 0 : 1);
    _addKey(0x107A0002, 0);
    if (!_sendValset()) {
        return -1;
    }
    // As on the UART path, the reply to the first key/value message decides which setup style is
    // used. There is no rate to search for on SPI, so a refusal or silence leads directly to the
    // older port message, and its failure ends the setup.
    if (_waitForAck(CfgValset, 250) == 0) {
        _valsetAvailable = true;
        return 0;
    }
    _valsetAvailable = false;
    uint8_t payload[20] = {};
    payload[0] = 4;
    put32(payload, 4, 0x00000100);
    put16(payload, 12, _inProtoMask);
    put16(payload, 14, _outProtoMask);
    if (!_sendMessage(CfgPrt, payload, sizeof(payload))) {
        return -1;
    }
    return _waitForAck(CfgPrt, 250);
}

// Runs the whole setup in a fixed order: protocol masks, link, version poll, message and signal
// setup, then base station output. It returns 0 on success. A failure returns -1 with _configured
// still false, so navigation messages stay ignored until a later call succeeds.
int GPSDriverUBX::configure(unsigned &baudRate, const DriverConfig &config)
{
    using Mode = DriverConfig::OutputMode;
    // Must come first: _lengthGate passes acknowledgements on only while this is false, so calling
    // configure() again with it still true would make each wait run into its time-out.
    _configured = false;
    _driverConfig = config;
    _outputMode = config.outputMode;

    const uint16_t ubx = 0x0001;
    const uint16_t rtcm3 = 0x0020;
    // A base station produces corrections and does not take them in, while pure navigation takes
    // them in and does not produce them. NavigationAndRtcm has both bits set in both masks: 0x0001
    // | 0x0020 = 0x0021.
    _inProtoMask = _outputMode == Mode::BaseStation ? ubx : uint16_t(ubx | rtcm3);
    _outProtoMask = _outputMode == Mode::Navigation ? ubx : uint16_t(ubx | rtcm3);

    if (_hardwareGeneration == 14) {
        const uint8_t mode = uint8_t(_settings.ubxMode);
        if (mode >= 1 && mode <= 5) {
            qCWarning(GPSDriverUBXLog, "X20D does not support base station mode, falling back to Normal");
            _settings.ubxMode = UbxMode::Normal;
        }
        if (_outputMode == Mode::BaseStation) {
            qCWarning(GPSDriverUBXLog, "X20D does not support RTCM base output, using GPS mode");
            _outputMode = Mode::Navigation;
            _inProtoMask = ubx | rtcm3;
            _outProtoMask = ubx;
        }
    }

    // Saved before _findUartRate overwrites baudRate with the rate it chose. The generation 8 step
    // below needs to know whether the caller asked for a rate.
    const bool rateRequested = baudRate != 0;
    if (_interface == Interface::Uart) {
        if (_findUartRate(baudRate) < 0) {
            return -1;
        }
    } else if (_configureSpi() < 0) {
        return -1;
    }

    // The version message is its own reply: _handleMessage treats its arrival as the
    // acknowledgement. While its payload comes in, _monVerByte sets _hardwareGeneration, which the
    // steps below branch on, so this can't be moved further down.
    if (!_sendMessage(MonVer, nullptr, 0) || _waitForAck(MonVer, 250) < 0) {
        return -1;
    }

    if (_interface == Interface::Uart && !rateRequested && _hardwareGeneration == 8) {
        _sendPrt(115200);
        _waitForAck(CfgPrt, 250);
        setBaudRate(115200);
        baudRate = 115200;
    }

    // The RTCM parser is needed where RTCM frames can come back mixed with UBX frames on this
    // link. Once enabled, _parseChar offers it the bytes first.
    if (_outputMode == Mode::NavigationAndRtcm || _outputMode == Mode::BaseStation
        || _settings.ubxMode == UbxMode::HeadingBaseUart1 || _settings.rtcmMsm7) {
        enableRtcmParser();
    }
    if (_outputMode == Mode::BaseStation) {
        _settings.dynamicModel = 2;
    }

    if ((_valsetAvailable ? _configureKeys() : _configureLegacy()) < 0) {
        return -1;
    }

    if (_outputMode == Mode::BaseStation) {
        if (_configureBaseStation() < 0) {
            return -1;
        }
    } else if (_outputMode == Mode::NavigationAndRtcm) {
        if (_activateRtcmOutput(false) < 0) {
            return -1;
        }
    }
    // Set after the last step that waits for a reply. From here on _lengthGate lets navigation
    // messages through and ignores acknowledgements.
    _configured = true;
    return 0;
}

// Sends the settings in several messages because a receiver refuses a key/value message as a whole
// when it holds a key it doesn't know. Settings that some models lack therefore travel alone and
// their result is not treated as an error, while a refusal of the core groups returns -1. Keep a
// new model-dependent key out of the core groups or guard it by generation.
int GPSDriverUBX::_configureKeys()
{
    using Mode = DriverConfig::OutputMode;
    const uint8_t gen = _hardwareGeneration;
    const bool base = _outputMode == Mode::BaseStation;
    const bool navigation = _outputMode == Mode::Navigation;

    if (!genIn(gen, {11, 13, 14})) {
        _beginValset();
        _addKey(0x10730004, base ? 0 : 1);
        if (!navigation) {
            _addKey(0x10740004, 1);
        }
        _addKey(0x10770001, 1);
        _addKey(0x10770004, base ? 0 : 1);
        _addKey(0x10770002, 0);
        _addKey(0x10780001, 1);
        if (!navigation) {
            _addKey(0x10780004, 1);
        }
        _addKey(0x10780002, 0);
        if (_sendValsetAndWait() < 0) {
            return -1;
        }
    }

    _beginValset();
    _addKey(0x20110011, 3);
    _addKey(0x2011001C, 3);
    _addKey(0x20110021, _settings.dynamicModel);
    // A value of 0 for these three settings means "not set": the key is left out, and the receiver
    // keeps what it has.
    if (_settings.minCno) {
        _addKey(0x201100A3, _settings.minCno);
    }
    if (_settings.minElevation) {
        _addKey(0x201100A4, _settings.minElevation);
    }
    if (_settings.dgnssTimeout) {
        _addKey(0x201100C4, _settings.dgnssTimeout);
    }
    if (genIn(gen, {14, 15})) {
        qCWarning(GPSDriverUBXLog, "Skipping ODO configuration keys for X20 series");
    } else {
        _addKey(0x10220001, 0);
        _addKey(0x10220002, 0);
        _addKey(0x10220003, 0);
        _addKey(0x10220004, 0);
    }
    // The measurement period in milliseconds. An explicit outputRate wins over the generation
    // defaults and is capped at 25 Hz: 10 gives 100 ms, 40 is limited to 25 and gives 40 ms, and 3
    // gives 333 ms because the division drops the remainder. An outputRate of 0 picks 125, 200 or
    // 100 ms by generation.
    uint32_t measMs = 100;
    if (_settings.outputRate > 0) {
        unsigned rate = _settings.outputRate;
        if (rate > 25) {
            qCWarning(GPSDriverUBXLog, "Rate %u Hz exceeds max, limiting to 25Hz", rate);
            rate = 25;
        }
        measMs = 1000 / rate;
    } else if (gen == 9) {
        measMs = 125;
    } else if (gen == 10 || gen == 12) {
        measMs = 200;
    }
    _addKey(0x30210001, measMs);
    _addKey(0x30210002, 1);
    _addKey(0x20210003, 0);
    if (_sendValsetAndWait() < 0) {
        return -1;
    }

    // These three settings are sent one by one, so a receiver that refuses one still gets the
    // others. None of the refusals stops the setup; the last one is merely logged.
    _beginValset();
    _addKey(0x20140011, 3);
    _sendValsetAndWait();
    _beginValset();
    _addKey(0x1041000D, 1);
    _sendValsetAndWait();
    _beginValset();
    _addKey(0x10F60051, _settings.jammingSensitivityHigh ? 1 : 0);
    if (_sendValsetAndWait() < 0) {
        qCWarning(GPSDriverUBXLog, "CFG-SEC-JAMDET_SENSITIVITY_HI not supported by this receiver");
    }

    const uint32_t systems = _driverConfig.gnssSystems;
    // 0 means that the caller has no preference, so the receiver's own choice of satellite systems
    // is left alone. SBAS goes in a second message below, and a refusal there doesn't undo or fail
    // the main selection.
    if (systems != 0) {
        _beginValset();
        _addSignalKeys(systems);
        if (_sendValsetAndWait() < 0) {
            return -1;
        }
        _beginValset();
        if (systems & DriverConfig::GnssSbas) {
            _addKey(0x10310020, 1);
            _addKey(0x10310005, 1);
        } else {
            _addKey(0x10310020, 0);
        }
        _sendValsetAndWait();
    } else if (gen == 13 || gen == 14) {
        _beginValset();
        _addKey(0x10320001, 1);
        _sendValsetAndWait();
    }

    _beginValset();
    _addMessageKey(0x20910006, 1);
    if (!genIn(gen, {9, 11, 13})) {
        _addMessageKey(0x20910033, 1);
        const bool rover = _settings.ubxMode == UbxMode::HeadingRoverUart2 || _settings.ubxMode == UbxMode::HeadingRoverUart1;
        _addMessageKey(0x2091008D, rover ? 1 : 0);
    }
    // Tells _lengthGate that NAV-PVT is the source of position, velocity and time, so NAV-POSLLH,
    // NAV-SOL, NAV-VELNED and NAV-TIMEUTC are no longer decoded. It has to agree with the messages
    // switched on in this block.
    _usePvt = true;
    _addMessageKey(0x20910038, 1);
    // Satellite details are requested at a tenth of the navigation rate, and not at all when there
    // is no structure to fill.
    _addMessageKey(0x20910015, _satellites ? 10 : 0);
    _addMessageKey(0x2091001A, 1);
    _addMessageKey(0x20910359, 1);
    if (genIn(gen, {9, 10, 12})) {
        _addMessageKey(0x20910268, 1);
    }
    if (_sendValsetAndWait() < 0) {
        return -1;
    }

    const uint32_t i2c = _driverConfig.i2cProtocols;
    _beginValset();
    _addKey(0x10710001, (i2c & DriverConfig::I2cUbxIn) ? 1 : 0);
    _addKey(0x10710002, (i2c & DriverConfig::I2cNmeaIn) ? 1 : 0);
    if (!genIn(gen, {11, 13})) {
        _addKey(0x10710004, (i2c & DriverConfig::I2cRtcm3In) ? 1 : 0);
    }
    _addKey(0x10720001, (i2c & DriverConfig::I2cUbxOut) ? 1 : 0);
    _addKey(0x10720002, (i2c & DriverConfig::I2cNmeaOut) ? 1 : 0);
    if (gen == 10 || gen == 12) {
        _addKey(0x10720004, (i2c & DriverConfig::I2cRtcm3Out) ? 1 : 0);
    }
    if (_sendValsetAndWait() < 0) {
        return -1;
    }

    return _configureHeadingRole();
}

// Adds the enable keys for the selected systems to the message already begun; the caller sends it.
// Most keys are written as 1 or 0, so a system that was not selected is switched off explicitly.
// Which signal keys are added depends on the generation, because an unknown key would get the
// whole message refused.
void GPSDriverUBX::_addSignalKeys(uint32_t systems)
{
    const uint8_t gen = _hardwareGeneration;
    const bool g10 = gen == 10;
    const bool g12 = gen == 12 || gen == 13;
    const bool g14 = gen == 14 || gen == 15;

    const uint32_t gps = (systems & DriverConfig::GnssGps) ? 1 : 0;
    _addKey(0x1031001F, gps);
    _addKey(0x10310024, gps);
    if (gps) {
        _addKey(0x10310012, 1);
        _addKey(0x10310014, 1);
    }
    if (g10) {
        _addKey(0x10310003, gps);
        if (gps) {
            _addKey(0x10310015, 1);
        }
    } else if (g12) {
        _addKey(0x10310004, gps);
        _addKey(0x10320001, gps);
        if (gps) {
            _addKey(0x10310017, 1);
        }
    } else if (g14) {
        _addKey(0x10310003, gps);
        _addKey(0x10310004, gps);
        _addKey(0x10320001, gps);
        if (gps) {
            _addKey(0x10310015, 1);
            _addKey(0x10310017, 1);
        }
    }

    const uint32_t galileo = (systems & DriverConfig::GnssGalileo) ? 1 : 0;
    _addKey(0x10310021, galileo);
    if (g10) {
        _addKey(0x1031000A, galileo);
    } else if (g12) {
        _addKey(0x10310009, galileo);
    } else if (g14) {
        _addKey(0x10310009, galileo);
        _addKey(0x1031000B, galileo);
    }

    const uint32_t beidou = (systems & DriverConfig::GnssBeidou) ? 1 : 0;
    _addKey(0x10310022, beidou);
    if (g10) {
        _addKey(0x1031000E, beidou);
    } else if (g12) {
        _addKey(0x10310028, beidou);
    } else if (g14) {
        _addKey(0x1031000F, beidou);
        _addKey(0x10310028, beidou);
        _addKey(0x10310010, beidou);
    }

    const uint32_t glonass = (systems & DriverConfig::GnssGlonass) ? 1 : 0;
    if (!genIn(gen, {13, 14, 15})) {
        _addKey(0x10310025, glonass);
        if (glonass) {
            _addKey(0x10310018, 1);
        }
        if (g10) {
            _addKey(0x1031001A, glonass);
        }
    }

    if (gen >= 12 && gen <= 15) {
        const uint32_t navic = (systems & DriverConfig::GnssNavic) ? 1 : 0;
        _addKey(0x10310026, navic);
        _addKey(0x1031001D, navic);
    }
}

void GPSDriverUBX::_addMovingBaseKeys(bool uart2)
{
    // The keys below are the UART1 variants; the UART2 variant of each is one higher. For example
    // 0x20910304 is used for UART1 and 0x20910305 for UART2.
    const uint32_t shift = uart2 ? 1 : 0;
    const bool msm7 = _settings.rtcmMsm7;
    _addKey(0x20910304 + shift, 1);
    const uint32_t msm4Keys[] = {0x2091035F, 0x20910364, 0x20910369, 0x2091036E};
    const uint32_t msm7Keys[] = {0x209102CD, 0x209102D2, 0x20910319, 0x209102D7};
    // Both sets are written in each case, one as 1 and the other as 0. This stops a receiver that
    // was set up with the other choice before from sending the MSM4 and MSM7 forms of the same
    // observations together.
    for (uint32_t key : msm4Keys) {
        _addKey(key + shift, msm7 ? 0 : 1);
    }
    for (uint32_t key : msm7Keys) {
        _addKey(key + shift, msm7 ? 1 : 0);
    }
    if (_hardwareGeneration == 10) {
        _addKey(0x209102FF + shift, 1);
    }
}

int GPSDriverUBX::_configureHeadingRole()
{
    // The second serial port settings shared by the roles that use it. rtcmIn selects whether RTCM
    // 3 is accepted there; the output protocols and the rate differ by role and are added in the
    // cases.
    auto uart2Common = [this](uint32_t rtcmIn) {
        _addKey(0x20530002, 1);
        _addKey(0x20530003, 0);
        _addKey(0x20530004, 0);
        _addKey(0x10750001, 0);
        _addKey(0x10750004, rtcmIn);
        _addKey(0x10750002, 0);
    };
    _beginValset();
    switch (_settings.ubxMode) {
    case UbxMode::Normal:
        if (_settings.rtcmMsm7) {
            _addKey(0x10740001, 1);
            _addKey(0x10740004, 1);
            for (uint32_t key : {0x20910304u, 0x209102CDu, 0x209102D2u, 0x20910319u, 0x209102D7u}) {
                _addKey(key, 1);
            }
        }
        break;
    case UbxMode::HeadingRoverUart2:
    case UbxMode::CorrectionsInUart2:
        _addKey(0x10740001, 1);
        _addKey(0x10740004, 0);
        uart2Common(1);
        _addKey(0x10760001, 0);
        _addKey(0x10760004, 0);
        _addKey(0x40530001, _settings.uart2BaudRate);
        break;
    case UbxMode::HeadingBaseUart2:
        uart2Common(1);
        _addKey(0x10760001, 0);
        _addKey(0x10760004, 1);
        _addKey(0x40530001, _settings.uart2BaudRate);
        _addMovingBaseKeys(true);
        break;
    case UbxMode::HeadingRoverUart1:
    case UbxMode::HeadingBaseUart1:
        _addKey(0x10730001, 1);
        _addKey(0x10730004, 1);
        _addKey(0x10730002, 0);
        _addKey(0x10740001, 1);
        _addKey(0x10740004, _settings.ubxMode == UbxMode::HeadingBaseUart1 ? 1 : 0);
        if (_settings.ubxMode == UbxMode::HeadingBaseUart1) {
            _addMovingBaseKeys(false);
        }
        break;
    case UbxMode::NmeaOutUart2:
        uart2Common(0);
        _addKey(0x10760002, 1);
        _addKey(0x10760001, 0);
        _addKey(0x10760004, 0);
        _addKey(0x40530001, _settings.uart2BaudRate);
        break;
    default:
        return 0;
    }
    // 4 is the bare header, so no key was added. That happens in Normal mode without MSM7, and
    // there is nothing to send or wait for.
    if (_configLength == 4) {
        return 0;
    }
    return _sendValsetAndWait();
}

// Setup for receivers without key/value messages. Each step is one fixed-layout message followed
// by a wait for its reply, and a failure returns -1; the exception is NAV-PVT, which has a
// fallback. The payload array is sized for the largest message, CFG-GNSS: 4 header bytes plus 7
// blocks of 8 make 60.
int GPSDriverUBX::_configureLegacy()
{
    uint8_t payload[60] = {};
    // A 200 ms measurement period with one navigation solution per measurement, which is 5 Hz.
    // Message rates below count solutions, so a rate of 5 comes to about once a second.
    put16(payload, 0, 200);
    put16(payload, 2, 1);
    put16(payload, 4, 0);
    if (!_sendMessage(CfgRate, payload, 6) || _waitForAck(CfgRate, 250) < 0) {
        return -1;
    }

    std::memset(payload, 0, sizeof(payload));
    // The mask selects which fields the receiver applies. 5 has bits 0 and 2 set, for the dynamic
    // model and the fix mode, so the zeros in the rest of the 36 bytes are not taken as settings.
    put16(payload, 0, 5);
    payload[2] = _settings.dynamicModel;
    payload[3] = 2;
    if (!_sendMessage(CfgNav5, payload, 36) || _waitForAck(CfgNav5, 250) < 0) {
        return -1;
    }

    const uint32_t systems = _driverConfig.gnssSystems;
    if (systems != 0) {
        // gnssId is the protocol's system number, reserved and maximum are tracking channel
        // counts, and bit is the caller's selection flag. Ids 0 and 5 share the GPS flag, so they
        // are switched together. A bit of 0 marks a system that can't be selected and is sent as
        // disabled.
        struct Block { uint8_t gnssId; uint8_t reserved; uint8_t maximum; uint32_t bit; };
        const Block blocks[7] = {
            {0, 8, 16, DriverConfig::GnssGps},     {5, 0, 3, DriverConfig::GnssGps},
            {1, 1, 3, DriverConfig::GnssSbas},     {2, 4, 8, DriverConfig::GnssGalileo},
            {3, 8, 16, DriverConfig::GnssBeidou},  {6, 8, 14, DriverConfig::GnssGlonass},
            {4, 0, 0, 0},
        };
        std::memset(payload, 0, sizeof(payload));
        payload[2] = 0xFF;
        payload[3] = 7;
        for (int i = 0; i < 7; i++) {
            uint8_t *p = payload + 4 + 8 * i;
            p[0] = blocks[i].gnssId;
            // A block that is not selected still goes out with its id and zeros in the rest, which
            // disables that system explicitly. The header count of 7 must match the number of
            // blocks.
            if (blocks[i].bit && (systems & blocks[i].bit)) {
                p[1] = blocks[i].reserved;
                p[2] = blocks[i].maximum;
                put32(p, 4, 0x00010001);
            }
        }
        if (!_sendMessage(CfgGnss, payload, 60) || _waitForAck(CfgGnss, 250) < 0) {
            return -1;
        }
    }

    // The write and the wait are checked separately on purpose. A failed write ends the setup,
    // while a refusal or missing reply means that NAV-PVT is not available and selects the four
    // older messages, which together supply position, fix type, velocity and time.
    if (!_setMessageRate(NavPvt, 1)) {
        return -1;
    }
    if (_waitForAck(CfgMsg, 250) == 0) {
        _usePvt = true;
    } else {
        _usePvt = false;
        if (_setMessageRateAndWait(NavTimeutc, 5) < 0 || _setMessageRateAndWait(NavPosllh, 1) < 0
            || _setMessageRateAndWait(NavSol, 1) < 0 || _setMessageRateAndWait(NavVelned, 1) < 0) {
            return -1;
        }
    }
    if (_setMessageRateAndWait(NavStatus, 1) < 0 || _setMessageRateAndWait(NavDop, 1) < 0
        || _setMessageRateAndWait(NavSvinfo, _satellites ? 5 : 0) < 0 || _setMessageRateAndWait(MonHw, 1) < 0) {
        return -1;
    }
    return 0;
}

bool GPSDriverUBX::_sendTmode3(uint16_t flags, bool fixed)
{
    uint8_t payload[40] = {};
    put16(payload, 2, flags);
    if (fixed) {
        // The position is sent in two parts: a coarse int32 and a signed remainder with two more
        // decimal digits. With lat at 47123456789 (units of 1e-9 degree) the parts are 471234567
        // and 89. Division truncates towards zero, so -8123456789 gives -81234567 and -89, and the
        // parts still add up with the same sign.
        const int64_t lat = int64_t(_fixedLatitude * 1e9);
        const int64_t lon = int64_t(_fixedLongitude * 1e9);
        // Height is counted in 0.1 mm and split into whole centimetres and the rest: 1234567
        // becomes 12345 cm and 67.
        const int64_t height = int64_t(double(_fixedAltitude) * 1e4);
        put32(payload, 4, uint32_t(int32_t(lat / 100)));
        put32(payload, 8, uint32_t(int32_t(lon / 100)));
        put32(payload, 12, uint32_t(int32_t(height / 100)));
        payload[16] = uint8_t(int8_t(lat % 100));
        payload[17] = uint8_t(int8_t(lon % 100));
        payload[18] = uint8_t(int8_t(height % 100));
        // The field counts in 0.1 mm, hence the factor of 10; _handleSvin divides by 10 for the
        // same reason. The survey-in limit below is passed on without scaling.
        put32(payload, 20, uint32_t(_fixedPositionAccuracy * 10));
    } else if (flags != 0) {
        put32(payload, 24, _surveyInMinDuration);
        put32(payload, 28, _surveyInAccuracyLimit);
    }
    return _sendMessage(CfgTmode3, payload, sizeof(payload));
}

// Silences the RTCM messages, then starts either fixed-position or survey-in mode. With a fixed
// position the output can be switched on at once. In a survey-in only progress reports are enabled
// here, and _handleSvin switches the output on when the receiver reports a finished survey.
int GPSDriverUBX::_configureBaseStation()
{
    const bool fixed = _baseMode == BaseMode::FixedPosition;
    if (!_valsetAvailable) {
        // These go out without waiting. Their CFG-MSG replies may arrive during the wait below,
        // where _handleMessage ignores them because they don't match the awaited CFG-TMODE3.
        for (uint16_t message : RtcmMessages) {
            _setMessageRate(message, 0);
        }
        if (!_sendTmode3(0, false)) {
            qCWarning(GPSDriverUBXLog, "TMODE3 failed. Device w/o base station support?");
            return -1;
        }
        if (_waitForAck(CfgTmode3, 250) < 0) {
            return -1;
        }
        if (fixed) {
            // 0x0102 combines mode 2, a fixed position, with bit 8, which says that the
            // coordinates are latitude, longitude and height and not earth-centred x, y, z.
            if (!_sendTmode3(0x0102, true) || _waitForAck(CfgTmode3, 250) < 0) {
                return -1;
            }
            return _activateRtcmOutput(true);
        }
        if (!_sendTmode3(1, false) || _waitForAck(CfgTmode3, 250) < 0) {
            return -1;
        }
        return _setMessageRateAndWait(NavSvin, 5);
    }

    if (_hardwareGeneration == 14) {
        qCWarning(GPSDriverUBXLog, "X20D cannot act as RTK base station");
        return -1;
    }
    _beginValset();
    for (uint32_t base : RtcmKeyBases) {
        _addMessageKey(base, 0);
    }
    _sendValsetAndWait();

    _beginValset();
    if (fixed) {
        // The same split into a coarse value and a remainder as in _sendTmode3. The cast through
        // int8_t and uint8_t keeps the two's complement byte of a negative remainder and stops it
        // from being sign-extended into the 32-bit value.
        const int64_t lat = int64_t(_fixedLatitude * 1e9);
        const int64_t lon = int64_t(_fixedLongitude * 1e9);
        const int64_t height = int64_t(double(_fixedAltitude) * 1e4);
        _addKey(0x20030001, 2);
        _addKey(0x20030002, 1);
        _addKey(0x40030009, uint32_t(int32_t(lat / 100)));
        _addKey(0x2003000C, uint8_t(int8_t(lat % 100)));
        _addKey(0x4003000A, uint32_t(int32_t(lon / 100)));
        _addKey(0x2003000D, uint8_t(int8_t(lon % 100)));
        _addKey(0x4003000B, uint32_t(int32_t(height / 100)));
        _addKey(0x2003000E, uint8_t(int8_t(height % 100)));
        _addKey(0x4003000F, uint32_t(_fixedPositionAccuracy * 10));
        if (_sendValsetAndWait() < 0) {
            return -1;
        }
        return _activateRtcmOutput(true);
    }
    // The survey-in limits and the request for progress reports travel in one message, so a survey
    // can't start without the reports that end it in _handleSvin.
    _addKey(0x20030001, 1);
    _addKey(0x40030010, _surveyInMinDuration);
    _addKey(0x40030011, _surveyInAccuracyLimit);
    _addMessageKey(NavSvinKeyBase, 5);
    return _sendValsetAndWait();
}

// Switches the RTCM messages on and the survey-in reports off. setRate also slows measurements to
// 1000 ms, one per second, for base station use; NavigationAndRtcm passes false to keep its
// navigation rate. It can run during configure() or from the decoder through _handleSvin, and the
// return value differs between those cases.
int GPSDriverUBX::_activateRtcmOutput(bool setRate)
{
    if (!_valsetAvailable) {
        if (setRate) {
            uint8_t payload[6] = {};
            put16(payload, 0, 1000);
            put16(payload, 2, 1);
            _sendMessage(CfgRate, payload, sizeof(payload));
        }
        _setMessageRate(NavSvin, 0);
        bool written = true;
        for (uint16_t message : RtcmMessages) {
            // The call stands on the left of && so that each message is still sent after an
            // earlier write has failed. The older path sends message 1005 at a fifth of the rate
            // of the others.
            written = _setMessageRate(message, message == Rtcm1005 ? 5 : 1) && written;
        }
        return written ? 0 : -1;
    }
    _beginValset();
    if (setRate) {
        _addKey(0x30210001, 1000);
    }
    for (uint32_t base : RtcmKeyBases) {
        _addMessageKey(base, 1);
    }
    _addMessageKey(NavSvinKeyBase, 0);
    if (_configured) {
        // Acknowledgements are not decoded once configured, so none can confirm this message (the receiver
        // applies it all the same) and the call reports -1. It does not wait for one: waiting would read the
        // device from inside the decoder and hand newer bytes on before the rest of the buffer.
        (void)_sendValset();
        return -1;
    }
    return _sendValsetAndWait();
}

// kind chooses how much stored navigation data the receiver drops: nothing for a hot start, bit 0
// for a warm start, all bits for a cold start. The result is 0 once the command is written,
// without waiting for a reply; an unknown kind and a failed write both give -2.
int GPSDriverUBX::reset(int kind)
{
    uint16_t mask = 0;
    switch (kind) {
    case HotStart: mask = 0x0000; break;
    case WarmStart: mask = 0x0001; break;
    case ColdStart: mask = 0xFFFF; break;
    default: return -2;
    }
    uint8_t payload[4] = {};
    put16(payload, 0, mask);
    payload[2] = 1;
    return _sendMessage(CfgRst, payload, sizeof(payload)) ? 0 : -2;
}

// In the HeadingRoverUart2 role corrections reach the receiver through its second serial port, so
// the host should not inject another stream. Before configure() has succeeded the answer is false
// as well.
bool GPSDriverUBX::acceptsCorrectionInjection()
{
    return _configured && _settings.ubxMode != UbxMode::HeadingRoverUart2;
}

// ---- receiving -------------------------------------------------------------------------------------------------

int GPSDriverUBX::receive(unsigned timeoutMs)
{
    // Returns the combined result bits of the messages handled: 1 for navigation or reply data, 2
    // for satellite data, both for 3. A read error or an overrun of timeoutMs gives -1. Data
    // already written to the caller's structures stays there in that case.
    uint8_t buffer[ReadBufferSize];
    const int64_t start = monotonicMs();
    int result = 0;
    for (;;) {
        // During setup one handled message is enough, so that _waitForAck can look at its state.
        // In normal operation the loop goes on until both position and velocity have arrived,
        // because they can come in separate messages of the same epoch.
        if (_configured ? (_gotPosition && _gotVelocity) : result != 0) {
            break;
        }
        // When one half of the epoch is in, the other should follow closely, so reads become short
        // instead of waiting the full time again.
        const int readTimeout = (_gotPosition || _gotVelocity) ? protocolMs(8) : int(timeoutMs);
        const int count = readDevice(buffer, sizeof(buffer), readTimeout);
        if (count < 0) {
            qCWarning(GPSDriverUBXLog, "ubx poll_or_read err");
            return -1;
        }
        // The whole buffer is parsed even if a message completes part-way through. Stopping early
        // would lose the remaining bytes, since the buffer is local to this call.
        for (int i = 0; i < count; i++) {
            result |= _parseChar(buffer[i]);
        }
        if (monotonicMs() - start > int64_t(timeoutMs)) {
            return -1;
        }
    }
    // Cleared on the normal exit, so the next call waits for a new epoch. The error returns above
    // leave them set, and a half received epoch can be completed by the next call.
    _gotPosition = false;
    _gotVelocity = false;
    return result;
}

void GPSDriverUBX::_decodeInit()
{
    // Resets the frame position and checksum but leaves _rxClass, _rxId, _rxLength and _buffer
    // alone. _parseChar relies on this when it resets before handling a finished message.
    _decodeState = 0;
    _ckA = 0;
    _ckB = 0;
    _rxIndex = 0;
}

int GPSDriverUBX::_parseChar(uint8_t byte)
{
    // The RTCM parser sees the byte first. If it claims the byte, a UBX frame in progress is
    // dropped and the search for the sync bytes starts again.
    if (rtcmByte(byte)) {
        _decodeInit();
        return 0;
    }
    // States 0 and 1 look for the sync bytes, 2 to 5 take class, id and the two length bytes, 6
    // takes the payload, and 7 and 8 compare the checksum. The sums run over states 2 to 6, the
    // same range that _sendMessage covers.
    switch (_decodeState) {
    case 0:
        if (byte == Sync1) {
            _decodeState = 1;
        }
        return 0;
    case 1:
        if (byte == Sync2) {
            _decodeState = 2;
        } else {
            _decodeInit();
        }
        return 0;
    case 2:
    case 3:
    case 4:
    case 5:
        _ckA += byte;
        _ckB += _ckA;
        if (_decodeState == 2) {
            _rxClass = byte;
        } else if (_decodeState == 3) {
            _rxId = byte;
        } else if (_decodeState == 4) {
            _rxLength = byte;
        } else {
            _rxLength = uint16_t(_rxLength | (byte << 8));
            // The length is now complete, so the message can be judged before any payload byte is
            // stored. Discard and Disable leave the frame here; Ignore still consumes it, so that
            // the decoder stays in step with the stream.
            _lengthGate();
            if (_disposition == Disposition::Discard || _disposition == Disposition::Disable) {
                if (_disposition == Disposition::Disable) {
                    _disableMessage();
                }
                _decodeInit();
                return 0;
            }
            // An empty message has no payload byte to move state 6 forward, so it goes directly to
            // the checksum.
            _decodeState = _rxLength == 0 ? 7 : 6;
            return 0;
        }
        _decodeState++;
        return 0;
    case 6:
        _ckA += byte;
        _ckB += _ckA;
        _storePayloadByte(byte);
        if (++_rxIndex >= _rxLength) {
            _decodeState = 7;
        }
        return 0;
    case 7:
        if (byte != _ckA) {
            _decodeInit();
            return 0;
        }
        _decodeState = 8;
        return 0;
    default: {
        const bool good = byte == _ckB;
        // Resetting before the handler runs leaves the decoder ready for the next frame on each
        // return path. The result of the checksum comparison has to be taken first.
        _decodeInit();
        if (!good) {
            return 0;
        }
        // A frame with a matching checksum shows that the stream is UBX at this point, so a
        // partial RTCM match begun inside these bytes is dropped.
        resetRtcmParser();
        if (_disposition != Disposition::Handle) {
            return 0;
        }
        const int result = _handleMessage();
        if (result > 0) {
            // The difference is taken in signed 64 bits because either time can be the later one.
            // Subtracting the unsigned values directly would turn a small negative difference into
            // a huge number.
            _gps->time_relative = int32_t(int64_t(_lastTimeMessageUs) - int64_t(_gps->timestamp));
        }
        return result;
    }
    }
}

// Decides from class, id and length what becomes of the message. Handle stores and dispatches it,
// Ignore reads it to the end and drops it, Discard abandons it at the header, and Disable also
// asks the receiver to stop sending it. Handlers read at fixed offsets without checking the
// length, so a new handler with fixed offsets needs its size listed here.
void GPSDriverUBX::_lengthGate()
{
    const uint16_t message = msg(_rxClass, _rxId);
    const uint16_t length = _rxLength;
    // ruleA is for the older messages that NAV-PVT replaces: once configured they are used without
    // NAV-PVT and unwanted with it. ruleB is for messages that are useful in both cases. Both
    // ignore data until the setup is finished.
    auto ruleA = [this]() { return !_configured ? Disposition::Ignore : (_usePvt ? Disposition::Disable : Disposition::Handle); };
    auto ruleB = [this]() { return !_configured ? Disposition::Ignore : Disposition::Handle; };
    auto sized = [&](bool ok, Disposition d) { return ok ? d : Disposition::Discard; };

    switch (message) {
    case InfError:
    case InfWarning:
    case InfNotice:
    case InfDebug:
        _disposition = Disposition::Handle;
        break;
    case AckNak:
    case AckAck:
        _disposition = sized(length == 2, _configured ? Disposition::Ignore : Disposition::Handle);
        break;
    case NavPosllh: _disposition = sized(length == 28, ruleA()); break;
    case NavStatus: _disposition = sized(length == 16, ruleB()); break;
    case NavDop: _disposition = sized(length == 18, ruleB()); break;
    case MonVer: _disposition = Disposition::Handle; break;
    case NavSol: _disposition = sized(length == 52, ruleA()); break;
    case NavPvt:
        _disposition = sized(length == 84 || length == 92,
                             !_configured ? Disposition::Ignore : (_usePvt ? Disposition::Handle : Disposition::Disable));
        break;
    case MonHw: _disposition = sized(length == 56 || length == 60 || length == 68, ruleB()); break;
    case NavVelned: _disposition = sized(length == 36, ruleA()); break;
    case NavHpposllh: _disposition = sized(length == 36, ruleB()); break;
    case NavTimeutc: _disposition = sized(length == 20, ruleA()); break;
    case NavSvinfo:
    case NavSat:
        // _satelliteByte and _handleMessage use _satellites without a null check and depend on
        // this branch.
        if (!_satellites) {
            _disposition = Disposition::Disable;
        } else if (!_configured) {
            _disposition = Disposition::Ignore;
        } else {
            // Cleared at the start of a new report, so entries from an earlier, longer list can't
            // remain behind a shorter one.
            std::memset(_satellites, 0, sizeof(*_satellites));
            _disposition = Disposition::Handle;
        }
        break;
    case RxmRtcm: _disposition = sized(length == 8, ruleB()); break;
    // A 4-byte header followed by 24 bytes per RF block, with at least one block: 28 and 52 are
    // accepted, 4 and 40 are not.
    case MonRf: _disposition = sized(length >= 28 && (length - 4) % 24 == 0, ruleB()); break;
    case NavSvin: _disposition = sized(length == 40, ruleB()); break;
    case NavRelposned: _disposition = sized(length == 64, ruleB()); break;
    default: _disposition = Disposition::Disable; break;
    }
}

void GPSDriverUBX::_disableMessage()
{
    const int64_t now = monotonicMs();
    // At most one request per second goes out, so a stream of unwanted messages does not cause a
    // stream of commands. 0 means that none has been sent yet.
    if (_lastDisableMs != 0 && now - _lastDisableMs < 1000) {
        return;
    }
    const uint16_t message = msg(_rxClass, _rxId);
    if (_valsetAvailable) {
        // On key/value receivers nothing is switched off during setup, and afterwards only the
        // messages with a known key below are. Neither exit touches _lastDisableMs, so they don't
        // use up the one request per second.
        if (!_configured) {
            return;
        }
        uint32_t base = 0;
        if (message == RxmSfrbx) {
            base = 0x20910231;
        } else if (message == RxmRawx) {
            base = 0x209102A4;
        } else if (message == NavTimegps) {
            base = 0x20910047;
        } else {
            return;
        }
        _lastDisableMs = now;
        _beginValset();
        // Sent without waiting, because this runs inside the decoder, where a wait would call
        // receive() again.
        _addMessageKey(base, 0);
        _sendValset();
        return;
    }
    _lastDisableMs = now;
    _setMessageRate(message, 0);
}

void GPSDriverUBX::_storePayloadByte(uint8_t byte)
{
    const uint16_t message = msg(_rxClass, _rxId);
    // MON-VER and the satellite lists can be longer than the buffer, so their bytes are folded
    // into it one block at a time and used as they arrive.
    if (message == MonVer) {
        _monVerByte(byte);
        return;
    }
    if (message == NavSat || message == NavSvinfo) {
        if (_disposition == Disposition::Handle) {
            _satelliteByte(byte);
        }
        return;
    }
    // Bytes beyond the buffer are not stored but still count towards the length and checksum, so a
    // long message is followed to its end.
    if (_rxIndex < ReceiveBufferSize) {
        _buffer[_rxIndex] = byte;
    }
}

void GPSDriverUBX::_monVerByte(uint8_t byte)
{
    // A 40-byte header, with the hardware version in its last 10 bytes, is followed by 30-byte
    // text slots. All slots share the same 30 bytes after the header: payload index 75 is slot
    // offset (75 - 40) % 30 = 5 and is stored at 45. The message can thus have any number of slots
    // within 70 bytes of buffer.
    constexpr int HeaderLength = 40;
    constexpr int SlotLength = 30;
    if (_rxIndex < HeaderLength) {
        _buffer[_rxIndex] = byte;
        if (_rxIndex == HeaderLength - 1) {
            // One byte longer than the field, so the text is terminated even if the receiver fills
            // all 10 characters.
            char hw[11] = {};
            std::memcpy(hw, _buffer + 30, 10);
            struct Known { const char *hw; uint8_t generation; };
            static const Known known[] = {{"00040005", 5}, {"00040007", 6}, {"00070000", 7}, {"00080000", 8},
                                          {"00190000", 9}, {"000A0000", 11}, {"000B0000", 14}};
            bool matched = false;
            for (const Known &k : known) {
                if (std::strncmp(hw, k.hw, 10) == 0) {
                    _hardwareGeneration = k.generation;
                    matched = true;
                    break;
                }
            }
            // An unknown version is logged and _hardwareGeneration keeps its earlier value; it
            // does not stop the setup.
            if (!matched) {
                qCWarning(GPSDriverUBXLog, "unknown board hw: %s", hw);
            }
        }
        return;
    }
    const int slot = (_rxIndex - HeaderLength) % SlotLength;
    _buffer[HeaderLength + slot] = byte;
    if (slot == SlotLength - 1) {
        // The extra zero byte makes a completely filled slot a valid string for the strstr() calls
        // in _monVerExtension.
        char text[SlotLength + 1] = {};
        std::memcpy(text, _buffer + HeaderLength, SlotLength);
        _monVerExtension(text);
    }
}

// Refines the generation found in the header: 9 can become 10 or 12, 11 can become 13, and 14 can
// become 15. Each step tests for the unrefined number, so the header must be parsed first, and
// once the firmware text has turned 9 into 12 a later module text can't turn it into 10.
void GPSDriverUBX::_monVerExtension(const char *text)
{
    if (const char *fw = std::strstr(text, "FWVER=")) {
        qCInfo(GPSDriverUBXLog, "u-blox firmware version: %s", fw + 6);
        if (_hardwareGeneration == 9 && std::strstr(text, "HPGL1L5")) {
            _hardwareGeneration = 12;
        }
    }
    if (const char *prot = std::strstr(text, "PROTVER=")) {
        qCInfo(GPSDriverUBXLog, "u-blox protocol version: %s", prot + 8);
    }
    if (const char *mod = std::strstr(text, "MOD=")) {
        if (_hardwareGeneration == 9 && std::strstr(text, "F9P")) {
            _hardwareGeneration = 10;
        } else if (_hardwareGeneration == 11 && std::strstr(text, "DAN-F10N")) {
            _hardwareGeneration = 13;
        } else if (_hardwareGeneration == 14 && std::strstr(text, "X20P")) {
            _hardwareGeneration = 15;
        }
        qCInfo(GPSDriverUBXLog, "u-blox module: %s", mod + 4);
    }
}

namespace {

// Maps a system id and its own satellite number to a single byte for the satellite list. Galileo 5
// becomes 215 and GLONASS 3 becomes 67. An unknown system or a number outside the accepted range
// gives 255.
uint8_t satelliteNumber(uint8_t gnssId, uint8_t svId)
{
    switch (gnssId) {
    case 0: return (svId >= 1 && svId <= 32) ? svId : 255;
    case 1: return (svId >= 120 && svId <= 158) ? svId : 255;
    case 2: return (svId >= 1 && svId <= 36) ? uint8_t(svId + 210) : 255;
    case 3:
        if (svId >= 1 && svId <= 4) {
            return uint8_t(svId + 158);
        }
        return (svId >= 5 && svId <= 37) ? uint8_t(svId + 28) : 255;
    case 4: return (svId >= 1 && svId <= 10) ? uint8_t(svId + 172) : 255;
    case 5: return (svId >= 1 && svId <= 10) ? uint8_t(svId + 192) : 255;
    case 6: return (svId >= 1 && svId <= 32) ? uint8_t(svId + 64) : 255;
    default: return 255;
    }
}

// Squeezes 0 to 360 degrees into the 0 to 255 range of a byte, rounding down: 90 becomes 63 and
// 180 becomes 127. Readers have to scale back by 360 / 255.
uint8_t azimuthByte(int16_t degrees)
{
    return uint8_t(int(degrees) * 255 / 360);
}

} // namespace

void GPSDriverUBX::_satelliteByte(uint8_t byte)
{
    constexpr int HeaderLength = 8;
    constexpr int BlockLength = 12;
    const bool sat = msg(_rxClass, _rxId) == NavSat;
    if (_rxIndex < HeaderLength) {
        _buffer[_rxIndex] = byte;
        if (_rxIndex == HeaderLength - 1) {
            // The two message types keep the number of entries at different header offsets. The
            // count is capped at the size of the arrays, and the index check below uses the capped
            // value, so surplus entries are read past and not stored.
            const uint8_t count = sat ? _buffer[5] : _buffer[4];
            _satellites->count = count > satellite_info_s::SAT_INFO_MAX_SATELLITES ? satellite_info_s::SAT_INFO_MAX_SATELLITES : count;
        }
        return;
    }
    // Every 12-byte entry is collected in the same place after the header: payload index 35
    // belongs to entry (35 - 8) / 12 = 2 at offset 3. An entry is evaluated once its last byte,
    // offset 11, is in.
    const int index = (_rxIndex - HeaderLength) / BlockLength;
    const int offset = (_rxIndex - HeaderLength) % BlockLength;
    _buffer[HeaderLength + offset] = byte;
    if (offset != BlockLength - 1 || index >= _satellites->count) {
        return;
    }
    const uint8_t *b = _buffer + HeaderLength;
    // The entry layouts differ. NAV-SAT names the system, so the number is mapped to one range,
    // and its "used" flag is bit 3 of a 32-bit field. NAV-SVINFO has one satellite number, taken
    // over unchanged, and its flag is bit 0 of a byte.
    if (sat) {
        const uint8_t number = satelliteNumber(b[0], b[1]);
        _satellites->svid[index] = number;
        _satellites->prn[index] = number;
        _satellites->snr[index] = b[2];
        _satellites->elevation[index] = b[3];
        _satellites->azimuth[index] = azimuthByte(gpsFieldAt<int16_t>(b, 4));
        _satellites->used[index] = (gpsFieldAt<uint32_t>(b, 8) >> 3) & 1;
    } else {
        _satellites->svid[index] = b[1];
        _satellites->prn[index] = b[1];
        _satellites->used[index] = b[2] & 1;
        _satellites->snr[index] = b[4];
        _satellites->elevation[index] = b[5];
        _satellites->azimuth[index] = azimuthByte(gpsFieldAt<int16_t>(b, 6));
    }
}

// Runs for messages that _lengthGate marked Handle and whose checksum matched. A result of 1 means
// data or a reply, 2 a satellite list, and 0 nothing to report; receive() ORs these together, so
// new values have to be separate bits.
int GPSDriverUBX::_handleMessage()
{
    const uint8_t *b = _buffer;
    const uint16_t message = msg(_rxClass, _rxId);
    switch (message) {
    case InfError:
    case InfWarning: {
        // The text has no terminator of its own. It is cut at 91 characters at most, and a zero is
        // written after it so that it can be logged as a string.
        const int end = _rxLength > 91 ? 91 : _rxLength;
        _buffer[end] = 0;
        qCWarning(GPSDriverUBXLog, "ubx msg: %s", reinterpret_cast<const char *>(_buffer));
        return 0;
    }
    case InfNotice:
    case InfDebug:
        return 0;
    case AckAck:
    case AckNak:
        // Only the reply to the command now being waited for counts. Replies to commands sent
        // without waiting pass through here without changing the state.
        if (_ackState == AckState::Waiting && gpsFieldAt<uint16_t>(b, 0) == _ackWaitingMessage) {
            _ackState = message == AckAck ? AckState::GotAck : AckState::GotNak;
        }
        return 1;
    case MonVer:
        if (_ackState == AckState::Waiting && _ackWaitingMessage == MonVer) {
            _ackState = AckState::GotAck;
        }
        return 1;
    case NavPosllh:
        _gps->latitude = gpsFieldAt<int32_t>(b, 8) * 1e-7;
        _gps->longitude = gpsFieldAt<int32_t>(b, 4) * 1e-7;
        _gps->altitude_msl = gpsFieldAt<int32_t>(b, 16) * 1e-3;
        _gps->altitude_ellipsoid = gpsFieldAt<int32_t>(b, 12) * 1e-3;
        _gps->eph = float(gpsFieldAt<uint32_t>(b, 20) * 1e-3);
        _gps->epv = float(gpsFieldAt<uint32_t>(b, 24) * 1e-3);
        _gps->timestamp = nowUs();
        _gotPosition = true;
        return 1;
    case NavStatus:
        _gps->spoofing_state = (b[7] >> 3) & 0x03;
        return 1;
    case NavDop:
        _gps->hdop = float(gpsFieldAt<uint16_t>(b, 12) * 0.01);
        _gps->vdop = float(gpsFieldAt<uint16_t>(b, 10) * 0.01);
        return 1;
    case NavSol:
        _gps->fix_type = b[10];
        _gps->speed_variance = float(gpsFieldAt<uint32_t>(b, 40) * 0.01);
        _gps->satellites_used = b[47];
        return 1;
    case NavPvt:
        return _handleNavPvt();
    case MonHw:
        // The 56-byte form is accepted by the length check but not evaluated. In the two longer
        // forms the jamming indicator sits at different offsets, chosen by length.
        if (_rxLength == 56) {
            return 0;
        }
        _gps->noise_per_ms = gpsFieldAt<uint16_t>(b, 16);
        _gps->agc_count = gpsFieldAt<uint16_t>(b, 18);
        _gps->jamming_indicator = _rxLength == 60 ? b[45] : b[53];
        return 1;
    case NavVelned:
        _gps->speed = float(gpsFieldAt<uint32_t>(b, 20) * 0.01);
        _gps->vel_north = float(gpsFieldAt<int32_t>(b, 4) * 0.01);
        _gps->vel_east = float(gpsFieldAt<int32_t>(b, 8) * 0.01);
        _gps->vel_down = float(gpsFieldAt<int32_t>(b, 12) * 0.01);
        _gps->course = float(gpsFieldAt<int32_t>(b, 24) * 1e-5 * DegToRad);
        _gps->course_variance = float(gpsFieldAt<uint32_t>(b, 32) * 1e-5 * DegToRad);
        _gps->vel_valid = true;
        _gotVelocity = true;
        return 1;
    case NavHpposllh:
        return _handleHpposllh();
    case NavTimeutc:
        // Bit 2 marks the UTC time as valid. Without it the time fields are left as they were,
        // though the arrival time below is still recorded.
        if (b[19] & 0x04) {
            applyUtcTime(*_gps, gpsFieldAt<uint16_t>(b, 12), b[14], b[15], b[16], b[17], b[18], gpsFieldAt<int32_t>(b, 8));
        }
        _lastTimeMessageUs = nowUs();
        return 1;
    case NavSvinfo:
    case NavSat:
        _satellites->timestamp = nowUs();
        return 2;
    case RxmRtcm:
        _gps->rtcm_crc_failed = b[1] & 0x01;
        _gps->rtcm_msg_used = (b[1] >> 1) & 0x03;
        return 1;
    case MonRf:
        // The first RF block starts at 4: its flags, noise and jamming indicator.
        _gps->noise_per_ms = gpsFieldAt<uint16_t>(b, 16);
        _gps->jamming_indicator = b[20];
        _gps->jamming_state = b[5];
        return 1;
    case NavSvin:
        return _handleSvin();
    case NavRelposned:
        return _handleRelposned();
    default:
        qCWarning(GPSDriverUBXLog, "ubx internal err1");
        return 0;
    }
}

int GPSDriverUBX::_handleNavPvt()
{
    const uint8_t *b = _buffer;
    const uint8_t flags = b[21];
    // Bit 0 says that the fix is usable; without it the type is 0, whatever the receiver reports.
    // The later tests overwrite the earlier ones, so the best solution wins: 4 for differential, 5
    // for a floating and 6 for a fixed carrier solution. Flags 0x83, for instance, pass through 4
    // and end at 6.
    if (flags & 0x01) {
        _gps->fix_type = b[20];
        if (flags & 0x02) {
            _gps->fix_type = 4;
        }
        const uint8_t carrier = flags & 0xC0;
        if (carrier == 0x40) {
            _gps->fix_type = 5;
        } else if (carrier == 0x80) {
            _gps->fix_type = 6;
        }
        _gps->vel_valid = true;
    } else {
        _gps->fix_type = 0;
        _gps->vel_valid = false;
    }
    _gps->satellites_used = b[23];
    // With a fixed carrier solution the position is left to _handleHpposllh, which has more
    // digits. _gotPosition then stays unset, and receive() goes on reading for that message
    // instead of returning with velocity alone.
    if (_gps->fix_type < 6) {
        _gps->latitude = gpsFieldAt<int32_t>(b, 28) * 1e-7;
        _gps->longitude = gpsFieldAt<int32_t>(b, 24) * 1e-7;
        _gps->altitude_msl = gpsFieldAt<int32_t>(b, 36) * 1e-3;
        _gps->altitude_ellipsoid = gpsFieldAt<int32_t>(b, 32) * 1e-3;
        _gps->eph = float(gpsFieldAt<uint32_t>(b, 40) * 1e-3);
        _gps->epv = float(gpsFieldAt<uint32_t>(b, 44) * 1e-3);
        _gotPosition = true;
    }
    _gps->speed_variance = float(gpsFieldAt<uint32_t>(b, 68) * 1e-3);
    _gps->speed = float(gpsFieldAt<int32_t>(b, 60) * 1e-3);
    _gps->vel_north = float(gpsFieldAt<int32_t>(b, 48) * 1e-3);
    _gps->vel_east = float(gpsFieldAt<int32_t>(b, 52) * 1e-3);
    _gps->vel_down = float(gpsFieldAt<int32_t>(b, 56) * 1e-3);
    _gps->course = float(gpsFieldAt<int32_t>(b, 64) * 1e-5 * DegToRad);
    _gps->course_variance = float(gpsFieldAt<uint32_t>(b, 72) * 1e-5 * DegToRad);
    // The UTC time is taken over only when all three validity bits, for date, time and full
    // resolution, are set.
    if ((b[11] & 0x07) == 0x07) {
        applyUtcTime(*_gps, gpsFieldAt<uint16_t>(b, 4), b[6], b[7], b[8], b[9], b[10], gpsFieldAt<int32_t>(b, 16));
    }
    _gps->timestamp = nowUs();
    _lastTimeMessageUs = _gps->timestamp;
    _gotVelocity = true;
    return 1;
}

int GPSDriverUBX::_handleHpposllh()
{
    const uint8_t *b = _buffer;
    // Counterpart of the check in _handleNavPvt: this position is used for fix type 6 alone, so
    // only one of the two messages writes it for a given fix type. A non-zero byte 3 marks the
    // coordinates as invalid.
    if (b[3] != 0 || _gps->fix_type != 6) {
        return 0;
    }
    // The coarse value counts 1e-7 degree and the signed extra byte 1e-9 degree: 471234567 with 89
    // gives 47.123456789. Heights add 0.1 mm steps to millimetres in the same way.
    _gps->latitude = int8_t(b[25]) * 1e-9 + gpsFieldAt<int32_t>(b, 12) * 1e-7;
    _gps->longitude = int8_t(b[24]) * 1e-9 + gpsFieldAt<int32_t>(b, 8) * 1e-7;
    _gps->altitude_msl = int8_t(b[27]) * 1e-4 + gpsFieldAt<int32_t>(b, 20) * 1e-3;
    _gps->altitude_ellipsoid = int8_t(b[26]) * 1e-4 + gpsFieldAt<int32_t>(b, 16) * 1e-3;
    _gps->eph = float(gpsFieldAt<uint32_t>(b, 28) * 1e-4);
    _gps->epv = float(gpsFieldAt<uint32_t>(b, 32) * 1e-4);
    _gps->timestamp = nowUs();
    _gotPosition = true;
    return 1;
}

int GPSDriverUBX::_handleSvin()
{
    const uint8_t *b = _buffer;
    // The coarse value is in centimetres and the extra byte in 0.1 mm, a hundredth of that; the
    // outer factor converts to metres. 150 with 25 gives 150.25 cm, or 1.5025 m.
    const double x = (gpsFieldAt<int32_t>(b, 12) + int8_t(b[24]) * 0.01) * 0.01;
    const double y = (gpsFieldAt<int32_t>(b, 16) + int8_t(b[25]) * 0.01) * 0.01;
    const double z = (gpsFieldAt<int32_t>(b, 20) + int8_t(b[26]) * 0.01) * 0.01;
    SurveyInStatus status;
    ecefToLla(x, y, z, status.latitude, status.longitude, status.altitude);
    // Converted from 0.1 mm to millimetres, dropping the remainder: 12345 becomes 1234.
    status.mean_accuracy = gpsFieldAt<uint32_t>(b, 28) / 10;
    status.duration = gpsFieldAt<uint32_t>(b, 8);
    status.flags = uint8_t((b[36] == 1 ? SurveyInStatus::Valid : 0) | (b[37] == 1 ? SurveyInStatus::Active : 0));
    sendSurveyInStatus(status);
    // Valid and no longer active means that the survey has finished, and the RTCM output can
    // start. The call also switches these reports off. On key/value receivers it reports -1 in
    // normal operation, so this handler then returns 0 even though the status has been passed on.
    if (b[36] == 1 && b[37] == 0) {
        if (_activateRtcmOutput(true) < 0) {
            return 0;
        }
    }
    return 1;
}

int GPSDriverUBX::_handleRelposned()
{
    const uint8_t *b = _buffer;
    const uint32_t flags = gpsFieldAt<uint32_t>(b, 60);
    const double lengthCm = int8_t(b[35]) * 0.01 + gpsFieldAt<int32_t>(b, 20);
    // A heading is used only if the receiver marks both the heading and the relative position as
    // valid, the carrier solution is fixed, and the antennas are less than 1000 cm apart.
    // Otherwise it is NaN, which readers must test for.
    const bool headingValid = (flags & (1u << 8)) && (flags & (1u << 2)) && lengthCm < 1000 && (flags & (1u << 4));
    float heading = NAN;
    float headingAccuracy = NAN;
    if (headingValid) {
        // The mounting offset is subtracted in radians, and the result is brought into the range
        // -pi to pi with a single turn. 270 degrees with no offset is 4.712 and becomes -1.571.
        // One turn is enough as long as the offset itself is within half a turn.
        double h = gpsFieldAt<int32_t>(b, 24) * 1e-5 * DegToRad - _settings.headingOffset;
        if (h > M_PI) {
            h -= 2 * M_PI;
        } else if (h < -M_PI) {
            h += 2 * M_PI;
        }
        heading = float(h);
        headingAccuracy = float(gpsFieldAt<uint32_t>(b, 52) * 1e-5 * DegToRad);
    }
    // Written even when invalid, so a heading from an earlier epoch doesn't remain after the
    // solution is lost.
    _gps->heading = heading;
    _gps->heading_accuracy = headingAccuracy;

    sensor_gnss_relative_s relative = {};
    relative.timestamp = nowUs();
    relative.time_of_week_us = uint64_t(gpsFieldAt<uint32_t>(b, 4)) * 1000;
    relative.reference_station_id = gpsFieldAt<uint16_t>(b, 2);
    // The coarse part is in centimetres and the extra byte in 0.1 mm, as in _handleSvin, and the
    // result is in metres. The accuracies below come in 0.1 mm units and need just the one factor.
    relative.position_north = float((int8_t(b[32]) * 0.01 + gpsFieldAt<int32_t>(b, 8)) * 0.01);
    relative.position_east = float((int8_t(b[33]) * 0.01 + gpsFieldAt<int32_t>(b, 12)) * 0.01);
    relative.position_down = float((int8_t(b[34]) * 0.01 + gpsFieldAt<int32_t>(b, 16)) * 0.01);
    relative.accuracy_north = float(gpsFieldAt<uint32_t>(b, 36) * 1e-4);
    relative.accuracy_east = float(gpsFieldAt<uint32_t>(b, 40) * 1e-4);
    relative.accuracy_down = float(gpsFieldAt<uint32_t>(b, 44) * 1e-4);
    relative.heading = heading;
    relative.heading_accuracy = headingAccuracy;
    relative.position_length = float(lengthCm * 0.01);
    relative.accuracy_length = float(gpsFieldAt<uint32_t>(b, 48) * 1e-4);
    relative.gnss_fix_ok = flags & (1u << 0);
    relative.differential_solution = flags & (1u << 1);
    relative.relative_position_valid = flags & (1u << 2);
    relative.carrier_solution_floating = flags & (1u << 3);
    relative.carrier_solution_fixed = flags & (1u << 4);
    relative.moving_base_mode = flags & (1u << 5);
    relative.reference_position_missing = flags & (1u << 6);
    relative.reference_observations_missing = flags & (1u << 7);
    relative.heading_valid = headingValid;
    relative.relative_position_normalized = flags & (1u << 9);
    // Passed on whether or not the heading is valid; the flags copied above let the receiver of
    // the structure judge which values to use.
    sendRelativePosition(relative);
    return 1;
}
