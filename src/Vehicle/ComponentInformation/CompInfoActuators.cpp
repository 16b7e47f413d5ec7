/*
 * Passes the actuator metadata file on to the vehicle; without a vehicle or a file name it does
 * nothing.
 */
#include "CompInfoActuators.h"

#include "Vehicle.h"

CompInfoActuators::CompInfoActuators(uint8_t compId_, Vehicle *vehicle_, QObject *parent)
    : CompInfo(5 /* COMP_METADATA_TYPE_ACTUATORS */, compId_, vehicle_, parent)
{
}

void CompInfoActuators::setJson(const QString &metadataJsonFileName)
{
    if (vehicle && !metadataJsonFileName.isEmpty()) {
        vehicle->loadActuatorMetadata(metadataJsonFileName);
    }
}
