import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Controllers 1.0
import Zavolta.ScreenTools 1.0

// The PX4 radio summary: the stick mode and the channels of the sticks, flaps and the auxiliary passthroughs.
GridLayout {
    id: root
    objectName: "radioSummary"
    property var vehicleComponent: null
    columns: 2
    columnSpacing: ScreenTools.defaultFontPixelWidth * 2

    RadioComponentController { id: radio }


    Label { text: qsTr("Stick Mode:") }
    Label { textFormat: Text.PlainText; text: qsTr("Mode %1").arg(radio.transmitterMode) }
    Repeater {
        model: [{ label: qsTr("Roll:"), name: "RC_MAP_ROLL", required: true },
                { label: qsTr("Pitch:"), name: "RC_MAP_PITCH", required: true },
                { label: qsTr("Yaw:"), name: "RC_MAP_YAW", required: true },
                { label: qsTr("Throttle:"), name: "RC_MAP_THROTTLE", required: true },
                { label: qsTr("Flaps:"), name: "RC_MAP_FLAPS", required: false },
                { label: qsTr("Aux1:"), name: "RC_MAP_AUX1", required: false },
                { label: qsTr("Aux2:"), name: "RC_MAP_AUX2", required: false }]
        Label { textFormat: Text.PlainText; text: modelData.label; Layout.row: index + 1; Layout.column: 0 }
    }
    Repeater {
        model: ["RC_MAP_ROLL", "RC_MAP_PITCH", "RC_MAP_YAW", "RC_MAP_THROTTLE", "RC_MAP_FLAPS", "RC_MAP_AUX1", "RC_MAP_AUX2"]
        Label {
            textFormat: Text.PlainText
            Layout.row: index + 1
            Layout.column: 1
            readonly property var fact: radio.parameterExists(-1, modelData) ? radio.getParameterFact(-1, modelData) : null
            text: fact ? (fact.rawValue === 0 ? (index < 4 ? qsTr("Setup required") : qsTr("Disabled"))
                                               : qsTr("Channel %1").arg(fact.rawValue)) : qsTr("n/a")
        }
    }
}
