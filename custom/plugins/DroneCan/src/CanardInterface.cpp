/*
 * Runs the station's own CAN node. Received frames enter through receiveFrame(), are put together
 * by the node and come back through its two static callbacks, to leave as Qt signals. Requests
 * take the other way: they are encoded, queued in the node and handed to the driver by the drain
 * timer. A full parameter read is driven by its answers: each decoded value asks for the next
 * index, an empty name ends the read, and a timer repeats an index without an answer. init() comes
 * first, as it sets driver, node memory and timers; requestAllParameters() sets the target that
 * later reads by name, writes and saves use.
 */
#include "CanardInterface.h"

#include "CanFrameLinkInterface.h"
#include "DroneCanCodec.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

ZVT_LOGGING_CATEGORY(CanardInterfaceLog, "gcs.plugins.dronecan.canardinterface")

namespace {

// One 5-bit transfer-id counter per sending operation, shared by every node of the process.
struct TransferIds
{
    uint8_t nodeStatus = 0;
    uint8_t readByIndex = 0;
    uint8_t readByName = 0;
    uint8_t write = 0;
    uint8_t nodeInfo = 0;
    uint8_t save = 0;
};

TransferIds &transferIds()
{
    static TransferIds ids;
    return ids;
}

uint64_t monotonicUsec()
{
    using namespace std::chrono;
    // The steady clock never jumps when the system time is set.
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

QVariant valueVariant(const DroneCanCodec::Value &v)
{
    using DroneCanCodec::Value;
    switch (v.tag) {
    case Value::Integer:
        return QVariant::fromValue<qint64>(v.integerValue);
    case Value::Real:
        return QVariant::fromValue<float>(v.realValue);
    case Value::Boolean:
        // A boolean travels as the integer 0 or 1, not as a bool variant.
        return QVariant(v.booleanValue ? 1 : 0);
    case Value::String:
        return QString::fromUtf8(reinterpret_cast<const char *>(v.stringValue), v.stringLength);
    default:
        return QVariant();
    }
}

QVariant numericVariant(const DroneCanCodec::NumericValue &v)
{
    using DroneCanCodec::Value;
    switch (v.tag) {
    case Value::Integer:
        return QVariant::fromValue<qint64>(v.integerValue);
    case Value::Real:
        return QVariant::fromValue<float>(v.realValue);
    // Limits exist only as integer or real; otherwise the variant stays invalid, which tells the
    // receiver that there is none.
    default:
        return QVariant();
    }
}

// The union member for a written value; false for a number a 64-bit signed integer cannot hold.
bool toValue(const QVariant &variant, DroneCanCodec::Value *value)
{
    using DroneCanCodec::Value;
    *value = Value{};
    switch (variant.typeId()) {
    case QMetaType::Bool:
        value->tag = Value::Boolean;
        value->booleanValue = variant.toBool() ? 1 : 0;
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        value->tag = Value::Integer;
        value->integerValue = variant.toLongLong();
        return true;
    case QMetaType::ULongLong:
        // 9223372036854775807 still fits; one more is refused, as the cast would turn it negative.
        if (variant.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            return false;
        }
        value->tag = Value::Integer;
        value->integerValue = qint64(variant.toULongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        value->tag = Value::Real;
        // Reals are sent with 32 bits, so a double loses precision: 16777217 becomes 16777216.
        value->realValue = variant.toFloat();
        return true;
    case QMetaType::QString: {
        const QByteArray utf8 = variant.toString().toUtf8();
        value->tag = Value::String;
        // The limit counts UTF-8 bytes, not characters; a longer text is cut.
        value->stringLength = uint16_t(std::min<qsizetype>(utf8.size(), DroneCanCodec::maxStringValueLength));
        std::memcpy(value->stringValue, utf8.constData(), value->stringLength);
        return true;
    }
    // An invalid variant ends here as well and leaves the default value, which is how
    // _sendGetSet() makes a plain read.
    default:
        return true;
    }
}

} // namespace

CanardInterface::CanardInterface(QObject *parent)
    : QObject(parent)
{
    // Only sets up the timers. They start in init() and, for the parameter timer, with the first
    // request by index.
    _timer1Hz.setInterval(ZvtTimerScale::ms(nodeStatusIntervalMs));
    _timer200Hz.setInterval(drainIntervalMs);
    (void)connect(&_timer1Hz, &QTimer::timeout, this, &CanardInterface::_process1HzTasks);
    (void)connect(&_timer200Hz, &QTimer::timeout, this, &CanardInterface::_process200HzTasks);
    (void)connect(&_parameterTimer, &QTimer::timeout, this, &CanardInterface::_requestParameterTimeout);
}

CanardInterface::~CanardInterface() = default;

void CanardInterface::init(CanFrameLinkInterface *driver)
{
    _driver = driver;
    // The last argument makes this object the node's owner, from which the static
    // onTransferReceived() finds its way back.
    _node.init(_arena, sizeof _arena, &CanardInterface::onTransferReceived, &CanardInterface::shouldAcceptTransfer,
               this);
    _node.setLocalNodeId(stationNodeId);
    _timer1Hz.start();
    _timer200Hz.start();
    _parameterTimer.setInterval(ZvtTimerScale::ms(parameterRetryIntervalMs));
}

void CanardInterface::addIgnoredNodeId(uint8_t nodeId)
{
    if (!_ignoredNodeIds.contains(nodeId)) {
        _ignoredNodeIds.append(nodeId);
    }
}

void CanardInterface::receiveFrame(const CanFrame &frame)
{
    // The low 7 bits of a DroneCAN frame id are the source node: an id ending in 0xAA comes from
    // node 42. Ignored nodes are dropped before the node spends memory on their transfers.
    if (_ignoredNodeIds.contains(uint8_t(frame.id & 0x7F))) {
        return;
    }
    (void)_node.processRxFrame(frame, monotonicUsec());
}

// ---- requests

void CanardInterface::_request(uint8_t destination, uint8_t dataTypeId, uint64_t signature, uint8_t *transferId,
                               const uint8_t *payload, uint16_t length)
{
    // This only queues the frames; they leave at the next drain. A failure is logged and not
    // reported to the caller, and only the read by index has a timer that asks again.
    const int16_t result = _node.sendServiceTransfer(destination, signature, dataTypeId, transferId, requestPriority,
                                                     CanardTransferKind::Request, payload, length);
    if (result < 0) {
        qCDebug(CanardInterfaceLog) << "Request of data_type_id:" << dataTypeId << "not queued:" << result;
    }
}

// One service covers three uses: an empty name reads by index, a name with an invalid value reads
// by name, and a name with a value writes.
void CanardInterface::_sendGetSet(int index, const QString &name, const QVariant &value, uint8_t *transferId)
{
    DroneCanCodec::GetSetRequest request;
    // The index field has 13 bits, so 8191 is the highest index; 8192 would wrap to 0.
    request.index = uint16_t(index & 0x1FFF);
    (void)toValue(value, &request.value);
    const QByteArray utf8 = name.toUtf8();
    request.nameLength = uint16_t(std::min<qsizetype>(utf8.size(), DroneCanCodec::maxParamNameLength));
    std::memcpy(request.name, utf8.constData(), request.nameLength);
    uint8_t buffer[DroneCanCodec::getSetRequestBufferSize];
    const uint16_t length = DroneCanCodec::encodeGetSetRequest(request, buffer);
    _request(uint8_t(_targetNodeId), uint8_t(DroneCanCodec::getSet.id), DroneCanCodec::getSet.signature, transferId,
             buffer, length);
}

void CanardInterface::requestAllParameters(int nodeId)
{
    _targetNodeId = nodeId;
    _readingAll = true;
    // requestNextParameter() adds one before it sends, so the first request is for index 0.
    _parameterIndex = -1;
    emit parameterReady(false);
    requestNextParameter();
}

void CanardInterface::requestNextParameter()
{
    _parameterIndex += 1;
    qCDebug(CanardInterfaceLog) << "_requestParametersIndex:" << _parameterIndex;
    _sendGetSet(_parameterIndex, QString(), QVariant(), &transferIds().readByIndex);
    // A running timer means that this is a repeat from the timeout, which must keep its retry
    // count. After an answer the timer is stopped, so each new index starts again from zero.
    if (!_parameterTimer.isActive()) {
        _retryCount = 0;
        _parameterTimer.start();
        qCDebug(CanardInterfaceLog) << "start request parameter timer.";
    }
}

void CanardInterface::requestParameterByName(const QString &name)
{
    // No timer watches this request: an answer that gets lost is not asked for again.
    _sendGetSet(0, name, QVariant(), &transferIds().readByName);
}

bool CanardInterface::setParameter(const QString &name, const QVariant &value)
{
    DroneCanCodec::Value probe;
    // _sendGetSet() ignores the result of the conversion, so the value is tried here first;
    // otherwise an oversized number would go out without its value.
    if (!toValue(value, &probe)) {
        qCWarning(CanardInterfaceLog) << "Not written: parameter" << name << "value" << value
                                      << "does not fit a 64-bit signed integer";
        return false;
    }
    _sendGetSet(0, name, value, &transferIds().write);
    // True means that the write was passed on, not that the node took it. The node's answer
    // arrives through receiveParamValue with the value it now holds.
    return true;
}

void CanardInterface::saveParameters()
{
    DroneCanCodec::ExecuteOpcodeRequest request;
    // Opcode 0 of the standard service saves the parameters to the node's permanent storage.
    request.opcode = 0;
    request.argument = 0;
    // 3 bits of opcode and 48 bits of argument make 51 bits, which take 7 bytes.
    uint8_t buffer[7];
    const uint16_t length = DroneCanCodec::encodeExecuteOpcodeRequest(request, buffer);
    _request(uint8_t(_targetNodeId), uint8_t(DroneCanCodec::executeOpcode.id), DroneCanCodec::executeOpcode.signature,
             &transferIds().save, buffer, length);
}

void CanardInterface::requestNodeInfo(int nodeId)
{
    // The request has no payload; the answer comes back through _onNodeInfo().
    _request(uint8_t(nodeId), uint8_t(DroneCanCodec::getNodeInfo.id), DroneCanCodec::getNodeInfo.signature,
             &transferIds().nodeInfo, nullptr, 0);
}

// ---- timers

void CanardInterface::_process1HzTasks()
{
    DroneCanCodec::NodeStatus status;
    status.uptimeSec = uint32_t(monotonicUsec() / 1000000);
    uint8_t buffer[7];
    const uint16_t length = DroneCanCodec::encodeNodeStatus(status, buffer);
    (void)_node.broadcast(DroneCanCodec::nodeStatus.signature, DroneCanCodec::nodeStatus.id,
                          &transferIds().nodeStatus, nodeStatusPriority, buffer, length);
}

void CanardInterface::_process200HzTasks()
{
    sendPendingFrames();
}

void CanardInterface::sendPendingFrames()
{
    // Without a driver the frames stay in the queue.
    if (!_driver) {
        return;
    }
    while (const CanFrame *frame = _node.peekTxFrame()) {
        (void)_driver->writeCanFrame(frame);
        // Popped only after the write, as the pointer belongs to the queue's head. A frame the
        // driver could not send is dropped too; keeping it would have this loop offer the same
        // frame for ever.
        _node.popTxFrame();
    }
}

void CanardInterface::_requestParameterTimeout()
{
    if (!_readingAll) {
        return;
    }
    // Tested before the count goes up, so an index is repeated parameterRetries + 1 times before
    // the next timeout gives up.
    if (_retryCount > parameterRetries) {
        _parameterTimer.stop();
        qCDebug(CanardInterfaceLog) << "Request paremeter failed. _requestParameterRetryCount=" << _retryCount;
        _readingAll = false;
        // The same signal as after a complete read, so listeners stop waiting in both cases.
        emit parameterReady(true);
        return;
    }
    _retryCount += 1;
    qCDebug(CanardInterfaceLog) << "Retry request paremeter. _requestParameterRetryCount=" << _retryCount
                                << "_requestParametersIndex:" << _parameterIndex;
    // Cancels the step that requestNextParameter() makes: 7 becomes 6 and then 7 again, so the
    // same index is asked for.
    _parameterIndex -= 1;
    requestNextParameter();
}

// ---- receiving

bool CanardInterface::shouldAcceptTransfer(const CanardNode &, uint64_t *signature, uint16_t dataTypeId,
                                           CanardTransferKind kind, uint8_t)
{
    using namespace DroneCanCodec;
    // The node asks this before it takes in a transfer. The signature is filled in only for an
    // accepted type; it goes into the transfer's checksum, so a wrong one would make valid
    // transfers fail.
    const DataType *type = nullptr;
    switch (kind) {
    case CanardTransferKind::Request:
        qCDebug(CanardInterfaceLog) << "Should Accept Request data_type_id:" << dataTypeId;
        for (const DataType *t : {&getNodeInfo, &restartNode, &executeOpcode, &getSet}) {
            type = t->id == dataTypeId ? t : type;
        }
        break;
    case CanardTransferKind::Response:
        qCDebug(CanardInterfaceLog) << "Should Accept Response data_type_id:" << dataTypeId;
        for (const DataType *t : {&getNodeInfo, &getSet}) {
            type = t->id == dataTypeId ? t : type;
        }
        break;
    case CanardTransferKind::Broadcast:
        qCDebug(CanardInterfaceLog) << "Should Accept Broadcast data_type_id:" << dataTypeId;
        // Node status is the only broadcast taken; others are refused here and never reach
        // onTransferReceived().
        type = dataTypeId == nodeStatus.id ? &nodeStatus : nullptr;
        break;
    }
    if (!type) {
        return false;
    }
    *signature = type->signature;
    return true;
}

void CanardInterface::onTransferReceived(CanardNode &node, const DroneCanTransfer &transfer)
{
    // The callback is static, so the object comes from the owner pointer given in init().
    auto *self = static_cast<CanardInterface *>(node.owner());
    switch (transfer.kind) {
    case CanardTransferKind::Request:
        // The node serves no request.
        qCDebug(CanardInterfaceLog) << "Received Request data_type_id:" << transfer.dataTypeId;
        break;
    case CanardTransferKind::Response:
        qCDebug(CanardInterfaceLog) << "Received Response data_type_id:" << transfer.dataTypeId;
        if (transfer.dataTypeId == DroneCanCodec::getNodeInfo.id) {
            self->_onNodeInfo(transfer);
        } else if (transfer.dataTypeId == DroneCanCodec::getSet.id) {
            self->_onParamValue(transfer);
        }
        break;
    case CanardTransferKind::Broadcast:
        qCDebug(CanardInterfaceLog) << "Received Broadcast data_type_id:" << transfer.dataTypeId;
        if (transfer.dataTypeId == DroneCanCodec::nodeStatus.id) {
            DroneCanCodec::NodeStatus status;
            (void)DroneCanCodec::decodeNodeStatus(transfer, &status);
            emit self->receiveNodeStatus(transfer.sourceNodeId, status.uptimeSec, status.health, status.mode,
                                         status.subMode, status.vendorSpecificStatusCode);
        }
        break;
    }
}

void CanardInterface::_onNodeInfo(const DroneCanTransfer &transfer)
{
    DroneCanCodec::GetNodeInfoResponse info;
    // The decoders return true on failure, so this branch drops the answer.
    if (DroneCanCodec::decodeGetNodeInfoResponse(transfer, &info)) {
        qCDebug(CanardInterfaceLog) << "Dropped a GetNodeInfo answer of node" << transfer.sourceNodeId
                                    << "that does not decode, length" << transfer.payloadLength;
        return;
    }
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(info.name), info.nameLength);
    // Major 1, minor 2 and commit 0xabc give "1.2.ABC".
    const QString software = QStringLiteral("%1.%2.%3")
                                 .arg(info.softwareMajor)
                                 .arg(info.softwareMinor)
                                 .arg(QString::number(info.vcsCommit, 16).toUpper());
    const QString crc = QStringLiteral("%1").arg(QString::number(info.imageCrc, 16).toUpper());
    const QString hardware = QStringLiteral("%1.%2").arg(info.hardwareMajor).arg(info.hardwareMinor);
    emit receiveNodeInfo(transfer.sourceNodeId, name, software, crc, hardware);
}

void CanardInterface::_onParamValue(const DroneCanTransfer &transfer)
{
    // An answer ends the wait for the current index. Left running, the timer would make
    // requestNextParameter() take the next index for a repeat and carry over the old retry count.
    _parameterTimer.stop();
    DroneCanCodec::GetSetResponse response;
    if (DroneCanCodec::decodeGetSetResponse(transfer, &response)) {
        // The read by index moves on at the next retry, as for an answer that never came.
        if (_readingAll) {
            _parameterTimer.start();
        }
        qCDebug(CanardInterfaceLog) << "Dropped a GetSet answer of node" << transfer.sourceNodeId
                                    << "that does not decode, length" << transfer.payloadLength;
        return;
    }
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(response.name), response.nameLength);
    qCDebug(CanardInterfaceLog) << "_requestParametersIndex:" << _parameterIndex << "parameterName:" << name;
    // A node answers with an empty name when it has no parameter at the index, which marks the end
    // of the list.
    if (name.isEmpty()) {
        _readingAll = false;
        emit parameterReady(true);
        return;
    }
    // Integers and values without a known tag keep this type.
    FactMetaData::ValueType_t type = FactMetaData::valueTypeInt32;
    switch (response.value.tag) {
    case DroneCanCodec::Value::Real:
        type = FactMetaData::valueTypeDouble;
        break;
    case DroneCanCodec::Value::Boolean:
        type = FactMetaData::valueTypeBool;
        break;
    case DroneCanCodec::Value::String:
        type = FactMetaData::valueTypeString;
        break;
    default:
        break;
    }
    emit receiveParamValue(transfer.sourceNodeId, name, _parameterIndex, type, valueVariant(response.value),
                           valueVariant(response.defaultValue), numericVariant(response.minValue),
                           numericVariant(response.maxValue));
    // Outside a full read the answer to a read by name or a write ends here. During one, the next
    // index is requested only after the value has been emitted, so a single read request by index
    // is under way at a time.
    if (_readingAll) {
        requestNextParameter();
    }
}
