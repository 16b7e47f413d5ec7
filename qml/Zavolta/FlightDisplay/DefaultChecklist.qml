import QtQuick

// The core's checklist for every vehicle.
PreFlightCheckModel {
    PreFlightCheckGroup {
        name: qsTr("Initial checks")
        PreFlightCheckButton { name: qsTr("Hardware"); manualText: qsTr("Props mounted? Wings secured? Tail secured?") }
        PreFlightBatteryCheck { failurePercent: 40 }
        PreFlightSensorsHealthCheck { }
        PreFlightGPSCheck { failureSatCount: 9; allowTelemetryFailureOverride: true }
        PreFlightRCCheck { }
    }
    PreFlightCheckGroup {
        name: qsTr("Last preparations before launch")
        PreFlightCheckButton { name: qsTr("Flight area"); manualText: qsTr("Launch area and path free of obstacles/people?") }
    }
}
