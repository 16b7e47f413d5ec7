import QtQuick

// The PX4 flight-mode page: always the simple page.
Loader {
    objectName: "flightModesSetup"
    property var vehicleComponent: null
    source: "qrc:/qml/Zavolta/AutoPilotPlugins/PX4/PX4SimpleFlightModes.qml"
}
