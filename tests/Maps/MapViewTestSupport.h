#pragma once

#include "ZvtTestHttpServer.h"

#include <QtCore/QSet>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtQuick/QQuickView>

#include <functional>

class QQuickItem;
class QWindow;
class ZvtQuickMap;

// A map in a real window drawing solid-colour tiles of the CustomURL provider from a local tile server.
namespace MapViewTest {

/// The colour of tile (zoom, x, y): neighbours differ.
QColor tileColor(int zoom, int x, int y);
/// A 256 x 256 PNG of one colour.
QByteArray solidPng(const QColor &color);
/// Serves "/tile/z/x/y.png" with the tile's colour and points the CustomURL provider at it.
void serveTiles(ZvtTestHttpServer &server);
/// Serves "/tile/z/x/y.png" with the bytes tile gives for it (404 for other paths).
void serveTileBytes(ZvtTestHttpServer &server, const std::function<QByteArray(int zoom, int x, int y)> &tile);
/// The tile requests the server saw, as "z/x/y".
QSet<QString> requestedTiles(const ZvtTestHttpServer &server);

/// Loads QML holding a Map with objectName "map" into the view, shows it and selects the CustomURL type.
ZvtQuickMap *showMap(QQuickView &view, const QByteArray &qml);
/// Waits until no tile of the map is pending and the window has drawn since; false on time-out.
bool waitForTiles(QQuickWindow &window, ZvtQuickMap *map);
/// The colour the map shows at an item point, from the tile under it (an invalid colour beyond the world).
QColor expectedColor(const ZvtQuickMap *map, const QPointF &point);
/// Points on a grid over the map that lie well inside a tile.
QList<QPointF> tileInteriorPoints(const ZvtQuickMap *map, int step = 37);
/// Colours within a small tolerance.
bool sameColor(const QColor &a, const QColor &b, int tolerance = 6);

/// A window of 800 x 600 holding a Map (objectName "map") of the Zavolta plug-in at the centre and zoom, with the
/// map items of the QML text inside it; the map item files are imported.
QByteArray mapQml(const QByteArray &mapItems, double latitude, double longitude, int zoom);
/// The first visible item of that name in the visual tree under item (map item views parent their delegates
/// visually only), or null; visibleItems gives them all.
QQuickItem *findVisible(QQuickItem *item, const QString &name);
QList<QQuickItem *> visibleItems(QQuickItem *item, const QString &name);
/// Presses at from, moves to to in ten steps and releases there, as a person drags.
void drag(QWindow *window, const QPoint &from, const QPoint &to);

} // namespace MapViewTest
