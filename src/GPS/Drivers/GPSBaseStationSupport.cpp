#include "GPSBaseStationSupport.h"

GPSBaseStationSupport::GPSBaseStationSupport(GPSCallbackPtr callback, void *callbackUser)
    : GPSHelper(callback, callbackUser)
{
}

void GPSBaseStationSupport::setSurveyInSpecs(uint32_t accuracyLimit, uint32_t minDuration)
{
    _baseMode = BaseMode::SurveyIn;
    _surveyInAccuracyLimit = accuracyLimit;
    _surveyInMinDuration = minDuration;
}

void GPSBaseStationSupport::setBasePosition(double latitude, double longitude, float altitude, float accuracy)
{
    _baseMode = BaseMode::FixedPosition;
    _fixedLatitude = latitude;
    _fixedLongitude = longitude;
    _fixedAltitude = altitude;
    _fixedPositionAccuracy = accuracy;
}
