#pragma once

#include "GcjTilePlan.h"
#include "ZvtGeoMapType.h"
#include "ZvtTileSet.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <initializer_list>
#include <memory>

// One tile source of the map plug-in: one map type of one tile service, or an elevation data source.
// Built once into the provider list (UrlFactory) and never changed; all const operations are safe on any thread.
class MapProvider
{
public:
    MapProvider(const QString &providerType, const QString &referrer, const QString &imageFormat, int averageSize,
                ZvtGeoMapType::MapStyle mapStyle = ZvtGeoMapType::CustomMap, int primaryGcj02 = 0, int secondaryGcj02 = 0);
    virtual ~MapProvider();

    MapProvider(const MapProvider &) = delete;
    MapProvider &operator=(const MapProvider &) = delete;

    const QString &providerType() const { return _providerType; }
    const QString &referrer() const { return _referrer; }
    const QString &imageFormat() const { return _imageFormat; }
    int averageSize() const { return _averageSize; }
    ZvtGeoMapType::MapStyle mapStyle() const { return _mapStyle; }
    const QString &language() const { return _language; }
    int mapId() const { return _mapId; }
    int primaryGcj02() const { return _primaryGcj02; }
    int secondaryGcj02() const { return _secondaryGcj02; }
    /// The highest zoom the tile servers serve tiles at: every service of the catalogue serves zoom 19, and
    /// VWorld's tiles end there.
    int maximumZoomLevel() const { return 19; }

    /// Sent as the "User-Token" request header when not empty.
    virtual QByteArray getToken() const;
    virtual int long2tileX(double lon, int zoom) const;
    virtual int lat2tileY(double lat, int zoom) const;
    virtual bool isElevationProvider() const;
    virtual bool isBingProvider() const;
    /// True when a tile is this provider's tile with the secondary overlay tile drawn over it.
    virtual bool isHybridProvider() const;
    virtual QUrl getSecondaryTileURL(int x, int y, int zoom) const;
    virtual ZvtTileSet getTileCount(int zoom, double topleftLon, double topleftLat, double bottomRightLon,
                                    double bottomRightLat) const;
    /// The tile's URL text; empty when the tile has no URL (out of range, missing token).
    virtual QString buildTileURL(int x, int y, int zoom) const = 0;

    QUrl getTileURL(int x, int y, int zoom) const;
    /// "png", "jpg" or "gif" from the bytes' signature, else imageFormat(); empty for fewer than 3 bytes.
    QString getImageFormat(QByteArrayView image) const;
    bool usesGcj02() const { return (_primaryGcj02 == 1) || (_secondaryGcj02 == 1); }

    /// The primary tile with the secondary drawn over it, as JPEG; empty when the primary does not decode.
    static QByteArray composeTileImages(const QByteArray &primary, const QByteArray &secondary);

    /// The block of GCJ-02 tiles covering the WGS-84 tile; invalid for providers without GCJ-02 tiles.
    GcjTilePlan gcjTilePlan(int x, int y, int zoom) const;
    /// The four block tiles (top-left, top-right, bottom-left, bottom-right) pasted together, the plan's
    /// rectangle cut out and scaled to 256 x 256, as PNG; empty when nothing could be drawn.
    static QByteArray composeGcjTile(const QByteArray &part0, const QByteArray &part1, const QByteArray &part2,
                                     const QByteArray &part3, const GcjTilePlan &plan);
    /// Shifts a WGS-84 position (degrees) into GCJ-02 in place; positions outside China's box stay.
    static void wgs84ToGcj02(double &lat, double &lon);

    /// The language code for tile URLs from a locale's UI languages: the first, with hyphens; "en" when none.
    static QString languageFromUiLanguages(const QStringList &uiLanguages);

protected:
    /// The tiles from (tileX0, tileY0) to (tileX1, tileY1) with their count and expected size; none when reversed.
    ZvtTileSet _tileSet(int tileX0, int tileY0, int tileX1, int tileY1) const;

    /// Fills %1, %2, ... of a URL template in one pass, so that a value holding "%n" is never filled again.
    static QString fillTemplate(const QString &urlTemplate, std::initializer_list<QString> values);
    /// Percent-encodes a setting value placed into a URL, so that it cannot add query items or path parts.
    static QString urlValue(const QString &value);
    /// a mod m in 0 .. m-1, also for negative a.
    static qint64 positiveMod(qint64 a, qint64 m);
    /// A tile number from a double: NaN gives 0, values beyond the int range saturate.
    static int tileNumber(double value);

private:
    const QString _providerType;
    const QString _referrer;
    const QString _imageFormat;
    const int _averageSize;
    const ZvtGeoMapType::MapStyle _mapStyle;
    const QString _language;
    const int _mapId;
    const int _primaryGcj02;
    const int _secondaryGcj02;
};

using SharedMapProvider = std::shared_ptr<const MapProvider>;
