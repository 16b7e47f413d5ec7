/*
 * Tracks for one vehicle the age of two reports; both clocks start at construction, so a new
 * vehicle is not stale at once.
 */
#include "APMFirmwarePluginInstanceData.h"

APMFirmwarePluginInstanceData::APMFirmwarePluginInstanceData(QObject *parent)
    : FirmwarePluginInstanceData(parent)
{
    // QElapsedTimer::elapsed() is undefined before start(), so both clocks must run before
    // streamsStale reads them.
    streamsRequested();
}

FirmwarePluginInstanceData::CommandSupport APMFirmwarePluginInstanceData::anyVersionSupportsCommand(MAV_CMD command) const
{
    return command == MAV_CMD_DO_SET_MISSION_CURRENT ? CommandSupported : CommandSupportUnknown;
}

void APMFirmwarePluginInstanceData::streamsRequested()
{
    _lastBatteryStatus.start();
    _lastHomePosition.start();
}

bool APMFirmwarePluginInstanceData::streamsStale(qint64 limitMsecs) const
{
    return _lastBatteryStatus.elapsed() > limitMsecs || _lastHomePosition.elapsed() > limitMsecs;
}
