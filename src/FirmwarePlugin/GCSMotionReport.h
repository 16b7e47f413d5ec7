#pragma once

#include <cstdint>

// The ground station's own position and motion, as the follow-me reporter hands it to a vehicle's firmware
// plug-in.
struct GCSMotionReport
{
    int32_t lat_int = 0; ///< degrees x 1e7
    int32_t lon_int = 0; ///< degrees x 1e7
    double altMetersAMSL = 0;
    double headingDegrees = 0;
    double vxMetersPerSec = 0;
    double vyMetersPerSec = 0;
    double vzMetersPerSec = 0;
    double pos_std_dev[3] = {0, 0, 0}; ///< horizontal, horizontal, vertical accuracy
};
