import QtQuick

import Zavolta 1.0

// The sensors check: fails while the vehicle reports an unhealthy sensor.
PreFlightCheckButton {
    readonly property var _vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    name: qsTr("Sensors")
    telemetryTextFailure: qsTr("Failure. Check the vehicle's sensors.")
    telemetryFailure: !_vehicle || !_vehicle.allSensorsHealthy
}
