/*
 * Provides the battery kind that switches a monitor off by parameter, with a translated name for
 * display.
 */
#pragma once

#include "MrvBasicBattery.h"

// No battery monitor: monitor type 0 ("Disabled").
class MrvAPMNoneBattery : public MrvBasicBattery
{
    Q_OBJECT

public:
    MrvAPMNoneBattery(int instance, Vehicle *vehicle, QObject *parent = nullptr);

    QString name() const override { return tr("None"); }
    int monitorType() const override { return 0; }
};
