/*
 * Answers both set-up questions with nothing: no components and no prerequisite.
 */
#include "GenericAutoPilotPlugin.h"

GenericAutoPilotPlugin::GenericAutoPilotPlugin(Vehicle *vehicle, QObject *parent)
    : AutoPilotPlugin(vehicle, parent)
{
}

const QVariantList &GenericAutoPilotPlugin::vehicleComponents()
{
    // Static because the method returns a reference, which a local list would leave dangling.
    static const QVariantList s_empty;
    return s_empty;
}

QString GenericAutoPilotPlugin::prerequisiteSetup(VehicleComponent * /*component*/) const
{
    return QString();
}
