#include "Actuators.h"

#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(ActuatorsConfigLog, "ActuatorsConfigLog")

Actuators::Actuators(Vehicle * /*vehicle*/, QObject *parent)
    : QObject(parent)
{
}

Actuators::~Actuators() = default;

void Actuators::loadMetadataFile(const QString &fileName)
{
    qCDebug(ActuatorsConfigLog) << "Actuator metadata not read yet:" << fileName;
}
