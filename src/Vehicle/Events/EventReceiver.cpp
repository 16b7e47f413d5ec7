/*
 * Turns a lossy stream of numbered event messages into one that is in order and free of
 * duplicates. _lastSequence is the last number settled, whether delivered, skipped or given up,
 * and _latestSequence the newest one known to exist. While the first trails the second, the next
 * number is requested, one at a time, and the timer repeats the request until an answer or the
 * time limit ends it. Sequence numbers are 16 bits wide and wrap, so sums are cast back and order
 * is judged by isAhead. The owner has to call timeout when the requested timer expires.
 */
#include "EventReceiver.h"

#include "ZvtTimerScale.h"

#include <QtCore/QLoggingCategory>

#include <cstdarg>
#include <cstdio>
#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(EventsLog)

namespace {
/// One protocol line at debug level: at most 255 characters, without its final line feed.
void debugLine(const char *format, ...)
{
    // Leaves before any formatting, so the calls cost little while debug output is off.
    if (!EventsLog().isDebugEnabled()) {
        return;
    }
    char buffer[256];
    va_list args;
    va_start(args, format);
    (void)vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    const size_t length = strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') {
        buffer[length - 1] = '\0';
    }
    // The finished text goes through "%s", so a percent sign in it is not read as a format.
    qCDebug(EventsLog, "%s", buffer);
}
} // namespace

EventReceiver::EventReceiver(const EventsLostFn &eventsLost, const SendRequestFn &sendRequest,
                             const HandleEventFn &handleEvent, const TimerFn &timer, uint8_t ourSystemId,
                             uint8_t ourComponentId, uint8_t systemId, uint8_t componentId)
    : _eventsLost(eventsLost)
    , _sendRequest(sendRequest)
    , _handleEventFn(handleEvent)
    , _timer(timer)
    , _ourSystemId(ourSystemId)
    , _ourComponentId(ourComponentId)
    , _systemId(systemId)
    , _componentId(componentId)
{
}

void EventReceiver::processMessage(const mavlink_message_t &message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_EVENT:
        _handleEvent(message);
        break;
    case MAVLINK_MSG_ID_CURRENT_EVENT_SEQUENCE:
        _handleCurrentSequence(message);
        break;
    case MAVLINK_MSG_ID_RESPONSE_EVENT_ERROR:
        _handleErrorResponse(message);
        break;
    default:
        break;
    }
}

// Moves the newest known number forward only, so a late or repeated event cannot pull it back.
// _handleCurrentSequence sets it directly instead.
void EventReceiver::_noteLatest(uint16_t sequence)
{
    if (!_hasLatestSequence || isAhead(sequence, _latestSequence)) {
        _latestSequence = sequence;
        _hasLatestSequence = true;
    }
}

void EventReceiver::_handleEvent(const mavlink_message_t &message)
{
    if (message.compid != _componentId) {
        debugLine("got unexpeced component id (%i != %i)\n", _componentId, message.compid);
        return;
    }
    mavlink_event_t event;
    mavlink_msg_event_decode(&message, &event);

    if (_lastTimestamp == 0) {
        _lastTimestamp = event.event_time_boot_ms;
    }
    // A time more than 10 seconds behind the last one is taken as a restart of the sender: after
    // 50000, an event at 30000 resets, one at 45000 does not. The second test turns this off in
    // the last minute before the 32-bit clock wraps, when small times are to be expected.
    if (uint32_t(event.event_time_boot_ms + 10000u) < _lastTimestamp && _lastTimestamp < UINT32_MAX - 60000u) {
        debugLine("sequence reset based on timestamp\n");
        _hasSequence = false;
        _hasLatestSequence = false;
    }
    if (!_hasSequence) {
        _hasSequence = true;
        // Set one below the event, so that it counts as the expected one. For sequence 0 this
        // gives 65535, and adding 1 wraps back to 0.
        _lastSequence = uint16_t(event.sequence - 1);
    }
    debugLine("Incoming event: last seq=%i, msg seq=%i, id=%08x\n", _lastSequence, event.sequence, event.id);

    const uint16_t expected = uint16_t(_lastSequence + 1);
    if (event.sequence == expected) {
        _lastSequence = event.sequence;
        _lastTimestamp = event.event_time_boot_ms;
        // The wait is over, so clock and timer stop here, before the check below may start both
        // again for the next number.
        _requestedSince.invalidate();
        _timer(-1);
        if (_hasLatestSequence && isAhead(_latestSequence, _lastSequence)) {
            _requestEvent(uint16_t(_lastSequence + 1));
        }
    } else if (isAhead(event.sequence, expected)) {
        // The gap is filled by request; this event comes again when its turn comes.
        _noteLatest(event.sequence);
        // The early event is not stored. With 10 settled and 13 arriving, 11 is requested; its
        // arrival leads to the request for 12, and that one to 13.
        _requestEvent(expected);
        return;
    } else {
        debugLine("Dropping duplicate event\n");
        return;
    }

    // Tested only after the sequence has advanced: events for other receivers share the numbering
    // and would otherwise look like gaps. A destination of 0 addresses everyone.
    if (event.destination_system != 0 && event.destination_system != _ourSystemId) {
        debugLine("Ignoring event not for us (sys id: %i != %i)\n", event.destination_system, _ourSystemId);
        return;
    }
    if (event.destination_component != 0 && event.destination_component != _ourComponentId) {
        debugLine("Ignoring event not for us (comp id: %i != %i)\n", event.destination_component, _ourComponentId);
        return;
    }
    _handleEventFn(event);
}

