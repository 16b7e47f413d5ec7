// Drawing plan thumbnails: the snapshot of a mission, its fit to map tiles, the tile download and the painting.
#include "PlanThumbnail.h"

#include "ComplexMissionItem.h"
#include "FlightMapSettings.h"
#include "FlightPathSegment.h"
#include "MissionController.h"
#include "MissionSettingsItem.h"
#include "PlanThumbnailConstants.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "UrlFactory.h"
#include "VisualMissionItem.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMapPolygon.h"
#include "ZvtServiceUrls.h"
#include "ZvtMapPolyline.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtCore/QtMath>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(PlanThumbnailRenderLog, "gcs.custom.planthumbnailrender")

namespace {

// Smallest padding on each side, so a single point still gets a box 0.001 degrees wide and high.
constexpr double kMinPadDegrees = 0.0005;
constexpr double kPadFraction = 0.15;
// The latitude where the square Web Mercator world ends; beyond it worldY() leaves the range from
// 0 to worldScale().
constexpr double kMaxMercatorLatitude = 85.05112878;
constexpr double kBoxMarginPixels = 8;
// The ratio of the 120 x 70 thumbnail.
constexpr double kThumbnailAspect = 12.0 / 7.0;
constexpr int kTileSize = 256;
const QString kNoProviderMapType = QStringLiteral("Street Map");

// Side of the square world in pixels: 256 at zoom 0, 1024 at zoom 2.
double worldScale(int zoom)
{
    return kTileSize * std::pow(2.0, zoom);
}

double worldX(double longitude, int zoom)
{
    // Counts from the 180th meridian eastward: longitude 0 at zoom 1 gives 180 / 360 * 512 = 256.
    return (longitude + 180.0) / 360.0 * worldScale(zoom);
}

// Web Mercator, counted from the north downward: the equator at zoom 1 gives 256, and northern
// latitudes give less. The value runs off to infinity towards the poles, which is why
// contentBounds() clamps latitudes before a layout is computed from them.
double worldY(double latitude, int zoom)
{
    const double phi = qDegreesToRadians(latitude);
    return (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / M_PI) / 2.0 * worldScale(zoom);
}

// The picture pixel of a coordinate.
QPointF picturePoint(const QGeoCoordinate &coordinate, const PlanThumbnail::Layout &layout)
{
    // World pixel, less the canvas origin, less the crop offset: longitude 0 at zoom 1 with
    // tileXMin 0 and cropX 50 gives 256 - 0 - 50 = 206. Both renders use this mapping, so the
    // route falls on the same place with or without tiles.
    return QPointF(worldX(coordinate.longitude(), layout.zoom) - layout.tileXMin * kTileSize - layout.cropX,
                   worldY(coordinate.latitude(), layout.zoom) - layout.tileYMin * kTileSize - layout.cropY);
}

void appendSegments(PlanThumbnail::Snapshot &snapshot, QmlObjectListModel *segments)
{
    if (!segments) {
        return;
    }
    for (int i = 0; i < segments->count(); i++) {
        if (auto *segment = segments->value<FlightPathSegment *>(i)) {
            // The end points are stored as values, so the snapshot does not depend on the segment
            // objects afterwards. Entries of another type are skipped.
            snapshot.segments.append({segment->coordinate1(), segment->coordinate2()});
        }
    }
}

// A shape property of a pattern item (the pattern classes are known here only by their QObject interface).
template <typename Shape>
Shape *shapeProperty(const QObject *item, const char *name)
{
    // A name the item does not have, or an object of another class, yields nullptr, which
    // appendShape() accepts.
    return qobject_cast<Shape *>(item->property(name).value<QObject *>());
}

template <typename Shape>
void appendShape(PlanThumbnail::Snapshot &snapshot, const Shape *shape, bool closed)
{
    // A shape with a single vertex is left out, since paintRoute() would draw a path of one
    // coordinate as a marker.
    if (shape && shape->count() >= 2) {
        snapshot.paths.append({shape->coordinateList(), closed});
    }
}

// The map provider of a type, without the URL factory's warning for an unknown one.
SharedMapProvider findProvider(const QString &type)
{
    for (const SharedMapProvider &provider : UrlFactory::mapProviderList()) {
        if (provider->providerType() == type) {
            return provider;
        }
    }
    // A null pointer stands for an unknown type; callers test it before use.
    return SharedMapProvider();
}

// The tile column or row of a limit at a zoom, held inside the zoom's tiles.
int clampedTile(int tile, int zoom)
{
    // At zoom 3 the valid tiles are 0 to 7, so a limit that comes out as 8 is held at 7.
    return qBound(0, tile, (1 << zoom) - 1);
}

// Holds the left edge of a span inside [0, limit] as the layout's fitting asks.
void fitSpan(double centre, double &size, double limit, double &edge)
{
    // With a limit of 1024, a size of 1500 is cut to 1024 at edge 0, while a size of 600 centred
    // on 200 would start at -100 and is moved to 0. Returning early for the oversized case also
    // keeps limit - size from going negative, which would give qBound() an upper bound below its
    // lower one.
    if (size > limit) {
        size = limit;
        edge = 0;
        return;
    }
    edge = qBound(0.0, centre - size / 2.0, limit - size);
}

} // namespace

