#pragma once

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

} // namespace AltitudeMode
