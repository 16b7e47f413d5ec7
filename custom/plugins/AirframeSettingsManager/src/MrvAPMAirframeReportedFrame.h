#pragma once

#include <QtCore/QString>

// The frame name the vehicle last reported (the text after "Frame: " in its status message), kept for the whole
// run by the ArduPilot airframe controller, which empties it when it finds itself attached to another vehicle.
// Used on the GUI thread only.
namespace MrvAPMAirframeReportedFrame {

inline QString frameName;

} // namespace MrvAPMAirframeReportedFrame
