#pragma once

#include "CompInfo.h"

// The events metadata of a component: handed to the vehicle, which loads it into the component's event handler.
class CompInfoEvents : public CompInfo
{
    Q_OBJECT

public:
    CompInfoEvents(uint8_t compId, Vehicle *vehicle, QObject *parent = nullptr);

    void setJson(const QString &metadataJsonFileName) override;
};
