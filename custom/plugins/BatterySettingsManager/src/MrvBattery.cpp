/*
 * Creates the parameter group a battery kind fills and forms its parameter names: MONITOR becomes
 * BATT_MONITOR for instance 1, BATT2_MONITOR for instance 2.
 */
#include "MrvBattery.h"

#include "MrvParameterGroup.h"

MrvBattery::MrvBattery(const QString &image, int instance, Vehicle *vehicle, QObject *parent)
    : MrvBasicPeripheral(instance, vehicle, parent)
    , _image(image)
    , _group(new MrvParameterGroup(this))
{
}

QString MrvBattery::parameterName(int instance, const QString &suffix)
{
    if (instance < 2) {
        return QStringLiteral("BATT_%1").arg(suffix);
    }
    return QStringLiteral("BATT%1_%2").arg(instance).arg(suffix);
}
