/*
 * Makes the automatic connection settings available to C++ and QML as Facts, each looked up by its
 * name when its getter is called. The object only holds the choices; opening links is left to the
 * code that reads them. Old values are moved over during construction, so no getter can run on an
 * object that has not yet been through that step.
 */
#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// Which devices the link manager connects to by itself, the ports of the auto-connect UDP link and the source
// of the station's own NMEA position. Settings of older versions stored under "LinkManager" move here.
class AutoConnectSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *autoConnectUDP READ autoConnectUDP CONSTANT)
    Q_PROPERTY(Fact *autoConnectPixhawk READ autoConnectPixhawk CONSTANT)
    Q_PROPERTY(Fact *autoConnectSiKRadio READ autoConnectSiKRadio CONSTANT)
    Q_PROPERTY(Fact *autoConnectRTKGPS READ autoConnectRTKGPS CONSTANT)
    Q_PROPERTY(Fact *autoConnectLibrePilot READ autoConnectLibrePilot CONSTANT)
    Q_PROPERTY(Fact *autoConnectNmeaPort READ autoConnectNmeaPort CONSTANT)
    Q_PROPERTY(Fact *autoConnectNmeaBaud READ autoConnectNmeaBaud CONSTANT)
    Q_PROPERTY(Fact *autoConnectZeroConf READ autoConnectZeroConf CONSTANT)
    Q_PROPERTY(Fact *udpListenPort READ udpListenPort CONSTANT)
    Q_PROPERTY(Fact *udpTargetHostIP READ udpTargetHostIP CONSTANT)
    Q_PROPERTY(Fact *udpTargetHostPort READ udpTargetHostPort CONSTANT)
    Q_PROPERTY(Fact *nmeaUdpPort READ nmeaUdpPort CONSTANT)

public:
    // Construction has a side effect on the settings file, namely the move of the old group, so it
    // is more than a cheap allocation.
    explicit AutoConnectSettings(QObject *parent = nullptr);

    // The string has to match the name of the setting letter by letter, as the compiler cannot
    // check it.
    Fact *autoConnectUDP() { return _settingsFact(QStringLiteral("autoConnectUDP")); }
    Fact *autoConnectPixhawk() { return _settingsFact(QStringLiteral("autoConnectPixhawk")); }
    Fact *autoConnectSiKRadio() { return _settingsFact(QStringLiteral("autoConnectSiKRadio")); }
    Fact *autoConnectRTKGPS() { return _settingsFact(QStringLiteral("autoConnectRTKGPS")); }
    Fact *autoConnectLibrePilot() { return _settingsFact(QStringLiteral("autoConnectLibrePilot")); }
    Fact *autoConnectNmeaPort() { return _settingsFact(QStringLiteral("autoConnectNmeaPort")); }
    Fact *autoConnectNmeaBaud() { return _settingsFact(QStringLiteral("autoConnectNmeaBaud")); }
    Fact *autoConnectZeroConf() { return _settingsFact(QStringLiteral("autoConnectZeroConf")); }
    Fact *udpListenPort() { return _settingsFact(QStringLiteral("udpListenPort")); }
    // Address and port are two separate facts, so changing both reaches an observer as two
    // changes, with a mix of old and new in between.
    Fact *udpTargetHostIP() { return _settingsFact(QStringLiteral("udpTargetHostIP")); }
    Fact *udpTargetHostPort() { return _settingsFact(QStringLiteral("udpTargetHostPort")); }
    Fact *nmeaUdpPort() { return _settingsFact(QStringLiteral("nmeaUdpPort")); }
};
