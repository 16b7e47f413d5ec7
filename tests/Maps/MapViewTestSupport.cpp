/*
 * Serves map tiles of one computed colour each and predicts the colour at a screen point, so a
 * test can compare what a map drew with what belongs there. The usual order is serveTiles, then
 * showMap with text from mapQml, then waitForTiles; expectedColor and tileInteriorPoints need the
 * tiled map to exist by then. tileColor is the shared formula: the server paints with it and
 * expectedColor calls it again, so no table of colours is kept. The other helpers find items in
 * the visual tree and send mouse input.
 */
#include "MapViewTestSupport.h"

#include "MapProviderSettings.h"
#include "ZvtGeoTiledMap.h"
#include "ZvtFrameWait.h"
#include "ZvtQuickMap.h"
#include "ZvtTestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QtTest>

#include <cmath>

namespace MapViewTest {

QColor tileColor(int zoom, int x, int y)
{
    // Hues far apart for neighbours, the zoom shifts the whole set.
    const int hue = ((x * 97) + (y * 53) + (zoom * 31)) % 360;
    // Tile (zoom 1, x 1, y 0) gets hue 97 + 31 = 128, saturation 255 and value 120 + 3 * 40 = 240.
    return QColor::fromHsv(hue, 200 + ((x + y) % 2) * 55, 120 + ((x * 3 + y) % 4) * 40);
}

QByteArray solidPng(const QColor &color)
{
    // Encoding is most of the work of serving a tile, and the tiles have a few thousand colours at most.
    static QMutex lock;
    static QHash<QRgb, QByteArray> encoded;
    const QMutexLocker locker(&lock);
    // The reference points into the hash, so the PNG is written straight into its entry. The lock
    // is held until the return, because another insertion could move that entry.
    QByteArray &bytes = encoded[color.rgba()];
    if (bytes.isEmpty()) {
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(color);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    return bytes;
}

void serveTileBytes(ZvtTestHttpServer &server, const std::function<QByteArray(int zoom, int x, int y)> &tile)
{
    // The handler keeps its own copy of tile, so a temporary may be passed; whatever that function
    // captures by reference must outlive the handler.
    server.setHandler([tile](const ZvtTestHttpServer::Request &request) {
        const QList<QByteArray> parts = request.path.split('/');
        // "", "tile", z, x, "y.png"
        if (parts.size() != 5 || parts.at(1) != "tile") {
            return ZvtTestHttpServer::Route{404, "Not Found", QByteArray()};
        }
        const int zoom = parts.at(2).toInt();
        const int x = parts.at(3).toInt();
        const int y = parts.at(4).split('.').value(0).toInt();
        return ZvtTestHttpServer::Route{200, "OK", tile(zoom, x, y)};
    });
}

void serveTiles(ZvtTestHttpServer &server)
{
    serveTileBytes(server, [](int zoom, int x, int y) { return solidPng(tileColor(zoom, x, y)); });
    MapProviderSettings::setValue(MapProviderSettings::CustomURL, server.base() + QStringLiteral("/tile/{z}/{x}/{y}.png"));
}

QSet<QString> requestedTiles(const ZvtTestHttpServer &server)
{
    QSet<QString> tiles;
    for (const ZvtTestHttpServer::Request &request : server.requests()) {
        // "/tile/3/4/5.png" loses the six characters of "/tile/" and the four of ".png" and
        // becomes "3/4/5". The server must have seen tile paths only; a tile requested twice
        // counts once.
        tiles.insert(QString::fromLatin1(request.path.mid(6).chopped(4)));
    }
    return tiles;
}

ZvtQuickMap *showMap(QQuickView &view, const QByteArray &qml)
{
    QQmlComponent component(view.engine());
    component.setData(qml, QUrl(QStringLiteral("qrc:/MapViewTest.qml")));
    QObject *root = component.create();
    if (!root) {
        qWarning() << component.errors();
        return nullptr;
    }
    view.setContent(QUrl(), &component, root);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        return nullptr;
    }
    auto *map = root->findChild<ZvtQuickMap *>(QStringLiteral("map"));
    if (!map || !map->mapReady() || !map->setActiveMapTypeByName(QStringLiteral("CustomURL Custom"))) {
        return nullptr;
    }
    return map;
}

bool waitForTiles(QQuickWindow &window, ZvtQuickMap *map)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ZvtTest::scaledMs(30000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (map->tiledMap() && map->tiledMap()->pendingTiles().isEmpty()) {
            // A frame after the last tile arrived, or none was needed.
            (void)ZvtTest::swapAfter(&window, 500, [map] { map->update(); });
            // Events handled during the frame wait can bring new tile requests, so the list is
            // read again before the map counts as complete.
            if (map->tiledMap()->pendingTiles().isEmpty()) {
                return true;
            }
        }
        QTest::qWait(20);
    }
    return false;
}

