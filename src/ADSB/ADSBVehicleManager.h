#pragma once

#include <QtCore/QObject>

typedef struct __mavlink_message mavlink_message_t;

// The ADS-B traffic around the station. So far no traffic list: messages are only looked at.
class ADSBVehicleManager : public QObject
{
    Q_OBJECT

public:
    /// The one instance, created on first use; deleted with the application object.
    static ADSBVehicleManager *instance();

    /// Takes ADSB_VEHICLE messages into the traffic list and ignores the others.
    void mavlinkMessageReceived(const mavlink_message_t &message);

private:
    ADSBVehicleManager();
};
