#pragma once

#include "GPSBaseStationSupport.h"
#include "GPSNmeaDecoder.h"
#include "GPSSurveyInClock.h"

#include <cstdint>

// Femtomes receivers: text commands answered by "<… OK", binary position and satellite logs in navigation, GGA
// and RTCM 3 as a base.
class GPSDriverFemto : public GPSBaseStationSupport
{
public:
    /// Product waits in ms (run through ZvtTimerScale).
    static constexpr int CommandReadTimeoutMs = 200;
    static constexpr int CommandTimeoutMs = 400;
    static constexpr int SentenceMaxLength = 595;
    static constexpr int HeaderMaxLength = 28;
    static constexpr int FrameMaxLength = 256;
    static constexpr uint16_t PositionLogId = 8001;
    static constexpr uint16_t SatelliteLogId = 8017;
    static constexpr uint16_t TextMessageId = 218;

    GPSDriverFemto(GPSCallbackPtr callback, void *callbackUser, sensor_gps_s *gps, satellite_info_s *satellites,
                   float headingOffset = 0.0f);
    ~GPSDriverFemto() override;

    int configure(unsigned &baudRate, const DriverConfig &config) override;
    int receive(unsigned timeoutMs) override;

    /// CRC-32 as the binary logs carry it (reflected 0xEDB88320, initial 0, no final inversion), continued from crc.
    static uint32_t crc32(const uint8_t *data, size_t length, uint32_t crc = 0);

private:
    using OutputMode = DriverConfig::OutputMode;

    bool _command(const char *text, const char *reply);
    void _enableRtcm();
    void _startBase();
    void _reportSurveyIn(bool active, bool valid, double latitude, double longitude, float altitude);
    void _resetDecoder();
    int _parseByte(uint8_t byte);
    int _parseBinary(uint8_t byte);
    int _handleMessage(int length);
    int _handlePosition();
    int _handleSatellites();
    int _handleText(int length);

    sensor_gps_s *_gps;
    satellite_info_s *_satellites;
    float _headingOffset;
    OutputMode _outputMode = OutputMode::Navigation;
    bool _configured = false;
    bool _rtcmEnabled = false;
    int _state = 0;
    uint16_t _length = 0;
    uint8_t _header[HeaderMaxLength] = {};
    uint8_t _body[FrameMaxLength] = {};
    uint16_t _messageId = 0;
    uint32_t _crc = 0;
    GPSNmeaDecoder _text{SentenceMaxLength};
    GPSSurveyInClock _surveyIn;
    uint8_t _read[ReadBufferSize] = {};
    int _readLength = 0;
    int _readUsed = 0;
};
