#pragma once

#include "ZvtSerialPortInfo.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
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

/// One build of an ArduPilot manifest, released as version 4.5.1; an empty url names the project's copter build
/// of the platform.
QJsonObject manifestEntry(const QString &platform, const QString &brand, int boardId, const QString &format = QStringLiteral("apj"),
                          const QString &mavType = QStringLiteral("Copter"), const QString &url = {});
/// The bytes compressed by gzip, as a manifest is served.
QByteArray gzip(const QByteArray &bytes);
/// An Intel HEX image of the bytes from address 0, as a radio's firmware is served.
QByteArray intelHex(const QByteArray &bytes);

} // namespace FirmwareUpgradeTest
