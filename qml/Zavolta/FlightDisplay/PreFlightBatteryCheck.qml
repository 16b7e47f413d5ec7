import QtQuick

import Zavolta 1.0

// The battery check: fails while the first battery's charge is below failurePercent.
PreFlightCheckButton {
    property int failurePercent: 40
    readonly property var _vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    readonly property var _battery: _vehicle && _vehicle.batteries.count > 0 ? _vehicle.batteries.get(0) : null
    readonly property real _percent: _battery ? _battery.percentRemaining.rawValue : NaN
    name: qsTr("Battery")
    manualText: qsTr("Battery connector firmly plugged?")
    telemetryTextFailure: qsTr("Battery below %1%.").arg(failurePercent)
    telemetryFailure: !(isFinite(_percent) && _percent >= failurePercent)
}
