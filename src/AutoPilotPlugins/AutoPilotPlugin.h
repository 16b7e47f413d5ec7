#pragma once

#include <QtCore/QObject>

class Vehicle;

// The setup plug-in of one vehicle. So far only the object the vehicle owns.
class AutoPilotPlugin : public QObject
{
    Q_OBJECT

public:
    AutoPilotPlugin(Vehicle *vehicle, QObject *parent);
    ~AutoPilotPlugin() override;
};
