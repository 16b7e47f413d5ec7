#pragma once

#include "CanFrameLinkInterface.h"
#include "FactMetaData.h"
#include "ZvtMAVLink.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

class CanardInterface;
class DroneCanFact;
class DroneCanNodeInfo;
class NodeInfoTableDataModel;
class QmlObjectListModel;
class TableDataModel;
class Vehicle;

// The station's DroneCAN node joined to one CAN bus of a vehicle: frames both ways as MAVLink CAN_FRAME while the
// autopilot is kept forwarding (once a second), the nodes heard with status and identity, and the parameters of the
// selected node as DroneCanFact objects that can be read, changed and saved.
class DroneCANManager : public QObject, public CanFrameLinkInterface
{
    Q_OBJECT

public:
    static constexpr int forwardIntervalMs = 1000;
    static constexpr int nodeInfoTimeoutMs = 5000;
    static constexpr int busChangeDelayMs = 1000;
    static constexpr int stationComponentId = MAV_COMP_ID_MISSIONPLANNER;

    explicit DroneCANManager(Vehicle *vehicle, QObject *parent = nullptr);
    ~DroneCANManager() override;

    void start(bool start);
    bool running() const { return _forwardTimer.isActive(); }

    bool parameterReady() const { return _parameterReady; }
    int currentNodeInfoIndex() const { return _currentNodeIndex; }
    int busNumber() const { return _busNumber; }
    QmlObjectListModel *parameters() const { return _parameters; }
    TableDataModel *tableDataModel() const { return _tableDataModel; }
    QmlObjectListModel *nodeInfos() const { return _nodeInfos; }
    NodeInfoTableDataModel *nodeInfoTableModel() const { return _nodeInfoTableModel; }
    CanardInterface *canardInterface() const { return _node; }

    void setBusNumber(int busNumber);
    void setCurrentNodeInfoIndex(int index);

    void requestAllParameters();
    void requestOneParameter(const QString &name);
    void saveAllParameters();
    /// Sends the bus frames still queued at once (before a link goes or a reboot).
    void sendPendingFrames();
    DroneCanFact *getFact(const QString &name) const;
    int nodeInfoIndex(int nodeId) const;

    int writeCanFrame(const CanFrame *frame) override;

    /// "01:02:05" for 3725 s: hours (two digits at least), minutes, seconds.
    static QString uptimeText(uint32_t seconds);
    static QString modeText(uint8_t mode);
    static QString healthText(uint8_t health);

signals:
    void parameterReadyChanged();
    void currentNodeInfoIndexChanged();
    void busNumberChanged();
    void nodeInfoAdded(int nodeId, QString name);

private slots:
    void _mavlinkMessageReceived(const mavlink_message_t &message);
    void _onTimeout();
    void _onReceiveParamValue(int nodeId, QString parameterName, int parameterIndex,
                              FactMetaData::ValueType_t mavParamType, QVariant parameterValue,
                              QVariant parameterDefaultValue, QVariant parameterMinValue, QVariant parameterMaxValue);
    void _onReceiveNodeStatus(int nodeId, uint32_t uptime_sec, uint8_t health, uint8_t mode, uint8_t sub_mode,
                              uint16_t vendor_specific_status_code);
    void _onReceiveNodeInfo(int nodeId, QString name, QString softwareVersion, QString swCRC,
                            QString hardwareVersion);
    void _onParameterReadyChanged(bool ready);
    void _factRawValueUpdated(QVariant rawValue);
    void _onBusNumberChanged();
    void _onCurrentNodeInfoIndexChanged();

private:
    /// The forward request with the bus filter; onLink sends it past the command queue (see _sendForwardOnLink).
    void _sendForwardRequest(bool onLink = false);
    /// MAV_CMD_CAN_FORWARD with this bus (0 stops) straight on the primary link.
    void _sendForwardOnLink(float bus);
    void _queryNodeInfo();
    void _readIgnoredNodeIds();
    DroneCanNodeInfo *_nodeInfo(int nodeId);
    void _clearParameters();
    void _clearNodes();

    QPointer<Vehicle> _vehicle;
    QTimer _forwardTimer;
    CanardInterface *_node = nullptr;
    QMetaObject::Connection _messageConnection;
    bool _parameterReady = false;
    int _currentNodeIndex = -1;
    int _busNumber = 1;
    bool _queryStarted = false;
    int _awaitedNodeId = 0;
    QElapsedTimer _queryStart;
    bool _readAllPending = false;
    bool _applyingAnswer = false; ///< a value the node told is being stored: it is not written back
    QmlObjectListModel *_parameters = nullptr;
    TableDataModel *_tableDataModel = nullptr;
    QmlObjectListModel *_nodeInfos = nullptr;
    NodeInfoTableDataModel *_nodeInfoTableModel = nullptr;
};
