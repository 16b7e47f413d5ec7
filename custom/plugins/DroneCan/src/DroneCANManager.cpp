#include "DroneCANManager.h"

#include "CanardInterface.h"
#include "DroneCanFact.h"
#include "DroneCanNodeInfo.h"
#include "Fact.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "NodeInfoTableDataModel.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "TableDataModel.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtQml/QJSEngine>

#include <cstring>

ZVT_LOGGING_CATEGORY(DroneCANManagerLog, "gcs.plugins.dronecan.dronecanmanager")

namespace {

constexpr uint16_t kFilterIds[] = {1, 341, 11, 11};

} // namespace

DroneCANManager::DroneCANManager(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _parameters(new QmlObjectListModel(this))
    , _tableDataModel(new TableDataModel(this))
    , _nodeInfos(new QmlObjectListModel(this))
    , _nodeInfoTableModel(new NodeInfoTableDataModel(this))
{
    _forwardTimer.setInterval(ZvtTimerScale::ms(forwardIntervalMs));
    if (vehicle) {
        (void)connect(&_forwardTimer, &QTimer::timeout, this, &DroneCANManager::_onTimeout);
        _node = new CanardInterface(this);
        _node->init(this);
        _readIgnoredNodeIds();
        (void)connect(_node, &CanardInterface::receiveParamValue, this, &DroneCANManager::_onReceiveParamValue);
        (void)connect(_node, &CanardInterface::receiveNodeStatus, this, &DroneCANManager::_onReceiveNodeStatus);
        (void)connect(_node, &CanardInterface::receiveNodeInfo, this, &DroneCANManager::_onReceiveNodeInfo);
        (void)connect(_node, &CanardInterface::parameterReady, this, &DroneCANManager::_onParameterReadyChanged);
    }
    (void)connect(this, &DroneCANManager::busNumberChanged, this, &DroneCANManager::_onBusNumberChanged);
    (void)connect(this, &DroneCANManager::currentNodeInfoIndexChanged, this,
                  &DroneCANManager::_onCurrentNodeInfoIndexChanged);
}

DroneCANManager::~DroneCANManager()
{
    start(false);
    const QList<QObject *> nodes = _nodeInfos->objectList();
    _nodeInfos->clear();
    qDeleteAll(nodes);
}

void DroneCANManager::_readIgnoredNodeIds()
{
    ParameterManager *parameters = _vehicle->parameterManager();
    for (const char *name : {"CAN_D1_UC_NODE", "CAN_D2_UC_NODE"}) {
        const QString key = QString::fromLatin1(name);
        if (!parameters || !parameters->parameterExists(-1, key)) {
            continue;
        }
        uint8_t id = uint8_t(parameters->getParameter(-1, key)->rawValue().toInt());
        if (id == 0 || id > 125) {
            id = 10;
        }
        _node->addIgnoredNodeId(id);
    }
}

// ---- starting and stopping

void DroneCANManager::start(bool start)
{
    qCDebug(DroneCANManagerLog) << "DroneCan start:" << start;
    if (start && !running()) {
        if (_vehicle) {
            _messageConnection = connect(_vehicle, &Vehicle::mavlinkMessageReceived, this,
                                         &DroneCANManager::_mavlinkMessageReceived);
            _sendForwardRequest(true);
        }
        _forwardTimer.start();
    } else if (!start && running()) {
        _sendForwardOnLink(0);
        disconnect(_messageConnection);
        _forwardTimer.stop();
    }
}

// Straight on the primary link: through the command queue, a stop right after a keep-alive that is still waiting
// for its acknowledgement would be refused as a duplicate, and the autopilot would go on forwarding; a start right
// after such a stop would be refused the same way, and the autopilot would stay silent.
void DroneCANManager::_sendForwardOnLink(float bus)
{
    const SharedLinkInterfacePtr link = _vehicle ? _vehicle->vehicleLinkManager()->primaryLink() : nullptr;
    if (!link) {
        return;
    }
    mavlink_message_t message;
    mavlink_msg_command_long_pack_chan(uint8_t(MAVLinkProtocol::getSystemId()), stationComponentId,
                                       link->mavlinkChannel(), &message, uint8_t(_vehicle->id()),
                                       uint8_t(_vehicle->defaultComponentId()), MAV_CMD_CAN_FORWARD, 0, bus, 0, 0, 0,
                                       0, 0, 0);
    (void)_vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
}

void DroneCANManager::_onTimeout()
{
    _sendForwardRequest();
    _queryNodeInfo();
}

void DroneCANManager::_sendForwardRequest(bool onLink)
{
    if (!_vehicle) {
        return;
    }
    if (onLink) {
        _sendForwardOnLink(float(_busNumber));
    } else {
        _vehicle->sendCommand(_vehicle->defaultComponentId(), MAV_CMD_CAN_FORWARD, false, _busNumber);
    }
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    if (!link) {
        return;
    }
    uint16_t ids[16] = {};
    std::memcpy(ids, kFilterIds, sizeof kFilterIds);
    mavlink_message_t message;
    mavlink_msg_can_filter_modify_pack_chan(uint8_t(MAVLinkProtocol::getSystemId()), stationComponentId,
                                            link->mavlinkChannel(), &message, uint8_t(_vehicle->id()),
                                            uint8_t(_vehicle->defaultComponentId()), uint8_t(_busNumber - 1),
                                            CAN_FILTER_REPLACE, 4, ids);
    (void)_vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
}

// ---- frames

int DroneCANManager::writeCanFrame(const CanFrame *frame)
{
    if (!running() || !_vehicle || !frame) {
        return -1;
    }
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    if (!link) {
        qCDebug(DroneCANManagerLog) << "writeCanFrame: primary link gone!";
        return -2;
    }
    uint8_t data[8] = {};
    const uint8_t length = std::min<uint8_t>(frame->dataLength, 8);
    std::memcpy(data, frame->data, length);
    mavlink_message_t message;
    mavlink_msg_can_frame_pack_chan(uint8_t(MAVLinkProtocol::getSystemId()), stationComponentId,
                                    link->mavlinkChannel(), &message, uint8_t(_vehicle->id()), 0,
                                    uint8_t(_busNumber - 1), length, frame->id | CanFrame::extendedFlag, data);
    return _vehicle->sendMessageOnLinkThreadSafe(link.get(), message) ? 0 : -3;
}

void DroneCANManager::_mavlinkMessageReceived(const mavlink_message_t &message)
{
    if (!running() || !_node || message.msgid != MAVLINK_MSG_ID_CAN_FRAME) {
        return;
    }
    mavlink_can_frame_t can;
    mavlink_msg_can_frame_decode(&message, &can);
    if (can.bus + 1 != _busNumber || can.len > 8) {
        return;
    }
    CanFrame frame;
    frame.id = can.id;
    std::memcpy(frame.data, can.data, sizeof frame.data);
    frame.dataLength = can.len;
    frame.interfaceId = 0;
    _node->receiveFrame(frame);
}

// ---- nodes

QString DroneCANManager::uptimeText(uint32_t seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString DroneCANManager::modeText(uint8_t mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("OPERATIONAL");
    case 1:
        return QStringLiteral("INITIALIZATION");
    case 2:
        return QStringLiteral("MAINTENANCE");
    case 3:
        return QStringLiteral("SOFTWARE_UPDATE");
    case 7:
        return QStringLiteral("OFFLINE");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

QString DroneCANManager::healthText(uint8_t health)
{
    switch (health) {
    case 0:
        return QStringLiteral("OK");
    case 1:
        return QStringLiteral("WARNING");
    case 2:
        return QStringLiteral("ERROR");
    case 3:
        return QStringLiteral("CRITICAL");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

int DroneCANManager::nodeInfoIndex(int nodeId) const
{
    for (int i = 0; i < _nodeInfos->count(); ++i) {
        if (const auto *node = _nodeInfos->value<DroneCanNodeInfo *>(i); node && node->nodeId() == nodeId) {
            return i;
        }
    }
    return -1;
}

DroneCanNodeInfo *DroneCANManager::_nodeInfo(int nodeId)
{
    const int index = nodeInfoIndex(nodeId);
    if (index >= 0) {
        return _nodeInfos->value<DroneCanNodeInfo *>(index);
    }
    auto *node = new DroneCanNodeInfo(nodeId);
    _nodeInfos->append(node);
    _nodeInfoTableModel->appendNode(node);
    return node;
}

void DroneCANManager::_onReceiveNodeStatus(int nodeId, uint32_t uptime_sec, uint8_t health, uint8_t mode, uint8_t,
                                           uint16_t)
{
    DroneCanNodeInfo *node = _nodeInfo(nodeId);
    node->setMode(modeText(mode));
    node->setHealth(healthText(health));
    node->setUpTimeSec(uptimeText(uptime_sec));
}

void DroneCANManager::_onReceiveNodeInfo(int nodeId, QString name, QString softwareVersion, QString swCRC,
                                         QString hardwareVersion)
{
    qCWarning(DroneCANManagerLog) << "_onReceiveNodeInfo" << __LINE__ << "nodeId:" << nodeId << "name:" << name
                                  << "节点信息获取成功";
    if (_queryStarted && nodeId == _awaitedNodeId) {
        _awaitedNodeId = 0;
    }
    DroneCanNodeInfo *node = _nodeInfo(nodeId);
    node->setHardwareVersion(hardwareVersion);
    node->setSoftwareVersion(softwareVersion);
    node->setName(name);
    node->setSoftwareImageCRC(swCRC);
    emit nodeInfoAdded(nodeId, name);
    _queryNodeInfo();
}

void DroneCANManager::_queryNodeInfo()
{
    if (!_node) {
        return;
    }
    for (int i = 0; i < _nodeInfos->count(); ++i) {
        const auto *node = _nodeInfos->value<DroneCanNodeInfo *>(i);
        if (!node || !node->name().isEmpty()) {
            continue;
        }
        if (_awaitedNodeId == 0) {
            _awaitedNodeId = node->nodeId();
            _queryStarted = true;
            _queryStart.start();
            qCDebug(DroneCANManagerLog) << "_queryNodeInfo" << __LINE__ << "nodeId:" << _awaitedNodeId
                                        << "开始请求节点信息";
            _node->requestNodeInfo(_awaitedNodeId);
            return;
        }
        if (node->nodeId() == _awaitedNodeId) {
            if (_queryStart.elapsed() <= ZvtTimerScale::ms(nodeInfoTimeoutMs)) {
                qCDebug(DroneCANManagerLog) << "等待响应请求节点信息" << node->nodeId();
                return;
            }
            qCWarning(DroneCANManagerLog) << "请求节点信息超时！" << node->nodeId();
            _awaitedNodeId = 0;
            continue;
        }
        qCDebug(DroneCANManagerLog) << "等待响应请求节点信息" << _awaitedNodeId;
    }
    if (_awaitedNodeId != 0) {
        qCWarning(DroneCANManagerLog) << "节点丢失" << _awaitedNodeId;
        _awaitedNodeId = 0;
    }
}

// ---- parameters

void DroneCANManager::requestAllParameters()
{
    if (_parameterReady) {
        _parameterReady = false;
        emit parameterReadyChanged();
    }
    if (_node && _currentNodeIndex >= 0 && _currentNodeIndex < _nodeInfos->count()) {
        _readAllPending = true;
        _node->requestAllParameters(_nodeInfos->value<DroneCanNodeInfo *>(_currentNodeIndex)->nodeId());
    }
}

void DroneCANManager::requestOneParameter(const QString &name)
{
    if (_node) {
        _node->requestParameterByName(name);
    }
}

void DroneCANManager::saveAllParameters()
{
    if (_node) {
        _node->saveParameters();
    }
}

void DroneCANManager::sendPendingFrames()
{
    if (_node) {
        _node->sendPendingFrames();
    }
}

DroneCanFact *DroneCANManager::getFact(const QString &name) const
{
    for (int i = 0; i < _parameters->count(); ++i) {
        if (auto *fact = _parameters->value<DroneCanFact *>(i); fact && fact->name() == name) {
            return fact;
        }
    }
    return nullptr;
}

void DroneCANManager::_onReceiveParamValue(int nodeId, QString parameterName, int parameterIndex,
                                           FactMetaData::ValueType_t, QVariant parameterValue,
                                           QVariant parameterDefaultValue, QVariant parameterMinValue,
                                           QVariant parameterMaxValue)
{
    qCDebug(DroneCANManagerLog) << "_onReceiveParamValue - " << "nodeId:" << nodeId << "parameterIndex:"
                                << parameterIndex << "name:" << parameterName << "value:" << parameterValue;
    // Only the first answer of a read of all parameters starts the list afresh: answers to reads by name and to
    // writes keep it.
    if (_readAllPending && parameterIndex == 0) {
        _clearParameters();
    }
    _readAllPending = false;
    if (DroneCanFact *fact = getFact(parameterName)) {
        // An answer that differs (a late answer to an earlier write or read) is shown, never written back: with two
        // writes in flight each answer would write the other value again, on and on.
        _applyingAnswer = true;
        fact->setValueFromNode(parameterValue);
        _applyingAnswer = false;
        return;
    }
    auto *fact = new DroneCanFact(nodeId, parameterName, this);
    QJSEngine::setObjectOwnership(fact, QJSEngine::CppOwnership);
    fact->setMin(parameterMinValue);
    fact->setMax(parameterMaxValue);
    fact->setDefaultValue(parameterDefaultValue);
    fact->setValueFromNode(parameterValue);
    (void)connect(fact, &DroneCanFact::valueChanged, this, &DroneCANManager::_factRawValueUpdated);
    _parameters->append(fact);
    _tableDataModel->appendFact(fact);
}

void DroneCANManager::_factRawValueUpdated(QVariant rawValue)
{
    auto *fact = qobject_cast<DroneCanFact *>(sender());
    if (fact && _node && !_applyingAnswer) {
        (void)_node->setParameter(fact->name(), rawValue);
    }
}

void DroneCANManager::_onParameterReadyChanged(bool ready)
{
    if (ready != _parameterReady) {
        _parameterReady = ready;
        emit parameterReadyChanged();
    }
}

// Deferred: QML and other subsystems may still hold a fact they asked for; they keep guarded pointers.
void DroneCANManager::_clearParameters()
{
    _tableDataModel->clear();
    _parameters->clearAndDeleteContents();
}

void DroneCANManager::_clearNodes()
{
    _nodeInfoTableModel->clear();
    _nodeInfos->clearAndDeleteContents();
}

// ---- selection

void DroneCANManager::setBusNumber(int busNumber)
{
    if (busNumber != _busNumber) {
        _busNumber = busNumber;
        emit busNumberChanged();
    }
}

void DroneCANManager::setCurrentNodeInfoIndex(int index)
{
    if (index != _currentNodeIndex) {
        _currentNodeIndex = index;
        emit currentNodeInfoIndexChanged();
    }
}

void DroneCANManager::_onBusNumberChanged()
{
    QTimer::singleShot(ZvtTimerScale::ms(busChangeDelayMs), this, [this]() {
        setCurrentNodeInfoIndex(-1);
        _clearNodes();
    });
}

void DroneCANManager::_onCurrentNodeInfoIndexChanged()
{
    _clearParameters();
}
