/*
 * Shortens protocol intervals by one process-wide factor, which factor() takes from the
 * environment when first asked unless setFactor() has stored one before. The factor is atomic, so
 * timers on different threads can read it without a lock.
 */
#include "ZvtTimerScale.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
constexpr double kMinFactor = 0.01;
// Lies outside the accepted range, so no parsed or clamped factor can be mistaken for it.
constexpr double kUnset = -1;
std::atomic<double> s_factor{kUnset};
}

double ZvtTimerScale::parse(const QByteArray &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < kMinFactor || value > 1) {
        return 1;
    }
    return value;
}

double ZvtTimerScale::factor()
{
    double value = s_factor.load(std::memory_order_relaxed);
    if (value == kUnset) {
        value = parse(qgetenv("ZVT_TIMER_SCALE"));
        s_factor.store(value, std::memory_order_relaxed);
    }
    return value;
}

void ZvtTimerScale::setFactor(double factor)
{
    s_factor.store(std::isfinite(factor) ? std::clamp(factor, kMinFactor, 1.0) : 1.0, std::memory_order_relaxed);
}

qint64 ZvtTimerScale::ms(qint64 productMs)
{
    const double value = factor();
    // Zero and negative intervals pass through unscaled.
    if (value >= 1 || productMs <= 0) {
        return productMs;
    }
    // At a factor of 0.05, 1000 ms becomes 50 ms; at 0.01, 20 ms rounds to 0 and is raised to 1.
    return std::max<qint64>(1, std::llround(double(productMs) * value));
}

int ZvtTimerScale::ms(int productMs)
{
    return int(ms(qint64(productMs)));
}