void EventReceiver::_handleCurrentSequence(const mavlink_message_t &message)
{
    mavlink_current_event_sequence_t current;
    mavlink_msg_current_event_sequence_decode(&message, &current);
    if (current.flags & 0x1) {
        debugLine("current sequence: reset flag set\n");
        _hasSequence = false;
    }
    if (!_hasSequence) {
        _hasSequence = true;
        // Starts from the announced number, so events sent before we joined, or before a reset,
        // are not requested.
        _lastSequence = current.sequence;
    }
    if (isAhead(current.sequence, _lastSequence)) {
        _requestEvent(uint16_t(_lastSequence + 1));
    }
    // Overwrites even with a lower number, as after a reset the old one would point to events that
    // no longer exist.
    _latestSequence = current.sequence;
    _hasLatestSequence = true;
}

void EventReceiver::_handleErrorResponse(const mavlink_message_t &message)
{
    mavlink_response_event_error_t error;
    mavlink_msg_response_event_error_decode(&message, &error);
    // Only an answer to us about the number we wait for counts; a late or foreign one would move
    // the sequence wrongly.
    if (error.target_system != _ourSystemId || error.target_component != _ourComponentId ||
        error.sequence != uint16_t(_lastSequence + 1)) {
        return;
    }
    // Needs the old _lastSequence, so it comes before the update. With 10 settled and 15 the
    // oldest available, 15 - 10 - 1 = 4 events are lost, 11 to 14; then 14 counts as settled and
    // 15 is requested.
    _eventsLost(uint16_t(error.sequence_oldest_available - _lastSequence - 1));
    _lastSequence = uint16_t(error.sequence_oldest_available - 1);
    _requestEvent(error.sequence_oldest_available);
}

void EventReceiver::_requestEvent(uint16_t sequence)
{
    // The clock starts only for a new number. Repeats for the same one keep the first start time,
    // so the limit in timeout covers the whole wait and not just the last try.
    if (sequence != _requestedSequence || !_requestedSince.isValid()) {
        _requestedSequence = sequence;
        _requestedSince.start();
    }
    debugLine("requesting seq %i\n", sequence);
    mavlink_request_event_t request;
    request.first_sequence = sequence;
    request.last_sequence = sequence;
    request.target_system = _systemId;
    request.target_component = _componentId;
    _sendRequest(request);
    _timer(ZvtTimerScale::ms(kRequestIntervalMsecs));
}

void EventReceiver::timeout()
{
    const uint16_t wanted = uint16_t(_lastSequence + 1);
    // Gives up only if the clock belongs to the number still wanted; otherwise the request is
    // simply sent again below.
    if (wanted == _requestedSequence && _requestedSince.isValid() &&
        _requestedSince.elapsed() >= ZvtTimerScale::ms(kMissingEventTimeoutMsecs)) {
        // The sender never answered for this one: count it lost and go on with the next known one.
        debugLine("giving up on seq=%i\n", wanted);
        _requestedSince.invalidate();
        _lastSequence = wanted;
        _eventsLost(1);
        // More events are known to exist, so the next is requested with a fresh clock. Without one
        // there is nothing to wait for, and the timer stops.
        if (_hasLatestSequence && isAhead(_latestSequence, _lastSequence)) {
            _requestEvent(uint16_t(_lastSequence + 1));
        } else {
            _timer(-1);
        }
        return;
    }
    debugLine("timeout, re-requesting seq=%i\n", wanted);
    _requestEvent(wanted);
}
