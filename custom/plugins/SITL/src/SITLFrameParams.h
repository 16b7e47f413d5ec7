#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Mrv {

// One frame of the downloader's parameter table: its merged file (relative to the simulator folder) and the
// temporary paths of the downloaded default parameter files it is merged from, in order.
struct SITLFrameParams
{
    QString frame;
    QString mergedPath;
    QStringList sources;
};

// One autopilot of the table: its key in the vehicle information file and its frames.
struct SITLVehicleParams
{
    QString key;
    QList<SITLFrameParams> frames;
};

} // namespace Mrv
