#pragma once

#include "CompInfo.h"

// The actuator metadata of a component: handed to the vehicle's actuator model.
class CompInfoActuators : public CompInfo
{
    Q_OBJECT

public:
    CompInfoActuators(uint8_t compId, Vehicle *vehicle, QObject *parent = nullptr);

    void setJson(const QString &metadataJsonFileName) override;
};
