#pragma once

#include "MrvAPMAirspeed.h"

// A DroneCAN airspeed sensor: both CAN ports on the first driver, DroneCAN on both drivers, ARSPD_TYPE 8.
class MrvPavoAPMAirspeed : public MrvAPMAirspeed
{
    Q_OBJECT

public:
    MrvPavoAPMAirspeed(int instance, Vehicle *vehicle, QObject *parent = nullptr)
        : MrvAPMAirspeed(instance, vehicle, parent)
    {
        addEntry(QStringLiteral("CAN_P1_DRIVER"), 1);
        addEntry(QStringLiteral("CAN_P2_DRIVER"), 1);
        addEntry(QStringLiteral("CAN_D1_PROTOCOL"), 1);
        addEntry(QStringLiteral("CAN_D2_PROTOCOL"), 1);
        addEntry(QStringLiteral("ARSPD_TYPE"), 8);
    }

    QString name() const override { return QStringLiteral("Pavo"); }
    QString image() const override { return imagePath(QStringLiteral("Pavo.png")); }
};
