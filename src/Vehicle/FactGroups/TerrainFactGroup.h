#pragma once

#include "FactGroup.h"

class Fact;

// The vehicle's terrain loading progress from its TERRAIN_REPORT messages; written by the terrain protocol
// handler, it reads no message itself.
class TerrainFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *blocksPending READ blocksPending CONSTANT)
    Q_PROPERTY(Fact *blocksLoaded READ blocksLoaded CONSTANT)

public:
    explicit TerrainFactGroup(QObject *parent = nullptr);

    Fact *blocksPending() { return _blocksPendingFact; }
    Fact *blocksLoaded() { return _blocksLoadedFact; }

private:
    Fact *_blocksPendingFact = nullptr;
    Fact *_blocksLoadedFact = nullptr;
};
