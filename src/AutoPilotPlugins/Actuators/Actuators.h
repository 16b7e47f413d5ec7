#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class Vehicle;

// The actuator configuration model of one vehicle. So far only the object the vehicle makes when its actuator
// metadata arrives.
class Actuators : public QObject
{
    Q_OBJECT

public:
    Actuators(Vehicle *vehicle, QObject *parent);
    ~Actuators() override;

    /// Takes the actuator metadata file of the vehicle; nothing reads it yet.
    void loadMetadataFile(const QString &fileName);
};
