/*
 * Loads the inherited group at construction with three parameters, both CAN port drivers at 1 and
 * then the monitor type; for instance 2 the last is BATT2_MONITOR = 8.
 */
#include "MrvAPMCANBattery.h"

#include "MrvParameterGroup.h"

MrvAPMCANBattery::MrvAPMCANBattery(const QString &name, const QString &image, int instance, Vehicle *vehicle,
                                   QObject *parent)
    : MrvBasicBattery(image, instance, vehicle, parent)
    , _name(name)
{
    // monitorType() is virtual, yet here in the constructor it resolves to this class's 8.
    MrvParameterGroup *group = parameterGroup();
    (void)group->addPostRefreshParameter(QStringLiteral("CAN_P1_DRIVER"), QVariant(1.0f));
    (void)group->addPostRefreshParameter(QStringLiteral("CAN_P2_DRIVER"), QVariant(1.0f));
    (void)group->addPostRefreshParameter(parameterName(QStringLiteral("MONITOR")), QVariant(int(monitorType())));
}
