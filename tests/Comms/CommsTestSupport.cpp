/*
 * Packs HEARTBEAT frames for tests to feed to a link or parser, and reserves UDP ports that a link
 * under test can still bind; the two functions share no state.
 */
#include "CommsTestSupport.h"

#include "MAVLinkLib.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtNetwork/QUdpSocket>

#include <sys/socket.h>

namespace CommsTest {

QByteArray heartbeatFrame(uint8_t sysid, uint8_t compid, const QByteArray &key, uint8_t seq)
{
    // A zeroed status has no MAVLink 1 flag set, which makes the library pack version 2.
    mavlink_status_t status{};
    status.current_tx_seq = seq;
    mavlink_signing_t signing{};
    if (!key.isEmpty()) {
        const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        memcpy(signing.secret_key, digest.constData(), sizeof(signing.secret_key));
        signing.flags = MAVLINK_SIGNING_FLAG_SIGN_OUTGOING;
        const QDateTime epoch(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC);
        // Signing time counts units of 10 microseconds since the start of 2015, hence milliseconds
        // times 100: one second is 1000 * 100 = 100000.
        signing.timestamp = static_cast<uint64_t>(epoch.msecsTo(QDateTime::currentDateTimeUtc())) * 100;
        status.signing = &signing;
    }

    mavlink_heartbeat_t heartbeat{};
    heartbeat.type = MAV_TYPE_QUADROTOR;
    heartbeat.autopilot = MAV_AUTOPILOT_PX4;
    heartbeat.mavlink_version = 3;

    mavlink_message_t message{};
    memcpy(_MAV_PAYLOAD_NON_CONST(&message), &heartbeat, MAVLINK_MSG_ID_HEARTBEAT_LEN);
    message.msgid = MAVLINK_MSG_ID_HEARTBEAT;
    (void)mavlink_finalize_message_buffer(&message, sysid, compid, &status, MAVLINK_MSG_ID_HEARTBEAT_MIN_LEN,
                                          MAVLINK_MSG_ID_HEARTBEAT_LEN, MAVLINK_MSG_ID_HEARTBEAT_CRC);

    QByteArray frame(MAVLINK_MAX_PACKET_LEN, Qt::Uninitialized);
    // The buffer starts at the largest packet size and shrinks to what was written: 10 header + 9
    // payload + 2 checksum = 21 bytes, or 34 with the 13-byte signature.
    frame.resize(mavlink_msg_to_send_buffer(reinterpret_cast<uint8_t *>(frame.data()), &message));
    return frame;
}

bool holdUdpPort(QUdpSocket &holder, quint16 port)
{
    if (port != 0) {
        return holder.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    }
    // Bound without reuse first: the system then hands out a port nobody holds, not even a sharing socket.
    if (!holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress)) {
        return false;
    }
    const int on = 1;
    // Linux lets a second UDP socket bind the port only when both sockets carry this flag, so
    // without it the link's own bind would fail.
    return ::setsockopt(static_cast<int>(holder.socketDescriptor()), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) == 0;
}

} // namespace CommsTest
