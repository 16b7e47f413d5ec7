/*
 * Declares a driver that sends text commands and reads NMEA sentences through the device callback
 * of its base class, with separate handlers for position, satellite and receipt sentences. The
 * byte buffer, sentence decoder, awaited reply and survey-in clock are members, so their state
 * carries over from one call to the next.
 */
#pragma once

#include "GPSBaseStationSupport.h"
#include "GPSNmeaDecoder.h"
#include "GPSSurveyInClock.h"

#include <cstdint>

class GPSNmeaSentence;

// Receivers of the Ashtech command set ("$PASHS" / "$PASHQ", "$PASHR" replies) with NMEA output; MB2 receivers run
// as an RTK base.
class GPSDriverAshtech : public GPSBaseStationSupport
{
public:
    /// Product reply wait in ms (run through ZvtTimerScale).
    static constexpr int ReplyTimeoutMs = 200;
    static constexpr int SentenceMaxLength = 507;

    enum ReplyKind { AckReply = 0, PrtReply = 1, RidReply = 2, ReceiptReply = 3 };
    // One kind and one state are stored, so a single reply can be awaited at a time.
    enum ReplyState { Idle = 0, Waiting = 1, GotNak = 2, GotReply = 3 };

    GPSDriverAshtech(GPSCallbackPtr callback, void *callbackUser, sensor_gps_s *gps, satellite_info_s *satellites,
                     float headingOffset = 0.0f);
    ~GPSDriverAshtech() override;

    int configure(unsigned &baudRate, const DriverConfig &config) override;
    int receive(unsigned timeoutMs) override;

private:
    using OutputMode = DriverConfig::OutputMode;

    int _waitReply(ReplyKind kind, int timeoutMs);
    bool _writeText(const char *text, int length = -1);
    void _sendFormatted(const char *format);
    void _enableRtcmOutput(bool includePosition);
    void _reportSurveyIn(bool active, bool valid, double latitude, double longitude, float altitude);
    void _activateBase();
    int _parseByte(uint8_t byte);
    int _handleSentence(const GPSNmeaSentence &sentence);
    int _handlePos(const GPSNmeaSentence &sentence);
    int _handleGsv(const GPSNmeaSentence &sentence);
    void _handleReceipt(const GPSNmeaSentence &sentence);

    sensor_gps_s *_gps;
    satellite_info_s *_satellites;
    float _headingOffset;
    bool _configured = false;
    bool _baseActivated = false;
    OutputMode _outputMode = OutputMode::Navigation;
    char _portLetter = 'A';
    // Starts true, so a receiver counts as another model until the flag is cleared.
    bool _notMb2 = true;
    bool _posSeen = false;
    ReplyState _replyState = Idle;
    ReplyKind _replyKind = AckReply;
    GPSNmeaDecoder _decoder{SentenceMaxLength};
    GPSSurveyInClock _surveyIn;
    uint64_t _lastZdaUs = 0;
    uint8_t _read[150] = {};
    // Fill level and read position of _read are members like the buffer itself, so bytes left over
    // after one sentence can wait for the next call.
    int _readLength = 0;
    int _readUsed = 0;
};
