/*
 * Setters that store and signal only a real change, so a two-way binding settles instead of
 * looping.
 */
#include "GimbalSerialSettings.h"

GimbalSerialSettings::GimbalSerialSettings(APMGimbalComponentController *controller, QObject *parent)
    : QObject(parent)
    , _controller(controller)
{
}

// The member is written before the signal, so a slot calling isValid() gets the new value; the
// other setters keep this order.
void GimbalSerialSettings::setIsValid(bool isValid)
{
    if (isValid != _isValid) {
        _isValid = isValid;
        emit isValidChanged();
    }
}

void GimbalSerialSettings::setPort(int port)
{
    if (port != _port) {
        _port = port;
        emit portChanged();
    }
}

void GimbalSerialSettings::setProtocol(int protocol)
{
    if (protocol != _protocol) {
        _protocol = protocol;
        emit protocolChanged();
    }
}

void GimbalSerialSettings::setBaud(int baud)
{
    if (baud != _baud) {
        _baud = baud;
        emit baudChanged();
    }
}
