/*
 * Supplies the fixtures of the firmware upgrade tests: a replaceable serial port list, port
 * descriptions, manifest entries, gzip data and Intel HEX text. The port list is the one piece of
 * shared state: listPorts replaces it and the enumerator installed by useListedPorts returns a
 * copy of it, both under the same mutex. The remaining functions build their result from their
 * arguments alone.
 */
#include "FirmwareUpgradeTestSupport.h"

#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QMutex>

namespace FirmwareUpgradeTest {

namespace {

// Guards listedPorts, because a port search on a worker thread can call the enumerator while a
// test replaces the list.
QMutex portsMutex;
QList<ZvtSerialPortInfo> listedPorts;

} // namespace

void useListedPorts()
{
    listPorts({});
    ZvtSerialPortInfo::setPortEnumerator([] {
        const QMutexLocker locker(&portsMutex);
        return listedPorts;
    });
}

void listPorts(const QList<ZvtSerialPortInfo> &ports)
{
    const QMutexLocker locker(&portsMutex);
    listedPorts = ports;
}

ZvtSerialPortInfo port(const QString &location, quint16 vid, quint16 pid, const QString &description)
{
    ZvtSerialPortInfo::Details details;
    details.portName = location;
    details.systemLocation = location;
    details.description = description;
    details.vendorIdentifier = vid;
    details.productIdentifier = pid;
    // An id of 0 stands for a port without that identifier.
    details.hasVendorIdentifier = vid != 0;
    details.hasProductIdentifier = pid != 0;
    return ZvtSerialPortInfo(details);
}

QJsonObject manifestEntry(const QString &platform, const QString &brand, int boardId, const QString &format,
                          const QString &mavType, const QString &url)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("mav-type"), mavType);
    entry.insert(QStringLiteral("mav-firmware-version-type"), QStringLiteral("OFFICIAL"));
    entry.insert(QStringLiteral("format"), format);
    entry.insert(QStringLiteral("platform"), platform);
    entry.insert(QStringLiteral("brand_name"), brand);
    entry.insert(QStringLiteral("board_id"), boardId);
    entry.insert(QStringLiteral("mav-firmware-version"), QStringLiteral("4.5.1"));
    entry.insert(QStringLiteral("USBID"), QJsonArray{QStringLiteral("0x2DAE/0x1016"), QStringLiteral("0x1209")});
    entry.insert(QStringLiteral("url"), url.isEmpty() ? QStringLiteral("https://firmware.ardupilot.org/Copter/%1/arducopter.apj").arg(platform) : url);
    return entry;
}

QByteArray gzip(const QByteArray &bytes)
{
    QByteArray out;
    (void)ZvtTest::runProgram(QStringLiteral("gzip"), {QStringLiteral("-c")}, &out, nullptr, 20000, bytes);
    return out;
}

QByteArray intelHex(const QByteArray &bytes)
{
    QByteArray text;
    for (qsizetype at = 0; at < bytes.size(); at += 16) {
        const QByteArray data = bytes.mid(at, 16);
        QByteArray record;
        // Record head: data length, 16-bit address with the high byte first, type 0 for data.
        // Offset 272 (0x0110) gives 01 10, so the input must stay within 65536 bytes.
        record.append(char(data.size())).append(char(at >> 8)).append(char(at & 0xFF)).append(char(0)).append(data);
        quint8 sum = 0;
        for (const char byte : std::as_const(record)) {
            sum = quint8(sum + quint8(byte));
        }
        // The checksum makes the whole record add up to 0 modulo 256: 01 00 00 00 01 sums to 2, so
        // FE follows.
        record.append(char(quint8(-sum)));
        text += ':' + record.toHex().toUpper() + '\n';
    }
    // End record; for empty input it is the whole output.
    return text + ":00000001FF\n";
}

} // namespace FirmwareUpgradeTest
