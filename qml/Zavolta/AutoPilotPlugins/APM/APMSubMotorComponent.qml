import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0

// The Sub motor page: starts the automatic thruster direction detection and shows what the vehicle reports.
ColumnLayout {
    id: root
    objectName: "apmSubMotorSetup"
    property var vehicleComponent: null
    spacing: ScreenTools.defaultFontPixelHeight / 2

    APMSubMotorComponentController { id: controller }

    Button {
        objectName: "startMotorDetection"
        text: qsTr("Auto-Detect Directions")
        enabled: controller.vehicle && controller.vehicle.versionCompare(4, 0, 0) >= 0
        onClicked: {
            controller.vehicle.flightMode = controller.vehicle.motorDetectionFlightMode
            controller.vehicle.armed = true
        }
    }
    TextArea {
        textFormat: Text.PlainText
        objectName: "motorDetectionMessages"
        readOnly: true
        text: controller.motorDetectionMessages
        Layout.fillWidth: true
        Layout.fillHeight: true
    }
}
