#include "JniMessenger.h"

JniMessenger::JniMessenger(QObject *parent)
    : QObject(parent)
{
}

void JniMessenger::printFromJava(const QString &) {}
void JniMessenger::startBluetoothScanner() {}
void JniMessenger::stopBluetoothScanner() {}
void JniMessenger::startWiFiBeaconScanner() {}
void JniMessenger::stopWiFiBeaconScanner() {}
void JniMessenger::startWiFiNaNScanner() {}
void JniMessenger::stopWiFiNaNScanner() {}
