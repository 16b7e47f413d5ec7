#pragma once

#include "MapProvider.h"

// A provider whose tiles are elevation grids; the service's reply is turned into a stored terrain tile.
class ElevationProvider : public MapProvider
{
public:
    using MapProvider::MapProvider;

    bool isElevationProvider() const override { return true; }

    /// The stored terrain tile for the service's reply bytes; empty when the reply is unusable.
    virtual QByteArray serialize(const QByteArray &reply) const = 0;
};
