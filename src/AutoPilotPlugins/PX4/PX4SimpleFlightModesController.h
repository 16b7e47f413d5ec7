#pragma once

#include "FactPanelController.h"

#include <QtCore/QVariantList>

// The PX4 flight-mode page's controller: which of the six mode slots the mode switch selects, from the vehicle's
// RC channel values, divided as the autopilot divides the channel range.
class PX4SimpleFlightModesController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(int activeFlightMode READ activeFlightMode NOTIFY activeFlightModeChanged)
    Q_PROPERTY(int channelCount MEMBER _channelCount CONSTANT)
    Q_PROPERTY(QVariantList rcChannelValues MEMBER _rcChannelValues NOTIFY rcChannelValuesChanged)

public:
    explicit PX4SimpleFlightModesController(QObject *parent = nullptr);

    int activeFlightMode() const { return _activeFlightMode; }

    /// The slot 1..6 that a PWM value selects on a channel of this range and dead zone (rev -1 reversed).
    static int modeSlot(int pwm, int rev, int min, int max, int trim, int dz);

signals:
    void activeFlightModeChanged(int activeFlightMode);
    void rcChannelValuesChanged();

public slots:
    void _rcChannelsChanged(int channelCount, int *pwmValues);

private:
    int _activeFlightMode = 0;
    int _channelCount = 18;
    QVariantList _rcChannelValues;
};
