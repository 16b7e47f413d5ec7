#pragma once

#include "ZvtSerialPortInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The serial ports the firmware upgrade tests show the station: a fake list in place of the system's.
namespace FirmwareUpgradeTest {

constexpr quint16 pixhawkVid = 9900;
constexpr quint16 pixhawkFmuV2Pid = 17;

/// Makes ZvtSerialPortInfo::availablePorts answer with the list given to listPorts (empty at first).
void useListedPorts();
/// The ports listed from now on; safe from any thread.
void listPorts(const QList<ZvtSerialPortInfo> &ports);
/// A port named and located at location.
ZvtSerialPortInfo port(const QString &location, quint16 vid, quint16 pid, const QString &description);

} // namespace FirmwareUpgradeTest
