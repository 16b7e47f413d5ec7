#pragma once

// The base-station settings handed to the receiver thread, read once per start.
struct RtkBaseSettings
{
    double surveyInAccuracyLimit = 3.0; ///< m
    int surveyInMinDuration = 30;       ///< s
    bool useFixedBasePosition = false;
    double fixedLatitude = 0;           ///< degrees
    double fixedLongitude = 0;          ///< degrees
    float fixedAltitude = 0;            ///< m (WGS84)
    float fixedAccuracy = 0;            ///< m
};
