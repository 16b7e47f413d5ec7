/*
 * Holds the display properties shared by the GPS kinds, with setters that signal only real
 * changes, and the default record hooks that a kind may override.
 */
#include "MrvGPS.h"

MrvGPS::MrvGPS(int instance, Vehicle *vehicle, QObject *parent)
    : MrvBasicPeripheral(instance, vehicle, parent)
{
}

void MrvGPS::setWiringDevices(const QString &devices)
{
    if (devices != _wiringDevices) {
        _wiringDevices = devices;
        emit wiringDevicesChanged();
    }
}

QString MrvGPS::productName() const
{
    return _productName.isEmpty() ? name() : _productName;
}

void MrvGPS::setIsTarn(bool isTarn)
{
    if (isTarn != _isTarn) {
        _isTarn = isTarn;
        emit isTarnChanged();
    }
}

void MrvGPS::setHasLed(bool hasLed)
{
    if (hasLed != _hasLed) {
        _hasLed = hasLed;
        emit hasLedChanged();
    }
}

void MrvGPS::setHasBuzz(bool hasBuzz)
{
    if (hasBuzz != _hasBuzz) {
        _hasBuzz = hasBuzz;
        emit hasBuzzChanged();
    }
}

// Accepts whatever is stored, so a kind without fields of its own needs no override.
bool MrvGPS::checkGPSRecord(const nlohmann::json &record) const
{
    Q_UNUSED(record);
    return true;
}

// Returning false here would make the configurator give up storing the record.
bool MrvGPS::writeGPSRecord(nlohmann::json &record) const
{
    Q_UNUSED(record);
    return true;
}
