#include "BluetoothAdvertisementSource.h"

#include "QtBluetoothAdvertisementSource.h"

namespace {

// A radio that is on and hears nothing: the station's tests run with it (ZVT_NO_RADIOS), never with the machine's.
class IdleAdvertisementSource : public BluetoothAdvertisementSource
{
public:
    Status status() const override { return _status; }
    bool start(QString *) override
    {
        _status = Status::Started;
        return true;
    }
    void stop() override { _status = Status::Stopped; }
    bool isRadioOn() override { return true; }
    bool setRadioState(bool) override { return true; }

private:
    Status _status = Status::Created;
};

BluetoothAdvertisementSource::Factory &bluetoothSourceFactory()
{
    static BluetoothAdvertisementSource::Factory factory;
    return factory;
}

} // namespace

BluetoothAdvertisementSource::BluetoothAdvertisementSource(QObject *parent)
    : QObject(parent)
{
}

BluetoothAdvertisementSource *BluetoothAdvertisementSource::create()
{
    if (bluetoothSourceFactory()) {
        return bluetoothSourceFactory()();
    }
    if (qEnvironmentVariableIsSet("ZVT_NO_RADIOS")) {
        return new IdleAdvertisementSource;
    }
    return new QtBluetoothAdvertisementSource;
}

void BluetoothAdvertisementSource::setFactory(const Factory &factory)
{
    bluetoothSourceFactory() = factory;
}
