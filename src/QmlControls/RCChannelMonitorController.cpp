/*
 * Turns the vehicle's RC updates into one signal per channel, after a count signal when the number
 * of channels has changed. The connection is made in the constructor, so a controller built
 * without a vehicle emits nothing.
 */
#include "RCChannelMonitorController.h"

#include "Vehicle.h"

#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(RCChannelMonitorControllerLog, "zvt.qmlcontrols.rcchannelmonitorcontroller")

RCChannelMonitorController::RCChannelMonitorController(QObject *parent)
    : FactPanelController(parent)
{
    if (auto *vehicle = qobject_cast<Vehicle *>(this->vehicle())) {
        connect(vehicle, &Vehicle::rcChannelsChanged, this, &RCChannelMonitorController::_rcChannelsChanged);
    }
}

void RCChannelMonitorController::_rcChannelsChanged(int channelCount, int *pwmValues)
{
    const int count = qMin(channelCount, int(Vehicle::maxRcChannels));
    for (int channel = 0; channel < count; channel++) {
        if (_channelCount != channelCount) {
            _channelCount = channelCount;
            emit channelCountChanged(channelCount);
        }
        // An entry of -1 is skipped: 1500, -1, 1200 gives signals for channels 0 and 2 only.
        if (pwmValues[channel] != -1) {
            emit channelRCValueChanged(channel, pwmValues[channel]);
        }
    }
}
