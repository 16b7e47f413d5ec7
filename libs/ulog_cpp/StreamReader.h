#pragma once

#include "DataHandlerInterface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace ulog_cpp {

/// The 13 message type letters that resynchronisation accepts as the start of a message.
const std::set<uint8_t> &knownMessageTypes();

// Push reader of a ULog file: feed consecutive chunks, the handler is called for every record in file order.
class StreamReader
{
public:
    enum class State { ExpectHeader, ExpectFlagBits, Definitions, Data, Stopped };

    explicit StreamReader(std::shared_ptr<DataHandlerInterface> handler);

    void feed(const uint8_t *data, int32_t length);
    State state() const { return _state; }

private:
    void _stop(const char *message);
    /// Returns the bytes of the chunk consumed by the flag bits (or -1 when the reader stopped).
    int32_t _readFlagBits(const uint8_t *data, int32_t length);
    void _messageLoop(const uint8_t *data, int32_t length);
    /// Searches the input for a plausible message header; returns the bytes consumed.
    int32_t _resynchronise(const uint8_t *data, int32_t length);
    void _processMessage(const uint8_t *message, int32_t size);
    void _dispatchDefinition(uint8_t type, const uint8_t *payload, int32_t size);
    void _dispatchData(uint8_t type, const uint8_t *payload, int32_t size);
    /// The info, parameter and default messages, read alike in both sections.
    void _dispatchKeyValue(uint8_t type, const uint8_t *payload, int32_t size);
    void _corruption();
    void _append(const uint8_t *data, int32_t count);

    State _state = State::ExpectHeader;
    std::shared_ptr<DataHandlerInterface> _handler;
    std::vector<uint8_t> _buffer;
    int32_t _fill = 0;
    bool _needResync = false;
    bool _corruptionReported = false;
    // Bytes of a flag-bits message longer than the chunk that held its start, still to be passed over.
    int64_t _skip = 0;
    std::array<uint8_t, 16> _header {};
};

} // namespace ulog_cpp
