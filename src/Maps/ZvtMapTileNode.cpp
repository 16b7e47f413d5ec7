/*
 * Draws the visible tiles of a map as textured scene graph nodes. Each update discards the child
 * nodes and builds them anew, while the textures stay in a cache keyed by tile. A frame counter
 * stamps each texture that is asked for, and the cleanup at the end of an update goes by that
 * stamp.
 */
#include "ZvtMapTileNode.h"

#include "ZvtGeoTiledMap.h"

#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGSimpleTextureNode>
#include <QtQuick/QSGTexture>

#include <algorithm>
#include <cmath>

namespace {

// Textures kept beyond those of the current frame.
constexpr int kSpareTextures = 150;
// How many zoom levels down a loading tile looks for a stand-in.
constexpr int kStandInLevels = 4;

} // namespace

ZvtMapTileNode::ZvtMapTileNode() = default;

ZvtMapTileNode::~ZvtMapTileNode()
{
    for (const Entry &entry : std::as_const(_textures)) {
        delete entry.texture;
    }
}

// Gives the cached texture or makes one from the tile's image. Null means that there is no image
// yet or no texture could be made; nothing is cached then, so the next update tries again.
QSGTexture *ZvtMapTileNode::_texture(const ZvtGeoTiledMap &map, const ZvtGeoTileSpec &spec, QQuickWindow *window)
{
    auto it = _textures.find(spec);
    if (it == _textures.end()) {
        const QImage image = map.tileImage(spec);
        if (image.isNull()) {
            return nullptr;
        }
        QSGTexture *texture = window->createTextureFromImage(image);
        if (!texture) {
            return nullptr;
        }
        texture->setFiltering(QSGTexture::Linear);
        it = _textures.insert(spec, Entry{texture, 0});
    }
    // Stamped on every use, which protects the texture from _dropUnused in this frame.
    it->frame = _frame;
    return it->texture;
}

// Textures of the current frame are never dropped, since the nodes point to them. Of the others
// 150 may stay: with 160 unused, the 10 with the oldest stamps go.
void ZvtMapTileNode::_dropUnused()
{
    QList<QPair<quint64, ZvtGeoTileSpec>> unused;
    for (auto it = _textures.cbegin(); it != _textures.cend(); ++it) {
        if (it->frame != _frame) {
            unused.append({it->frame, it.key()});
        }
    }
    if (unused.size() <= kSpareTextures) {
        return;
    }
    // Oldest first.
    std::sort(unused.begin(), unused.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 0; i < unused.size() - kSpareTextures; ++i) {
        delete _textures.take(unused.at(i).second).texture;
    }
}

void ZvtMapTileNode::update(const ZvtGeoTiledMap &map, QQuickWindow *window)
{
    ++_frame;
    while (QSGNode *child = firstChild()) {
        removeChildNode(child);
        // The nodes do not own their textures, so deleting them leaves the cache intact.
        delete child;
    }
    const ZvtMapCamera &camera = map.camera();
    const QSizeF size = camera.viewportSize();
    // Moves the origin to the middle of the viewport and turns the map against the bearing, so the
    // tile rectangles below are pixel offsets from the camera's centre.
    QMatrix4x4 matrix;
    matrix.translate(float(size.width() / 2.0), float(size.height() / 2.0));
    matrix.rotate(float(-camera.bearing()), 0.0f, 0.0f, 1.0f);
    setMatrix(matrix);
    if (!window || map.activeMapType().mapId() <= 0) {
        _dropUnused();
        return;
    }

    const int zoom = map.tileZoom();
    const double world = camera.worldSize();
    const QPointF center = ZvtMapCamera::mercator(camera.center());
    const double n = std::pow(2.0, zoom);
    const double tilePixels = world / n;
    for (const ZvtMapCamera::Tile &tile : camera.coveringTiles(zoom)) {
        // With a world of 2048 pixels at zoom 3, a tile is 256 wide; for a centre at 0.5, tile 4
        // starts at 0 and tile 3 at -256.
        const QRectF rect((tile.x / n - center.x()) * world, (tile.y / n - center.y()) * world, tilePixels,
                          tilePixels);
        ZvtGeoTileSpec spec = map.tileSpec(tile);
        QSGTexture *texture = _texture(map, spec, window);
        QRectF source(0, 0, 1, 1);
        // Only a tile still loading shows a stand-in; a failed one shows nothing.
        const bool loading = !texture && !map.tileFailed(spec);
        for (int down = 1; loading && !texture && down <= kStandInLevels && zoom - down >= 0; ++down) {
            // The lower tile that holds this one, and this one's part of it.
            const int parts = 1 << down;
            // Two levels down, parts is 4: tile x 13 lies in parent 3 as part 1, so the source
            // starts at 0.25 and is 0.25 wide.
            ZvtGeoTileSpec parent = spec;
            parent.setZoom(zoom - down);
            parent.setX(spec.x() >> down);
            parent.setY(spec.y() >> down);
            texture = _texture(map, parent, window);
            source = QRectF(double(spec.x() % parts) / parts, double(spec.y() % parts) / parts, 1.0 / parts,
                            1.0 / parts);
        }
        if (!texture) {
            continue;
        }
        auto *node = new QSGSimpleTextureNode();
        node->setTexture(texture);
        node->setFiltering(QSGTexture::Linear);
        const QSize textureSize = texture->textureSize();
        // The node wants texture pixels, so the fractions are scaled: 0.25 of a 256 pixel texture
        // is 64.
        node->setSourceRect(QRectF(source.x() * textureSize.width(), source.y() * textureSize.height(),
                                   source.width() * textureSize.width(), source.height() * textureSize.height()));
        node->setRect(rect);
        appendChildNode(node);
    }
    _dropUnused();
}
