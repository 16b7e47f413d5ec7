/*
 * Binds the planning options to the "PlanView" settings group.
 */
#include "PlanViewSettings.h"

PlanViewSettings::PlanViewSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("PlanView"), QStringLiteral("PlanView"), parent)
{
    _registerQmlType<PlanViewSettings>("PlanViewSettings");
}