PlanThumbnail::Snapshot PlanThumbnail::snapshotFromMission(MissionController *missionController)
{
    Snapshot snapshot;
    if (!missionController) {
        return snapshot;
    }
    appendSegments(snapshot, missionController->simpleFlightPathSegments());

    QmlObjectListModel *items = missionController->visualItems();
    // Index 0 is passed over and a MissionSettingsItem found later is skipped too, so the settings
    // item does not stretch the bounds of the picture.
    for (int i = 1; items && i < items->count(); i++) {
        auto *item = items->value<VisualMissionItem *>(i);
        if (!item || qobject_cast<MissionSettingsItem *>(item)) {
            continue;
        }
        if ((item->specifiesCoordinate() || item->isStandaloneCoordinate()) && item->coordinate().isValid()) {
            // A path of one coordinate is what paintRoute() turns into a small circle.
            snapshot.paths.append({{item->coordinate()}, false});
        }
        auto *complex = qobject_cast<ComplexMissionItem *>(item);
        if (!complex) {
            continue;
        }
        appendSegments(snapshot, complex->flightPathSegments());
        // inherits() compares class names along the whole base chain, so the pattern classes need
        // not be included. The tests are separate rather than an else chain: an item that matches
        // several names contributes the shape of each.
        if (complex->inherits("TransectStyleComplexItem")) {
            appendShape(snapshot, shapeProperty<ZvtMapPolygon>(complex, "surveyAreaPolygon"), true);
        }
        if (complex->inherits("CorridorScanComplexItem")) {
            appendShape(snapshot, shapeProperty<ZvtMapPolyline>(complex, "corridorPolyline"), false);
        }
        if (complex->inherits("StructureScanComplexItem")) {
            appendShape(snapshot, shapeProperty<ZvtMapPolygon>(complex, "structurePolygon"), true);
            appendShape(snapshot, shapeProperty<ZvtMapPolygon>(complex, "flightPolygon"), true);
        }
    }

    // The planned home stands in only when nothing else was found, giving an otherwise blank plan
    // a marker. If it is invalid as well, the snapshot stays without content.
    if (!snapshot.hasContent() && missionController->plannedHomePosition().isValid()) {
        snapshot.paths.append({{missionController->plannedHomePosition()}, false});
    }
    // Settled while the snapshot is taken, so a later render on a worker thread need not read the
    // settings.
    snapshot.mapType = thumbnailMapType();
    return snapshot;
}

QString PlanThumbnail::thumbnailMapType()
{
    SettingsManager *settings = SettingsManager::instance();
    FlightMapSettings *flightMap = settings ? settings->flightMapSettings() : nullptr;
    if (!flightMap) {
        return kNoProviderMapType;
    }
    // The outer trim covers a missing half: an empty provider with the type "X" gives "X" and not
    // " X".
    const QString type = QStringLiteral("%1 %2")
                             .arg(flightMap->mapProvider()->rawValue().toString().trimmed(),
                                  flightMap->mapType()->rawValue().toString().trimmed())
                             .trimmed();
    const SharedMapProvider provider = findProvider(type);
    // An elevation provider delivers height data rather than pictures, so it cannot serve as a
    // background.
    if (!provider || provider->isElevationProvider()) {
        return kNoProviderMapType;
    }
    return type;
}

