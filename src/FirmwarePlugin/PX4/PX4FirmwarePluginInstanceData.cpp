/*
 * Tells that PX4 does not support the command setting the current mission item, and leaves the
 * answer for other commands unknown.
 */
#include "PX4FirmwarePluginInstanceData.h"

PX4FirmwarePluginInstanceData::PX4FirmwarePluginInstanceData(QObject *parent)
    : FirmwarePluginInstanceData(parent)
{
}

FirmwarePluginInstanceData::CommandSupport PX4FirmwarePluginInstanceData::anyVersionSupportsCommand(MAV_CMD command) const
{
    return command == MAV_CMD_DO_SET_MISSION_CURRENT ? CommandNotSupported : CommandSupportUnknown;
}
