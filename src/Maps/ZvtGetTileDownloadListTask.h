#pragma once

#include "ZvtMapTask.h"
#include "ZvtTile.h"

#include <QtCore/QQueue>

// Takes up to count pending tiles of a set and marks them downloading; the receiver owns the tiles.
class ZvtGetTileDownloadListTask : public ZvtMapTask
{
    Q_OBJECT

public:
    ZvtGetTileDownloadListTask(quint64 setID, int count, QObject *parent = nullptr)
        : ZvtMapTask(taskGetTileDownloadList, parent)
        , _setID(setID)
        , _count(count)
    {
    }

    quint64 setID() const { return _setID; }
    int count() const { return _count; }

signals:
    void tileListFetched(QQueue<ZvtTile *> tiles);

private:
    const quint64 _setID;
    const int _count;
};
