#pragma once

// The stick moves of a joystick calibration in transmitter mode 2 (yaw on axis 0, throttle 1, roll 2, pitch 3),
// for the tests that walk one on the calibration controller and on the page.
#include "ZvtTestSupport.h"

#include <QtCore/QDebug>
#include <QtCore/QString>
#include <QtTest/QtTest>

#include <array>
#include <functional>
#include <limits>

namespace JoystickCalibrationWalk {

/// The throttle axis of a calibration walk: where it rests, and its raw value when up and when down.
struct ThrottleTravel
{
    int rest;
    int up;
    int down;
};

/// Where each axis rests: the sticks centre, the throttle stays where it was left.
inline std::array<int, 4> rests(const ThrottleTravel &throttle)
{
    return {0, throttle.rest, 0, 0};
}

/// From the throttle-up step on, up to the last step or `steps` of them: moves each stick as the status asks, waits
/// until the status starts with the text of the step after it and lets the stick go back to rest; false, with a
/// warning, where a step did not come.
inline bool walkSticks(const std::function<void(int axis, int value)> &setAxis, const std::function<QString()> &status,
                       const ThrottleTravel &throttle, int steps = std::numeric_limits<int>::max())
{
    const std::array<int, 4> rest = rests(throttle);
    const struct { int axis; int value; const char *next; } moves[] = {
        {1, throttle.up, "Move the Throttle stick all the way down"},
        {1, throttle.down, "Move the Yaw stick all the way to the right"},
        {0, 32767, "Move the Yaw stick all the way to the left"},
        {0, -32768, "Move the Roll stick all the way to the right"},
        {2, 32767, "Move the Roll stick all the way to the left"},
        {2, -32768, "Move the Pitch stick all the way up"},
        {3, 32767, "Move the Pitch stick all the way down"},
        {3, -32768, "Allow the Pitch stick to move back to center"},
        {3, 0, "All settings have been captured"},
    };
    for (const auto &move : moves) {
        if (steps-- <= 0) {
            break;
        }
        setAxis(move.axis, move.value);
        if (!QTest::qWaitFor([&]() { return status().startsWith(QLatin1String(move.next)); }, ZvtTest::scaledMs(4000))) {
            qWarning() << "no step" << move.next << "after" << status();
            return false;
        }
        setAxis(move.axis, rest[size_t(move.axis)]);
    }
    return true;
}

} // namespace JoystickCalibrationWalk
