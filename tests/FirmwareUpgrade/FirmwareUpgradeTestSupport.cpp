#include "FirmwareUpgradeTestSupport.h"

#include <QtCore/QMutex>

namespace FirmwareUpgradeTest {

namespace {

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
    details.hasVendorIdentifier = vid != 0;
    details.hasProductIdentifier = pid != 0;
    return ZvtSerialPortInfo(details);
}

} // namespace FirmwareUpgradeTest
