/*
 * Puts a single parameter in the inherited group: the instance's MONITOR at 0, BATT2_MONITOR for
 * instance 2.
 */
#include "MrvAPMNoneBattery.h"

#include "MrvParameterGroup.h"

MrvAPMNoneBattery::MrvAPMNoneBattery(int instance, Vehicle *vehicle, QObject *parent)
    : MrvBasicBattery(QString(), instance, vehicle, parent)
{
    (void)parameterGroup()->addPostRefreshParameter(parameterName(QStringLiteral("MONITOR")), QVariant(int(monitorType())));
}
