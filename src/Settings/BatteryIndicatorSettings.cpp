/*
 * Keeps the two charge thresholds valid however they are changed. The facts are fetched on first
 * use, repaired if the stored pair is invalid, and only then watched. A change made directly on a
 * fact arrives in a slot that passes it to the matching setter, and the setter applies a rule
 * until the value settles, with _adjusting keeping its own writes from coming back in.
 */
#include "BatteryIndicatorSettings.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QScopedValueRollback>

#include <algorithm>

ZVT_LOGGING_CATEGORY(BatteryIndicatorSettingsLog, "zvt.settings.batteryindicatorsettings")

namespace {

// One pass of the rules for each threshold, given the other one (already within its bounds).
int threshold1Rule(int value, int threshold2)
{
    // The test uses the lower bound of threshold2, so 16 itself is not caught here but ends up as
    // threshold2 + 1 below.
    if (value < BatteryIndicatorSettings::kThreshold2Min) {
        return BatteryIndicatorSettings::kThreshold1Min;
    }
    if (value > BatteryIndicatorSettings::kThreshold1Max) {
        return BatteryIndicatorSettings::kThreshold1Max;
    }
    // With threshold2 at 40, an input of 30 becomes 41. An input of 5 takes three passes: 17, then
    // 41, then 41 again. As threshold2 is at most 98, the sum never exceeds 99.
    return value > threshold2 ? value : threshold2 + 1;
}

int threshold2Rule(int value, int threshold1)
{
    if (value < BatteryIndicatorSettings::kThreshold2Min) {
        return BatteryIndicatorSettings::kThreshold2Min;
    }
    // No upper test is needed: threshold1 is at most 99, so the result is at most 98. With
    // threshold1 at 60, an input of 80 becomes 59.
    return value < threshold1 ? value : threshold1 - 1;
}

// Repeats the rule until a pass changes nothing, writing each new value as the fact's raw value.
template<typename Rule>
void applyRule(Fact *fact, int value, int other, Rule rule)
{
    // Each rule settles in at most three passes; the bound only guards against a rule that would not.
    for (int pass = 0; pass < 8; pass++) {
        const int next = rule(value, other);
        // When a slot led here, the fact already holds the value, so an accepted value is not
        // written twice.
        if (fact->rawValue().toInt() != next) {
            fact->setRawValue(next);
        }
        if (next == value) {
            return;
        }
        value = next;
    }
}

} // namespace

BatteryIndicatorSettings::BatteryIndicatorSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("BatteryIndicator"), QStringLiteral("BatteryIndicator"), parent)
{
    _registerQmlType<BatteryIndicatorSettings>("BatteryIndicatorSettings");
}

Fact *BatteryIndicatorSettings::threshold1()
{
    _createThresholds();
    return _threshold1;
}

Fact *BatteryIndicatorSettings::threshold2()
{
    _createThresholds();
    return _threshold2;
}

void BatteryIndicatorSettings::_createThresholds()
{
    if (_threshold1) {
        return;
    }
    // Both at once: each rule reads the other threshold.
    _threshold1 = _settingsFact(QStringLiteral("threshold1"));
    _threshold2 = _settingsFact(QStringLiteral("threshold2"));
    // Must come before the connections, so that the repair does not trigger the slots.
    _repairStoredThresholds();
    connect(_threshold1, &Fact::rawValueChanged, this, &BatteryIndicatorSettings::_threshold1Changed);
    connect(_threshold2, &Fact::rawValueChanged, this, &BatteryIndicatorSettings::_threshold2Changed);
}

void BatteryIndicatorSettings::_repairStoredThresholds()
{
    const int stored1 = _threshold1->rawValue().toInt();
    const int stored2 = _threshold2->rawValue().toInt();
    const int repaired2 = std::clamp(stored2, kThreshold2Min, kThreshold2Max);
    int repaired1 = std::clamp(stored1, kThreshold1Min, kThreshold1Max);
    // Threshold2 wins a conflict: a stored pair of 20 and 50 becomes 51 and 50.
    if (repaired1 <= repaired2) {
        repaired1 = repaired2 + 1;
    }
    if (repaired1 != stored1 || repaired2 != stored2) {
        qCWarning(BatteryIndicatorSettingsLog) << "Stored thresholds" << stored1 << stored2 << "out of order or bounds,"
                                               << "now" << repaired1 << repaired2;
        _threshold2->setRawValue(repaired2);
        _threshold1->setRawValue(repaired1);
    }
}

void BatteryIndicatorSettings::_threshold1Changed(const QVariant &value)
{
    if (!_adjusting) {
        setThreshold1(value.toInt());
    }
}

void BatteryIndicatorSettings::_threshold2Changed(const QVariant &value)
{
    if (!_adjusting) {
        setThreshold2(value.toInt());
    }
}

void BatteryIndicatorSettings::setThreshold1(int value)
{
    // Needed first, since both pointers are null until then.
    _createThresholds();
    QScopedValueRollback<bool> adjusting(_adjusting, true);
    applyRule(_threshold1, value, _threshold2->rawValue().toInt(), threshold1Rule);
}

void BatteryIndicatorSettings::setThreshold2(int value)
{
    _createThresholds();
    QScopedValueRollback<bool> adjusting(_adjusting, true);
    applyRule(_threshold2, value, _threshold1->rawValue().toInt(), threshold2Rule);
}
