#include "MrvGPSSettings.h"

#include "Vehicle.h"

MrvGPSSettings::MrvGPSSettings(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}

void MrvGPSSettings::setPortOwner(int instance, int port)
{
    if (port >= 0 && port < _portOwners.size()) {
        _portOwners[port] = instance;
    }
}

int MrvGPSSettings::portOwner(int port) const
{
    return port >= 0 && port < _portOwners.size() ? _portOwners.at(port) : -1;
}
