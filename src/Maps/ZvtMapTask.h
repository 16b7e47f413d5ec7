#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// One operation on the offline tile cache, run by the cache worker; failures arrive through error().
// Tasks are made without a parent on the GUI thread; the worker disposes of them once they ran.
class ZvtMapTask : public QObject
{
    Q_OBJECT

public:
    enum TaskType {
        taskInit = 0,
        taskCacheTile,
        taskFetchTile,
        taskFetchTileSets,
        taskCreateTileSet,
        taskGetTileDownloadList,
        taskUpdateTileDownloadState,
        taskDeleteTileSet,
        taskRenameTileSet,
        taskPruneCache,
        taskReset,
        taskExport,
        taskImport
    };
    Q_ENUM(TaskType)

    explicit ZvtMapTask(TaskType type, QObject *parent = nullptr);

    TaskType type() const { return _type; }
    /// The enum key of a task type ("taskInit", ...).
    static QString typeName(TaskType type);

signals:
    void error(ZvtMapTask::TaskType type, const QString &errorString);

private:
    const TaskType _type;
};
