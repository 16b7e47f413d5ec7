import QtQuick

import Zavolta 1.0
import Zavolta.Palette 1.0

import "../Controls"

// The RTK base station in the toolbar: shown while it runs and no vehicle is active.
ToolbarIndicator {
    id: root
    objectName: "rtkGpsIndicator"

    readonly property var rtk: Zavolta.gpsRtk
    readonly property var vehicleManager: Zavolta.multiVehicleManager
    readonly property bool rtkConnected: rtk !== null && rtk.connected.rawValue

    readonly property bool shown: rtkConnected && !(vehicleManager && vehicleManager.activeVehicle)

    visible: shown
    text: rtkConnected ? (rtk.active.rawValue ? qsTr("RTK Survey-in") : qsTr("RTK %1").arg(rtk.numSatellites.valueString))
                       : ""
    textColor: rtkConnected && rtk.valid.rawValue ? zvtPal.colorGreen : zvtPal.colorOrange
    panel: Component { GPSIndicatorPage { } }

    ZvtPalette { id: zvtPal }
}
