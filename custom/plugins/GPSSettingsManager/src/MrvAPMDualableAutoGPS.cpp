/*
 * Recognises a serial receiver on the vehicle whether it is auto-detected or plays its slot's part
 * in a moving-baseline pair.
 */
#include "MrvAPMDualableAutoGPS.h"

#include "Fact.h"
#include "MrvParameter.h"

#include <cmath>

MrvAPMDualableAutoGPS::MrvAPMDualableAutoGPS(const QString &name, const QString &image, int instance,
                                             Vehicle *vehicle, QObject *parent)
    : MrvAPMAutoGPS(name, image, instance, vehicle, parent)
{
    setIsDualAntennaSupported(true);
}

bool MrvAPMDualableAutoGPS::nearlyEqual(double a, double e)
{
    // 2.00001 against 2 passes, as the scaled difference 1 is below 2; against 0 only 0 itself
    // passes.
    return std::abs(a - e) * 100000.0 <= std::min(std::abs(a), std::abs(e));
}

bool MrvAPMDualableAutoGPS::isMatch()
{
    const QString typeName = typeParameterName(instance(), vehicle());
    const int slot = instance();
    return MrvBasicPeripheral::isMatch([typeName, slot](Fact *fact, MrvParameter *parameter) {
        if (parameter->name() == typeName) {
            const int type = fact->rawValue().toInt();
            // Type 17 in slot 2 does not match, nor does 18 in slot 1.
            return type == 1 || (type == 17 && slot == 1) || (type == 18 && slot == 2);
        }
        return nearlyEqual(fact->rawValue().toDouble(), parameter->value().toDouble());
    });
}
