/*
 * Shifts WGS-84 positions into China's GCJ-02 grid and builds plain 256 x 256 tiles out of GCJ-02
 * ones. gcjTilePlan() comes first: it moves two corners of the wanted tile with wgs84ToGcj02(),
 * projects them to fractional tile numbers and records the 2 x 2 block that covers them and the
 * pixel rectangle to cut. Once the bytes of those four tiles are at hand, composeGcjTile() pastes
 * and cuts them by the same plan. Nothing is kept between the calls, so the plan carries all that
 * the second step needs.
 */
#include "MapProvider.h"

#include <QtCore/QBuffer>
#include <QtCore/QtMath>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>

namespace {

constexpr double kKrasovskyA = 6378245.0;
constexpr double kKrasovskyEE = 0.006693421622965943;
// A * (1 - EE) worked out, 6335552.717; it has to change together with the two constants above.
constexpr double kKrasovskyAOneMinusEE = 6335552.717000426;
constexpr int kTileSize = 256;
constexpr int kCanvasSize = 512;

// Metres to move north for a point x degrees east of 105 and y degrees north of 35. At x = y = 0
// the sines vanish and -100 is left, a move south. std::fabs keeps the root real west of 105.
double latitudeShift(double x, double y)
{
    double d = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
    d += (20.0 * std::sin(6.0 * M_PI * x) + 20.0 * std::sin(2.0 * M_PI * x)) * 2.0 / 3.0;
    d += (20.0 * std::sin(M_PI * y) + 40.0 * std::sin(M_PI * y / 3.0)) * 2.0 / 3.0;
    d += (160.0 * std::sin(M_PI * y / 12.0) + 320.0 * std::sin(M_PI * y / 30.0)) * 2.0 / 3.0;
    return d;
}

// Metres to move east, for the same x and y; 300 at x = y = 0.
double longitudeShift(double x, double y)
{
    double d = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
    d += (20.0 * std::sin(6.0 * M_PI * x) + 20.0 * std::sin(2.0 * M_PI * x)) * 2.0 / 3.0;
    d += (20.0 * std::sin(M_PI * x) + 40.0 * std::sin(M_PI * x / 3.0)) * 2.0 / 3.0;
    d += (150.0 * std::sin(M_PI * x / 12.0) + 300.0 * std::sin(M_PI * x / 30.0)) * 2.0 / 3.0;
    return d;
}

/// Rounds halves away from zero.
int roundPixels(double value)
{
    return static_cast<int>(std::round(value));
}

// Tile column with its fraction: lon 0 at n = 2 gives 1.0, the border between the two columns.
double tileFractionX(double lon, double n)
{
    return (lon + 180.0) / 360.0 * n;
}

// Web Mercator row with its fraction, growing southwards: lat 0 gives n / 2.
double tileFractionY(double lat, double n)
{
    const double p = qDegreesToRadians(lat);
    return (1.0 - std::log(std::tan(p) + 1.0 / std::cos(p)) / M_PI) / 2.0 * n;
}

} // namespace

void MapProvider::wgs84ToGcj02(double &lat, double &lon)
{
    // The box also keeps std::cos(r) well above zero for the division below.
    if ((lon < 72.004) || (lon > 137.8347) || (lat < 0.8293) || (lat > 55.8271)) {
        return;
    }
    const double x = lon - 105.0;
    const double y = lat - 35.0;
    const double dLat = latitudeShift(x, y);
    const double dLon = longitudeShift(x, y);
    const double r = lat * M_PI / 180.0;
    const double m = 1.0 - kKrasovskyEE * std::sin(r) * std::sin(r);
    const double s = std::sqrt(m);
    // Metres become degrees through the meridian's radius for latitude and the parallel's radius
    // for longitude. At lat 35, lon 105 the moves of -100 m and 300 m come out as about -0.0009
    // and 0.0033 degrees.
    lat += dLat * 180.0 / ((kKrasovskyAOneMinusEE / (m * s)) * M_PI);
    lon += dLon * 180.0 / ((kKrasovskyA / s) * std::cos(r) * M_PI);
}

