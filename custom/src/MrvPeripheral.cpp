/*
 * Holds the vehicle and instance of a device option and signals running only when it changes.
 */
#include "MrvPeripheral.h"

MrvPeripheral::MrvPeripheral(int instance, Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _instance(instance)
{
}

void MrvPeripheral::setRunning(bool running)
{
    if (running != _running) {
        _running = running;
        emit runningChanged();
    }
}
