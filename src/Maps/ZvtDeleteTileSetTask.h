#pragma once

#include "ZvtMapTask.h"

// Removes a tile set with the tiles no other set uses.
class ZvtDeleteTileSetTask : public ZvtMapTask
{
    Q_OBJECT

public:
    explicit ZvtDeleteTileSetTask(quint64 setID, QObject *parent = nullptr)
        : ZvtMapTask(taskDeleteTileSet, parent)
        , _setID(setID)
    {
    }

    quint64 setID() const { return _setID; }

signals:
    void tileSetDeleted(qulonglong setID);

private:
    const quint64 _setID;
};
