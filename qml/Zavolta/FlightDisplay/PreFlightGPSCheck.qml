import QtQuick

import Zavolta 1.0

// The GPS check: fails while fewer than failureSatCount satellites are seen.
PreFlightCheckButton {
    property int failureSatCount: 9
    readonly property var _vehicle: Zavolta.multiVehicleManager ? Zavolta.multiVehicleManager.activeVehicle : null
    readonly property int _count: _vehicle ? _vehicle.gps.count.rawValue : 0
    name: qsTr("GPS")
    telemetryTextFailure: qsTr("Waiting for %1 satellites (%2).").arg(failureSatCount).arg(_count)
    telemetryFailure: _count < failureSatCount
}
