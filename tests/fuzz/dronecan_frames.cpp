// DroneCAN frames from the vehicle's CAN bus, as CAN_FRAME and CANFD_FRAME messages through the station's MAVLink
// parser and the vehicle's dispatch into the bus manager the DroneCAN page opens: the transport's reassembly and
// CRC check, the node status, node information and GetSet decoders, the node and parameter lists and their tables.
// Each input gets a manager of its own, as each opening of the page does.
#include "CanardInterface.h"
#include "DroneCANManager.h"
#include "DroneCanCodec.h"
#include "DroneCanFact.h"
#include "DroneCanTestFrames.h"
#include "NodeInfoTableDataModel.h"
#include "QmlObjectListModel.h"
#include "TableDataModel.h"
#include "Vehicle.h"
#include "VehicleFuzzRig.h"
#include "ZvtFuzz.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QMetaObject>

#include <cstring>

namespace {

// What a node on the bus sends: the data type and kind of a transfer (a service transfer goes to the station).
struct TransferKind
{
    uint16_t dataTypeId;
    uint64_t signature;
    bool service;
};

const TransferKind kTransfers[] = {
    {DroneCanCodec::nodeStatus.id, DroneCanCodec::nodeStatus.signature, false},
    {DroneCanCodec::getNodeInfo.id, DroneCanCodec::getNodeInfo.signature, true},
    {DroneCanCodec::getSet.id, DroneCanCodec::getSet.signature, true},
    {DroneCanCodec::executeOpcode.id, DroneCanCodec::executeOpcode.signature, true},
};

void sendCanFrame(VehicleFuzzRig &rig, const CanFrame &frame)
{
    mavlink_can_frame_t can{};
    can.id = frame.id;
    can.target_system = 255;
    can.bus = 0;
    can.len = frame.dataLength;
    std::memcpy(can.data, frame.data, sizeof can.data);
    rig.deliver(MAVLINK_MSG_ID_CAN_FRAME, MAV_COMP_ID_AUTOPILOT1,
                QByteArray(reinterpret_cast<const char *>(&can), sizeof can));
}

// A whole transfer of a node, cut into frames with its CRC as the node sends it: the kind (bit 2 spoils the CRC),
// the source node, the transfer id, the payload's length and the payload.
void sendTransfer(VehicleFuzzRig &rig, FuzzInput &input)
{
    const uint8_t pick = input.u8();
    const TransferKind &kind = kTransfers[pick % 4];
    const uint8_t source = input.u8() & 0x7F;
    const uint8_t transferId = input.u8();
    const QByteArray payload = input.bytes(input.u8());
    const uint32_t identifier =
        kind.service ? DroneCanTestFrames::serviceId(24, uint8_t(kind.dataTypeId), false, 127, source)
                     : DroneCanTestFrames::messageId(24, kind.dataTypeId, source);
    const uint16_t crcXor = (pick & 4) ? 1 : 0;
    for (const CanFrame &frame : DroneCanTestFrames::transfer(identifier, kind.signature, payload, transferId, crcXor)) {
        sendCanFrame(rig, frame);
        ZvtFuzz::processEvents();
    }
}

// What the operator does on the page: select a node, read all its parameters, read one again, save, or wait.
void operate(DroneCANManager *manager, FuzzInput &input)
{
    const uint8_t pick = input.u8();
    const int count = manager->nodeInfos()->count();
    switch (pick % 5) {
    case 0:
        manager->setCurrentNodeInfoIndex(count ? (pick >> 3) % count : -1);
        break;
    case 1:
        manager->requestAllParameters();
        break;
    case 2:
        if (manager->parameters()->count()) {
            const auto *fact = manager->parameters()->value<DroneCanFact *>((pick >> 3) % manager->parameters()->count());
            manager->requestOneParameter(fact->name());
        }
        break;
    case 3:
        manager->saveAllParameters();
        break;
    default:
        // The timers' turn, run here as they would fire: the forward keep-alive with the node queries, the
        // parameter retry, the station's node status and the transmit drain.
        (void)QMetaObject::invokeMethod(manager, "_onTimeout", Qt::DirectConnection);
        (void)QMetaObject::invokeMethod(manager->canardInterface(), "_requestParameterTimeout", Qt::DirectConnection);
        (void)QMetaObject::invokeMethod(manager->canardInterface(), "_process1HzTasks", Qt::DirectConnection);
        manager->sendPendingFrames();
        break;
    }
}

// Everything the page's tables show.
void readTable(const QAbstractItemModel *model)
{
    const QList<int> roles = model->roleNames().keys();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            (void)model->data(index, Qt::DisplayRole);
            for (const int role : roles) {
                (void)model->data(index, role);
            }
        }
    }
}

} // namespace

// Records until the input's end, each a kind (0 a raw CAN_FRAME payload, 1 a raw CANFD_FRAME payload, 2 a whole
// transfer, 3 an operator's step) and its fields.
static void feed(VehicleFuzzRig &rig, Vehicle *vehicle, FuzzInput &input)
{
    auto *manager = new DroneCANManager(vehicle);
    manager->start(true);
    while (!input.atEnd() && rig.vehicle() == vehicle) {
        switch (input.u8() % 4) {
        case 0:
            rig.deliver(MAVLINK_MSG_ID_CAN_FRAME, MAV_COMP_ID_AUTOPILOT1, input.bytes(MAVLINK_MSG_ID_CAN_FRAME_LEN));
            break;
        case 1:
            rig.deliver(MAVLINK_MSG_ID_CANFD_FRAME, MAV_COMP_ID_AUTOPILOT1, input.bytes(MAVLINK_MSG_ID_CANFD_FRAME_LEN));
            break;
        case 2:
            sendTransfer(rig, input);
            break;
        default:
            operate(manager, input);
            break;
        }
        ZvtFuzz::processEvents();
    }
    readTable(manager->nodeInfoTableModel());
    readTable(manager->tableDataModel());
    // As the page closes.
    delete manager;
    ZvtFuzz::processEvents();
}

ZVT_VEHICLE_FUZZ_TARGET(feed)
