#pragma once

#include "ZvtMapTask.h"

// Records the download state of one tile of a set, or of all of them for the hash "*"; complete removes the
// tile from the download list.
class ZvtUpdateTileDownloadStateTask : public ZvtMapTask
{
    Q_OBJECT

public:
    enum State { StatePending = 0, StateDownloading = 1, StateError = 2, StateComplete = 3 };

    ZvtUpdateTileDownloadStateTask(quint64 setID, int state, const QString &hash, QObject *parent = nullptr)
        : ZvtMapTask(taskUpdateTileDownloadState, parent)
        , _setID(setID)
        , _state(state)
        , _hash(hash)
    {
    }

    quint64 setID() const { return _setID; }
    int state() const { return _state; }
    QString hash() const { return _hash; }

private:
    const quint64 _setID;
    const int _state;
    const QString _hash;
};
