#include "BluetoothConfiguration.h"

#include "ZvtBluetoothPermission.h"
#include "ZvtDeviceInfo.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QSettings>
#include <QtCore/QTimer>

// Everything Bluetooth logs to the link's category.
Q_DECLARE_LOGGING_CATEGORY(BluetoothLinkLog)

BluetoothConfiguration::BluetoothConfiguration(const QString &name)
    : LinkConfiguration(name)
{
    _init();
}

BluetoothConfiguration::BluetoothConfiguration(const BluetoothConfiguration *copy)
    : LinkConfiguration(copy)
    , _device(copy->device())
{
    _init();
    emit deviceChanged();
}

BluetoothConfiguration::~BluetoothConfiguration()
{
    stopScan();
}

void BluetoothConfiguration::_init()
{
    _deviceDiscoveryAgent = new QBluetoothDeviceDiscoveryAgent(this);
    _localDevice = new QBluetoothLocalDevice(this);
    _powerOnFallback = new QTimer(this);
    _powerOnFallback->setSingleShot(true);
    _powerOnFallback->setInterval(powerOnFallbackMs);
    _pendingScan = false;

    (void)connect(_deviceDiscoveryAgent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                  &BluetoothConfiguration::_deviceDiscovered);
    (void)connect(_deviceDiscoveryAgent, &QBluetoothDeviceDiscoveryAgent::canceled, this,
                  &BluetoothConfiguration::scanningChanged);
    (void)connect(_deviceDiscoveryAgent, &QBluetoothDeviceDiscoveryAgent::finished, this,
                  &BluetoothConfiguration::scanningChanged);
    (void)connect(_deviceDiscoveryAgent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                  &BluetoothConfiguration::_onSocketErrorOccurred);
    if (BluetoothLinkLog().isDebugEnabled()) {
        (void)connect(_deviceDiscoveryAgent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                      [](const QBluetoothDeviceInfo &info) { qCDebug(BluetoothLinkLog) << "Device Updated" << info.name(); });
    }
    (void)connect(_localDevice, &QBluetoothLocalDevice::hostModeStateChanged, this,
                  &BluetoothConfiguration::_onBluetoothPowerStateChanged);
    (void)connect(_powerOnFallback, &QTimer::timeout, this, [this]() {
        if (_pendingScan) {
            qCDebug(BluetoothLinkLog) << "Timer fallback: retrying scan";
            _startScanNow();
        }
    });
}

QString BluetoothConfiguration::settingsTitle() const
{
    return ZvtDeviceInfo::isBluetoothAvailable() ? tr("Bluetooth Link Settings") : tr("Bluetooth Not Available");
}

void BluetoothConfiguration::copyFrom(const LinkConfiguration *source)
{
    LinkConfiguration::copyFrom(source);
    const auto *bluetoothSource = qobject_cast<const BluetoothConfiguration *>(source);
    if (bluetoothSource) {
        _device = bluetoothSource->device();
        emit deviceChanged();
    }
}

void BluetoothConfiguration::loadSettings(QSettings &settings, const QString &root)
{
    const QString prefix = root + QLatin1Char('/');
    BluetoothDeviceEntry device = _device;
    device.name = settings.value(prefix + QStringLiteral("deviceName"), _device.name).toString();
    const QString addressKey = prefix + QStringLiteral("address");
    if (settings.contains(addressKey)) {
        device.address = QBluetoothAddress(settings.value(addressKey).toString());
    }
    if (!(device == _device)) {
        _device = device;
        emit deviceChanged();
    }
}

void BluetoothConfiguration::saveSettings(QSettings &settings, const QString &root) const
{
    const QString prefix = root + QLatin1Char('/');
    settings.setValue(prefix + QStringLiteral("deviceName"), _device.name);
    settings.setValue(prefix + QStringLiteral("address"), address());
}

void BluetoothConfiguration::startScan()
{
    switch (ZvtBluetoothPermission::status()) {
    case ZvtBluetoothPermission::Status::Granted:
        _startScanNow();
        break;
    case ZvtBluetoothPermission::Status::Undetermined:
        _requestScanPermission();
        break;
    case ZvtBluetoothPermission::Status::Denied:
        emit errorOccurred(tr("Bluetooth Permission Denied"));
        break;
    }
}

void BluetoothConfiguration::_requestScanPermission()
{
    ZvtBluetoothPermission::request(this, [this](ZvtBluetoothPermission::Status answer) {
        if (answer == ZvtBluetoothPermission::Status::Granted) {
            startScan();
        } else {
            emit errorOccurred(tr("Bluetooth Permission Denied"));
        }
    });
}

void BluetoothConfiguration::_startScanNow()
{
    _pendingScan = false;
    _deviceList.clear();
    _nameList.clear();
    emit nameListChanged();
    _deviceDiscoveryAgent->start();
    emit scanningChanged();
}

void BluetoothConfiguration::stopScan() const
{
    if (_deviceDiscoveryAgent && _deviceDiscoveryAgent->isActive()) {
        _deviceDiscoveryAgent->stop();
    }
}

void BluetoothConfiguration::setDevice(const QString &name)
{
    for (const BluetoothDeviceEntry &entry : std::as_const(_deviceList)) {
        if (entry.name == name) {
            _device = entry;
            emit deviceChanged();
            return;
        }
    }
}

bool BluetoothConfiguration::isBluetoothEnabled() const
{
    return _localDevice && _localDevice->isValid() && _localDevice->hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

void BluetoothConfiguration::enableBluetooth()
{
    if (_localDevice && _localDevice->isValid()) {
        _powerOn();
    }
}

void BluetoothConfiguration::_powerOn()
{
    qCDebug(BluetoothLinkLog) << "Calling powerOn()";
    _localDevice->powerOn();
    _powerOnFallback->start();
}

void BluetoothConfiguration::_deviceDiscovered(const QBluetoothDeviceInfo &info)
{
    if (info.name().isEmpty() || !info.isValid()) {
        return;
    }
    const BluetoothDeviceEntry entry{info.name(), info.address()};
    if (_deviceList.contains(entry)) {
        return;
    }
    _deviceList.append(entry);
    _nameList.append(entry.name);
    emit nameListChanged();
}

void BluetoothConfiguration::_onSocketErrorOccurred(QBluetoothDeviceDiscoveryAgent::Error error)
{
    QString errorString;
    if (error == QBluetoothDeviceDiscoveryAgent::PoweredOffError) {
        errorString = tr("Bluetooth is powered off");
        // Only an adapter that exists can be switched on; without one the error is reported below.
        if (!_pendingScan && _localDevice->isValid()) {
            _pendingScan = true;
            _powerOn();
            return;
        }
    } else {
        errorString = _deviceDiscoveryAgent->errorString();
    }
    qCWarning(BluetoothLinkLog) << "Bluetooth Configuration error:" << error << errorString;
    emit errorOccurred(errorString);
    emit scanningChanged();
}

void BluetoothConfiguration::_onBluetoothPowerStateChanged(QBluetoothLocalDevice::HostMode state)
{
    qCDebug(BluetoothLinkLog) << "Bluetooth host mode changed:" << state;
    if (_pendingScan && state != QBluetoothLocalDevice::HostPoweredOff) {
        qCDebug(BluetoothLinkLog) << "Bluetooth enabled via signal, starting pending scan";
        _startScanNow();
    }
}
