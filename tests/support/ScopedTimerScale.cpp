/*
 * Sets the timer factor in this process and in the environment that child processes inherit, then
 * restores both on destruction.
 */
#include "ScopedTimerScale.h"

#include "ZvtTimerScale.h"

#include <QtCore/QtGlobal>

namespace {
constexpr const char *kVariable = "ZVT_TIMER_SCALE";
}

ScopedTimerScale::ScopedTimerScale(double factor)
    : _previous(ZvtTimerScale::factor())
    , _previousEnvironment(qgetenv(kVariable))
    , _hadEnvironment(qEnvironmentVariableIsSet(kVariable))
{
    // Set first, so that the environment receives the factor read back from ZvtTimerScale.
    ZvtTimerScale::setFactor(factor);
    // The simulated vehicle reads its factor from the environment it starts with.
    qputenv(kVariable, QByteArray::number(ZvtTimerScale::factor(), 'g', 6));
}

double ScopedTimerScale::shortFactor()
{
    return ZvtTimerScale::parse(qgetenv("ZVT_TEST_SHORT_TIMER_SCALE"));
}

ScopedTimerScale::~ScopedTimerScale()
{
    ZvtTimerScale::setFactor(_previous);
    // qgetenv gives an empty array for both an unset and an empty variable; the flag tells them
    // apart.
    if (_hadEnvironment) {
        qputenv(kVariable, _previousEnvironment);
    } else {
        qunsetenv(kVariable);
    }
}
