#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

// PX4 bootloader board ids and the build target whose image fits each board: the image's file name in the PX4
// firmware storage.
class PX4BoardIdNames
{
public:
    PX4BoardIdNames() = delete;

    /// The read-only table, built on first use.
    static const QMap<int, QString> &table();
};
