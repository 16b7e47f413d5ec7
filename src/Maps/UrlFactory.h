#pragma once

#include "MapProvider.h"
#include "ZvtTileSet.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>
#include <QtCore/QUrl>

// The one door to the provider list: look-ups by type string, map id and tile hash, per-type tile questions, and
// the tile hash under which every tile is cached. Static only; the list never changes, so all of it is thread-safe.
class UrlFactory
{
public:
    UrlFactory() = delete;

    /// The 46 providers in list order (the n-th has map id n); built once, before main.
    static const QList<SharedMapProvider> &mapProviderList();

    static SharedMapProvider getMapProviderFromProviderType(QStringView type);
    static SharedMapProvider getMapProviderFromQtMapId(int qtMapId);
    static QString getProviderTypeFromQtMapId(int qtMapId);
    static int getQtMapIdFromProviderType(QStringView type);
    static QString providerTypeFromHash(int hash);
    /// The type of the provider whose hash key heads the tile hash.
    static QString typeFromTileHash(QStringView tileHash);

    /// The plain tile hash of a type string (not looked up: any string hashes).
    static QString getTileHash(QStringView type, int x, int y, int zoom);
    /// The hash of a tile rectified from GCJ-02 tiles; the plain hash for providers without GCJ-02; empty for no provider.
    static QString getTileHash(int qtMapId, int x, int y, int zoom);

    static QUrl getTileURL(QStringView type, int x, int y, int zoom);
    /// The tile range of a rectangle, the zoom clamped to 1 .. 23; all zeros for an unknown type.
    static ZvtTileSet getTileCount(int zoom, double topleftLon, double topleftLat, double bottomRightLon,
                                   double bottomRightLat, QStringView type);
    static int averageSizeForType(QStringView type);
    static int long2tileX(QStringView type, double lon, int zoom);
    static int lat2tileY(QStringView type, double lat, int zoom);
    static bool isElevation(int qtMapId);

    static QStringList getProviderTypes();
    static QStringList getElevationProviderTypes();

    /// The hash key of a type string: Qt's string hash with seed 0, shifted right by one, low 32 bits as signed.
    static int hashFromProviderType(QStringView type);
    /// "%010d%08d%08d%03d" of (key, x, y, zoom), followed by the suffix.
    static QString formatTileHash(int key, int x, int y, int zoom, QStringView suffix = {});

    static constexpr int defaultAverageSize = 13652;
    static constexpr int minTileCountZoom = 1;
    static constexpr int maxTileCountZoom = 23;

private:
    /// The first provider whose hash key equals the argument, without a warning.
    static SharedMapProvider providerFromHash(int hash);
};
