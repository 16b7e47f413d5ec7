#pragma once

#include "MapProvider.h"

// Eniro topographic tiles; rows count from the south (TMS).
class EniroMapProvider : public MapProvider
{
public:
    EniroMapProvider();

    QString buildTileURL(int x, int y, int zoom) const override;

private:
    const QString _urlTemplate;
};