bool PlanThumbnail::contentBounds(const Snapshot &snapshot, Bounds &bounds)
{
    // Marks whether a first valid coordinate has set all four limits; starting from the zeros
    // instead would drag the point 0, 0 into every box.
    bool found = false;
    double west = 0, east = 0, south = 0, north = 0;
    auto add = [&](const QGeoCoordinate &coordinate) {
        if (!coordinate.isValid()) {
            return;
        }
        if (!found) {
            west = east = coordinate.longitude();
            south = north = coordinate.latitude();
            found = true;
            return;
        }
        west = qMin(west, coordinate.longitude());
        east = qMax(east, coordinate.longitude());
        south = qMin(south, coordinate.latitude());
        north = qMax(north, coordinate.latitude());
    };
    for (const auto &segment : snapshot.segments) {
        add(segment.first);
        add(segment.second);
    }
    for (const Path &path : snapshot.paths) {
        for (const QGeoCoordinate &coordinate : path.coordinates) {
            add(coordinate);
        }
    }
    if (!found) {
        // The output is left untouched here, so callers must check the result before using the
        // bounds.
        return false;
    }
    // A span of 0.1 degrees gets 0.015 on each side. A span of 0.002 would get only 0.0003 and
    // takes the minimum of 0.0005 instead.
    const double lonPad = qMax(kMinPadDegrees, kPadFraction * (east - west));
    const double latPad = qMax(kMinPadDegrees, kPadFraction * (north - south));
    bounds.west = qBound(-180.0, west - lonPad, 180.0);
    bounds.east = qBound(-180.0, east + lonPad, 180.0);
    bounds.south = qBound(-kMaxMercatorLatitude, south - latPad, kMaxMercatorLatitude);
    bounds.north = qBound(-kMaxMercatorLatitude, north + latPad, kMaxMercatorLatitude);
    return true;
}

bool PlanThumbnail::spanExceeds(const Snapshot &snapshot, double latitudeSpan, double longitudeSpan)
{
    Bounds bounds;
    if (!contentBounds(snapshot, bounds)) {
        return false;
    }
    // One direction above its limit is enough, and a span exactly equal to the limit does not
    // count as exceeding it. A snapshot without valid coordinates has already returned false.
    return (bounds.north - bounds.south) > latitudeSpan || (bounds.east - bounds.west) > longitudeSpan;
}

bool PlanThumbnail::tileRange(const QString &mapType, const Bounds &bounds, int zoom, TileRange &range)
{
    range.xMin = clampedTile(UrlFactory::long2tileX(mapType, bounds.west, zoom), zoom);
    range.xMax = clampedTile(UrlFactory::long2tileX(mapType, bounds.east, zoom), zoom);
    // Tile rows count from the north, so the northern limit gives the smallest row. Swapping the
    // two would make most ranges look empty.
    range.yMin = clampedTile(UrlFactory::lat2tileY(mapType, bounds.north, zoom), zoom);
    range.yMax = clampedTile(UrlFactory::lat2tileY(mapType, bounds.south, zoom), zoom);
    return range.xMin <= range.xMax && range.yMin <= range.yMax;
}

int PlanThumbnail::chooseZoom(const QString &mapType, const Bounds &bounds)
{
    // Goes from the finest zoom down and takes the first that needs at most 10 tiles each way, so
    // a render asks for no more than 100 tiles. With columns of 360 / 2^zoom degrees, a box 2
    // degrees wide touches at least 12 columns at zoom 11 but six or seven at zoom 10, so by its
    // width alone it gets zoom 10.
    for (int zoom = maxZoom; zoom >= 0; zoom--) {
        TileRange range;
        if (tileRange(mapType, bounds, zoom, range) && (range.xMax - range.xMin + 1) <= maxTilesPerSide
            && (range.yMax - range.yMin + 1) <= maxTilesPerSide) {
            return zoom;
        }
    }
    // Zoom 0 has a single tile and passes the test above, so the loop has returned by then.
    return 0;
}

