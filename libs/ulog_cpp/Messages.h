#pragma once

#include "Field.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ulog_cpp {

// The records the stream reader hands to its handler, each built for one call.

struct LogFileHeader
{
    std::array<uint8_t, 7> magic {};
    uint8_t version = 0;
    uint64_t timestamp = 0;
    // The first 43 bytes of the flag-bits message.
    uint16_t flagBitsMsgSize = 0;
    uint8_t flagBitsMsgType = 'B';
    std::array<uint8_t, 8> compatFlags {};
    std::array<uint8_t, 8> incompatFlags {};
    std::array<uint64_t, 3> appendedOffsets {};
    bool hasFlagBits = false;
};

// 'I', 'M' and 'P'.
struct InfoMessage
{
    std::shared_ptr<Field> field;
    std::vector<uint8_t> value;
    bool isContinued = false;
    bool isMulti = false;
};

// 'Q'.
struct ParameterDefaultMessage
{
    std::shared_ptr<Field> field;
    std::vector<uint8_t> value;
    uint8_t defaultTypes = 0;
};

// 'A'.
struct Subscription
{
    uint8_t multiId = 0;
    uint16_t msgId = 0;
    std::string messageName;
};

// 'D': the payload is a view of the reader's bytes, valid during the call.
struct DataMessage
{
    uint16_t msgId = 0;
    const uint8_t *data = nullptr;
    size_t size = 0;
    const uint8_t *begin() const { return data; }
    const uint8_t *end() const { return data + size; }
};

// 'L' and 'C'.
struct LoggingMessage
{
    char logLevel = '7';
    uint16_t tag = 0;
    bool hasTag = false;
    uint64_t timestamp = 0;
    std::string message;
};

// 'O'.
struct DropoutMessage
{
    uint16_t durationMs = 0;
};

// 'S'.
struct SyncMessage
{
};

} // namespace ulog_cpp