GcjTilePlan MapProvider::gcjTilePlan(int x, int y, int zoom) const
{
    GcjTilePlan plan;
    if (!usesGcj02() || (zoom < 0) || (zoom > 30)) {
        return plan;
    }
    const double n = std::ldexp(1.0, zoom);
    double lonNW = x / n * 360.0 - 180.0;
    double latNW = qRadiansToDegrees(std::atan(std::sinh(M_PI * (1.0 - 2.0 * y / n))));
    double lonSE = (x + 1) / n * 360.0 - 180.0;
    double latSE = qRadiansToDegrees(std::atan(std::sinh(M_PI * (1.0 - 2.0 * (y + 1) / n))));
    wgs84ToGcj02(latNW, lonNW);
    wgs84ToGcj02(latSE, lonSE);

    const double fx0 = tileFractionX(lonNW, n);
    const double fy0 = tileFractionY(latNW, n);
    const double fx1 = tileFractionX(lonSE, n);
    const double fy1 = tileFractionY(latSE, n);
    // At the edge of the shifted box one corner can move while the other stays, which may swap
    // their order.
    const double minX = qMin(fx0, fx1);
    const double maxX = qMax(fx0, fx1);
    const double minY = qMin(fy0, fy1);
    const double maxY = qMax(fy0, fy1);
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) {
        return plan;
    }
    const double x0 = std::floor(minX);
    const double y0 = std::floor(minY);
    const double x1 = std::floor(maxX);
    const double y1 = std::floor(maxY);
    // The plan describes exactly two columns and two rows: 10.25 to 11.25 touches columns 10 and
    // 11 and passes. A block reaching over the map's edge is refused, and so is zoom 0, which has
    // a single tile.
    if ((x0 < 0) || (y0 < 0) || (x1 > n - 1) || (y1 > n - 1) || (x1 - x0 != 1) || (y1 - y0 != 1)) {
        return plan;
    }
    plan.valid = true;
    plan.x0 = static_cast<int>(x0);
    plan.y0 = static_cast<int>(y0);
    plan.x1 = static_cast<int>(x1);
    plan.y1 = static_cast<int>(y1);
    const double left = kTileSize * (minX - x0);
    const double top = kTileSize * (minY - y0);
    plan.offsetX = roundPixels(left);
    plan.offsetY = roundPixels(top);
    // For columns 10.25 to 11.25, left is 64 and the width 320 - 64 = 256. Using the unrounded
    // left keeps the offset's rounding out of the width.
    const int width = roundPixels(kTileSize * (maxX - x0) - left);
    const int height = roundPixels(kTileSize * (maxY - y0) - top);
    plan.width = (width < 2) ? 1 : width;
    plan.height = (height < 2) ? 1 : height;
    return plan;
}

QByteArray MapProvider::composeGcjTile(const QByteArray &part0, const QByteArray &part1, const QByteArray &part2,
                                       const QByteArray &part3, const GcjTilePlan &plan)
{
    if (!plan.valid) {
        return QByteArray();
    }
    QImage canvas(kCanvasSize, kCanvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    bool drawn = false;
    {
        // Source mode copies pixels with their alpha instead of blending. The enclosing block ends
        // the painter before the canvas is read.
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QByteArray *parts[4] = {&part0, &part1, &part2, &part3};
        for (int i = 0; i < 4; ++i) {
            QImage image;
            // A missing or undecodable part leaves its quarter transparent; the others are still
            // drawn.
            if (parts[i]->isEmpty() || !image.loadFromData(*parts[i])) {
                continue;
            }
            if (image.format() != QImage::Format_ARGB32_Premultiplied) {
                image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            }
            // Part 1 lands at (256, 0) and part 2 at (0, 256).
            painter.drawImage(QPoint((i % 2) * kTileSize, (i / 2) * kTileSize), image);
            drawn = true;
        }
    }
    if (!drawn) {
        return QByteArray();
    }
    // Keeps the cut inside the canvas: offset 300 with width 256 is cut down to 212.
    const int left = qBound(0, plan.offsetX, kCanvasSize - 1);
    const int top = qBound(0, plan.offsetY, kCanvasSize - 1);
    const int width = qMax(1, qMin(kCanvasSize - left, plan.width));
    const int height = qMax(1, qMin(kCanvasSize - top, plan.height));
    QImage tile = canvas.copy(left, top, width, height);
    if (tile.isNull()) {
        return QByteArray();
    }
    if ((tile.width() != kTileSize) || (tile.height() != kTileSize)) {
        tile = tile.scaled(kTileSize, kTileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !tile.save(&buffer, "PNG")) {
        return QByteArray();
    }
    return bytes;
}