PlanThumbnail::Layout PlanThumbnail::computeLayout(const Snapshot &snapshot)
{
    // The valid flag stays false until every check has passed, so callers need to test only that
    // flag after any early return.
    Layout layout;
    Bounds bounds;
    if (!contentBounds(snapshot, bounds)) {
        return layout;
    }
    // Even the route-only picture needs a known provider, because the tile range is computed
    // through the map type.
    if (snapshot.mapType.isEmpty() || !findProvider(snapshot.mapType)) {
        return layout;
    }
    const int zoom = chooseZoom(snapshot.mapType, bounds);
    TileRange range;
    if (!tileRange(snapshot.mapType, bounds, zoom, range)) {
        return layout;
    }
    // The canvas is the rectangle of whole tiles; these two are its top left corner in world
    // pixels.
    const double canvasLeft = double(range.xMin) * kTileSize;
    const double canvasTop = double(range.yMin) * kTileSize;
    const int canvasWidth = (range.xMax - range.xMin + 1) * kTileSize;
    const int canvasHeight = (range.yMax - range.yMin + 1) * kTileSize;

    // The padded box in world pixels, widened by the margin so that line ends and markers near the
    // limits are not cut off.
    const double left = worldX(bounds.west, zoom) - kBoxMarginPixels;
    const double right = worldX(bounds.east, zoom) + kBoxMarginPixels;
    const double top = worldY(bounds.north, zoom) - kBoxMarginPixels;
    const double bottom = worldY(bounds.south, zoom) + kBoxMarginPixels;
    double w = qMax(1.0, right - left);
    double h = qMax(1.0, bottom - top);
    const double cx = (left + right) / 2.0;
    const double cy = (top + bottom) / 2.0;
    // Only the side that is too short grows, so no content is lost: 600 x 700 becomes 1200 x 700,
    // and 1200 x 100 becomes 1200 x 700.
    if (w / h < kThumbnailAspect) {
        w = h * 12.0 / 7.0;
    } else {
        h = w * 7.0 / 12.0;
    }

    double edgeX = 0, edgeY = 0;
    // The centres are given relative to the canvas. Each axis is fitted on its own, so the ratio
    // can change: 1200 x 700 on a canvas of 1024 x 768 becomes 1024 x 700, and finishThumbnail()
    // trims the difference.
    fitSpan(cx - canvasLeft, w, canvasWidth, edgeX);
    fitSpan(cy - canvasTop, h, canvasHeight, edgeY);

    // The start is rounded down and the size up, so a fraction of a pixel at the border is kept.
    // The result is an offset inside the canvas again, as picturePoint() expects.
    int cropX = int(std::floor(canvasLeft + edgeX)) - range.xMin * kTileSize;
    int cropY = int(std::floor(canvasTop + edgeY)) - range.yMin * kTileSize;
    int cropWidth = int(std::ceil(w));
    int cropHeight = int(std::ceil(h));
    cropX = qBound(0, cropX, qMax(canvasWidth - 1, 0));
    cropY = qBound(0, cropY, qMax(canvasHeight - 1, 0));
    // Rounding can push the far edge past the canvas: on a canvas of 1024, cropX 300 with a width
    // of 725 is cut to 724. maxCropSide equals 10 tiles of 256 pixels, the widest canvas that
    // chooseZoom() lets through.
    cropWidth = std::min({cropWidth, canvasWidth - cropX, int(maxCropSide)});
    cropHeight = std::min({cropHeight, canvasHeight - cropY, int(maxCropSide)});
    if (cropWidth < 2 || cropHeight < 2) {
        return layout;
    }

    layout.valid = true;
    layout.zoom = zoom;
    layout.tileXMin = range.xMin;
    layout.tileYMin = range.yMin;
    layout.tileXMax = range.xMax;
    layout.tileYMax = range.yMax;
    layout.cropX = cropX;
    layout.cropY = cropY;
    layout.cropWidth = cropWidth;
    layout.cropHeight = cropHeight;
    return layout;
}

QImage PlanThumbnail::renderRouteOnly(const Snapshot &snapshot)
{
    const Layout layout = computeLayout(snapshot);
    if (!layout.valid) {
        return QImage();
    }
    QImage image(layout.cropWidth, layout.cropHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read for scaling.
        QPainter painter(&image);
        paintRoute(painter, snapshot, layout);
    }
    return finishThumbnail(image);
}

