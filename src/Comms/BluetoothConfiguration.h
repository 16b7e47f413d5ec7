#pragma once

#include "LinkConfiguration.h"

#include <QtBluetooth/QBluetoothAddress>
#include <QtBluetooth/QBluetoothDeviceDiscoveryAgent>
#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtBluetooth/QBluetoothLocalDevice>
#include <QtCore/QList>
#include <QtCore/QStringList>

class QTimer;

/// One device found by a scan, or the chosen one.
struct BluetoothDeviceEntry
{
    QString name;
    QBluetoothAddress address;

    bool operator==(const BluetoothDeviceEntry &other) const
    {
        return name == other.name && address == other.address;
    }
};

// A link to a Bluetooth serial-port-profile device: the chosen device, and device discovery for the settings page.
class BluetoothConfiguration : public LinkConfiguration
{
    Q_OBJECT

    Q_PROPERTY(QString deviceName READ deviceName NOTIFY deviceChanged)
    Q_PROPERTY(QString address READ address NOTIFY deviceChanged)
    Q_PROPERTY(QStringList nameList READ nameList NOTIFY nameListChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)

public:
    explicit BluetoothConfiguration(const QString &name);
    explicit BluetoothConfiguration(const BluetoothConfiguration *copy);
    ~BluetoothConfiguration() override;

    /// Wait for the adapter to report that it is on before a pending scan is retried anyway.
    static constexpr int powerOnFallbackMs = 3000;

    Q_INVOKABLE void startScan();
    Q_INVOKABLE void stopScan() const;
    /// The first found device of exactly that name becomes the chosen one; other names change nothing.
    Q_INVOKABLE void setDevice(const QString &name);
    Q_INVOKABLE bool isBluetoothEnabled() const;
    Q_INVOKABLE void enableBluetooth();

    BluetoothDeviceEntry device() const { return _device; }
    QString deviceName() const { return _device.name; }
    QString address() const { return _device.address.toString(); }
    QStringList nameList() const { return _nameList; }
    bool scanning() const { return _deviceDiscoveryAgent->isActive(); }
    bool scanPending() const { return _pendingScan; }

    void copyFrom(const LinkConfiguration *source) override;
    LinkType type() const override { return TypeBluetooth; }
    void loadSettings(QSettings &settings, const QString &root) override;
    void saveSettings(QSettings &settings, const QString &root) const override;
    QString settingsURL() const override { return QStringLiteral("BluetoothSettings.qml"); }
    QString settingsTitle() const override;

signals:
    void deviceChanged();
    void nameListChanged();
    void scanningChanged();
    void errorOccurred(const QString &errorString);

private slots:
    void _deviceDiscovered(const QBluetoothDeviceInfo &info);
    void _onSocketErrorOccurred(QBluetoothDeviceDiscoveryAgent::Error error);
    void _onBluetoothPowerStateChanged(QBluetoothLocalDevice::HostMode state);

private:
    void _init();
    void _startScanNow();
    void _requestScanPermission();
    void _powerOn();

    QList<BluetoothDeviceEntry> _deviceList;
    BluetoothDeviceEntry _device;
    QStringList _nameList;
    QBluetoothDeviceDiscoveryAgent *_deviceDiscoveryAgent = nullptr;
    QBluetoothLocalDevice *_localDevice = nullptr;
    QTimer *_powerOnFallback = nullptr;
    bool _pendingScan = false;
};
