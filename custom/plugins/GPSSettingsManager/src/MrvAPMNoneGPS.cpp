/*
 * Fills the setup group for an empty slot; it adds no position or yaw-source entries, so those
 * stay untouched.
 */
#include "MrvAPMNoneGPS.h"

#include "MrvParameter.h"
#include "MrvParameterGroup.h"

MrvAPMNoneGPS::MrvAPMNoneGPS(int instance, Vehicle *vehicle, QObject *parent)
    : MrvAPMGPS(instance, vehicle, parent)
{
    MrvParameterGroup *group = setupGroup();
    addTypeParameter(group, 0);
    group->addParameter(movingBaselineTypeName(instance, vehicle), 0, MrvParameter::Assign, true, false, true);
}
