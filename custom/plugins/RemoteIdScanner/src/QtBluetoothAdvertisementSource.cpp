/*
 * Runs an endless low-energy discovery and turns each device report back into raw advertisement
 * sections, emitted with the device's address and signal strength. Qt delivers service and
 * manufacturer data already split up, so sections() rebuilds the length, type and data layout as
 * bytes. start() creates the discovery agent on first use and later starts reuse it. The agent's
 * signals also drive _status and stopped(), so a scan can end without a call to stop().
 */
#include "QtBluetoothAdvertisementSource.h"

#include "ZvtBluetoothPermission.h"
#include "ZvtLoggingCategory.h"

#include <QtBluetooth/QBluetoothAddress>
#include <QtBluetooth/QBluetoothDeviceDiscoveryAgent>
#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtBluetooth/QBluetoothLocalDevice>
#include <QtBluetooth/QBluetoothUuid>
#include <QtCore/QtEndian>

ZVT_LOGGING_CATEGORY(QtBluetoothAdvertisementSourceLog, "gcs.plugins.remoteId_Scanner.bluetoothSource")

namespace {

constexpr quint8 adServiceData16 = 0x16;
constexpr quint8 adServiceData32 = 0x20;
constexpr quint8 adServiceData128 = 0x21;
constexpr quint8 adManufacturerData = 0xFF;

void appendAdSection(QByteArray &out, quint8 type, const QByteArray &data)
{
    // A section's length byte counts its type and data.
    if (data.size() + 1 > 255) {
        // Data of 254 bytes still fits, with a length byte of 255; anything longer is dropped
        // whole, as its length would not fit in one byte.
        return;
    }
    out.append(char(data.size() + 1));
    out.append(char(type));
    out.append(data);
}

} // namespace

QtBluetoothAdvertisementSource::QtBluetoothAdvertisementSource(QObject *parent)
    : BluetoothAdvertisementSource(parent)
{
}

QtBluetoothAdvertisementSource::~QtBluetoothAdvertisementSource()
{
    if (_agent) {
        // Disconnected before stopping, so that a canceled signal raised by stop() cannot call
        // back into an object being destroyed.
        _agent->disconnect(this);
        _agent->stop();
    }
}

QBluetoothLocalDevice *QtBluetoothAdvertisementSource::_localDevice()
{
    if (!_local) {
        _local = new QBluetoothLocalDevice(this);
    }
    return _local;
}

bool QtBluetoothAdvertisementSource::isRadioOn()
{
    QBluetoothLocalDevice *local = _localDevice();
    return local->isValid() && local->hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

bool QtBluetoothAdvertisementSource::setRadioState(bool on)
{
    QBluetoothLocalDevice *local = _localDevice();
    if (!local->isValid()) {
        return false;
    }
    if (on) {
        local->powerOn();
    } else {
        local->setHostMode(QBluetoothLocalDevice::HostPoweredOff);
    }
    // True means that the change was requested, not that the radio has switched; isRadioOn() reads
    // the actual state.
    return true;
}

bool QtBluetoothAdvertisementSource::start(QString *error)
{
    // Only an outright denial ends here; any other permission status goes on to the agent, whose
    // own error then decides.
    if (ZvtBluetoothPermission::status() == ZvtBluetoothPermission::Status::Denied) {
        if (error) {
            *error = QStringLiteral("Bluetooth permission denied");
        }
        _status = Status::Aborted;
        return false;
    }
    if (!_agent) {
        _agent = new QBluetoothDeviceDiscoveryAgent(this);
        // Discovery without an end, until stopped.
        _agent->setLowEnergyDiscoveryTimeout(0);
        (void)connect(_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                      &QtBluetoothAdvertisementSource::_onDevice);
        (void)connect(_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                      [this](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { _onDevice(info); });
        (void)connect(_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, &QtBluetoothAdvertisementSource::_onEnded);
        (void)connect(_agent, &QBluetoothDeviceDiscoveryAgent::canceled, this, &QtBluetoothAdvertisementSource::_onEnded);
        (void)connect(_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, [this]() {
            qCWarning(QtBluetoothAdvertisementSourceLog) << "discovery error:" << _agent->errorString();
            _status = Status::Aborted;
            emit stopped();
        });
    }
    _agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    // The agent's start() returns nothing, so its activity tells whether discovery began.
    if (_agent->isActive()) {
        _status = Status::Started;
        return true;
    }
    _status = Status::Aborted;
    if (error) {
        *error = _agent->error() == QBluetoothDeviceDiscoveryAgent::NoError ? QString() : _agent->errorString();
    }
    return false;
}

void QtBluetoothAdvertisementSource::stop()
{
    // With no scan running the status is settled at once and stopped() is not emitted.
    if (!_agent || !_agent->isActive()) {
        _status = Status::Stopped;
        return;
    }
    // Set before the agent is stopped: if canceled arrives during that call, _onEnded() writes
    // Stopped, which a later assignment would overwrite.
    _status = Status::Stopping;
    _agent->stop();
    if (!_agent->isActive()) {
        _status = Status::Stopped;
    }
}

void QtBluetoothAdvertisementSource::_onEnded()
{
    _status = Status::Stopped;
    emit stopped();
}

void QtBluetoothAdvertisementSource::_onDevice(const QBluetoothDeviceInfo &info)
{
    // New and updated devices both arrive here, so one device can be reported many times. One
    // without service or manufacturer data yields no bytes and is skipped.
    const QByteArray data = sections(info);
    if (!data.isEmpty()) {
        emit advertisementReceived(info.address().toUInt64(), info.rssi(), data);
    }
}

// Service sections come first, then manufacturer ones. For example, service 0x180F with the single
// data byte 0x64 becomes 04 16 0F 18 64: four bytes follow the length, and the UUID has its low
// byte first.
QByteArray QtBluetoothAdvertisementSource::sections(const QBluetoothDeviceInfo &info)
{
    QByteArray out;
    const QMultiHash<QBluetoothUuid, QByteArray> services = info.serviceData();
    for (auto it = services.cbegin(); it != services.cend(); ++it) {
        bool ok16 = false;
        bool ok32 = false;
        const quint16 uuid16 = it.key().toUInt16(&ok16);
        const quint32 uuid32 = it.key().toUInt32(&ok32);
        QByteArray data;
        quint8 type = adServiceData128;
        // The 16-bit test must come first, since a UUID that fits 16 bits also converts to 32 and
        // would otherwise get the longer form.
        if (ok16) {
            type = adServiceData16;
            data.resize(2);
            qToLittleEndian(uuid16, data.data());
        } else if (ok32) {
            type = adServiceData32;
            data.resize(4);
            qToLittleEndian(uuid32, data.data());
        } else {
            const quint128 uuid = it.key().toUInt128();
            // Least significant byte first.
            for (int i = 15; i >= 0; i--) {
                data.append(char(uuid.data[i]));
            }
        }
        appendAdSection(out, type, data + it.value());
    }
    const QMultiHash<quint16, QByteArray> makers = info.manufacturerData();
    for (auto it = makers.cbegin(); it != makers.cend(); ++it) {
        QByteArray data(2, '\0');
        // The 16-bit key leads the data, low byte first: 0x1234 is written as 34 12.
        qToLittleEndian(it.key(), data.data());
        appendAdSection(out, adManufacturerData, data + it.value());
    }
    return out;
}
