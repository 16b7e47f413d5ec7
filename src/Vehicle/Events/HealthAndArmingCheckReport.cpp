#include "HealthAndArmingCheckReport.h"

HealthAndArmingCheckReport::HealthAndArmingCheckReport(QObject *parent)
    : QObject(parent)
{
}

HealthAndArmingCheckReport::~HealthAndArmingCheckReport() = default;
