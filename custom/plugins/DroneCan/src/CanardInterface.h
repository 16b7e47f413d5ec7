#pragma once

#include "CanardNode.h"
#include "FactMetaData.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

class CanFrameLinkInterface;

// The station's own DroneCAN node (id 127) on one bus: NodeStatus once a second, the transmit queue drained every
// 5 ms to the CAN driver, and node status, node information and parameter values turned into signals. Reads all
// parameters of one node by index with time-out and retries, reads one by name, writes and saves.
class CanardInterface : public QObject
{
    Q_OBJECT

public:
    static constexpr uint8_t stationNodeId = 127;
    static constexpr int arenaSize = 2048;
    static constexpr int nodeStatusIntervalMs = 1000;
    static constexpr int drainIntervalMs = 5;
    static constexpr int parameterRetryIntervalMs = 2000;
    static constexpr int parameterRetries = 3;
    static constexpr uint8_t requestPriority = 31;
    static constexpr uint8_t nodeStatusPriority = 24;

    explicit CanardInterface(QObject *parent = nullptr);
    ~CanardInterface() override;

    void init(CanFrameLinkInterface *driver);
    void addIgnoredNodeId(uint8_t nodeId);
    const QList<uint8_t> &ignoredNodeIds() const { return _ignoredNodeIds; }

    void receiveFrame(const CanFrame &frame);

    void requestAllParameters(int nodeId);
    void requestParameterByName(const QString &name);
    /// False, and nothing sent, for a number that a 64-bit signed integer cannot hold.
    bool setParameter(const QString &name, const QVariant &value);
    void saveParameters();
    void requestNodeInfo(int nodeId);
    /// Hands every queued frame to the driver now rather than at the next drain.
    void sendPendingFrames();
    void requestNextParameter();

    bool readingAll() const { return _readingAll; }
    int parameterIndex() const { return _parameterIndex; }
    const CanardNode &node() const { return _node; }

signals:
    void receiveParamValue(int nodeId, QString parameterName, int parameterIndex,
                           FactMetaData::ValueType_t mavParamType, QVariant parameterValue,
                           QVariant parameterDefaultValue, QVariant parameterMinValue, QVariant parameterMaxValue);
    void receiveNodeStatus(int nodeId, uint32_t uptime_sec, uint8_t health, uint8_t mode, uint8_t sub_mode,
                           uint16_t vendor_specific_status_code);
    void receiveNodeInfo(int nodeId, QString name, QString softwareVersion, QString swCRC, QString hardwareVersion);
    void parameterReady(bool parametersReady);

private slots:
    void _process1HzTasks();
    void _process200HzTasks();
    void _requestParameterTimeout();

private:
    static bool shouldAcceptTransfer(const CanardNode &node, uint64_t *signature, uint16_t dataTypeId,
                                     CanardTransferKind kind, uint8_t sourceNodeId);
    static void onTransferReceived(CanardNode &node, const DroneCanTransfer &transfer);

    void _onNodeInfo(const DroneCanTransfer &transfer);
    void _onParamValue(const DroneCanTransfer &transfer);
    void _sendGetSet(int index, const QString &name, const QVariant &value, uint8_t *transferId);
    void _request(uint8_t destination, uint8_t dataTypeId, uint64_t signature, uint8_t *transferId,
                  const uint8_t *payload, uint16_t length);

    alignas(8) uint8_t _arena[arenaSize];
    CanardNode _node;
    CanFrameLinkInterface *_driver = nullptr;
    QList<uint8_t> _ignoredNodeIds;
    bool _readingAll = false;
    int _parameterIndex = -1;
    int _targetNodeId = 0;
    int _retryCount = 0;
    QTimer _timer1Hz;
    QTimer _timer200Hz;
    QTimer _parameterTimer;
};
