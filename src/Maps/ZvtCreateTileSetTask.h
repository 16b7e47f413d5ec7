#pragma once

#include "ZvtMapTask.h"

class ZvtCachedTileSet;

// Stores a new tile set: links its tiles already cached and queues the others for download. Owns the set until
// it was saved; the receiver of tileSetSaved owns it then.
class ZvtCreateTileSetTask : public ZvtMapTask
{
    Q_OBJECT

public:
    explicit ZvtCreateTileSetTask(ZvtCachedTileSet *tileSet, QObject *parent = nullptr);
    ~ZvtCreateTileSetTask() override;

    ZvtCachedTileSet *tileSet() const { return _tileSet; }
    /// Hands the set over to the receiver of tileSetSaved.
    void setTileSetSaved() { _saved = true; }

signals:
    void tileSetSaved(ZvtCachedTileSet *tileSet);

private:
    ZvtCachedTileSet *_tileSet = nullptr;
    bool _saved = false;
};