QImage PlanThumbnail::renderWithMap(const Snapshot &snapshot, const std::function<bool()> &cancelled)
{
    const Layout layout = computeLayout(snapshot);
    if (!layout.valid) {
        return QImage();
    }
    const TileRange range{layout.tileXMin, layout.tileYMin, layout.tileXMax, layout.tileYMax};
    QImage canvas((range.xMax - range.xMin + 1) * kTileSize, (range.yMax - range.yMin + 1) * kTileSize,
                  QImage::Format_RGB32);
    canvas.fill(Qt::white);

    TileHash tiles;
    {
        // Created inside the function because a network manager must be used in the thread it
        // lives in, here the one that renders. Leaving the scope destroys it along with its
        // remaining replies; the tiles are decoded images by then and do not need it.
        QNetworkAccessManager manager;
        if (!fetchTiles(&manager, snapshot.mapType, layout.zoom, range, tiles, cancelled)) {
            return QImage();
        }
    }
    {
        QPainter painter(&canvas);
        for (int y = range.yMin; y <= range.yMax; y++) {
            for (int x = range.xMin; x <= range.xMax; x++) {
                // fetchTiles() succeeds only with a picture for each tile of the range, so the
                // lookup finds one for every x and y here.
                painter.drawImage(QPoint((x - range.xMin) * kTileSize, (y - range.yMin) * kTileSize),
                                  tiles.value(tileKey(x, y)));
            }
        }
    }
    // Cropped before the route is painted, because picturePoint() counts from the corner of the
    // crop and not from that of the canvas.
    QImage picture = canvas.copy(layout.cropX, layout.cropY, layout.cropWidth, layout.cropHeight);
    {
        QPainter painter(&picture);
        paintRoute(painter, snapshot, layout);
    }
    return finishThumbnail(picture);
}

QNetworkRequest PlanThumbnail::tileRequest(const QString &mapType, int zoom, int x, int y)
{
    const QUrl url = UrlFactory::getTileURL(mapType, x, y, zoom);
    QNetworkRequest request(url.isValid() ? ZvtServiceUrls::redirect(url) : url);
    // An invalid URL is returned without headers; fetchTiles() recognises it and counts the tile
    // as failed.
    if (!request.url().isValid()) {
        return request;
    }
    request.setHeader(QNetworkRequest::UserAgentHeader, PlanThumbnailConstants::tileUserAgent);
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("*/*"));
    if (const SharedMapProvider provider = findProvider(mapType)) {
        if (!provider->referrer().isEmpty()) {
            request.setRawHeader(QByteArrayLiteral("Referrer"), provider->referrer().toUtf8());
        }
        const QByteArray token = provider->getToken();
        if (!token.isEmpty()) {
            request.setRawHeader(QByteArrayLiteral("User-Token"), token);
        }
    }
    // A server that stops sending ends the reply with an error after 8000 ms without data, so one
    // silent host cannot keep the wait going for good.
    request.setTransferTimeout(tileTimeoutMs);
    return request;
}

