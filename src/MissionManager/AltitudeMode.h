#pragma once

#include <QtCore/QString>

// The plan altitude modes, shared by the plan items and the QML global's AltMode enumeration (which takes its
// values from here).
namespace AltitudeMode {

enum Mode : int {
    AltitudeModeMixed = 0,
    AltitudeModeRelative = 1,
    AltitudeModeAbsolute = 2,
    AltitudeModeCalcAboveTerrain = 3,
    AltitudeModeTerrainFrame = 4,
    AltitudeModeNone = 5,
};

/// The enumerator's name, for log messages; "AltitudeMode(<n>)" for a value outside the enumeration.
inline QString name(int mode)
{
    static const char *const names[] = {"AltitudeModeMixed",           "AltitudeModeRelative",
                                        "AltitudeModeAbsolute",        "AltitudeModeCalcAboveTerrain",
                                        "AltitudeModeTerrainFrame",    "AltitudeModeNone"};
    if (mode >= AltitudeModeMixed && mode <= AltitudeModeNone) {
        return QString::fromLatin1(names[mode]);
    }
    return QStringLiteral("AltitudeMode(%1)").arg(mode);
}

} // namespace AltitudeMode
