#pragma once

#include "MapProvider.h"

// New Zealand aerial basemap; the API key is a setting whose default is the built-in key.
class LINZBasemapMapProvider : public MapProvider
{
public:
    LINZBasemapMapProvider();

    QString buildTileURL(int x, int y, int zoom) const override;

private:
    const QString _urlTemplate;
};
