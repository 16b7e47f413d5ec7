#pragma once

#include "MrvBasicBattery.h"

// A power module the catalogue does not know: nothing is written, the page shows the battery's own fields.
class MrvAPMOtherBattery : public MrvBasicBattery
{
    Q_OBJECT

public:
    MrvAPMOtherBattery(int instance, Vehicle *vehicle, QObject *parent = nullptr)
        : MrvBasicBattery(QString(), instance, vehicle, parent)
    {
    }

    QString name() const override { return tr("Other"); }
    QString remoteName() const override { return QStringLiteral("other"); }
    int monitorType() const override { return 0; }
};
