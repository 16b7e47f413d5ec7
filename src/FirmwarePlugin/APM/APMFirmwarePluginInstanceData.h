#pragma once

#include "FirmwarePluginInstanceData.h"

#include <QtCore/QElapsedTimer>

// What the ArduPilot plug-in keeps per vehicle: what the vehicle answered to MAV_CMD_DO_REPOSITION, and how long
// ago its last BATTERY_STATUS and HOME_POSITION came (on a monotonic clock) for the stream watchdog.
class APMFirmwarePluginInstanceData : public FirmwarePluginInstanceData
{
    Q_OBJECT

public:
    explicit APMFirmwarePluginInstanceData(QObject *parent = nullptr);

    CommandSupport anyVersionSupportsCommand(MAV_CMD command) const override;

    bool repositionSupported = false;
    bool repositionUnsupported = false;

    void batteryStatusReceived() { _lastBatteryStatus.start(); }
    void homePositionReceived() { _lastHomePosition.start(); }
    /// Restarts both clocks.
    void streamsRequested();
    /// True when either report is older than limitMsecs.
    bool streamsStale(qint64 limitMsecs) const;

private:
    QElapsedTimer _lastBatteryStatus;
    QElapsedTimer _lastHomePosition;
};
