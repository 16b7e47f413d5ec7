import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.ScreenTools 1.0

// The PX4 sensors summary: whether each sensor is calibrated.
GridLayout {
    id: root
    property var vehicleComponent: null
    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth * 2

    FactPanelController { id: controller }

    function state(name) {
        var fact = controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name) : null
        return fact && fact.value !== 0 ? qsTr("Ready") : qsTr("Setup required")
    }
    function present(name) {
        var fact = controller.parameterExists(-1, name) ? controller.getParameterFact(-1, name) : null
        return fact !== null && fact.value !== 0
    }

    Label { text: qsTr("Compass 0:") }
    Label { textFormat: Text.PlainText; objectName: "sensorsSummaryCompass"; text: root.state("CAL_MAG0_ID") }
    Label { text: qsTr("Compass 1:"); visible: root.present("CAL_MAG1_ID") }
    Label { textFormat: Text.PlainText; text: root.state("CAL_MAG1_ID"); visible: root.present("CAL_MAG1_ID") }
    Label { text: qsTr("Compass 2:"); visible: root.present("CAL_MAG2_ID") }
    Label { textFormat: Text.PlainText; text: root.state("CAL_MAG2_ID"); visible: root.present("CAL_MAG2_ID") }
    Label { text: qsTr("Gyro:") }
    Label { textFormat: Text.PlainText; objectName: "sensorsSummaryGyro"; text: root.state("CAL_GYRO0_ID") }
    Label { text: qsTr("Accelerometer:") }
    Label { textFormat: Text.PlainText; objectName: "sensorsSummaryAccel"; text: root.state("CAL_ACC0_ID") }
}
