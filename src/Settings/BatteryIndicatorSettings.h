#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// The toolbar battery indicator: percentage or voltage, and two charge levels kept ordered and in bounds
// (threshold1 17 to 99, threshold2 16 to 98, threshold1 above threshold2) after every change.
class BatteryIndicatorSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *valueDisplay READ valueDisplay CONSTANT)
    Q_PROPERTY(Fact *threshold1 READ threshold1 CONSTANT)
    Q_PROPERTY(Fact *threshold2 READ threshold2 CONSTANT)

public:
    explicit BatteryIndicatorSettings(QObject *parent = nullptr);

    static constexpr int kThreshold1Min = 17;
    static constexpr int kThreshold1Max = 99;
    static constexpr int kThreshold2Min = 16;
    static constexpr int kThreshold2Max = kThreshold1Max - 1;

    Fact *valueDisplay() { return _settingsFact(QStringLiteral("valueDisplay")); }
    Fact *threshold1();
    Fact *threshold2();

    Q_INVOKABLE void setThreshold1(int value);
    Q_INVOKABLE void setThreshold2(int value);

private:
    void _createThresholds();
    void _repairStoredThresholds();
    void _threshold1Changed(const QVariant &value);
    void _threshold2Changed(const QVariant &value);

    SettingsFact *_threshold1 = nullptr;
    SettingsFact *_threshold2 = nullptr;
    bool _adjusting = false;
};
