#pragma once

#include "ZvtGeoTileSpec.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtGui/QImage>

class ZvtGeoTiledMapReply;

// Turns the map's tile requests into tile replies and reports each outcome once: tileFinished with the image,
// or tileError. An aborted or cancelled tile is reported by neither.
class ZvtGeoTileFetcher : public QObject
{
    Q_OBJECT

public:
    explicit ZvtGeoTileFetcher(QObject *parent = nullptr);
    ~ZvtGeoTileFetcher() override;

    virtual bool initialized() const { return true; }
    virtual bool fetchingEnabled() const { return true; }

    /// Starts the tile unless it is already under way; false when no reply could be made for it.
    bool fetchTile(const ZvtGeoTileSpec &spec);
    /// Aborts the replies of the tiles the map no longer wants.
    void cancelTiles(const QSet<ZvtGeoTileSpec> &specs);
    int pendingCount() const { return int(_replies.count()); }

signals:
    /// image: the bytes decoded where the reply decoded them already, else null.
    void tileFinished(const ZvtGeoTileSpec &spec, const QByteArray &bytes, const QString &format, const QImage &image);
    void tileError(const ZvtGeoTileSpec &spec, const QString &errorString);

protected:
    /// A new reply for the tile, nullptr when the tile cannot be fetched.
    virtual ZvtGeoTiledMapReply *getTileImage(const ZvtGeoTileSpec &spec) = 0;
    /// Reports the finished reply and disposes of it.
    virtual void handleReply(ZvtGeoTiledMapReply *reply, const ZvtGeoTileSpec &spec);

private:
    void _replyFinished(ZvtGeoTiledMapReply *reply);

    QHash<ZvtGeoTileSpec, QPointer<ZvtGeoTiledMapReply>> _replies;
};
