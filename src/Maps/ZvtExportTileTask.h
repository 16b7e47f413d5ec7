#pragma once

#include "ZvtMapTask.h"

#include <QtCore/QList>

class ZvtCachedTileSet;

// Writes tile sets with their tiles into a new file of the cache's schema. The sets are copied when the task is
// made, so the task never reaches back to set objects that may be gone by the time it runs.
class ZvtExportTileTask : public ZvtMapTask
{
    Q_OBJECT

public:
    struct SetRecord
    {
        quint64 id = 0;
        QString name;
        QString mapTypeStr;
        QString type;
        double topleftLat = 0.0;
        double topleftLon = 0.0;
        double bottomRightLat = 0.0;
        double bottomRightLon = 0.0;
        int minZoom = 3;
        int maxZoom = 3;
        uint totalTileCount = 0;
        uint uniqueTileCount = 0;
        bool defaultSet = false;
    };

    ZvtExportTileTask(const QList<ZvtCachedTileSet *> &sets, const QString &path, QObject *parent = nullptr);

    const QList<SetRecord> &sets() const { return _sets; }
    QString path() const { return _path; }

signals:
    void actionProgress(int percentage);
    void actionCompleted();

private:
    QList<SetRecord> _sets;
    const QString _path;
};
