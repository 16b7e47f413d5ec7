/*
 * Declares a single provider whose URLs depend only on the tile's position.
 */
#pragma once

#include "MapProvider.h"

// Topographic tiles of Svalbard.
class SvalbardMapProvider : public MapProvider
{
public:
    SvalbardMapProvider();

    QString buildTileURL(int x, int y, int zoom) const override;

private:
    const QString _urlTemplate;
};
