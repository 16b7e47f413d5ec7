import QtQuick

import Zavolta 1.0

// The radio control check: fails while the receiver reports no signal.
PreFlightCheckButton {
    readonly property var _vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    readonly property int _rssi: _vehicle ? _vehicle.rcRSSI : 255
    name: qsTr("Radio Control")
    telemetryTextFailure: qsTr("No signal or invalid autopilot-RC config. Check RC and console.")
    telemetryFailure: _rssi <= 0 || _rssi > 100
}
