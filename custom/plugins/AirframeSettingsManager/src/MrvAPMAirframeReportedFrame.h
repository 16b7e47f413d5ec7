#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

// The frame name a vehicle last reported (the text after "Frame: " in its status message) and the vehicle it
// belongs to, kept for the whole run by the ArduPilot airframe controllers, which give it to another vehicle
// (emptied) when they find it belongs elsewhere. The vehicle is only compared; it is guarded, so that a vehicle
// made later at the same address is not taken for the one that went. Used on the GUI thread only.
namespace MrvAPMAirframeReportedFrame {

inline QPointer<QObject> vehicle;
inline QString frameName;

/// Gives the cache to owner, emptied, unless it is owner's already.
inline void claim(QObject *owner)
{
    if (vehicle.isNull() || vehicle.data() != owner) {
        vehicle = owner;
        frameName.clear();
    }
}

} // namespace MrvAPMAirframeReportedFrame
