#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkRequest>
#include <QtPositioning/QGeoCoordinate>
#include <functional>

class MissionController;
class QNetworkAccessManager;
class QPainter;

// The plan thumbnails: where the picture of a plan file lives, how it follows its plan file, how it is written
// as WebP, and how it is drawn from a snapshot of the mission (route only, or over map tiles).
class PlanThumbnail
{
public:
    /// What is drawn of a plan; a plain value, copied into the worker that renders over map tiles.
    struct Path
    {
        QList<QGeoCoordinate> coordinates; ///< one coordinate is a single point
        bool closed = false;
    };
    struct Snapshot
    {
        QList<QPair<QGeoCoordinate, QGeoCoordinate>> segments;
        QList<Path> paths;
        QString mapType; ///< provider type of the map tiles

        bool hasContent() const { return !segments.isEmpty() || !paths.isEmpty(); }
    };

    /// A snapshot fitted to map tiles.
    struct Layout
    {
        bool valid = false;
        int zoom = 0;
        int tileXMin = 0;
        int tileYMin = 0;
        int tileXMax = 0;
        int tileYMax = 0;
        int cropX = 0;
        int cropY = 0;
        int cropWidth = 0;
        int cropHeight = 0;
    };

    struct Bounds
    {
        double west = 0;
        double south = 0;
        double east = 0;
        double north = 0;
    };

    struct TileRange
    {
        int xMin = 0;
        int yMin = 0;
        int xMax = 0;
        int yMax = 0;
    };

    using TileHash = QHash<quint64, QImage>;

    static constexpr int thumbnailWidth = 120;
    static constexpr int thumbnailHeight = 70;
    static constexpr int maxSavedWidth = 480;
    static constexpr qint64 maxFileBytes = 524288;
    static constexpr int tileTimeoutMs = 8000;
    static constexpr int cancelPollMs = 50;
    static constexpr int maxTilesPerSide = 10;
    static constexpr int maxZoom = 17;
    static constexpr int maxCropSide = 2560;

    // ---- Thumbnail files
    /// "<plan folder>/thumbnail/<plan file name>.thumb.webp"; creates the folder. Empty for an empty path.
    static QString thumbnailPath(const QString &planPath);
    /// The thumbnail's file URL with "?t=<modification ms>", empty when there is no thumbnail.
    static QString previewUrl(const QString &planPath);
    static void copyThumbnail(const QString &fromPlan, const QString &toPlan);
    static void renameThumbnail(const QString &fromPlan, const QString &toPlan);
    static void removeThumbnail(const QString &planPath);
    /// Writes the image as WebP (at most 480 wide, within 524,288 bytes when a quality down to 56 allows).
    static bool saveWebp(const QImage &image, const QString &destinationPath);

    // ---- Rendering
    /// What is drawn of the mission; GUI thread only. Empty for a null controller.
    static Snapshot snapshotFromMission(MissionController *missionController);
    /// "<mapProvider> <mapType>" of the flight map settings, "Street Map" when that names no map provider.
    static QString thumbnailMapType();
    static bool contentBounds(const Snapshot &snapshot, Bounds &bounds);
    static bool spanExceeds(const Snapshot &snapshot, double latitudeSpan, double longitudeSpan);
    static Layout computeLayout(const Snapshot &snapshot);
    static int chooseZoom(const QString &mapType, const Bounds &bounds);
    static bool tileRange(const QString &mapType, const Bounds &bounds, int zoom, TileRange &range);
    /// 120 x 70 on a transparent background; null when no layout fits.
    static QImage renderRouteOnly(const Snapshot &snapshot);
    /// 120 x 70 over map tiles; null when no layout fits or a tile fails. Blocks while the tiles download, and
    /// gives up (null) soon after cancelled() turns true or the application starts closing down.
    static QImage renderWithMap(const Snapshot &snapshot, const std::function<bool()> &cancelled = {});
    static bool fetchTiles(QNetworkAccessManager *manager, const QString &mapType, int zoom, const TileRange &range,
                           TileHash &tiles, const std::function<bool()> &cancelled = {});
    static QNetworkRequest tileRequest(const QString &mapType, int zoom, int x, int y);
    static void paintRoute(QPainter &painter, const Snapshot &snapshot, const Layout &layout);
    static QImage finishThumbnail(const QImage &image);

    static quint64 tileKey(int x, int y) { return (quint64(quint32(x)) << 32) | quint32(y); }
};
