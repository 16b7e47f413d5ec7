/*
 * Keeps the last channel count for reading, but passes channel values on by signal alone, so a new
 * listener waits for the next update.
 */
#pragma once

#include "FactPanelController.h"

// Feeds the RC channel bars from the vehicle's RC input.
class RCChannelMonitorController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(int channelCount READ channelCount NOTIFY channelCountChanged)

public:
    explicit RCChannelMonitorController(QObject *parent = nullptr);

    int channelCount() const { return _channelCount; }

signals:
    void channelCountChanged(int channelCount);
    void channelRCValueChanged(int channel, int rcValue);

private slots:
    // The array is only read during the call.
    void _rcChannelsChanged(int channelCount, int *pwmValues);

private:
    int _channelCount = 0;
};
