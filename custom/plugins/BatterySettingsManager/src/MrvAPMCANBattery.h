#pragma once

#include "MrvBasicBattery.h"

// A DroneCAN power module: the first CAN driver on both CAN ports and monitor type 8 ("DroneCAN-BatteryInfo").
class MrvAPMCANBattery : public MrvBasicBattery
{
    Q_OBJECT

public:
    MrvAPMCANBattery(const QString &name, const QString &image, int instance, Vehicle *vehicle,
                     QObject *parent = nullptr);

    QString name() const override { return _name; }
    int monitorType() const override { return 8; }
    bool isCAN() const override { return true; }

private:
    QString _name;
};
