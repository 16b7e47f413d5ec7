#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QElapsedTimer>

#include <functional>

// The sequence tracker of the event protocol for one component: accepts events in order, asks for the ones
// missing (REQUEST_EVENT), and follows the component's announced sequence, resets and lost-event answers.
class EventReceiver
{
public:
    using EventsLostFn = std::function<void(int count)>;
    using SendRequestFn = std::function<void(const mavlink_request_event_t &request)>;
    using HandleEventFn = std::function<void(const mavlink_event_t &event)>;
    /// Milliseconds until timeout() is due; negative stops the timer.
    using TimerFn = std::function<void(int msecs)>;

    static constexpr int kRequestIntervalMsecs = 100;
    /// How long one missing sequence is asked for before it is given up as lost: long enough for a slow radio.
    /// Events that arrive out of order meanwhile do not shorten it.
    static constexpr int kMissingEventTimeoutMsecs = 30000;

    EventReceiver(const EventsLostFn &eventsLost, const SendRequestFn &sendRequest, const HandleEventFn &handleEvent,
                  const TimerFn &timer, uint8_t ourSystemId, uint8_t ourComponentId, uint8_t systemId,
                  uint8_t componentId);

    void processMessage(const mavlink_message_t &message);
    void timeout();

    bool hasSequence() const { return _hasSequence; }
    uint16_t lastSequence() const { return _lastSequence; }

    /// a is ahead of b, modulo 2^16.
    static bool isAhead(uint16_t a, uint16_t b) { return a != b && uint16_t(a - b) <= 0x7fff; }

private:
    void _handleEvent(const mavlink_message_t &message);
    void _handleCurrentSequence(const mavlink_message_t &message);
    void _handleErrorResponse(const mavlink_message_t &message);
    void _requestEvent(uint16_t sequence);
    void _noteLatest(uint16_t sequence);

    EventsLostFn _eventsLost;
    SendRequestFn _sendRequest;
    HandleEventFn _handleEventFn;
    TimerFn _timer;

    uint16_t _lastSequence = 0;
    bool _hasSequence = false;
    uint32_t _lastTimestamp = 0;
    bool _hasLatestSequence = false;
    uint16_t _latestSequence = 0;
    uint16_t _requestedSequence = 0;
    QElapsedTimer _requestedSince; ///< since the first request of _requestedSequence

    const uint8_t _ourSystemId;
    const uint8_t _ourComponentId;
    const uint8_t _systemId;
    const uint8_t _componentId;
};
