/*
 * Declares a base class that builds URLs for a given layer and three providers that choose it:
 * imagery, labels, or imagery with labels as overlay.
 */
#pragma once

#include "MapProvider.h"

// TianDiTu tiles; every request carries the user's token, and there is no tile without one.
class TianDiTuProvider : public MapProvider
{
public:
    TianDiTuProvider(const QString &providerType, const QString &layer, const QString &imageFormat, int averageSize,
                     ZvtGeoMapType::MapStyle mapStyle);

    const QString &layer() const { return _layer; }

    QString buildTileURL(int x, int y, int zoom) const override;

protected:
    // Takes the layer as an argument so that the hybrid can request its overlay with the same code
    // as its main tile.
    QString tileUrl(int x, int y, int zoom, const QString &layer) const;

private:
    // The layer of the main tile only; the hybrid names its overlay layer in getSecondaryTileURL.
    const QString _layer;
    const QString _urlTemplate;
};

class TianDiTuHybridProvider : public TianDiTuProvider
{
public:
    TianDiTuHybridProvider();
    bool isHybridProvider() const override { return true; }
    QUrl getSecondaryTileURL(int x, int y, int zoom) const override;
};

class TianDiTuSatelliteProvider : public TianDiTuProvider
{
public:
    TianDiTuSatelliteProvider();
};

class TianDiTuRoadProvider : public TianDiTuProvider
{
public:
    TianDiTuRoadProvider();
};
