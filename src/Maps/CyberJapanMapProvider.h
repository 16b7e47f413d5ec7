/*
 * Declares a base that holds everything needed to address a tile, and subclasses that add nothing
 * but constructor arguments. A new layer therefore needs only another small subclass.
 */
#pragma once

#include "MapProvider.h"

// Japanese geospatial authority tiles, one layer per type.
class CyberJapanMapProvider : public MapProvider
{
public:
    CyberJapanMapProvider(const QString &providerType, const QString &layer, const QString &imageFormat);

    const QString &layer() const { return _layer; }

    QString buildTileURL(int x, int y, int zoom) const override;

private:
    // Goes into the URL path unencoded, so it must be spelled exactly as the service's path
    // expects.
    const QString _layer;
    const QString _urlTemplate;
};

class JapanStdMapProvider : public CyberJapanMapProvider
{
public:
    JapanStdMapProvider();
};

class JapanSeamlessMapProvider : public CyberJapanMapProvider
{
public:
    JapanSeamlessMapProvider();
};

class JapanAnaglyphMapProvider : public CyberJapanMapProvider
{
public:
    JapanAnaglyphMapProvider();
};

class JapanSlopeMapProvider : public CyberJapanMapProvider
{
public:
    JapanSlopeMapProvider();
};

class JapanReliefMapProvider : public CyberJapanMapProvider
{
public:
    JapanReliefMapProvider();
};
