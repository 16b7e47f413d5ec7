/*
 * Holds the fixed contents of a custom command and sends them to a vehicle on request; after
 * construction nothing changes them.
 */
#include "MavlinkAction.h"

#include "Vehicle.h"

#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(MavlinkActionLog, "zvt.qmlcontrols.mavlinkaction")

MavlinkAction::MavlinkAction(QObject *parent)
    : QObject(parent)
{
}

MavlinkAction::MavlinkAction(const QString &label, const QString &description, int mavCmd, int compId, float param1,
                             float param2, float param3, float param4, float param5, float param6, float param7,
                             QObject *parent)
    : QObject(parent)
    , _label(label)
    , _description(description)
    , _mavCmd(mavCmd)
    , _compId(compId)
    , _params{param1, param2, param3, param4, param5, param6, param7}
{
}

MavlinkAction::~MavlinkAction() = default;

void MavlinkAction::sendTo(Vehicle *vehicle)
{
    if (!vehicle) {
        return;
    }
    // The command number is kept as a plain int and becomes a MAV_CMD only here. The parameters go
    // out in order, param1 from _params[0].
    vehicle->sendMavCommand(_compId, MAV_CMD(_mavCmd), true /* showError */, _params[0], _params[1], _params[2],
                            _params[3], _params[4], _params[5], _params[6]);
}
