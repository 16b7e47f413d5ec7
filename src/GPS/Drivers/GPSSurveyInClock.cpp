/*
 * Counts whole seconds from times the caller passes in; a start time of 0 marks a stopped clock,
 * so start() stores 1 in its place.
 */
#include "GPSSurveyInClock.h"

void GPSSurveyInClock::start(uint64_t nowUs)
{
    _startUs = nowUs ? nowUs : 1;
    _duration = 0;
}

bool GPSSurveyInClock::tick(uint64_t nowUs)
{
    if (!_startUs) {
        return false;
    }
    // Started at 5000000, a tick at 7900000 reports 2 and one at 7950000 nothing new. A time
    // before the start counts as 0 seconds.
    const uint32_t seconds = nowUs > _startUs ? uint32_t((nowUs - _startUs) / 1000000) : 0;
    if (seconds == _duration) {
        return false;
    }
    _duration = seconds;
    return true;
}

SurveyInStatus GPSSurveyInClock::status(bool active, bool valid, double latitude, double longitude, float altitude) const
{
    SurveyInStatus status;
    status.latitude = latitude;
    status.longitude = longitude;
    status.altitude = altitude;
    status.mean_accuracy = 0;
    status.duration = _duration;
    status.flags = (valid ? SurveyInStatus::Valid : 0) | (active ? SurveyInStatus::Active : 0);
    return status;
}
