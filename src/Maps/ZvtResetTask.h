#pragma once

#include "ZvtMapTask.h"

// Empties the cache: every tile and tile set goes; a new default set is made.
class ZvtResetTask : public ZvtMapTask
{
    Q_OBJECT

public:
    explicit ZvtResetTask(QObject *parent = nullptr)
        : ZvtMapTask(taskReset, parent)
    {
    }

signals:
    void resetCompleted();
};