QColor expectedColor(const ZvtQuickMap *map, const QPointF &point)
{
    const ZvtMapCamera &camera = map->camera();
    const QPointF world = camera.toWorld(point);
    const int zoom = map->tiledMap()->tileZoom();
    const int n = 1 << zoom;
    if (world.y() < 0.0 || world.y() >= 1.0) {
        return QColor();
    }
    // Columns wrap around the world: at zoom 2 a world x of -0.1 gives floor(-0.4) = -1, then (-1
    // + 4) % 4 = 3. Adding n is needed because % keeps the minus sign.
    const int x = ((int(std::floor(world.x() * n)) % n) + n) % n;
    const int y = int(std::floor(world.y() * n));
    return tileColor(zoom, x, y);
}

QList<QPointF> tileInteriorPoints(const ZvtQuickMap *map, int step)
{
    QList<QPointF> points;
    const int n = 1 << map->tiledMap()->tileZoom();
    for (double y = 3; y < map->height() - 3; y += step) {
        for (double x = 3; x < map->width() - 3; x += step) {
            const QPointF world = map->camera().toWorld(QPointF(x, y)) * n;
            const double fx = world.x() - std::floor(world.x());
            const double fy = world.y() - std::floor(world.y());
            // Points within 8 percent of a tile edge are left out, as neighbouring colours can
            // blend there: a column position of 5.05 is dropped, 5.5 is kept.
            if (fx > 0.08 && fx < 0.92 && fy > 0.08 && fy < 0.92) {
                points.append(QPointF(x, y));
            }
        }
    }
    return points;
}

bool sameColor(const QColor &a, const QColor &b, int tolerance)
{
    // Two invalid colours do not match either, so a point beyond the world never passes.
    return a.isValid() && b.isValid() && qAbs(a.red() - b.red()) <= tolerance
           && qAbs(a.green() - b.green()) <= tolerance && qAbs(a.blue() - b.blue()) <= tolerance;
}

QByteArray mapQml(const QByteArray &mapItems, double latitude, double longitude, int zoom)
{
    // mapItems is joined on after the arg calls, so a percent sign in it stays untouched.
    return QByteArrayLiteral("import QtQuick\nimport QtPositioning\nimport Zavolta.Map\n"
                             "import \"qrc:/qml/Zavolta/FlightMap/MapItems\"\n"
                             "Item {\n    width: 800; height: 600\n"
                             "    Plugin { id: zvtPlugin; name: \"Zavolta\" }\n"
                             "    Map {\n        id: map; objectName: \"map\"; anchors.fill: parent; plugin: zvtPlugin\n")
           + QStringLiteral("        center: QtPositioning.coordinate(%1, %2); zoomLevel: %3\n")
                 .arg(latitude, 0, 'g', 10).arg(longitude, 0, 'g', 10).arg(zoom).toUtf8()
           + mapItems + QByteArrayLiteral("\n    }\n}\n");
}

// Goes depth first: a child is tested before its own children, and its subtree before the next
// sibling. The starting item itself is not tested.
QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name && child->isVisible()) {
            return child;
        }
        if (QQuickItem *found = findVisible(child, name)) {
            return found;
        }
    }
    return nullptr;
}

QList<QQuickItem *> visibleItems(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name && child->isVisible()) {
            found.append(child);
        }
        // The search goes on below a match too, so a match nested in another is listed after the
        // outer one.
        found.append(visibleItems(child, name));
    }
    return found;
}

void drag(QWindow *window, const QPoint &from, const QPoint &to)
{
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    const int steps = 10;
    for (int i = 1; i <= steps; i++) {
        // From (100, 100) to (200, 150) the first stop is (110, 105); the tenth is exactly the
        // release point.
        QTest::mouseMove(window, from + (to - from) * i / steps);
        QTest::qWait(10);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
}

} // namespace MapViewTest
