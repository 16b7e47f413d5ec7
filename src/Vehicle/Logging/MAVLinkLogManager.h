#pragma once

#include <QtCore/QObject>

class Vehicle;

// A vehicle's onboard log streaming. So far only the object the vehicle owns and offers to QML.
class MAVLinkLogManager : public QObject
{
    Q_OBJECT

public:
    explicit MAVLinkLogManager(Vehicle *vehicle, QObject *parent = nullptr);
    ~MAVLinkLogManager() override;
};
