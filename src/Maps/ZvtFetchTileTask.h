#pragma once

#include "ZvtCacheTile.h"
#include "ZvtMapTask.h"

#include <QtCore/QMetaMethod>

// Reads one tile by its hash; the receiver of tileFetched owns the tile.
class ZvtFetchTileTask : public ZvtMapTask
{
    Q_OBJECT

public:
    explicit ZvtFetchTileTask(const QString &hash, QObject *parent = nullptr)
        : ZvtMapTask(taskFetchTile, parent)
        , _hash(hash)
    {
    }

    QString hash() const { return _hash; }
    /// False when no one listens for the tile: whoever would own it is not there.
    bool hasTileReceiver() const { return isSignalConnected(QMetaMethod::fromSignal(&ZvtFetchTileTask::tileFetched)); }

signals:
    void tileFetched(ZvtCacheTile *tile);

private:
    const QString _hash;
};
