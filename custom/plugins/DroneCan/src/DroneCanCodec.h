#pragma once

#include "CanardNode.h"

#include <cstdint>

// The standard DroneCAN data types the station's node sends or understands, laid out as their DSDL definitions.
namespace DroneCanCodec {

struct DataType
{
    uint16_t id;
    uint64_t signature;
};

constexpr DataType getNodeInfo{1, 0xEE468A8121C46A9EULL};
constexpr DataType restartNode{5, 0x569E05394A3017F0ULL};
constexpr DataType executeOpcode{10, 0x3B131AC5EB69D2CDULL};
constexpr DataType getSet{11, 0xA7B622F939D1A4D5ULL};
constexpr DataType nodeStatus{341, 0x0F0868D0C1A7C6F1ULL};

constexpr int maxNameLength = 80;
constexpr int maxCoaLength = 255;
constexpr int maxParamNameLength = 92;
constexpr int maxStringValueLength = 128;
constexpr int getSetRequestBufferSize = 224;

struct NodeStatus
{
    uint32_t uptimeSec = 0;
    uint8_t health = 0;
    uint8_t mode = 0;
    uint8_t subMode = 0;
    uint16_t vendorSpecificStatusCode = 0;
};

struct GetNodeInfoResponse
{
    NodeStatus status;
    uint8_t softwareMajor = 0;
    uint8_t softwareMinor = 0;
    uint8_t optionalFieldFlags = 0;
    uint32_t vcsCommit = 0;
    uint64_t imageCrc = 0;
    uint8_t hardwareMajor = 0;
    uint8_t hardwareMinor = 0;
    uint8_t uniqueId[16] = {};
    uint8_t coaLength = 0;
    uint8_t coa[maxCoaLength] = {};
    uint8_t nameLength = 0;
    uint8_t name[maxNameLength] = {};
};

// uavcan.protocol.param.Value (tag 0 empty, 1 integer, 2 real, 3 boolean, 4 string).
struct Value
{
    enum Tag : uint8_t { Empty = 0, Integer = 1, Real = 2, Boolean = 3, String = 4 };
    uint8_t tag = Empty;
    int64_t integerValue = 0;
    float realValue = 0;
    uint8_t booleanValue = 0;
    uint16_t stringLength = 0; ///< cut to 128 when encoded; never above 128 when decoded
    uint8_t stringValue[maxStringValueLength] = {};
};

// uavcan.protocol.param.NumericValue (tag 0 empty, 1 integer, 2 real).
struct NumericValue
{
    uint8_t tag = Value::Empty;
    int64_t integerValue = 0;
    float realValue = 0;
};

struct GetSetRequest
{
    uint16_t index = 0;
    Value value;
    uint16_t nameLength = 0; ///< cut to 92 when encoded
    uint8_t name[maxParamNameLength] = {};
};

struct GetSetResponse
{
    Value value;
    Value defaultValue;
    NumericValue maxValue;
    NumericValue minValue;
    uint8_t nameLength = 0;
    uint8_t name[maxParamNameLength] = {};
};

struct ExecuteOpcodeRequest
{
    uint8_t opcode = 0; ///< 0 save, 1 erase
    int64_t argument = 0;
};

/// 7.
uint16_t encodeNodeStatus(const NodeStatus &record, uint8_t *buffer);
/// True on failure: the payload is not 7 bytes (the fields are read anyway, missing bits as 0).
bool decodeNodeStatus(const DroneCanTransfer &transfer, NodeStatus *record);
/// True on failure: a name over 80 bytes (not read) or a length that does not match the payload.
bool decodeGetNodeInfoResponse(const DroneCanTransfer &transfer, GetNodeInfoResponse *record);
/// The length in bytes; buffer holds getSetRequestBufferSize bytes.
uint16_t encodeGetSetRequest(const GetSetRequest &record, uint8_t *buffer);
/// True on failure: a bad union tag, a string over 128 or a name over 92 bytes, or a length mismatch.
bool decodeGetSetResponse(const DroneCanTransfer &transfer, GetSetResponse *record);
/// 7.
uint16_t encodeExecuteOpcodeRequest(const ExecuteOpcodeRequest &record, uint8_t *buffer);

} // namespace DroneCanCodec
