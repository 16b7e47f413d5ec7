import QtQuick

import Zavolta.Palette 1.0

import "../Controls"

// The vehicle's GPS in the toolbar: the satellite count, orange without a 3D fix; a click opens the GPS panel.
ToolbarIndicator {
    id: root
    objectName: "gpsIndicator"

    /// The vehicle shown, or null.
    property var vehicle: null
    readonly property var gps: vehicle ? vehicle.gps : null

    visible: vehicle !== null
    text: gps ? qsTr("GPS %1").arg(gps.count.valueString) : ""
    textColor: gps && gps.lock.rawValue >= 3 ? zvtPal.text : zvtPal.colorOrange
    panel: Component { GPSIndicatorPage { gps: root.gps } }

    ZvtPalette { id: zvtPal }
}
