#pragma once

#include "FirmwarePluginInstanceData.h"

// What the PX4 plug-in keeps per vehicle: whether the old-firmware warning was shown, and that PX4 sets the
// current mission item by message, not by command.
class PX4FirmwarePluginInstanceData : public FirmwarePluginInstanceData
{
    Q_OBJECT

public:
    explicit PX4FirmwarePluginInstanceData(QObject *parent = nullptr);

    CommandSupport anyVersionSupportsCommand(MAV_CMD command) const override;

    /// Set once the old-firmware warning has been shown for the vehicle.
    bool versionNotified() const { return _versionNotified; }
    void setVersionNotified() { _versionNotified = true; }

private:
    bool _versionNotified = false;
};
