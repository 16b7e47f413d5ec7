/*
 * Differs from the MS4525 kind in the type value written, 3 instead of 1, and in the name and
 * image it reports.
 */
#pragma once

#include "MrvAPMAirspeed.h"

// The I2C MS5525 sensor: ARSPD_TYPE 3.
class MrvMS5525Airspeed : public MrvAPMAirspeed
{
    Q_OBJECT

public:
    MrvMS5525Airspeed(int instance, Vehicle *vehicle, QObject *parent = nullptr)
        : MrvAPMAirspeed(instance, vehicle, parent)
    {
        addEntry(QStringLiteral("ARSPD_TYPE"), 3);
    }

    QString name() const override { return QStringLiteral("MS5525"); }
    QString image() const override { return imagePath(QStringLiteral("MS5525.png")); }
};
