#pragma once

#include <QtCore/QtGlobal>

// One factor for the station's protocol timers: command retries, mission, parameter and FTP time-outs, link
// loss, event and component-information waits, auto-connect and replay pacing. It is 1 in the product. A test
// shortens every such timer at once by setting ZVT_TIMER_SCALE (0.01 to 1) in the environment of its process,
// which the station processes and the simulated vehicle it starts inherit.
class ZvtTimerScale
{
public:
    /// The factor, read from ZVT_TIMER_SCALE on first use; 1 when unset or not a number in [0.01, 1].
    static double factor();
    /// Replaces the factor for this process (clamped to [0.01, 1]).
    static void setFactor(double factor);

    /// A protocol interval of productMs milliseconds as this process runs it: never below 1 ms.
    static int ms(int productMs);
    static qint64 ms(qint64 productMs);

    /// Parses a factor the way ZVT_TIMER_SCALE is read: 1 for anything outside [0.01, 1].
    static double parse(const QByteArray &text);
};
