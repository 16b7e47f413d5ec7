#pragma once

#include "MrvAPMAutoGPS.h"

// A serial-port receiver that can form a moving-baseline pair: the base (GPS type 17) or the rover (18); the
// vehicle matches with either role of its slot or with auto detection.
class MrvAPMDualableAutoGPS : public MrvAPMAutoGPS
{
    Q_OBJECT

public:
    MrvAPMDualableAutoGPS(const QString &name, const QString &image, int instance, Vehicle *vehicle,
                          QObject *parent = nullptr);

    bool isMatch() override;
    int baseGPSType() const override { return 17; }
    int roverGPSType() const override { return 18; }

    /// Whether a - e is negligible against the smaller of the two: relative 1e-5.
    static bool nearlyEqual(double a, double e);
};
