#pragma once

#include <QtCore/QByteArray>

// MAVLink frames for the link tests, packed with private parser state so that no channel is touched.
namespace CommsTest {

/// One HEARTBEAT frame (MAVLink 2) from sysid/compid; signed with SHA-256(key) when key is not empty.
QByteArray heartbeatFrame(uint8_t sysid = 1, uint8_t compid = 1, const QByteArray &key = {});

} // namespace CommsTest
