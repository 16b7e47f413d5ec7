#pragma once

#include "ZvtMapTask.h"

// Frees at least amount bytes of the default set's own tiles, oldest first, at most 128 tiles per task.
class ZvtPruneCacheTask : public ZvtMapTask
{
    Q_OBJECT

public:
    explicit ZvtPruneCacheTask(quint64 amount, QObject *parent = nullptr)
        : ZvtMapTask(taskPruneCache, parent)
        , _amount(amount)
    {
    }

    quint64 amount() const { return _amount; }

    static constexpr int maxTilesPerTask = 128;

signals:
    void pruned();

private:
    const quint64 _amount;
};
