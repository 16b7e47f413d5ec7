#pragma once

#include "GPSBaseStationSupport.h"

#include <cstdint>


// Septentrio receivers: plain-text commands, RTCM 3 output on the port found from the prompt, SBF blocks in.
class GPSDriverSBF : public GPSBaseStationSupport
{
public:
    /// Product waits in ms (run through ZvtTimerScale).
    static constexpr int CommandTimeoutMs = 1000;
    static constexpr int PromptTimeoutMs = 1000;
    static constexpr int BlockBufferSize = 110;

    GPSDriverSBF(GPSCallbackPtr callback, void *callbackUser, sensor_gps_s *gps, satellite_info_s *satellites,
                 float dynamicModel = 5.0f, float headingOffset = 0.0f);
    ~GPSDriverSBF() override;

    int configure(unsigned &baudRate, const DriverConfig &config) override;
    int receive(unsigned timeoutMs) override;
    int reset(int kind) override;

    /// Writes text and waits the whole time-out for the receiver's "$R: " reply.
    bool sendCommand(const char *text, int timeoutMs);

private:
    using OutputMode = DriverConfig::OutputMode;
    struct ReplyText {
        char text[ReadBufferSize + 1] = {};
        int length = 0;
    };

    int _readText(ReplyText &text, int timeoutMs);
    int _parseByte(uint8_t byte);
    int _processBlock();
    int _processPvt();
    void _resetDecoder();

    sensor_gps_s *_gps;
    satellite_info_s *_satellites;
    bool _configured = false;
    OutputMode _outputMode = OutputMode::Navigation;
    char _port[5] = {};
    unsigned _messageStatus = 0;
    int _decodeState = 0;
    uint16_t _count = 0;
    uint8_t _block[BlockBufferSize] = {};
    bool _surveyInActive = false;
    uint64_t _surveyInStartUs = 0;
    uint64_t _lastPvtUs = 0;
};
