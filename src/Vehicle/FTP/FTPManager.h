#pragma once

#include <QtCore/QObject>

class Vehicle;
typedef struct __mavlink_message mavlink_message_t;

// The MAVLink FTP client of a vehicle. So far only the message hook the vehicle calls: no transfer is built in.
class FTPManager : public QObject
{
    Q_OBJECT

public:
    /// A child of the vehicle.
    explicit FTPManager(Vehicle *vehicle);
    ~FTPManager() override;

    /// Every message the vehicle accepts.
    void _mavlinkMessageReceived(const mavlink_message_t &message);

private:
    Vehicle *_vehicle = nullptr;
};
