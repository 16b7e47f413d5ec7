import QtQuick
import QtQuick.Controls

// The PX4 sensors page: shows the calibration item of the page.
Item {
    id: root
    property var vehicleComponent: null

    SensorsSetup {
        anchors.fill: parent
        vehicleComponent: root.vehicleComponent
    }
}
