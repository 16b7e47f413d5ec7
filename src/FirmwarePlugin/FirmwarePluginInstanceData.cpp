/*
 * Combines a plug-in's fixed verdict on a command with what was learned from the vehicle.
 */
#include "FirmwarePluginInstanceData.h"

FirmwarePluginInstanceData::FirmwarePluginInstanceData(QObject *parent)
    : QObject(parent)
{
}

FirmwarePluginInstanceData::CommandSupport FirmwarePluginInstanceData::anyVersionSupportsCommand(MAV_CMD /*command*/) const
{
    return CommandSupportUnknown;
}

FirmwarePluginInstanceData::CommandSupport FirmwarePluginInstanceData::commandSupported(MAV_CMD command) const
{
    // A fixed CommandSupported is not passed on: without a learned entry the result stays
    // CommandSupportUnknown.
    if (anyVersionSupportsCommand(command) == CommandNotSupported) {
        return CommandNotSupported;
    }
    return _learnedCommandSupport.value(command, CommandSupportUnknown);
}
