#pragma once

#include "GPSHelper.h"

// The base-station settings every receiver driver shares: survey-in limits or a fixed base position, written by
// the owner after construction and before configure.
class GPSBaseStationSupport : public GPSHelper
{
public:
    enum class BaseMode : uint8_t { SurveyIn = 0, FixedPosition = 1 };

    GPSBaseStationSupport(GPSCallbackPtr callback, void *callbackUser);

    /// accuracyLimit in 0.1 mm, minDuration in seconds.
    void setSurveyInSpecs(uint32_t accuracyLimit, uint32_t minDuration);
    /// WGS-84 degrees, metres, accuracy in millimetres.
    void setBasePosition(double latitude, double longitude, float altitude, float accuracy);

    BaseMode baseMode() const { return _baseMode; }

protected:
    BaseMode _baseMode = BaseMode::SurveyIn;
    uint32_t _surveyInAccuracyLimit = 0;
    uint32_t _surveyInMinDuration = 0;
    double _fixedLatitude = 0;
    double _fixedLongitude = 0;
    float _fixedAltitude = 0;
    float _fixedPositionAccuracy = 0;
};
