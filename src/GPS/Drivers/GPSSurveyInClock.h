#pragma once

#include "GPSDriverRecords.h"

#include <cstdint>

// The elapsed time of a survey-in the receiver runs on its own, reported once per whole second.
class GPSSurveyInClock
{
public:
    /// Starts at duration 0.
    void start(uint64_t nowUs);
    void stop() { _startUs = 0; }
    bool running() const { return _startUs != 0; }
    /// The last reported duration in seconds.
    uint32_t duration() const { return _duration; }
    /// True when the whole seconds since the start changed since the last report (the new value is kept).
    bool tick(uint64_t nowUs);
    /// A status with these values, mean accuracy 0 and the last reported duration.
    SurveyInStatus status(bool active, bool valid, double latitude, double longitude, float altitude) const;

private:
    uint64_t _startUs = 0;
    uint32_t _duration = 0;
};
