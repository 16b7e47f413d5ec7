#pragma once

#include <QtCore/QObject>

// One vehicle. So far only what the settings call.
class Vehicle : public QObject
{
    Q_OBJECT

public:
    explicit Vehicle(QObject *parent = nullptr);

    /// Asks the vehicle to send a MAVLink data stream at rateHz (REQUEST_DATA_STREAM on its primary link).
    void requestDataStream(int stream, quint16 rateHz, bool sendMultiple = true);
};
