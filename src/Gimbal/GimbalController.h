#pragma once

#include <QtCore/QObject>

class Vehicle;

// A vehicle's gimbal protocol client. So far only the object the vehicle owns.
class GimbalController : public QObject
{
    Q_OBJECT

public:
    /// The vehicle is the parent.
    explicit GimbalController(Vehicle *vehicle);
    ~GimbalController() override;
};
