#include "CompInfoEvents.h"

#include "Vehicle.h"

CompInfoEvents::CompInfoEvents(uint8_t compId_, Vehicle *vehicle_, QObject *parent)
    : CompInfo(4 /* COMP_METADATA_TYPE_EVENTS */, compId_, vehicle_, parent)
{
}

void CompInfoEvents::setJson(const QString &metadataJsonFileName)
{
    // Also with an empty name: the handler then reports that nothing could be loaded.
    if (vehicle) {
        vehicle->loadEventsMetadata(compId, metadataJsonFileName);
    }
}
