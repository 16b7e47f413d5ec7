/*
 * Holds the state behind a byte-at-a-time UBX parser and a configuration sequence that share one
 * receiver link. Received bytes pass through `_parseChar`, whose position, checksum and payload
 * fields persist between calls, so a frame may be split across reads. Configuration batches build
 * up in a separate buffer, and the acknowledgement fields tie a sent message to the reply the
 * parser later sees.
 */
#pragma once

#include "GPSBaseStationSupport.h"

// Driver for u-blox receivers over the binary UBX protocol: finds the port rate, configures the navigation engine
// and message rates (configuration keys on newer receivers, legacy messages on older ones), runs the base
// station (survey-in or fixed position), turns the RTCM output on and decodes the navigation messages.
class GPSDriverUBX : public GPSBaseStationSupport
{
public:
    enum class Interface : uint8_t { Uart = 0, Spi = 1 };

    enum class UbxMode : uint8_t {
        Normal = 0,
        HeadingRoverUart2 = 1,
        HeadingBaseUart2 = 2,
        HeadingRoverUart1 = 3,
        HeadingBaseUart1 = 4,
        CorrectionsInUart2 = 5,
        NmeaOutUart2 = 6,
    };

    struct UbxSettings
    {
        uint8_t dynamicModel = 7;
        uint8_t dgnssTimeout = 0;
        uint8_t minCno = 0;
        uint8_t minElevation = 0;
        uint8_t outputRate = 0;
        float headingOffset = 0;
        uint32_t uart2BaudRate = 57600;
        bool rtcmMsm7 = false;
        bool jammingSensitivityHigh = false;
        UbxMode ubxMode = UbxMode::Normal;
    };

    GPSDriverUBX(Interface gpsInterface, GPSCallbackPtr callback, void *callbackUser, sensor_gps_s *gps,
                 satellite_info_s *satellites, const UbxSettings &settings);
    ~GPSDriverUBX() override;

    // The rate is passed by reference, so a caller can get back a different value from the one it
    // supplied.
    int configure(unsigned &baudRate, const DriverConfig &config) override;
    int receive(unsigned timeoutMs) override;
    int reset(int kind) override;
    bool acceptsCorrectionInjection() override;

    /// 0 until MON-VER was read.
    uint8_t hardwareGeneration() const { return _hardwareGeneration; }
    // Reads false, and `usePvt()` true, on a new object; neither default says anything about the
    // connected receiver.
    bool valsetAvailable() const { return _valsetAvailable; }
    bool usePvt() const { return _usePvt; }

    static constexpr int ReceiveBufferSize = 92;
    static constexpr int ConfigBufferSize = 256;

private:
    enum class AckState : uint8_t { Idle = 0, Waiting = 1, GotAck = 2, GotNak = 3 };
    // Kept per frame in `_disposition`, because payload bytes arrive in later calls than the
    // header that identifies the message.
    enum class Disposition : uint8_t { Ignore = 0, Handle = 1, Disable = 2, Discard = 3 };

    bool _sendMessage(uint16_t message, const uint8_t *payload, uint16_t length);
    int _waitForAck(uint16_t message, int timeoutMs);
    bool _setMessageRate(uint16_t message, uint8_t rate);
    int _setMessageRateAndWait(uint16_t message, uint8_t rate);

    // Batches share `_config` and `_configLength`, so finish one before beginning another: begin,
    // add keys, then send.
    void _beginValset();
    // A key ID takes four bytes in UBX, so an entry with a four-byte value uses 8 of the 256
    // buffer bytes.
    bool _addKey(uint32_t keyId, uint32_t value);
    void _addMessageKey(uint32_t keyBase, uint8_t rate);
    bool _sendValset();
    int _sendValsetAndWait(int timeoutMs = 250);

    bool _sendPrt(uint32_t baudRate);
    bool _sendCfgCfg();
    int _findUartRate(unsigned &baudRate);
    int _configureSpi();
    int _configureKeys();
    int _configureLegacy();
    void _addSignalKeys(uint32_t systems);
    int _configureHeadingRole();
    void _addMovingBaseKeys(bool uart2);
    int _configureBaseStation();
    int _activateRtcmOutput(bool setRate);
    bool _sendTmode3(uint16_t flags, bool fixed);

    void _decodeInit();
    int _parseChar(uint8_t byte);
    void _lengthGate();
    void _storePayloadByte(uint8_t byte);
    void _disableMessage();
    int _handleMessage();
    int _handleNavPvt();
    int _handleHpposllh();
    int _handleSvin();
    int _handleRelposned();
    void _monVerByte(uint8_t byte);
    void _monVerExtension(const char *text);
    void _satelliteByte(uint8_t byte);

    void _flush();

    sensor_gps_s *_gps;
    satellite_info_s *_satellites;
    const Interface _interface;
    UbxSettings _settings;

    bool _configured = false;
    bool _gotPosition = false;
    bool _gotVelocity = false;
    bool _valsetAvailable = false;
    bool _usePvt = true;
    uint8_t _hardwareGeneration = 0;
    DriverConfig::OutputMode _outputMode = DriverConfig::OutputMode::Navigation;
    DriverConfig _driverConfig;
    uint16_t _inProtoMask = 0;
    uint16_t _outProtoMask = 0;
    uint32_t _lastPrtRate = 0;

    AckState _ackState = AckState::Idle;
    // Holds a single message, so only one acknowledgement can be awaited at a time.
    uint16_t _ackWaitingMessage = 0;

    uint8_t _decodeState = 0;
    uint8_t _rxClass = 0;
    uint8_t _rxId = 0;
    // Can reach 65535, far beyond the 92-byte `_buffer`; a payload index is not automatically a
    // valid buffer index.
    uint16_t _rxLength = 0;
    uint16_t _rxIndex = 0;
    // Running UBX checksum, modulo 256: A adds each byte, B adds each new A. From zero, bytes 1
    // and 7 give A=1, B=1, then A=8, B=9.
    uint8_t _ckA = 0;
    uint8_t _ckB = 0;
    Disposition _disposition = Disposition::Ignore;

    uint8_t _buffer[ReceiveBufferSize] = {};
    uint8_t _config[ConfigBufferSize] = {};
    int _configLength = 0;
    // Milliseconds and signed, whereas `_lastTimeMessageUs` is unsigned microseconds; convert
    // before comparing them.
    int64_t _lastDisableMs = 0;
    uint64_t _lastTimeMessageUs = 0;
};
