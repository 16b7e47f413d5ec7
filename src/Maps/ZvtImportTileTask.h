#pragma once

#include "ZvtMapTask.h"

// Merges a tile-set file into the cache, or replaces the cache with it.
class ZvtImportTileTask : public ZvtMapTask
{
    Q_OBJECT

public:
    ZvtImportTileTask(const QString &path, bool replace, QObject *parent = nullptr)
        : ZvtMapTask(taskImport, parent)
        , _path(path)
        , _replace(replace)
    {
    }

    QString path() const { return _path; }
    bool replace() const { return _replace; }

signals:
    void actionProgress(int percentage);
    void actionCompleted();

private:
    const QString _path;
    const bool _replace;
};
