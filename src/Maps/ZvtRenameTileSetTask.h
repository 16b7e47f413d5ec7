/*
 * Carries a set's id and new name to the cache database, both fixed at construction; a rename that
 * fails is answered with the task's error signal.
 */
#pragma once

#include "ZvtMapTask.h"

// Gives a tile set a new name.
class ZvtRenameTileSetTask : public ZvtMapTask
{
    Q_OBJECT

public:
    ZvtRenameTileSetTask(quint64 setID, const QString &newName, QObject *parent = nullptr)
        : ZvtMapTask(taskRenameTileSet, parent)
        , _setID(setID)
        , _newName(newName)
    {
    }

    quint64 setID() const { return _setID; }
    QString newName() const { return _newName; }

private:
    const quint64 _setID;
    const QString _newName;
};
