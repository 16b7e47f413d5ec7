#pragma once

#include <QtCore/QStringList>

namespace Mrv {

// The files the simulation downloader fetches when its listing of the download location names none.
namespace SimulationDownloaderConstants {

/// Downloads from a single folder.
inline const QStringList flatFallbackFiles = {
    QStringLiteral("cygatomic-1.dll"),  QStringLiteral("cyggcc_s-1.dll"),    QStringLiteral("cyggcc_s-seh-1.dll"),
    QStringLiteral("cyggomp-1.dll"),    QStringLiteral("cygiconv-2.dll"),    QStringLiteral("cygintl-8.dll"),
    QStringLiteral("cygquadmath-0.dll"), QStringLiteral("cygssp-0.dll"),     QStringLiteral("cygstdc++-6.dll"),
    QStringLiteral("cygwin1.dll"),      QStringLiteral("APMrover2.elf"),     QStringLiteral("ArduCopter.elf"),
    QStringLiteral("ArduHeli.elf"),     QStringLiteral("ArduPlane.elf"),     QStringLiteral("ArduRover.elf"),
    QStringLiteral("ArduSub.elf"),
};

/// Downloads whose programs lie in the release folders "CopterStable", "RoverStable" and "PlaneStable".
inline const QStringList releaseFolderFallbackFiles = {
    QStringLiteral("cygatomic-1.dll"),           QStringLiteral("cyggcc_s-1.dll"),
    QStringLiteral("cyggcc_s-seh-1.dll"),        QStringLiteral("cyggomp-1.dll"),
    QStringLiteral("cygquadmath-0.dll"),         QStringLiteral("cygssp-0.dll"),
    QStringLiteral("cygstdc++-6.dll"),           QStringLiteral("cygwin1.dll"),
    QStringLiteral("RoverStable/APMrover2.elf"), QStringLiteral("CopterStable/ArduCopter.elf"),
    QStringLiteral("CopterStable/ArduHeli.elf"), QStringLiteral("PlaneStable/ArduPlane.elf"),
    QStringLiteral("RoverStable/ArduRover.elf"), QStringLiteral("RoverStable/ArduSub.elf"),
};

} // namespace SimulationDownloaderConstants

} // namespace Mrv
