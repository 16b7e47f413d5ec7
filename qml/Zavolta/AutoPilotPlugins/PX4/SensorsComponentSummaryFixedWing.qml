import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.FactSystem 1.0
import Zavolta.ScreenTools 1.0

// The PX4 sensors summary of vehicles that fly on wings: the sensors and the airspeed sensor.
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

    Label { text: qsTr("Compass:") }
    Label { textFormat: Text.PlainText; objectName: "sensorsSummaryCompass"; text: root.state("CAL_MAG0_ID") }
    Label { text: qsTr("Gyro:") }
    Label { textFormat: Text.PlainText; objectName: "sensorsSummaryGyro"; text: root.state("CAL_GYRO0_ID") }
    Label { text: qsTr("Accelerometer:") }
    Label { textFormat: Text.PlainText; objectName: "sensorsSummaryAccel"; text: root.state("CAL_ACC0_ID") }
    Label { text: qsTr("Airspeed:"); visible: root.vehicleComponent && root.vehicleComponent.airspeedCalSupported }
    Label {
        textFormat: Text.PlainText
        objectName: "sensorsSummaryAirspeed"
        visible: root.vehicleComponent && root.vehicleComponent.airspeedCalSupported
        text: root.vehicleComponent && root.vehicleComponent.airspeedCalRequired ? qsTr("Setup required") : qsTr("Ready")
    }
}