bool PlanThumbnail::fetchTiles(QNetworkAccessManager *manager, const QString &mapType, int zoom,
                               const TileRange &range, TileHash &tiles, const std::function<bool()> &cancelled)
{
    // Columns 4 to 7 and rows 2 to 3, for example, make 4 * 2 = 8 expected tiles.
    const qsizetype expected = qsizetype(range.xMax - range.xMin + 1) * (range.yMax - range.yMin + 1);
    bool failed = false;
    int pending = 0;
    // Also the context object of the connections below. It is declared after the counters and so
    // destroyed before them, which disconnects the handlers while the locals they refer to still
    // exist.
    QEventLoop loop;
    for (int y = range.yMin; y <= range.yMax; y++) {
        for (int x = range.xMin; x <= range.xMax; x++) {
            const QNetworkRequest request = tileRequest(mapType, zoom, x, y);
            if (!request.url().isValid()) {
                failed = true;
                continue;
            }
            pending++;
            QNetworkReply *reply = manager->get(request);
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, x, y]() {
                QImage image;
                if (reply->error() == QNetworkReply::NoError) {
                    image = QImage::fromData(reply->readAll());
                    // Tiles are brought to the canvas's own format. Data that does not decode
                    // leaves a null image and counts as a failure below, even though the download
                    // itself succeeded.
                    if (!image.isNull() && image.format() != QImage::Format_RGB32) {
                        image = image.convertToFormat(QImage::Format_RGB32);
                    }
                } else {
                    qCDebug(PlanThumbnailRenderLog) << "tile failed" << x << y << zoom << reply->errorString();
                }
                // The reply is still emitting its signal here, so it must not be deleted directly.
                reply->deleteLater();
                if (image.isNull()) {
                    failed = true;
                } else {
                    tiles.insert(tileKey(x, y), image);
                }
                // Failed replies count down too, so the wait ends after the last answer and not at
                // the first failure.
                if (--pending == 0) {
                    loop.quit();
                }
            });
        }
    }
    // If no request was started, no reply would ever call quit(), so the loop is not entered.
    if (pending > 0) {
        // A render still downloading when its plan or the application goes away must not hold the worker (the
        // application waits for its pool threads at exit, and host lookups may never answer by then).
        QTimer watch;
        watch.setInterval(cancelPollMs);
        QObject::connect(&watch, &QTimer::timeout, &loop, [&]() {
            // Polled every 50 ms in the rendering thread, so cancelled() has to return quickly and
            // be callable from that thread.
            if ((cancelled && cancelled()) || QCoreApplication::closingDown() || !QCoreApplication::instance()) {
                qCDebug(PlanThumbnailRenderLog) << "tile download abandoned with" << pending << "pending";
                failed = true;
                watch.stop();
                // abort() makes each unfinished reply emit finished, so the handler above runs
                // from within this loop; its deleteLater() keeps the replies in this list alive
                // until the loop is done.
                for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>()) {
                    reply->abort();
                }
                loop.quit();
            }
        });
        watch.start();
        loop.exec();
    }
    // A complete set is required: one missing tile discards the whole map picture.
    return !failed && tiles.size() == expected;
}

void PlanThumbnail::paintRoute(QPainter &painter, const Snapshot &snapshot, const Layout &layout)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(255, 230, 0, 255));
    // The width follows the crop because finishThumbnail() shrinks it later: a crop 1920 wide gets
    // 12 pixels, which end up as 0.75 at a width of 120. Below a crop width of 320 the minimum of
    // 2 applies.
    pen.setWidthF(qMax(layout.cropWidth / 160.0, 2.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    for (const auto &segment : snapshot.segments) {
        if (segment.first.isValid() && segment.second.isValid()) {
            painter.drawLine(picturePoint(segment.first, layout), picturePoint(segment.second, layout));
        }
    }
    // Scaled like the pen: 16 pixels at a crop width of 1920, with the minimum of 2.5 taking over
    // below 300.
    const double radius = qMax(layout.cropWidth / 120.0, 2.5);
    for (const Path &path : snapshot.paths) {
        if (path.coordinates.size() == 1 && path.coordinates.first().isValid()) {
            painter.drawEllipse(picturePoint(path.coordinates.first(), layout), radius, radius);
        }
    }
    for (const Path &path : snapshot.paths) {
        if (path.coordinates.size() <= 1) {
            continue;
        }
        QPainterPath line;
        bool started = false;
        for (const QGeoCoordinate &coordinate : path.coordinates) {
            // An invalid vertex is left out and its neighbours are joined directly; the first
            // valid one starts the line.
            if (!coordinate.isValid()) {
                continue;
            }
            if (started) {
                line.lineTo(picturePoint(coordinate, layout));
            } else {
                line.moveTo(picturePoint(coordinate, layout));
                started = true;
            }
        }
        if (!started) {
            continue;
        }
        // With two coordinates, closing would only retrace the same line.
        if (path.closed && path.coordinates.size() > 2) {
            line.closeSubpath();
        }
        painter.strokePath(line, pen);
    }
}

QImage PlanThumbnail::finishThumbnail(const QImage &image)
{
    if (image.isNull()) {
        return QImage();
    }
    // Scales until both sides cover 120 x 70, then cuts out the middle: 1024 x 700 becomes 120 x
    // 82, and y = (82 - 70) / 2 = 6 drops six rows at the top and six at the bottom.
    const QImage scaled = image.scaled(thumbnailWidth, thumbnailHeight, Qt::KeepAspectRatioByExpanding,
                                       Qt::SmoothTransformation);
    const int x = qMax(0, (scaled.width() - thumbnailWidth) / 2);
    const int y = qMax(0, (scaled.height() - thumbnailHeight) / 2);
    return scaled.copy(x, y, thumbnailWidth, thumbnailHeight);
}
