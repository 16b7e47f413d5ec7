#pragma once

#include "MAVLinkLib.h"
#include "VehicleGatedAction.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QTimer>

class MissionItem;
class Vehicle;


// Moves one list of mission items (mission, geofence or rally points) between the station and one vehicle over
// the MAVLink mission protocol: read, write and remove-all transactions with acknowledgement timers and resends.
class PlanManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int lastCurrentIndex READ lastCurrentIndex NOTIFY lastCurrentIndexChanged)
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY inProgressChanged)

public:
    /// A child of the vehicle; planType is a MAV_MISSION_TYPE.
    PlanManager(Vehicle *vehicle, MAV_MISSION_TYPE planType);
    ~PlanManager() override;

    /// The transfer engine for one plan type (a MAV_MISSION_TYPE), or nullptr for any other type.
    static PlanManager *create(Vehicle *vehicle, int planType);
    /// Mission items as the vehicle's gate reads them; withJumps: a DO_JUMP's target is the index in this list.
    static QList<VehicleGatedAction::Waypoint> gatedWaypoints(const QList<MissionItem *> &items, bool withJumps);

    enum ErrorCode_t {
        PlanErrorInternal,
        PlanErrorAckTimeout,
        PlanErrorProtocol,
        PlanErrorRequestRange,
        PlanErrorItemMismatch,
        PlanErrorVehicleAck,
        PlanErrorMissingRequest,
        PlanErrorMaxRetries,
        PlanErrorMissionTypeMismatch,
    };
    Q_ENUM(ErrorCode_t)

    enum AckType_t {
        AckNone,
        AckMissionCount,
        AckMissionItem,
        AckMissionRequest,
        AckMissionClearAll,
        AckGuidedItem,
    };

    enum TransactionType_t {
        TransactionNone,
        TransactionRead,
        TransactionWrite,
        TransactionRemoveAll,
    };

    MAV_MISSION_TYPE planType() const { return _planType; }
    bool inProgress() const { return _transactionInProgress != TransactionNone; }
    const QList<MissionItem *> &missionItems() const { return _missionItems; }
    int currentIndex() const { return _currentMissionIndex; }
    int lastCurrentIndex() const { return _lastCurrentIndex; }

    /// Reads the vehicle's list; ends with newMissionItemsAvailable.
    Q_INVOKABLE virtual void loadFromVehicle();
    /// Writes the list; the manager takes the items when it accepts the write. Ends with sendComplete.
    virtual void writeMissionItems(const QList<MissionItem *> &missionItems);
    /// Clears the vehicle's list; ends with removeAllComplete.
    virtual void removeAll();

    /// The translated text of a MAV_MISSION_RESULT.
    QString missionResultText(MAV_MISSION_RESULT result) const;

signals:
    void newMissionItemsAvailable(bool removeAllRequested);
    void inProgressChanged(bool inProgress);
    void error(int errorCode, const QString &errorMsg);
    void currentIndexChanged(int currentIndex);
    void lastCurrentIndexChanged(int lastCurrentIndex);
    void progressPctChanged(double progressPercentPct);
    void removeAllComplete(bool error);
    void sendComplete(bool error);
    void resumeMissionReady();
    void resumeMissionUploadFail();

private slots:
    void _mavlinkMessageReceived(const mavlink_message_t &message);
    void _ackTimeout();

protected:
    QString _planTypeString() const;
    void _setTransactionInProgress(TransactionType_t type);
    void _connectToMavlink();
    void _disconnectFromMavlink();
    void _armAckTimer(AckType_t ack);
    bool _matchExpectedAck(AckType_t receivedAck);
    QString _ackTypeName(AckType_t ack) const;
    void _startWriteTransaction();
    /// Ends a write before anything went out: the error, then sendComplete(true).
    void _refuseWrite(ErrorCode_t code, const QString &errorMsg);
    void _endTransaction(bool success, bool guidedItem = false);
    void _reportError(ErrorCode_t code, const QString &errorMsg);
    void _clearMissionItems();
    void _clearOutgoingItems();
    void _resetCurrentIndices();
    /// Hands a message to the vehicle's primary link; false when the vehicle has none.
    bool _sendMessage(const mavlink_message_t &message);
    /// Whether a message comes from the vehicle we transfer with and is addressed to this station.
    bool _isFromTransferPeer(const mavlink_message_t &message, uint8_t targetSystem, uint8_t targetComponent) const;
    uint8_t _linkChannel() const;

    Vehicle *_vehicle = nullptr;
    MAV_MISSION_TYPE _planType;
    QTimer _ackTimer;
    AckType_t _expectedAck = AckNone;
    int _retryCount = 0;
    TransactionType_t _transactionInProgress = TransactionNone;
    bool _resumeMission = false;
    QList<int> _itemIndicesToWrite;
    QList<int> _itemIndicesToRead;
    int _lastMissionRequest = -1;
    int _missionItemCountToRead = -1;
    QList<MissionItem *> _missionItems;
    QList<MissionItem *> _writeMissionItems;
    int _currentMissionIndex = -1;
    int _lastCurrentIndex = -1;

    static constexpr int _ackTimeoutMilliseconds = 1500;
    static constexpr int _retryTimeoutMilliseconds = 250;
    static constexpr int _maxRetryCount = 5;

private:
    void _requestList();
    void _requestNextMissionItem();
    void _writeMissionCount();
    void _removeAllWorker();
    void _readTransactionComplete();
    void _handleMissionCount(const mavlink_message_t &message);
    void _handleMissionItem(const mavlink_message_t &message);
    void _handleMissionRequest(const mavlink_message_t &message);
    void _handleMissionAck(const mavlink_message_t &message);
    QString _lastRequestDetail(MAV_MISSION_RESULT result) const;
    QString _missionResultDetailText(MAV_MISSION_RESULT result) const;

    bool _connected = false;
};
