#include "AutoPilotPlugin.h"

AutoPilotPlugin::AutoPilotPlugin(Vehicle * /*vehicle*/, QObject *parent)
    : QObject(parent)
{
}

AutoPilotPlugin::~AutoPilotPlugin() = default;
