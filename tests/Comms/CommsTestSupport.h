#pragma once

#include <QtCore/QByteArray>

class QUdpSocket;

// Helpers for the link tests: MAVLink frames packed with private parser state so that no channel is touched,
// and UDP ports held for a link under test.
namespace CommsTest {

/// One HEARTBEAT frame (MAVLink 2) from sysid/compid with sequence number seq; signed with SHA-256(key) when key
/// is not empty.
QByteArray heartbeatFrame(uint8_t sysid = 1, uint8_t compid = 1, const QByteArray &key = {}, uint8_t seq = 0);

/// Binds holder on every IPv4 address so that a UDP link of this process (which binds with address reuse)
/// can bind the same port while the holder keeps it from everybody else. With port 0 the system picks a port
/// that no socket uses; otherwise the given port, still bound by a link, is shared. Close the holder once the
/// link is bound, before anything is sent to the port.
bool holdUdpPort(QUdpSocket &holder, quint16 port = 0);

} // namespace CommsTest
