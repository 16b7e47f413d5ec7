#pragma once

#include "ZvtGeoTileSpec.h"

#include <QtCore/QHash>
#include <QtQuick/QSGTransformNode>

class QQuickWindow;
class QSGTexture;
class ZvtGeoTiledMap;

// The scene-graph node of a map's tiles: turned about the item's centre by the bearing, one textured rectangle
// per tile under the view; a tile still loading shows the part of a lower-zoom tile that covers it. Owns the
// textures of the tiles it drew lately; lives on the render thread.
class ZvtMapTileNode : public QSGTransformNode
{
public:
    ZvtMapTileNode();
    ~ZvtMapTileNode() override;

    /// Rebuilds the tiles from the map's view and images (called while the GUI thread waits).
    void update(const ZvtGeoTiledMap &map, QQuickWindow *window);

private:
    QSGTexture *_texture(const ZvtGeoTiledMap &map, const ZvtGeoTileSpec &spec, QQuickWindow *window);
    void _dropUnused();

    struct Entry
    {
        QSGTexture *texture = nullptr;
        quint64 frame = 0;
    };
    QHash<ZvtGeoTileSpec, Entry> _textures;
    quint64 _frame = 0;
};
