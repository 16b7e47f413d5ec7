/*
 * Adds the sensor type to the group made by the base constructors, which have finished by the time
 * this constructor's body runs.
 */
#pragma once

#include "MrvAPMAirspeed.h"

// The I2C MS4525 sensor: ARSPD_TYPE 1.
class MrvMS4525Airspeed : public MrvAPMAirspeed
{
    Q_OBJECT

public:
    MrvMS4525Airspeed(int instance, Vehicle *vehicle, QObject *parent = nullptr)
        : MrvAPMAirspeed(instance, vehicle, parent)
    {
        addEntry(QStringLiteral("ARSPD_TYPE"), 1);
    }

    QString name() const override { return QStringLiteral("MS4525"); }
    QString image() const override { return imagePath(QStringLiteral("MS4525.png")); }
};
