/*
 * Declares the OpenStreetMap provider, which needs just a URL template.
 */
#pragma once

#include "MapProvider.h"

// OpenStreetMap standard tiles.
class OpenStreetMapProvider : public MapProvider
{
public:
    OpenStreetMapProvider();

    QString buildTileURL(int x, int y, int zoom) const override;

private:
    const QString _urlTemplate;
};
