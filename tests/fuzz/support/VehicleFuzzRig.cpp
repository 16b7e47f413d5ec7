/*
 * Keeps one station and one simulated vehicle alive from input to input and turns fuzz bytes into
 * MAVLink traffic for them. startStation must run before the first instance() call, because the
 * rig's constructor already connects the vehicle. Records become frames in deliver, or pass
 * unframed, and both end in deliverBytes, the single way into the parser.
 */
#include "VehicleFuzzRig.h"

#include "FuzzInput.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "PlanTestHooks.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtFuzz.h"
#include "ZvtTimerScale.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <cstring>

namespace {

const mavlink_msg_entry_t kEntries[] = MAVLINK_MESSAGE_CRCS;
constexpr size_t kEntryCount = sizeof(kEntries) / sizeof(kEntries[0]);

} // namespace

void VehicleFuzzRig::startStation(int *argc, char ***argv)
{
    // Static because its address stays registered after this call returns.
    static PlanTestHooks s_hooks;
    ZvtFuzz::prepareEnvironment();
    ZvtFuzz::makeApplication(argc, argv);
    ZvtVehicleHooks::setInstance(&s_hooks);
    VehicleTest::initStation();
}

int VehicleFuzzRig::initialize(int *argc, char ***argv)
{
    startStation(argc, argv);
    (void)instance();
    return 0;
}

VehicleFuzzRig &VehicleFuzzRig::instance()
{
    static VehicleFuzzRig s_rig;
    return s_rig;
}

VehicleFuzzRig::VehicleFuzzRig()
{
    // Retries and time-outs run out within an input or two.
    ZvtTimerScale::setFactor(0.05);
    _peer = new VehicleTestPeer(QStringLiteral("FuzzLink"));
    // Set before vehicle() below, whose connection sequence depends on the refusals to finish
    // quickly.
    _peer->setRefuseCommands(true);
    (void)vehicle();
}

Vehicle *VehicleFuzzRig::vehicle()
{
    Vehicle *vehicle = MultiVehicleManager::instance()->getVehicleById(1);
    if (!vehicle && _peer->isOpen()) {
        vehicle = VehicleTest::connectVehicle(_peer);
        // The connection sequence runs through (every command is refused), so inputs meet a connected vehicle.
        QElapsedTimer timer;
        timer.start();
        // After ten seconds the vehicle is returned even if still connecting.
        while (vehicle && !vehicle->isInitialConnectComplete() && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }
    return vehicle;
}

Vehicle *VehicleFuzzRig::beginInput()
{
    // The peer keeps what the station sends: only for as long as one input.
    _peer->clearReceived();
    return vehicle();
}

uint32_t VehicleFuzzRig::knownMessage(uint32_t msgid)
{
    // The modulo keeps the index inside the table: with 200 entries, an unknown id 70001 becomes
    // the id of entry 1.
    return mavlink_get_msg_entry(msgid) ? msgid : kEntries[msgid % kEntryCount].msgid;
}

void VehicleFuzzRig::deliver(uint32_t msgid, uint8_t compid, const QByteArray &payload)
{
    uint8_t buffer[MAVLINK_MAX_PAYLOAD_LEN]{};
    // The cap keeps a long payload within the buffer; after a short one the initialiser's zeros
    // remain.
    std::memcpy(buffer, payload.constData(), size_t(qMin<qsizetype>(payload.size(), sizeof(buffer))));
    const mavlink_message_t message = VehicleTest::pack(msgid, buffer, 1, compid);
    uint8_t bytes[MAVLINK_MAX_PACKET_LEN];
    const uint16_t length = mavlink_msg_to_send_buffer(bytes, &message);
    deliverBytes(QByteArray(reinterpret_cast<const char *>(bytes), length));
}

void VehicleFuzzRig::deliverBytes(const QByteArray &bytes)
{
    if (_peer->isOpen()) {
        MAVLinkProtocol::instance()->receiveBytes(_peer->link(), bytes);
    }
}

void VehicleFuzzRig::deliverRecords(FuzzInput &input)
{
    while (!input.atEnd() && vehicle()) {
        const uint8_t compid = input.u8();
        if (compid == 0) {
            deliverBytes(input.bytes(input.u8()));
        } else {
            uint32_t msgid = input.u8();
            // A separate statement, since operands of one expression may be read in either order.
            // Bytes 01 02 03 give 0x030201.
            msgid |= uint32_t(input.u16()) << 8;
            deliver(knownMessage(msgid), compid, input.bytes(input.u8()));
        }
        // Lets the station react to this record before the loop condition looks up, or reconnects,
        // the vehicle for the next.
        ZvtFuzz::processEvents();
    }
}
