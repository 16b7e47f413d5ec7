#include "MrvAPMAnalogBattery.h"

#include "MrvParameter.h"
#include "MrvParameterGroup.h"

MrvAPMAnalogBattery::MrvAPMAnalogBattery(const QString &name, const QString &image, int instance, Vehicle *vehicle,
                                         QObject *parent)
    : MrvBasicBattery(image, instance, vehicle, parent)
    , _name(name)
{
    MrvParameterGroup *group = parameterGroup();
    _monitor = group->addPostRefreshParameter(parameterName(QStringLiteral("MONITOR")), QVariant(int(monitorType())));
    _voltageMultiplier = group->addPostRefreshParameter(parameterName(QStringLiteral("VOLT_MULT")),
                                                        QVariant(defaultVoltageMultiplier), MrvParameter::Assign,
                                                        true /* ignoreIfMissing */, true /* skipWrite */,
                                                        true /* skipVerify */);
    _ampsPerVolt = group->addPostRefreshParameter(parameterName(QStringLiteral("AMP_PERVLT")), QVariant(defaultAmpsPerVolt),
                                                  MrvParameter::Assign, true, true, true);
}

void MrvAPMAnalogBattery::setMultipliers(float voltageMultiplier, float ampsPerVolt)
{
    _voltageMultiplier->setValue(QVariant(voltageMultiplier));
    _ampsPerVolt->setValue(QVariant(ampsPerVolt));
}

int MrvAPMAnalogBattery::setup(int timeoutMs)
{
    _monitor->setEnabled(true);
    _voltageMultiplier->setEnabled(monitorReady());
    _ampsPerVolt->setEnabled(monitorReady());
    return MrvBasicBattery::setup(timeoutMs);
}
