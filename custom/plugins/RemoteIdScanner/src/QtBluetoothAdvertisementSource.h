#pragma once

#include "BluetoothAdvertisementSource.h"

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothDeviceInfo;
class QBluetoothLocalDevice;

// Bluetooth LE advertisements through Qt Bluetooth: a continuous low-energy discovery whose devices' service and
// manufacturer data are handed on as data sections, and the local adapter as the radio. The system's Bluetooth
// service reports a device again when its data changes.
class QtBluetoothAdvertisementSource : public BluetoothAdvertisementSource
{
    Q_OBJECT

public:
    explicit QtBluetoothAdvertisementSource(QObject *parent = nullptr);
    ~QtBluetoothAdvertisementSource() override;

    Status status() const override { return _status; }
    bool start(QString *error) override;
    void stop() override;
    bool isRadioOn() override;
    bool setRadioState(bool on) override;

    /// The data sections of a device's service and manufacturer data.
    static QByteArray sections(const QBluetoothDeviceInfo &info);

private:
    void _onDevice(const QBluetoothDeviceInfo &info);
    void _onEnded();
    QBluetoothLocalDevice *_localDevice();

    QBluetoothDeviceDiscoveryAgent *_agent = nullptr;
    QBluetoothLocalDevice *_local = nullptr;
    Status _status = Status::Created;
};
