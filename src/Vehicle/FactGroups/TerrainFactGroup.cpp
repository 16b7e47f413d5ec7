#include "TerrainFactGroup.h"

#include "Fact.h"
#include "FactMetaData.h"

namespace {

constexpr int kTerrainUpdateRateMsecs = 1000;

} // namespace

TerrainFactGroup::TerrainFactGroup(QObject *parent)
    : FactGroup(kTerrainUpdateRateMsecs, QStringLiteral(":/json/Vehicle/TerrainFactGroup.json"), parent)
{
    _blocksPendingFact = new Fact(0, QStringLiteral("blocksPending"), FactMetaData::valueTypeDouble, this);
    _blocksLoadedFact = new Fact(0, QStringLiteral("blocksLoaded"), FactMetaData::valueTypeDouble, this);
    _addFact(_blocksPendingFact, _blocksPendingFact->name());
    _addFact(_blocksLoadedFact, _blocksLoadedFact->name());
}
